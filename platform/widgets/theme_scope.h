#pragma once

#include "platform/widgets/theme_data.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace platform::widgets {

// Attaches a ThemeData to a widget tree, like an inherited theme: kit controls look theirs up
// through their ancestors when they paint. Applying a new theme also sets the QPalette of the
// tree, so standard widgets follow and every control receives a PaletteChange and repaints.
class ThemeScope : public QObject {
    Q_OBJECT
public:
    static ThemeScope *apply(QWidget *root, std::shared_ptr<const ThemeData> theme);
    // The nearest ancestor's theme, or a built-in light theme when the tree has none.
    static const ThemeData &of(const QWidget *widget);
    static ThemeScope *find(const QWidget *widget);

    const std::shared_ptr<const ThemeData> &theme() const { return _theme; }

    // Counts scopes ever attached, so remembered lookups notice that a nearer one may exist.
    static quint64 generation();

signals:
    void themeChanged();

private:
    explicit ThemeScope(QWidget *root);
    std::shared_ptr<const ThemeData> _theme;
};

// The theme in effect for one widget, remembered between paints instead of searching every
// ancestor's children each time. The scope (not its theme) is remembered, so a theme applied to
// it shows at once; it is looked up again when the scope goes away, when the widget has been
// moved out from under it, or when a new scope has been attached anywhere.
class ThemeLookup {
public:
    const ThemeData &of(const QWidget *widget) const;

private:
    mutable QPointer<ThemeScope> _scope;
    mutable quint64 _generation = 0;
};


} // namespace platform::widgets
