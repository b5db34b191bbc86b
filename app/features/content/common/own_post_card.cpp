/*
 * Shows one of the family's own posts as a card whose content can be replaced. The constructor
 * lays out an empty tile and reason line, showPost fills them and builds a chip for the review's
 * state, and addAction creates a button row on first use. Until showPost has run there is no state
 * chip, so stateChip() returns null.
 */
#include "app/features/content/common/own_post_card.h"

#include "app/features/content/common/content_tiles.h"

#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

// Each state in a container colour of its own, with the ink the palette pairs with it.
TagLabel *chipOf(PostState state)
{
    using Pick = QColor (*)(const ThemeData &);
    // Pending keeps this starting pair; the other cases replace both colours together. The lambdas
    // capture nothing, which lets them convert to the plain function pointers of Pick.
    Pick fill = [](const ThemeData &t) { return t.scheme.secondaryContainer; };
    Pick ink = [](const ThemeData &t) { return t.scheme.onSecondaryContainer; };
    switch (state) {
    case PostState::Pending:
        break;
    case PostState::Published:
        fill = [](const ThemeData &t) { return t.scheme.primaryContainer; };
        ink = [](const ThemeData &t) { return t.scheme.onPrimaryContainer; };
        break;
    case PostState::Rejected:
        fill = [](const ThemeData &t) { return t.scheme.errorContainer; };
        ink = [](const ThemeData &t) { return t.scheme.onErrorContainer; };
        break;
    case PostState::Hidden:
        fill = [](const ThemeData &t) { return t.scheme.surfaceContainerHighest; };
        ink = [](const ThemeData &t) { return t.scheme.onSurfaceVariant; };
        break;
    }
    auto *chip = new TagLabel(postStateLabel(state), fill, ink);
    chip->setObjectName(QStringLiteral("postState"));
    return chip;
}

} // namespace

OwnPostCard::OwnPostCard(QWidget *parent)
    : Card(parent), _tile(new ListTile({}, {}, 2, this)), _reason(new Text({}, &TextTheme::bodyMedium, this))
{
    setObjectName(QStringLiteral("ownPostCard"));
    // The column has no side margins, so the tile spans the card's full width, and the reason gets
    // its own inset from the row below.
    const Spacing space = ThemeScope::of(this).spacing;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, space.s);
    column->setSpacing(0);
    column->addWidget(_tile);
    _reason->setObjectName(QStringLiteral("postReason"));
    _reason->setColor([](const ThemeData &t) { return t.listSubtitleColor; });
    auto *reasonRow = new QHBoxLayout;
    reasonRow->setContentsMargins(space.l, 0, space.l, 0);
    reasonRow->addWidget(_reason);
    column->addLayout(reasonRow);
}

void OwnPostCard::showPost(const QString &title, const QString &subtitle, const PostReview &review)
{
    _tile->setTitle(title);
    _tile->setSubtitle(subtitle);
    // A new chip is built on every call, so a pointer taken from stateChip() earlier is not the
    // one on show after the next showPost.
    _state = chipOf(review.state);
    _tile->setTrailing(_state);
    _reason->setText(review.reason ? QStringLiteral("دلیل: ") + *review.reason : QString());
    // Without a reason the text is both emptied and hidden, so a card that is shown again with
    // another review keeps nothing of the old one.
    _reason->setVisible(review.reason.has_value());
    // The accessible name joins title, state and, when given, the reason. The reason is read back
    // from the label, so this must follow setText above to carry the same prefix.
    QStringList spoken{title, postStateLabel(review.state)};
    if (review.reason)
        spoken << _reason->text();
    setAccessibleName(spoken.join(QStringLiteral("، ")));
}

void OwnPostCard::addAction(QWidget *action)
{
    // The row exists only once a button needs it, so a card without actions has no empty row.
    if (!_actions) {
        const Spacing space = ThemeScope::of(this).spacing;
        _actions = new QHBoxLayout;
        _actions->setContentsMargins(space.s, 0, space.s, 0);
        // The stretch comes first and takes the free width, pushing the buttons to the end edge in
        // the order they were added.
        _actions->addStretch(1);
        // The cast holds because the constructor gave the card a QVBoxLayout; it must change if
        // that layout does.
        static_cast<QVBoxLayout *>(layout())->addLayout(_actions);
    }
    _actions->addWidget(action);
}

} // namespace nestara
