/*
 * Two widgets built from list tiles. JourneyStageCard is fixed once constructed: its look depends
 * on whether the stage is the present one. Checklist changes as it is used: a click on a row or a
 * direct call to toggle() both end in toggle(), which updates the set of ticked positions and then
 * brings the row's checked state, icon and title colour into line with it.
 */
#include "app/features/content/journey/journey_cards.h"

#include "app/features/content/common/content_tiles.h"

#include "platform/widgets/card.h"
#include "platform/widgets/text.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

// ---- JourneyStageCard ----

JourneyStageCard::JourneyStageCard(const QString &order, const QString &title, const QString &description,
                                   bool current, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), _current(current)
{
    setObjectName(QStringLiteral("journey_stage"));
    auto *holder = new QVBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    auto *list = new QWidget(this);
    list->setLayout(new QVBoxLayout);
    list->layout()->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(list);
    // The colour change below casts the tile's parent to Card, so it relies on addTileCard placing
    // the tile directly inside the card.
    _tile = addTileCard(list, title, description, 2, std::move(onTap));
    _tile->setLeading(new CircleBadge(order));
    if (current) {
        // The present stage lies on the primary container instead of the card colour.
        static_cast<Card *>(_tile->parentWidget())->setColor([](const ThemeData &t) { return t.scheme.primaryContainer; });
        _tile->setTrailing(new TagLabel(QStringLiteral("مرحله شما")));
    } else {
        _tile->setTrailing(glyph(QStringLiteral("chevron_left"), 24, variantColor));
    }
}

// ---- Checklist ----

Checklist::Checklist(const QStringList &items, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("checklist"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int position = 0; position < items.size(); ++position) {
        auto *row = new ListTile(items[position], {}, 1, this);
        row->setObjectName(QStringLiteral("checklist_item"));
        row->setClickable(true);
        row->setCheckable(true);
        row->setLeading(glyph(QStringLiteral("check_box_outline_blank"), 24, variantColor));
        // The row is known by its position, which stays valid because rows are only appended here
        // and not reordered later.
        connect(row, &QAbstractButton::toggled, this, [this, position] { toggle(position); });
        column->addWidget(row);
        _rows.push_back(row);
    }
}

void Checklist::toggle(int position)
{
    // at() throws for a position outside the list, before _ticked has been touched.
    ListTile *row = _rows.at(std::size_t(position));
    // _ticked decides, not the row. After a click on row 2 the row is already checked while the
    // set lacks 2, so tick is true and the two agree. When toggle(2) is called directly the row is
    // still unchecked and gets corrected below.
    const bool tick = !_ticked.contains(position);
    if (tick)
        _ticked.insert(position);
    else
        _ticked.erase(position);
    if (row->isChecked() != tick) {
        // setChecked would emit toggled, which calls this method again and would undo the tick
        // just made. Blocking the row's signals prevents that.
        const QSignalBlocker quiet(row);
        row->setChecked(tick);
    }
    auto *box = glyph(tick ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"), 24,
                      tick ? ColorPicker([](const ThemeData &t) { return t.scheme.primary; }) : variantColor);
    row->setLeading(box);
    // A ticked item's title takes the muted variant colour; unticking restores the normal list
    // title colour.
    row->titleText()->setColor(tick ? ColorPicker(variantColor) : ColorPicker([](const ThemeData &t) {
        return t.listTitleColor;
    }));
}

} // namespace nestara
