/*
 * Turns a palette into a complete theme. buildTheme first settles a few main colours, most of them
 * raised to a fixed contrast ratio, then derives the scheme's roles from them, and then builds the
 * style from the palette and the scheme; AppTheme passes all three to makeThemeData. The order
 * matters, as each step reads what the one before it produced. Gradients are adjusted apart from
 * the scheme, against a text colour of their own. Widgets get the style through AppStyle::of.
 */
#include "app/core/theme/app_theme.h"

#include "app/core/theme/contrast.h"
#include "app/core/theme/theme_data_builder.h"

#include "platform/widgets/theme_scope.h"

#include <algorithm>

namespace nestara {
namespace {

using KitScheme = platform::widgets::ColorScheme;

// One token gives the name and both member pointers, so a row cannot pair different roles, and a
// role that either struct lacks does not compile.
#define NESTARA_SCHEME_ROLE(role) SchemeRole{#role, &AppColorScheme::role, &KitScheme::role}
constexpr std::array kSchemeRoles{
    NESTARA_SCHEME_ROLE(primary),
    NESTARA_SCHEME_ROLE(onPrimary),
    NESTARA_SCHEME_ROLE(primaryContainer),
    NESTARA_SCHEME_ROLE(onPrimaryContainer),
    NESTARA_SCHEME_ROLE(secondary),
    NESTARA_SCHEME_ROLE(onSecondary),
    NESTARA_SCHEME_ROLE(secondaryContainer),
    NESTARA_SCHEME_ROLE(onSecondaryContainer),
    NESTARA_SCHEME_ROLE(tertiary),
    NESTARA_SCHEME_ROLE(onTertiary),
    NESTARA_SCHEME_ROLE(tertiaryContainer),
    NESTARA_SCHEME_ROLE(onTertiaryContainer),
    NESTARA_SCHEME_ROLE(error),
    NESTARA_SCHEME_ROLE(onError),
    NESTARA_SCHEME_ROLE(errorContainer),
    NESTARA_SCHEME_ROLE(onErrorContainer),
    NESTARA_SCHEME_ROLE(surface),
    NESTARA_SCHEME_ROLE(onSurface),
    NESTARA_SCHEME_ROLE(surfaceContainerLowest),
    NESTARA_SCHEME_ROLE(surfaceContainerLow),
    NESTARA_SCHEME_ROLE(surfaceContainer),
    NESTARA_SCHEME_ROLE(surfaceContainerHigh),
    NESTARA_SCHEME_ROLE(surfaceContainerHighest),
    NESTARA_SCHEME_ROLE(onSurfaceVariant),
    NESTARA_SCHEME_ROLE(outline),
    NESTARA_SCHEME_ROLE(outlineVariant),
    NESTARA_SCHEME_ROLE(inverseSurface),
    NESTARA_SCHEME_ROLE(onInverseSurface),
    NESTARA_SCHEME_ROLE(inversePrimary),
    NESTARA_SCHEME_ROLE(surfaceTint),
};
#undef NESTARA_SCHEME_ROLE

constexpr Color kLightErrorBase = Color::rgb(0xB3261E);
constexpr Color kDarkErrorBase = Color::rgb(0xFF8A80);

// Readable on both the cards (surface) and the page (background), surface checked first.
Color onSurfaceAndBackground(const Color &color, const AppPalette &palette, double ratio)
{
    // The page check starts from the colour the card check returned, so a colour that already
    // passes both comes back untouched.
    return ensureContrast(ensureContrast(color, palette.surface, ratio), palette.background, ratio);
}

// The colours every other value is derived from.
struct MainColors {
    Color text, muted, primary, secondary, tertiary, outline, outlineVariant, error, highContainer;
};

MainColors mainColors(const AppPalette &p)
{
    MainColors m;
    // A background of middling luminance may not allow 7 at all; the result is then plain white or
    // black, which still gives at least 4.58. The mixes below use this adjusted text, so it has to
    // be set first.
    m.text = ensureContrast(p.text, p.background, 7);
    m.muted = ensureContrast(ensureContrast(p.muted, p.background, 4.5), p.surface, 4.5);
    m.primary = onSurfaceAndBackground(p.primary, p, 4.5);
    m.secondary = onSurfaceAndBackground(p.secondary, p, 4.5);
    m.tertiary = onSurfaceAndBackground(p.tertiary, p, 4.5);
    // With a white surface and black text the mix is a 0.55 grey, about 3.35 against the surface,
    // so it is kept; a fainter mix is pushed on to 3.
    m.outline = ensureContrast(mix(p.surface, m.text, 0.45), p.surface, 3);
    m.outlineVariant = mix(p.surface, m.text, 0.16);
    m.error = onSurfaceAndBackground(p.isDark ? kDarkErrorBase : kLightErrorBase, p, 4.5);
    m.highContainer = mix(p.surface, m.text, 0.06);
    return m;
}

// An accent role, its text colour, its 14 % tint on the surface and the text on that tint.
void setAccentRoles(Color &role, Color &onRole, Color &container, Color &onContainer, const Color &accent,
                    const AppPalette &p, const MainColors &m)
{
    role = accent;
    onRole = onColor(accent);
    // Mostly surface: a channel of 1.0 with an accent channel of 0.0 gives 0.86.
    container = mix(p.surface, accent, 0.14);
    onContainer = m.text;
}

AppColorScheme colorScheme(const AppPalette &p, const MainColors &m)
{
    AppColorScheme s;
    s.dark = p.isDark;
    setAccentRoles(s.primary, s.onPrimary, s.primaryContainer, s.onPrimaryContainer, m.primary, p, m);
    setAccentRoles(s.secondary, s.onSecondary, s.secondaryContainer, s.onSecondaryContainer, m.secondary, p, m);
    setAccentRoles(s.tertiary, s.onTertiary, s.tertiaryContainer, s.onTertiaryContainer, m.tertiary, p, m);
    setAccentRoles(s.error, s.onError, s.errorContainer, s.onErrorContainer, m.error, p, m);
    // The names cross here: the scheme's surface is the palette's page background, while the
    // palette's own surface, the card colour, fills the container roles.
    s.surface = p.background;
    s.onSurface = m.text;
    s.surfaceContainerLowest = s.surfaceContainerLow = s.surfaceContainer = p.surface;
    s.surfaceContainerHigh = s.surfaceContainerHighest = m.highContainer;
    s.onSurfaceVariant = m.muted;
    s.outline = m.outline;
    s.outlineVariant = m.outlineVariant;
    // The inverse roles swap page and text, so they keep the contrast mainColors settled between
    // those two.
    s.inverseSurface = m.text;
    s.onInverseSurface = p.background;
    s.inversePrimary = p.background;
    s.surfaceTint = kTransparent;
    return s;
}

// Outlined palettes take precedence over glowing ones.
CardBorder cardBorder(const AppPalette &p, const AppColorScheme &s)
{
    if (p.outlined)
        return {s.onSurface, p.borderWidth};
    if (p.glow)
        return {withAlpha(s.primary, 0.5), p.borderWidth};
    return {withAlpha(s.outlineVariant, 0.55), p.borderWidth};
}

std::vector<CardShadow> cardShadows(const AppPalette &p, const AppColorScheme &s)
{
    if (p.outlined)
        return {};
    const bool strong = p.isDark || p.glow;
    const Color u = shadowColor(p, s);
    // A tight layer (1 down, blur 3) under a wide one (10 down, blur 26). Dark or glowing palettes
    // raise the tight layer's alpha from 0.05 to 0.28.
    return {
        {withAlpha(u, strong ? 0.28 : 0.05), 0, 1, 3, 0},
        {withAlpha(u, strong ? 0.22 : 0.07), 0, 10, 26, 0},
    };
}

AppStyle appStyle(const AppPalette &p, const AppColorScheme &s)
{
    AppStyle style;
    style.heroGradient = buildGradient(p.heroColors);
    style.secondGradient = buildGradient(p.secondColors);
    style.thirdGradient = buildGradient(p.thirdColors);
    // Each accent is measured on a 14 % tint of its unadjusted self over the surface. The results
    // keep the palette's order, because AppStyle::accent looks them up by index.
    std::transform(p.accents.begin(), p.accents.end(), style.accents.begin(),
                   [&p](const Color &a) { return ensureContrast(a, mix(p.surface, a, 0.14), 3.2); });
    style.surface = p.surface;
    style.radius = p.radius;
    style.cardBorder = cardBorder(p, s);
    style.glow = p.glow;
    style.cardShadows = cardShadows(p, s);
    return style;
}

} // namespace

QColor LinearGradient::textColor() const { return onGradient(stops).toQColor(); }

QLinearGradient LinearGradient::toQGradient(const QRectF &rect, Qt::LayoutDirection direction) const
{
    const bool rtl = direction == Qt::RightToLeft;
    QLinearGradient gradient(rtl ? rect.topRight() : rect.topLeft(), rtl ? rect.bottomLeft() : rect.bottomRight());
    const auto count = stops.size();
    // Three stops land at 0, 0.5 and 1. A single stop is put at 0, as the division would be 0 / 0.
    for (std::size_t i = 0; i < count; ++i)
        gradient.setColorAt(count == 1 ? 0.0 : double(i) / double(count - 1), stops[i].toQColor());
    return gradient;
}

Color AppStyle::accent(const Color &color) const
{
    // The match is exact on all four channels, so a standard colour with a changed alpha comes
    // back as it is. Coral is at index 1 and gives accents[1].
    const auto it = std::find(kStandardCategoryColors.begin(), kStandardCategoryColors.end(), color);
    return it == kStandardCategoryColors.end() ? color : accents[std::size_t(it - kStandardCategoryColors.begin())];
}

const AppStyle &AppStyle::of(const QWidget *widget)
{
    if (const auto *style = platform::widgets::ThemeScope::of(widget).extensionAs<AppStyle>())
        return *style;
    // Paint code asks for the style, and nothing may be thrown out of a paint event: a widget
    // painted before it joins a themed tree gets the default light palette's style.
    static const std::shared_ptr<const AppTheme> fallback = buildTheme(appPalettes.front());
    // The static is built on the first call that needs it and then kept, so the returned reference
    // outlives the call.
    return fallback->style();
}

std::span<const SchemeRole> schemeRoles() { return kSchemeRoles; }

// Only a reference to `palette` is kept, so it must outlive the theme. `_data` is built from the
// stored members, as the parameters have been moved from; it must stay declared after them, since
// members are initialised in declaration order.
AppTheme::AppTheme(const AppPalette &palette, AppColorScheme scheme, AppStyle style)
    : _palette(palette), _scheme(std::move(scheme)), _style(std::move(style)),
      _data(makeThemeData(palette, _scheme, _style))
{
}

LinearGradient buildGradient(std::span<const Color> stops)
{
    const Color on = onGradient(stops);
    LinearGradient gradient;
    gradient.stops.reserve(stops.size());
    // The text colour is passed as the background, so the stop is what moves: towards black under
    // white text, towards white under black.
    for (const Color &stop : stops)
        gradient.stops.push_back(ensureContrast(stop, on, 5.5));
    return gradient;
}

std::shared_ptr<const AppTheme> buildTheme(const AppPalette &palette)
{
    // appStyle reads the scheme, so the scheme is moved only afterwards.
    AppColorScheme scheme = colorScheme(palette, mainColors(palette));
    AppStyle style = appStyle(palette, scheme);
    return std::make_shared<const AppTheme>(palette, std::move(scheme), std::move(style));
}

} // namespace nestara
