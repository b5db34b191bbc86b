#pragma once

// What the widget kit paints with: Material colour-scheme roles, shapes and component settings,
// plus one opaque extension object for the application's own style. Immutable once built.

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QSize>
#include <QString>

#include <any>
#include <array>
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

// Per-control metrics in logical pixels, read by both a control's size hint and its painting, and
// held with the control's colours in its style. A variant of a control is another instance of its
// style, never a branch in the control.

struct ButtonMetrics {
    int height = 48;       // the touch target
    int boxHeight = 40;    // the painted shape, centred in the target
    int padding = 24;      // between the shape's edge and the content, each side
    int iconPadding = 16;  // the padding on the side of a leading icon
    int minWidth = 64;
    int iconSize = 18;
    int iconGap = 8;       // between the icon (or busy circle) and the label
    qreal labelSize = 15;
    int labelWeight = 600;
    bool pill = false;     // fully rounded ends instead of the theme's control radius
};

struct IconButtonMetrics {
    int size = 48;         // the touch target
    int boxSize = 40;      // the painted circle
    int iconSize = 24;
    int busyInset = 10;    // the busy circle inside the painted circle
};

struct FabMetrics {
    int height = 56;
    qreal radius = 16;
    int paddingStart = 16; // on the icon's side
    int paddingEnd = 20;
    int iconSize = 24;
    int iconGap = 12;
    int busySize = 20;
    qreal labelSize = 15;
    int labelWeight = 700;
};

struct ChipMetrics {
    int height = 40;       // the touch target
    int boxHeight = 34;
    int padding = 14;
    int iconPadding = 8;   // the padding on the side of a leading icon or check mark
    int iconSize = 18;
    int iconGap = 8;
    int labelWeight = 600;
};

struct SegmentMetrics {
    int height = 44;
    int padding = 14;
    int iconSize = 18;     // leading icon, or the check mark of the selected segment
    int iconGap = 8;
};

struct SwitchMetrics {
    QSize target{56, 40};
    QSizeF track{52, 32};
    qreal outlineWidth = 2;
    qreal thumbOff = 16;   // thumb diameters
    qreal thumbOn = 24;
    qreal halo = 20;       // radius of the hover/focus halo around the thumb
    qreal checkSize = 16;
};

// The disabled colours are the variant's own too: a filled button greys out, the others fade.
struct ButtonStyle {
    QColor background = Qt::transparent, foreground;
    QColor disabledBackground = Qt::transparent, disabledForeground;
    BorderSide outline;                        // inside the shape
    QColor disabledOutline = Qt::transparent;  // drawn at the outline's width
    ButtonMetrics metrics;
};

struct ButtonStyles {
    ButtonStyle filled, tonal;
    ButtonStyle outlined{.outline = {.width = 1.5}};
    ButtonStyle text{.metrics = {.padding = 14, .iconPadding = 14, .labelWeight = 700, .pill = true}};
};

struct IconButtonStyle {
    QColor background = Qt::transparent, foreground;
    QColor disabledBackground = Qt::transparent, disabledForeground;
    IconButtonMetrics metrics;
};

struct IconButtonStyles {
    IconButtonStyle standard, filled, tonal;
};

// Filter and choice chips alike; a disabled chip fades.
struct ChipStyle {
    QColor fill, selectedFill, label, selectedLabel;
    QColor checkMark;  // a selected filter chip's
    QColor outline;    // an unselected chip's
    ChipMetrics metrics;
};

struct SegmentedButtonStyle {
    QColor background, selectedBackground, foreground, selectedForeground, outline;
    SegmentMetrics metrics;
};

// Each colour moves from its off to its on value as the thumb slides.
struct SwitchStyle {
    QColor thumbOff, thumbOn, trackOff, trackOn;
    QColor trackOutline; // fades out as the switch turns on
    SwitchMetrics metrics;
};

// Text fields and dropdowns: the box, its label and the supporting line under it.
struct FieldMetrics {
    int boxHeight = 56;     // a single-line box; multi-line boxes grow with their lines
    qreal labelRoom = 9;    // above the box, for the floated label
    qreal sidePadding = 18;
    qreal verticalPadding = 16;
    qreal iconSize = 24;
    qreal iconPadding = 12; // around a leading icon
    qreal supportingHeight = 22;
    qreal floatedLabelSize = 12.5;
    int width = 280;
    int minWidth = 120;
    int trailingRoom = 32;  // a dropdown's arrow
};

struct ListTileMetrics {
    int height = 56;
    int heightWithSubtitle = 64;
    QMargins padding{16, 8, 16, 8};
    int gap = 16;           // between the leading icon, the texts and the trailing part
    int iconSize = 24;
    QMargins bodyPadding{16, 0, 16, 12}; // the body of an expansion tile
};

struct TopBarMetrics {
    int height = 64;
    int margin = 8;         // between the bar's ends and the back button / actions
    int titleGap = 8;       // between the title and the parts on either side
};

struct ThemeData {
    ColorScheme scheme;
    Spacing spacing;

    ButtonStyles buttons;
    IconButtonStyles iconButtons;
    FabMetrics fab;
    ChipStyle chip;
    SegmentedButtonStyle segmentedButton;
    SwitchStyle switchStyle;
    FieldMetrics field;
    ListTileMetrics listTile;
    TopBarMetrics topBar;

    TextTheme text;
    QString fontFamily = QStringLiteral("Vazirmatn");
    // By weight (100 to 900), the family that holds the font family's face of that weight on its
    // own, where the platform lists one; empty where the font family holds it (faceFamiliesOf).
    std::array<QString, 9> faceFamilies;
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

// Sets every component colour, the controls' styles included, from the scheme's roles, the Material
// way: fills on the plain surface container, text on-surface, secondary text on-surface-variant,
// accents primary, disabled content and containers on-surface at 38% and 12%.
void deriveComponentColors(ThemeData &theme);

} // namespace platform::widgets
