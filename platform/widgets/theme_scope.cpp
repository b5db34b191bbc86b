/*
 * Turns a theme into a Qt palette, attaches it to a widget tree and finds it again for a widget
 * inside that tree. Applying stores the theme in a scope object that is a direct child of the
 * root, then sets the palette, so lookups climbing the parent chain meet the nearest scope first.
 * When a lookup meets no theme, it gets a built-in light one whose component colours are derived
 * from its scheme. A process-wide count of scopes links the two sides: attaching a scope raises
 * it, and a remembered lookup that sees a different number searches again.
 */
#include "platform/widgets/theme_scope.h"

#include "platform/widgets/paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace platform::widgets {
namespace {

QPalette paletteFor(const ThemeData &t)
{
    const ColorScheme &s = t.scheme;
    QPalette p;
    p.setColor(QPalette::Window, t.pageBackground);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surfaceContainerLowest);
    p.setColor(QPalette::AlternateBase, s.surfaceContainerHigh);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, s.surfaceContainer);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(QPalette::Mid, s.outlineVariant);
    p.setColor(QPalette::Dark, s.outline);
    // Must follow the calls above: setting a role without a group writes it for every group, so
    // the other order would overwrite these disabled colours.
    p.setColor(QPalette::Disabled, QPalette::Text, s.onSurfaceVariant);
    p.setColor(QPalette::Disabled, QPalette::WindowText, s.onSurfaceVariant);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, s.onSurfaceVariant);
    return p;
}

// Built on first use and kept until the program ends, so references to it stay valid.
const ThemeData &fallbackTheme()
{
    static const ThemeData theme = [] {
        ThemeData t;
        ColorScheme &s = t.scheme;
        s.primary = QColor(0x0F766E);
        s.onPrimary = Qt::white;
        s.primaryContainer = QColor(0xE2F0EE);
        s.onPrimaryContainer = s.onSurface = s.inverseSurface = QColor(0x14211F);
        s.secondary = s.tertiary = s.primary;
        s.onSecondary = s.onTertiary = Qt::white;
        s.secondaryContainer = s.tertiaryContainer = s.primaryContainer;
        s.onSecondaryContainer = s.onTertiaryContainer = s.onSurface;
        s.error = QColor(0xB3261E);
        s.onError = Qt::white;
        s.errorContainer = QColor(0xF6E1DF);
        s.onErrorContainer = s.onSurface;
        s.surface = s.onInverseSurface = s.inversePrimary = QColor(0xF6FAF9);
        s.surfaceContainerLowest = s.surfaceContainerLow = s.surfaceContainer = Qt::white;
        s.surfaceContainerHigh = s.surfaceContainerHighest = QColor(0xF1F3F3);
        s.onSurfaceVariant = QColor(0x4E5B59);
        s.outline = QColor(0x8E9392);
        s.outlineVariant = QColor(0xD6DBDA);
        s.surfaceTint = Qt::transparent;
        t.pageBackground = s.surface;
        t.cardColor = s.surfaceContainer;
        t.cardBorder = {s.outlineVariant, 1};
        // Each entry is colour, offset, blur, spread: a tight shadow 1 px down with blur 3 at
        // alpha 13 of 255 (about 5%), then a wide one 10 px down with blur 26 at about 7%.
        t.cardShadows = {{QColor(20, 33, 31, 13), {0, 1}, 3, 0}, {QColor(20, 33, 31, 18), {0, 10}, 26, 0}};
        t.cardShadowColor = QColor(20, 33, 31, 41);
        // Comes after the scheme is filled, since it copies the roles as they are at this moment.
        deriveComponentColors(t);
        return t;
    }();
    return theme;
}

// Only ever goes up; a scope's destruction is noticed through the QPointer in ThemeLookup instead.
quint64 &scopeCount()
{
    static quint64 count = 0;
    return count;
}

// The widget counts as being under itself, so a scope's own root passes. A null widget or null
// root gives false.
bool isUnder(const QWidget *widget, const QObject *root)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == root)
            return true;
    return false;
}

} // namespace

// Reads nothing but the scheme and overwrites what it sets, so a theme's own component colours
// have to be assigned after this call. Metrics, card colours and the page background are left
// alone.
void deriveComponentColors(ThemeData &t)
{
    const ColorScheme &s = t.scheme;
    const QColor &fill = s.surfaceContainer;
    const QColor faintContent = withAlpha(s.onSurface, 0.38), faintContainer = withAlpha(s.onSurface, 0.12);
    t.listIconColor = s.primary;
    t.listTitleColor = s.onSurface;
    t.listSubtitleColor = s.onSurfaceVariant;
    t.fieldFill = fill;
    t.fieldLabelColor = s.onSurfaceVariant;
    t.fieldOutline = s.outline;
    t.fieldFocusedOutline = s.primary;

    ButtonStyles &b = t.buttons;
    b.filled.background = s.primary;
    b.filled.foreground = s.onPrimary;
    b.filled.disabledBackground = s.outlineVariant;
    b.filled.disabledForeground = s.onSurfaceVariant;
    b.tonal.background = s.secondaryContainer;
    b.tonal.foreground = s.onSecondaryContainer;
    b.tonal.disabledBackground = faintContainer;
    b.tonal.disabledForeground = faintContent;
    // Only the outline's colour is assigned, which keeps the 1.5 width from the style's default.
    b.outlined.foreground = b.outlined.outline.color = s.primary;
    b.outlined.disabledForeground = faintContent;
    b.outlined.disabledOutline = faintContainer;
    b.text.foreground = s.primary;
    b.text.disabledForeground = faintContent;

    IconButtonStyles &i = t.iconButtons;
    i.standard.foreground = s.onSurfaceVariant;
    i.filled.background = s.primary;
    i.filled.foreground = s.onPrimary;
    i.tonal.background = s.secondaryContainer;
    i.tonal.foreground = s.onSecondaryContainer;
    i.filled.disabledBackground = i.tonal.disabledBackground = faintContainer;
    i.standard.disabledForeground = i.filled.disabledForeground = i.tonal.disabledForeground = faintContent;

    SegmentedButtonStyle &segment = t.segmentedButton;
    segment.selectedBackground = s.primary;
    segment.selectedForeground = s.onPrimary;
    segment.background = fill;
    segment.foreground = s.onSurface;
    segment.outline = s.outline;

    ChipStyle &chip = t.chip;
    chip.selectedFill = s.primary;
    chip.selectedLabel = chip.checkMark = s.onPrimary;
    chip.fill = fill;
    chip.label = s.onSurface;
    chip.outline = s.outline;

    SwitchStyle &toggle = t.switchStyle;
    toggle.thumbOn = s.onPrimary;
    toggle.thumbOff = s.outline;
    toggle.trackOn = s.primary;
    toggle.trackOff = s.outlineVariant;
    toggle.trackOutline = s.outline;

    t.progressColor = s.primary;
    t.progressTrack = t.dividerColor = s.outlineVariant;
    t.navBackground = fill;
    t.navIndicator = s.primary;
    t.navSelectedLabel = s.onSurface;
    t.navUnselectedLabel = t.navUnselectedIcon = s.onSurfaceVariant;
    t.navSelectedIcon = s.onPrimary;
    t.snackBackground = s.onSurface;
    t.snackText = s.surface;
    t.sheetBackground = fill;
    t.topBarForeground = s.onSurface;
}

// Being a child of the root gives the scope its owner and makes it findable; it is deleted with
// the root.
ThemeScope::ThemeScope(QWidget *root) : QObject(root)
{
    setObjectName(QStringLiteral("platform_theme_scope"));
    ++scopeCount();
}

quint64 ThemeScope::generation() { return scopeCount(); }

// Neither argument may be null. A repeated call reuses the root's scope and releases its share of
// the old theme, so a reference got from of() should not be kept across it.
ThemeScope *ThemeScope::apply(QWidget *root, std::shared_ptr<const ThemeData> theme)
{
    ThemeScope *scope = root->findChild<ThemeScope *>(QString(), Qt::FindDirectChildrenOnly);
    if (!scope)
        scope = new ThemeScope(root);
    // Stored before the palette is set, because setPalette delivers PaletteChange at once and the
    // handlers look the theme up.
    scope->_theme = std::move(theme);
    const QPalette before = root->palette();
    root->setPalette(paletteFor(*scope->_theme));
    if (root->palette() == before) {
        // Same colours, so Qt sends no PaletteChange; the tree still hears of the theme, whose
        // metrics may differ (sizes, paddings).
        QEvent change(QEvent::PaletteChange);
        QCoreApplication::sendEvent(root, &change);
        // An event sent by hand reaches only its receiver, so each descendant needs its own.
        for (QWidget *widget : root->findChildren<QWidget *>())
            QCoreApplication::sendEvent(widget, &change);
    }
    root->setAutoFillBackground(true);
    root->update();
    emit scope->themeChanged();
    return scope;
}

// Starts at the widget itself. Only direct children are searched at each level; a recursive search
// could return a scope belonging to some other branch.
ThemeScope *ThemeScope::find(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *scope = w->findChild<ThemeScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    return nullptr;
}

const ThemeData &ThemeScope::of(const QWidget *widget)
{
    const ThemeScope *scope = find(widget);
    return scope && scope->_theme ? *scope->_theme : fallbackTheme();
}

const ThemeData &ThemeLookup::of(const QWidget *widget) const
{
    // The null test comes first because the last test dereferences the scope. For example, a
    // lookup made at count 3 searches again once another scope makes it 4. While no scope is
    // found, every call searches.
    if (!_scope || _generation != ThemeScope::generation() || !isUnder(widget, _scope->parent())) {
        _scope = ThemeScope::find(widget);
        _generation = ThemeScope::generation();
    }
    return _scope && _scope->theme() ? *_scope->theme() : fallbackTheme();
}

} // namespace platform::widgets
