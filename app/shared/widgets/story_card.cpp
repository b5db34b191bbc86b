#include "app/shared/widgets/story_card.h"

#include "app/core/theme/app_theme.h"
#include "app/core/utils/format.h"

#include "platform/widgets/button.h"
#include "platform/widgets/text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

QWidget *storyBody(const Story &story)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *text = new Text(story.body(), &TextTheme::bodyMedium);
    text->setObjectName(QStringLiteral("storyBody"));
    column->addWidget(text);
    auto *like = new Button(Button::Variant::Text, QStringLiteral("مفید بود (") + toPersianDigits(story.likes()) + u')');
    like->setObjectName(QStringLiteral("likeButton"));
    like->setIconName(QStringLiteral("thumb_up"));
    // Aligned to the end edge.
    auto *end = new QHBoxLayout;
    end->addStretch(1);
    end->addWidget(like);
    column->addLayout(end);
    return body;
}

} // namespace

StoryCard::StoryCard(const Story &story, std::function<void()> onLike, QWidget *parent)
    : ExpandableCard(QStringLiteral("format_quote"), categoryColors::amber, story.title(),
                     story.authorAlias() + QStringLiteral(" · ") + storyTopicLabel(story.topic()), storyBody(story),
                     QMargins(16, 0, 16, 8), parent),
      _like(findChild<Button *>(QStringLiteral("likeButton")))
{
    setObjectName(QStringLiteral("storyCard"));
    _like->setEnabled(bool(onLike));
    if (onLike)
        connect(_like, &QAbstractButton::clicked, this, std::move(onLike));
}

} // namespace nestara
