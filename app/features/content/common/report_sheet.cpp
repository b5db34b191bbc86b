/*
 * Builds the report form, opens it in a bottom sheet and runs the sending. The form turns the
 * checked chip and the comment into a draft and emits sendRequested; it knows nothing of the
 * service. openReportSheet connects that signal to an action, which runs sendReport: read the
 * draft, clear the old error, await the sender, then dismiss the sheet and call onSent. If the
 * sender throws, the last two steps are skipped and the action's error handler puts the message in
 * the form.
 */
#include "app/features/content/common/report_sheet.h"

#include "app/core/network/error_message.h"
#include "app/features/content/common/form_parts.h"

#include "platform/page/action.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

ReportForm::ReportForm(const QString &title, QWidget *parent)
    : QWidget(parent),
      _comment(namedField(QStringLiteral("توضیح (اختیاری)"), "reportComment", this, 2, 4)),
      _error(new Text({}, &TextTheme::bodyMedium, this)),
      _send(new Button(Button::Variant::Filled, QStringLiteral("ارسال گزارش"), this))
{
    setObjectName(QStringLiteral("reportForm"));
    const Spacing space = ThemeScope::of(this).spacing;
    QVBoxLayout *column = sheetColumn(this, space, space.m);

    auto *heading = new Text(title, &TextTheme::titleLarge, this);
    heading->setObjectName(QStringLiteral("reportTitle"));
    column->addWidget(heading);
    column->addWidget(new Text(QStringLiteral("چه چیزی در آن درست نیست؟"), &TextTheme::bodyMedium, this));

    // The chips share one parent, so choosing one clears the others.
    auto *chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("reportCategories"));
    auto *flow = new FlowLayout(chips, space.s, space.s);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const KeyLabel &category : reportCategories) {
        auto *chip = new ChoiceChip(QString::fromUtf8(category.label), chips);
        chip->setObjectName(QStringLiteral("report_") + QLatin1String(category.key));
        flow->addWidget(chip);
        // Moving the choice toggles two chips. Asking draft() again on every toggle, instead of
        // trusting one chip's new value, leaves the button right whichever signal comes last.
        connect(chip, &QAbstractButton::toggled, this, [this] { _send->setEnabled(draft().has_value()); });
        // The key is kept beside its chip because the chip shows only the label, while draft() has
        // to return the key.
        _categories.emplace_back(QString::fromLatin1(category.key), chip);
    }
    column->addWidget(chips);

    _comment->setMaxLength(kReportCommentMaxLength);
    column->addWidget(_comment);
    _error->setObjectName(QStringLiteral("reportError"));
    _error->setColor([](const ThemeData &t) { return t.scheme.error; });
    _error->hide();
    column->addWidget(_error);

    _send->setObjectName(QStringLiteral("sendReport"));
    // Nothing is chosen yet and no toggled signal has fired, so the starting state is set by hand.
    _send->setEnabled(false);
    addSubmitButton(column, _send);
    connect(_send, &QAbstractButton::clicked, this, &ReportForm::sendRequested);
}

std::optional<ReportDraft> ReportForm::draft() const
{
    // The first checked chip decides the category. The comment does not count towards readiness:
    // an empty one still gives a draft.
    for (const auto &[key, chip] : _categories)
        if (chip->isChecked())
            return ReportDraft{key, _comment->text().trimmed()};
    return std::nullopt;
}

void ReportForm::showError(const QString &message)
{
    // An empty message hides the line, which is how sendReport clears an earlier failure before
    // trying again.
    _error->setText(message);
    _error->setVisible(!message.isEmpty());
}

namespace {

// Parameters by value: the frame keeps the sender (and what it holds) for as long as it waits.
QCoro::Task<> sendReport(platform::page::ActionScope &scope, ReportForm *form, BottomSheet *sheet, ReportSender send,
                         std::function<void()> onSent)
{
    // Taken once before the wait, so edits made while the report is on its way do not change what
    // is sent. Without a category the task ends quietly, leaving the sheet open.
    const std::optional<ReportDraft> draft = form->draft();
    if (!draft)
        co_return;
    form->showError({});
    auto sending = send(*draft);
    // An exception leaves the coroutine here, before the sheet is dismissed, so the category and
    // comment stay in place for another try.
    co_await scope(std::move(sending));
    // The form is alive (the scope checked it), and with it the sheet that holds it.
    sheet->dismiss();
    // Runs from the frame's own copy, so it does not depend on the sheet that has just been
    // dismissed.
    onSent();
}

} // namespace

BottomSheet *openReportSheet(QWidget *anchor, const QString &title, ReportSender send, std::function<void()> onSent)
{
    auto *form = new ReportForm(title);
    BottomSheet *sheet = BottomSheet::open(anchor, form, title);
    auto *sending = new platform::page::Action(
        form,
        [form, sheet, send = std::move(send), onSent = std::move(onSent)](platform::page::ActionScope &scope) {
            // The callbacks are copied into the call, not moved out of the lambda, because the
            // action can run again after a failure.
            return sendReport(scope, form, sheet, send, onSent);
        },
        [form](std::exception_ptr error) { form->showError(errorMessage(error)); });
    sending->bindBusy(form->sendButton());
    QObject::connect(form, &ReportForm::sendRequested, sending, &platform::page::Action::trigger);
    return sheet;
}

} // namespace nestara
