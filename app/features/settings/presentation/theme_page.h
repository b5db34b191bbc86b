#pragma once

#include "app/core/page/page.h"
#include "app/core/theme/app_palette.h"

#include "platform/state/container.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <vector>

namespace platform::widgets {
class RatioGridLayout;
class ChoiceChip;
class Icon;
} // namespace platform::widgets

namespace nestara {

// A palette previewed in its own theme: hero strip, three accent tiles, the primary pill, the name
// and description.
class ThemeCard : public QAbstractButton {
    Q_OBJECT
public:
    ThemeCard(platform::state::Container &container, const AppPalette &palette, QWidget *parent = nullptr);

    const AppPalette &palette() const { return _palette; }
    qreal outerRadius() const;
    qreal innerRadius() const;
    QSize sizeHint() const override { return {200, 270}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    platform::state::Container &_container;
    const AppPalette &_palette;
};

// The full palette page: the automatic option, the group filter and the grid of preview cards.
class ThemePage : public Page {
    Q_OBJECT
public:
    static constexpr int kWideColumnsAbove = 700;

    explicit ThemePage(const PageContext &context, QWidget *parent = nullptr);

    std::optional<ThemeGroup> group() const { return _group; }
    void setGroup(std::optional<ThemeGroup> group);
    std::vector<ThemeCard *> visibleCards() const;
    int columns() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *automaticOption();
    QWidget *groupFilter();
    QWidget *paletteGrid();
    void markSelection(const QString &id);

    std::optional<ThemeGroup> _group;
    std::vector<ThemeCard *> _cards;
    std::vector<platform::widgets::ChoiceChip *> _chips; // "all" first, then the groups in order
    platform::widgets::RatioGridLayout *_grid = nullptr;
    platform::widgets::Icon *_autoCheck = nullptr;
};

} // namespace nestara
