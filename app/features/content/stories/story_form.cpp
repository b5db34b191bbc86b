/*
 * Lays out the fields of a family's story in one column and gathers them into a StoryDraft. The
 * submit button and the submitted signals of the alias and title fields all end in
 * submitRequested; the form sends nothing itself. Whoever handles that signal calls draft() to get
 * the values of that moment.
 */
#include "app/features/content/stories/story_form.h"

#include "app/features/content/common/form_parts.h"

#include "platform/widgets/button.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

StoryForm::StoryForm(QWidget *parent)
    : QWidget(parent), _alias(namedField(QStringLiteral("نام نمایشی (مثلاً خانواده الف)"), "alias", this)),
      _topic(keyDropdown<StoryTopic>(QStringLiteral("موضوع"), storyTopics, "economy", this)),
      _title(namedField(QStringLiteral("عنوان"), "title", this)),
      _body(namedField(QStringLiteral("تجربه شما"), "body", this, 6, 14)),
      _submit(new Button(Button::Variant::Filled, QStringLiteral("ارسال برای بررسی"), this))
{
    setObjectName(QStringLiteral("story_form"));
    _topic->setObjectName(QStringLiteral("topic"));
    _body->setHint(
        QStringLiteral("چطور از نظر اقتصادی مدیریت کردید؟ چطور بین کار و خانواده تعادل ایجاد کردید؟"));
    _submit->setObjectName(QStringLiteral("submit"));

    auto *column = formColumn(this);
    auto *intro = new Text(
        QStringLiteral("تجربه شما می‌تواند نگرانی یک خانواده دیگر را کم کند. نام واقعی لازم نیست."),
        &TextTheme::bodyMedium, this);
    intro->setObjectName(QStringLiteral("intro"));
    column->addWidget(intro);
    // Adds only the difference between the two steps: with l at 16 and m at 12, that is 4 pixels.
    column->addSpacing(ThemeScope::of(this).spacing.l - ThemeScope::of(this).spacing.m);
    for (QWidget *item : std::initializer_list<QWidget *>{_alias, _topic, _title, _body})
        column->addWidget(item);
    addSubmitButton(column, _submit);
    // Takes up the spare height, so the fields stay together at the top.
    column->addStretch(1);

    // The body is left out, so only the alias and title fields can submit from the keyboard.
    for (TextField *single : {_alias, _title})
        connect(single, &TextField::submitted, this, &StoryForm::submitRequested);
    connect(_submit, &QAbstractButton::clicked, this, &StoryForm::submitRequested);
}

StoryDraft StoryForm::draft() const
{
    // The values go in by position, so their order must match StoryDraft's members. The topic is
    // the chosen item's data, not its label, and a text of spaces alone becomes empty.
    return StoryDraft{_alias->text().trimmed(), _topic->currentData().toString(), _title->text().trimmed(),
                      _body->text().trimmed()};
}

} // namespace nestara
