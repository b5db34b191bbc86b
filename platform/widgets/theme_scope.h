#pragma once

#include "platform/widgets/theme_data.h"

#include <QObject>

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

signals:
    void themeChanged();

private:
    explicit ThemeScope(QWidget *root);
    std::shared_ptr<const ThemeData> _theme;
};


} // namespace platform::widgets
