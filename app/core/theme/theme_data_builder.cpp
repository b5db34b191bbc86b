/*
 * Translates a palette, its colour scheme and its style into the single `ThemeData` object that
 * the widget kit paints with. `makeThemeData` first fills in the scheme, text, shapes and card
 * values, then lets the kit derive component colours from them, and finally sets the values that
 * differ from that derivation. The order matters, since the derivation reads what was set before
 * it. The result is shared as const, so it isn't changed through that pointer once returned.
 */
#include "app/core/theme/theme_data_builder.h"

#include "app/core/theme/contrast.h"

#include "platform/widgets/paint.h"

#include <algorithm>

namespace nestara {
namespace {

using platform::widgets::TextStyle;
using platform::widgets::TextTheme;
using platform::widgets::ThemeData;

// Works through pointers to the fifteen styles so that the assignment changes `text` itself; a
// style left off the list would keep its default colour.
void setAllColors(TextTheme &text, const QColor &color)
{
    for (TextStyle *style : {&text.displayLarge, &text.displayMedium, &text.displaySmall, &text.headlineLarge,
                             &text.headlineMedium, &text.headlineSmall, &text.titleLarge, &text.titleMedium,
                             &text.titleSmall, &text.bodyLarge, &text.bodyMedium, &text.bodySmall, &text.labelLarge,
                             &text.labelMedium, &text.labelSmall})
        style->color = color;
}

TextTheme textTheme(const QColor &textColor)
{
    TextTheme text; // the standard type scale
    text.headlineMedium.weight = text.headlineSmall.weight = 800;
    text.titleLarge.weight = text.titleMedium.weight = 700;
    text.titleSmall.weight = 600;
    text.bodyLarge.lineHeight = 1.7;
    text.bodyMedium.lineHeight = 1.6;
    setAllColors(text, textColor);
    return text;
}

// Copies colours by walking the role table, where each entry pairs a member pointer into the app's
// scheme with one into the kit's. A role without an entry keeps the kit's default.
platform::widgets::ColorScheme kitScheme(const AppColorScheme &scheme)
{
    platform::widgets::ColorScheme kit;
    kit.dark = scheme.dark;
    for (const SchemeRole &role : schemeRoles())
        kit.*role.kitColor = (scheme.*role.color).toQColor();
    return kit;
}

} // namespace

Color shadowColor(const AppPalette &palette, const AppColorScheme &scheme)
{
    if (palette.glow)
        return scheme.primary;
    return palette.isDark ? kBlack : scheme.onSurface;
}

std::shared_ptr<const ThemeData> makeThemeData(const AppPalette &palette, const AppColorScheme &scheme,
                                               const AppStyle &style)
{
    const QColor B = palette.background.toQColor();
    const QColor F = palette.surface.toQColor();
    const QColor T = scheme.onSurface.toQColor();
    const QColor M = scheme.onSurfaceVariant.toQColor();
    const double r = palette.radius;

    auto data = std::make_shared<ThemeData>();
    ThemeData &t = *data;
    t.scheme = kitScheme(scheme);
    t.text = textTheme(T);
    t.fontFamily = QStringLiteral("Vazirmatn");
    t.faceFamilies = platform::widgets::faceFamiliesOf(t.fontFamily);
    t.pageBackground = B;

    t.radius = r;
    // Smaller shapes scale with the palette's radius: 20 gives controls 16, chips 12 and the
    // navigation indicator 14.
    t.controlRadius = 0.8 * r;
    t.chipRadius = 0.6 * r;
    t.navIndicatorRadius = 0.7 * r;
    t.borderWidth = palette.borderWidth;

    t.cardColor = F;
    t.cardBorder = {style.cardBorder.color.toQColor(), style.cardBorder.width};
    for (const CardShadow &s : style.cardShadows)
        t.cardShadows.push_back({s.color.toQColor(), QPointF(s.dx, s.dy), s.blur, s.spread});
    // Outlined palettes get no elevation, though any shadows listed in the style are still copied
    // above.
    t.cardElevation = palette.outlined ? 0 : 3;
    t.cardShadowColor = withAlpha(shadowColor(palette, scheme), palette.isDark ? 0.4 : 0.16).toQColor();

    // The scheme's plain surface container is F and its surface B, so the standard derivation
    // gives exactly the component table.
    platform::widgets::deriveComponentColors(t);
    // Set after the derivation so that these values have the last word.
    t.listTitle.color = T;
    t.listSubtitle.color = M;
    t.fieldFocusedOutlineWidth = palette.borderWidth + 1;
    // Keeps outlined buttons visible on palettes with thin or no borders: a width of 1 becomes
    // 1.5, while 2 stays 2.
    t.buttons.outlined.outline.width = std::max(palette.borderWidth, 1.5);
    t.navBarHeight = 72;
    t.snackRadius = 14;
    t.sheetRadius = 28;
    t.topBarTitle.color = T;

    t.extension = style;
    return data;
}

} // namespace nestara
