#pragma once

// What the widget kit paints with: Material colour-scheme roles, shapes and component settings,
// plus one opaque extension object for the application's own style. Immutable once built.

#include <QColor>
#include <QPointF>
#include <QString>

#include <any>
#include <memory>
#include <vector>

namespace platform::widgets {

struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor onSurfaceVariant, outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;
    QColor shadow = QColor(0, 0, 0);
    QColor scrim = QColor(0, 0, 0);
};

struct BorderSide {
    QColor color = Qt::transparent;
    qreal width = 0;
};

struct Shadow {
    QColor color;
    QPointF offset;
    qreal blur = 0;
    qreal spread = 0;
};

// A text style: size in logical pixels, weight on the 100..900 scale, line height as a factor.
struct TextStyle {
    qreal size = 14;
    int weight = 400;
    qreal lineHeight = 1.4;
    QColor color;
};

struct TextTheme {
    TextStyle displayLarge{57, 400, 1.12, {}}, displayMedium{45, 400, 1.16, {}}, displaySmall{36, 400, 1.22, {}};
    TextStyle headlineLarge{32, 400, 1.25, {}}, headlineMedium{28, 800, 1.29, {}}, headlineSmall{24, 800, 1.33, {}};
    TextStyle titleLarge{22, 700, 1.27, {}}, titleMedium{16, 700, 1.5, {}}, titleSmall{14, 600, 1.43, {}};
    TextStyle bodyLarge{16, 400, 1.7, {}}, bodyMedium{14, 400, 1.6, {}}, bodySmall{12, 400, 1.33, {}};
    TextStyle labelLarge{14, 500, 1.43, {}}, labelMedium{12, 500, 1.33, {}}, labelSmall{11, 500, 1.45, {}};
};

// The spacing scale every layout takes its margins and gaps from, in logical pixels.
struct Spacing {
    int xs = 4;
    int s = 8;
    int m = 12;
    int l = 16;
    int xl = 24;
    int xxl = 32;
};

struct ThemeData {
    ColorScheme scheme;
    Spacing spacing;
    TextTheme text;
    QString fontFamily = QStringLiteral("Vazirmatn");
    QColor pageBackground;

    // Shapes.
    qreal radius = 16;           // cards and list rows
    qreal controlRadius = 12.8;  // text fields, filled/outlined/segmented buttons
    qreal chipRadius = 9.6;
    qreal navIndicatorRadius = 11.2;
    qreal borderWidth = 1;       // outlines of fields, chips, segmented buttons

    // Cards.
    QColor cardColor;
    BorderSide cardBorder;
    std::vector<Shadow> cardShadows; // drawn under every raised card, in order
    qreal cardElevation = 3;         // 0 for outlined palettes
    QColor cardShadowColor;

    // Components (colours already contrast-checked by whoever built the theme).
    QColor listIconColor, listTitleColor, listSubtitleColor;
    QColor fieldFill, fieldLabelColor, fieldOutline, fieldFocusedOutline;
    QColor filledButtonBackground, filledButtonForeground, filledButtonDisabledBackground, filledButtonDisabledForeground;
    QColor outlinedButtonForeground, outlinedButtonOutline;
    qreal outlinedButtonOutlineWidth = 1.5;
    QColor textButtonForeground;
    QColor segmentSelectedBackground, segmentSelectedForeground, segmentBackground, segmentForeground, segmentOutline;
    QColor chipSelectedFill, chipSelectedLabel, chipFill, chipLabel, chipCheckMark, chipOutline;
    QColor switchThumbOn, switchThumbOff, switchTrackOn, switchTrackOff, switchTrackOutline;
    QColor progressColor, progressTrack;
    QColor dividerColor;
    QColor navBackground, navIndicator, navSelectedLabel, navUnselectedLabel, navSelectedIcon, navUnselectedIcon;
    qreal navBarHeight = 72;
    QColor snackBackground, snackText;
    qreal snackRadius = 14;
    QColor sheetBackground;
    qreal sheetRadius = 28;
    QColor topBarForeground;
    TextStyle topBarTitle{20, 800, 1.27, {}};
    TextStyle listTitle{15, 700, 1.4, {}};
    TextStyle listSubtitle{13, 400, 1.6, {}};
    qreal fieldFocusedOutlineWidth = 2;

    // The application's own style object (one per theme), read back with extension<T>().
    std::any extension;

    template <typename T>
    const T *extensionAs() const { return std::any_cast<T>(&extension); }
};

// Sets every component colour from the scheme's roles, the Material way: fills on the plain
// surface container, text on-surface, secondary text on-surface-variant, accents primary.
void deriveComponentColors(ThemeData &theme);

} // namespace platform::widgets
