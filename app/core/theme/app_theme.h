#pragma once

#include "app/core/theme/app_palette.h"
#include "app/core/theme/color.h"

#include "platform/widgets/theme_data.h"

#include <QLinearGradient>
#include <QRectF>

#include <array>
#include <memory>
#include <span>
#include <vector>

class QWidget;

namespace nestara {

// Stops spread evenly from the top-start corner to the bottom-end corner (top-right to
// bottom-left in a right-to-left layout).
struct LinearGradient {
    std::vector<Color> stops;

    bool operator==(const LinearGradient &) const = default;
    QLinearGradient toQGradient(const QRectF &rect, Qt::LayoutDirection direction) const;
    // White or black, whichever reads better over every stop.
    QColor textColor() const;
};

struct CardBorder {
    Color color;
    double width = 0;
    bool operator==(const CardBorder &) const = default;
};

struct CardShadow {
    Color color;
    double dx = 0;
    double dy = 0;
    double blur = 0;
    double spread = 0;
    bool operator==(const CardShadow &) const = default;
};

// The seven standard category colours that screens pick from before mapping them through
// AppStyle::accent.
namespace categoryColors {
inline constexpr Color teal = Color::rgb(0x0F766E);
inline constexpr Color coral = Color::rgb(0xF97360);
inline constexpr Color violet = Color::rgb(0x7C5CFF);
inline constexpr Color blue = Color::rgb(0x3BA9F5);
inline constexpr Color amber = Color::rgb(0xF5B841);
inline constexpr Color pink = Color::rgb(0xEC4899);
inline constexpr Color green = Color::rgb(0x22C55E);
} // namespace categoryColors
inline constexpr std::array<Color, 7> kStandardCategoryColors{categoryColors::teal,  categoryColors::coral,
                                                              categoryColors::violet, categoryColors::blue,
                                                              categoryColors::amber, categoryColors::pink,
                                                              categoryColors::green};

// The home screen's own rhythm, off the spacing scale on purpose: its sections breathe more
// than a list's rows, and its tiles keep one height per grid whatever their text.
struct HomeMetrics {
    int afterHeader = 18;     // under the greeting, and above the club panel at the end
    int betweenSections = 22;
    int underTitle = 10;      // between a section's title and its tiles
    int topicTileHeight = 124;
    int toolTileHeight = 136;
    int topicBadge = 44;
    int toolBadge = 42;
};

// The application's own part of a theme: gradients, category accents, card outline and shadows,
// and the home screen's metrics.
struct AppStyle {
    LinearGradient heroGradient;
    LinearGradient secondGradient;
    LinearGradient thirdGradient;
    std::array<Color, 7> accents;
    Color surface;
    double radius = 0;
    CardBorder cardBorder;
    bool glow = false;
    std::vector<CardShadow> cardShadows; // none, or two
    HomeMetrics home;

    // The palette's accent for a standard category colour; any other colour unchanged.
    Color accent(const Color &color) const;

    // The style of the theme in effect for `widget`; outside a themed tree (not yet parented,
    // or no theme applied), the default light palette's. Never throws: paint code calls it.
    static const AppStyle &of(const QWidget *widget);
};

// The colour-scheme roles a built theme defines, as exact fractional colours.
struct AppColorScheme {
    bool dark = false;
    Color primary, onPrimary, primaryContainer, onPrimaryContainer;
    Color secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    Color tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    Color error, onError, errorContainer, onErrorContainer;
    Color surface, onSurface;
    Color surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    Color onSurfaceVariant, outline, outlineVariant;
    Color inverseSurface, onInverseSurface, inversePrimary, surfaceTint;
};

// A role's name, its exact colour and the widget kit's counterpart.
struct SchemeRole {
    const char *name;
    Color AppColorScheme::*color;
    QColor platform::widgets::ColorScheme::*kitColor;
};
std::span<const SchemeRole> schemeRoles();

// A complete theme for one palette: the exact scheme and style, and the data the widget kit
// paints with (which carries the AppStyle as its extension). Immutable and shared.
class AppTheme {
public:
    AppTheme(const AppPalette &palette, AppColorScheme scheme, AppStyle style);

    const AppPalette &palette() const { return _palette; }
    bool isDark() const { return _scheme.dark; }
    const AppColorScheme &scheme() const { return _scheme; }
    const AppStyle &style() const { return _style; }
    const std::shared_ptr<const platform::widgets::ThemeData> &data() const { return _data; }

private:
    const AppPalette &_palette;
    AppColorScheme _scheme;
    AppStyle _style;
    std::shared_ptr<const platform::widgets::ThemeData> _data;
};

// A gradient over `stops`, each stop pushed to 5.5 against the text colour chosen for them.
LinearGradient buildGradient(std::span<const Color> stops);

// Builds the theme of a palette from scratch; callers go through ThemeCache.
std::shared_ptr<const AppTheme> buildTheme(const AppPalette &palette);

} // namespace nestara
