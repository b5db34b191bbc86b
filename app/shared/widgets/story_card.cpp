/*
 * Fills an expandable card with a story and connects its two buttons to the callbacks given. The
 * body is built before the card, so the constructor finds the text and the buttons again by object
 * name and keeps pointers to them. Later changes go through those pointers and the tile's header,
 * with no widget rebuilt.
 */
#include "app/shared/widgets/story_card.h"

#include "app/core/theme/app_theme.h"
#include "app/core/utils/format.h"
#include "app/shared/models/post_review.h"

#include "platform/widgets/button.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

// Shared by the constructor and setStory so the count looks the same in both; 12 likes end the
// label in (۱۲).
QString likeLabel(const Story &story) { return QStringLiteral("مفید بود (") + toPersianDigits(story.likes()) + u')'; }

QString storySubtitle(const Story &story) { return story.authorAlias() + QStringLiteral(" · ") + storyTopicLabel(story.topic()); }

QWidget *storyBody(const Story &story)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *text = new Text(story.body(), &TextTheme::bodyMedium);
    text->setObjectName(QStringLiteral("storyBody"));
    column->addWidget(text);
    auto *like = new Button(Button::Variant::Text, likeLabel(story));
    like->setObjectName(QStringLiteral("likeButton"));
    like->setIconName(QStringLiteral("thumb_up"));
    auto *report = new Button(Button::Variant::Text, QStringLiteral("گزارش"));
    report->setObjectName(QStringLiteral("reportButton"));
    report->setIconName(QStringLiteral("flag"));
    // Aligned to the end edge, the report last.
    auto *end = new QHBoxLayout;
    end->addStretch(1);
    end->addWidget(like);
    end->addWidget(report);
    column->addLayout(end);
    return body;
}

} // namespace

// The lookups work only because the base class, constructed first, has already taken the body into
// the card. The names must match those set in storyBody: a mismatch gives a null pointer, which
// the lines below would dereference.
StoryCard::StoryCard(const Story &story, std::function<void()> onLike, std::function<void()> onReport, QWidget *parent)
    : ExpandableCard(QStringLiteral("format_quote"), categoryColors::amber, story.title(),
                     storySubtitle(story), storyBody(story),
                     QMargins(16, 0, 16, 8), parent),
      _body(findChild<Text *>(QStringLiteral("storyBody"))), _like(findChild<Button *>(QStringLiteral("likeButton"))),
      _report(findChild<Button *>(QStringLiteral("reportButton")))
{
    setObjectName(QStringLiteral("storyCard"));
    // Tested while onLike still holds the callback, since the connect below moves it away.
    _like->setEnabled(bool(onLike));
    if (onLike)
        connect(_like, &QAbstractButton::clicked, this, std::move(onLike));
    // Without a callback this button is hidden, whereas the like button stays visible because it
    // also shows the count.
    if (onReport)
        connect(_report, &QAbstractButton::clicked, this, std::move(onReport));
    else
        _report->hide();
}

void StoryCard::showReported()
{
    _report->setText(kReportedLabel);
    _report->setEnabled(false);
}

// The report button is not touched here, so a card marked by showReported stays marked.
void StoryCard::setStory(const Story &story)
{
    tile()->header()->setTitle(story.title());
    tile()->header()->setSubtitle(storySubtitle(story));
    _body->setText(story.body());
    _like->setText(likeLabel(story));
}

} // namespace nestara
