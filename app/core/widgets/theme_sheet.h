#pragma once

#include "app/core/theme/color.h"

#include "platform/state/container.h"
#include "platform/widgets/button.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace nestara {

// The palette button: a tonal icon button that opens the swatch sheet.
class ThemeButton : public platform::widgets::IconButton {
    Q_OBJECT
public:
    explicit ThemeButton(platform::state::Container &container, QWidget *parent = nullptr);

private:
    platform::state::Container &_container;
};

// One round swatch: a ring when selected, the two colours split along the diagonal, a label.
class ThemeSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ThemeSwatch(const QString &label, Color first, Color second, QWidget *parent = nullptr);

    bool isSelected() const { return isChecked(); }
    Color firstColor() const { return _first; }
    Color secondColor() const { return _second; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Color _first;
    Color _second;
};

// The sheet's content: the automatic option and one swatch per palette, then a link to the page.
class ThemeSheet : public QWidget {
    Q_OBJECT
public:
    // `openPage` closes the sheet and opens the palette page.
    ThemeSheet(platform::state::Container &container, std::function<void()> openPage, QWidget *parent = nullptr);

    const std::vector<ThemeSwatch *> &swatches() const { return _swatches; }

private:
    void markSelection(const QString &id);

    std::vector<ThemeSwatch *> _swatches; // the automatic option first, then catalogue order
    std::vector<QString> _ids;
};

// Selects palette `id` from a picker control (sheet swatch, palette card, automatic row): the
// choice shows at once; a failing preference write is told in a snack-bar while `picker` is shown.
void choosePalette(platform::state::Container &container, QAbstractButton *picker, const QString &id);

// The two colours a palette's swatch shows: its first hero stop and its primary, or its background
// when the primary is that same stop.
std::pair<Color, Color> swatchColorsOf(const struct AppPalette &palette);

} // namespace nestara
