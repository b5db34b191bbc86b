/*
 * Prints the built theme of one palette as JSON on standard output, with no widgets involved. The
 * mode's run function leads to printTheme, which looks the palette up, builds its theme and dumps
 * what themeToJson returns. Every colour passes through hex, so scheme and style share one text
 * form.
 */
#include "tools/snap/theme_json_mode.h"

#include "app/core/theme/theme_cache.h"

#include <QTextStream>

#include <cstdio>
#include <iostream>

namespace nestara::snap {
namespace {

using platform::json::Json;

std::string hex(const Color &color) { return color.toHexArgb().toStdString(); }

// Keeps the order of the colours. Starting from an array makes an empty span come out as [].
Json colorList(std::span<const Color> colors)
{
    Json list = Json::array();
    for (const Color &c : colors)
        list.push_back(hex(c));
    return list;
}

Json styleToJson(const AppStyle &style)
{
    Json shadows = Json::array();
    for (const CardShadow &s : style.cardShadows)
        shadows.push_back({{"color", hex(s.color)}, {"dx", s.dx}, {"dy", s.dy}, {"blur", s.blur}, {"spread", s.spread}});
    return {
        {"heroGradient", colorList(style.heroGradient.stops)},
        {"secondGradient", colorList(style.secondGradient.stops)},
        {"thirdGradient", colorList(style.thirdGradient.stops)},
        {"accents", colorList(style.accents)},
        {"surface", hex(style.surface)},
        {"radius", style.radius},
        {"cardBorder", {{"color", hex(style.cardBorder.color)}, {"width", style.cardBorder.width}}},
        {"glow", style.glow},
        {"cardShadows", std::move(shadows)},
    };
}

// An unknown id ends with kExitFailed and leaves standard output empty, so a caller reading it
// never gets partial JSON.
int printTheme(const QCommandLineParser &parser, const QCommandLineOption &trigger)
{
    const QString id = parser.value(trigger);
    const AppPalette *palette = paletteById(id);
    if (!palette) {
        QTextStream(stderr) << "nestara-snap: no palette with the id \"" << id << "\"\n";
        return kExitFailed;
    }
    // The flush has to come before the stream is tested: a full disk may only show once the
    // buffered text is written, and the exit code would otherwise report success.
    std::cout << themeToJson(*buildTheme(*palette)).dump() << '\n' << std::flush;
    return std::cout ? kExitOk : kExitFailed;
}

} // namespace

Json themeToJson(const AppTheme &theme)
{
    Json scheme = Json::object();
    // Each role pairs a JSON key with a pointer to a scheme member, so a role added to
    // schemeRoles() appears in the output without a change here.
    for (const SchemeRole &role : schemeRoles())
        scheme[role.name] = hex(theme.scheme().*role.color);
    return {
        {"id", theme.palette().id.toString().toStdString()},
        {"brightness", theme.isDark() ? "dark" : "light"},
        {"scheme", std::move(scheme)},
        {"style", styleToJson(theme.style())},
    };
}

SnapMode themeJsonMode()
{
    const QCommandLineOption trigger(QStringLiteral("theme-json"),
                                     QStringLiteral("Print the built theme of palette <id> as JSON."),
                                     QStringLiteral("id"));
    // The lambda holds its own copy of trigger because main calls it after this function has
    // returned. With needsGui false it runs under a plain QCoreApplication, so nothing it reaches
    // may create a widget.
    return {trigger, {}, false, [trigger](const QCommandLineParser &parser) { return printTheme(parser, trigger); }};
}

} // namespace nestara::snap
