/*
 * Small builders for posting forms: a field with an object name, a column spaced from the theme,
 * and a submit button set further off than the fields.
 */
#include "app/features/content/common/form_parts.h"

#include "platform/widgets/button.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

TextField *namedField(const QString &label, const char *name, QWidget *parent, int minLines, int maxLines)
{
    auto *f = new TextField(label, minLines, maxLines, parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

QVBoxLayout *formColumn(QWidget *form)
{
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeScope::of(form).spacing.m);
    return column;
}

void addSubmitButton(QVBoxLayout *column, Button *button)
{
    const Spacing &spacing = ThemeScope::of(button).spacing;
    // The column puts its own medium spacing before the button too, so m is subtracted here: m +
    // (l + xs - m) leaves l + xs in total.
    column->addSpacing(spacing.l + spacing.xs - spacing.m);
    column->addWidget(button);
}

} // namespace nestara
