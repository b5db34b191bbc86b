/*
 * Turns whatever is typed or pasted into a code of bounded length and times the resend button.
 * Text changes run through takeTyped, which rewrites the field in Persian digits while keeping the
 * code itself in Latin ones. The countdown rests on a fixed deadline set by expect, and the timer
 * merely prompts a new look at it. The owner calls expect for a new code and setBusy around
 * requests, and learns of the user's actions through signals.
 */
#include "app/features/auth/presentation/code_entry.h"

#include "app/core/utils/format.h"

#include "platform/widgets/button.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace nestara {

using namespace platform::widgets;

namespace {

// The value of a Latin, Persian or Arabic-Indic digit; -1 for anything else.
int digitValue(QChar c)
{
    for (const char16_t zero : {u'0', u'\u06F0', u'\u0660'})
        if (c.unicode() >= zero && c.unicode() <= zero + 9)
            return c.unicode() - zero;
    return -1;
}

// "۱:۰۵"
QString minutesAndSeconds(int seconds)
{
    return toPersianDigits(QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

} // namespace

// With length 5, "12 345" holds only digits and spaces and gives 12345. "No. 7001234: 48213" has
// the runs 7001234 and 48213; the search from the end finds the second, which has five digits.
QString CodeEntry::codeIn(const QString &typed, int length)
{
    QString digits;
    QStringList runs;
    QString run;
    bool onlyDigits = true;
    for (const QChar c : typed) {
        const int value = digitValue(c);
        if (value >= 0) {
            digits += QChar(u'0' + value);
            run += QChar(u'0' + value);
            continue;
        }
        // A space ends a run but still counts as plain typing, so a code typed in groups is
        // joined.
        if (!c.isSpace())
            onlyDigits = false;
        if (!run.isEmpty())
            runs << std::exchange(run, QString());
    }
    // A run that reaches the end of the text has no character after it to close it.
    if (!run.isEmpty())
        runs << run;
    if (onlyDigits)
        return digits.left(length);
    // A message names the code twice (in its sentence and on its last line); the number it was
    // sent to is longer than a code.
    const auto code = std::find_if(runs.rbegin(), runs.rend(), [length](const QString &r) { return r.size() == length; });
    // Without a run of the right size the digits are taken in order: "a12b3" with length 5 gives
    // 123, an incomplete code.
    return code != runs.rend() ? *code : digits.left(length);
}

CodeEntry::CodeEntry(QWidget *parent)
    : QWidget(parent), _field(new TextField(QStringLiteral("کد تأیید"))),
      _resend(new Button(Button::Variant::Text, QStringLiteral("ارسال دوباره"))),
      _changeNumber(new Button(Button::Variant::Text, QStringLiteral("تغییر شماره")))
{
    _field->setObjectName(QStringLiteral("codeField"));
    _field->setLeadingIcon(QStringLiteral("sms"));
    _field->setLeftToRight(true);
    _field->setInputHint(TextField::InputHint::Numeric);
    _resend->setObjectName(QStringLiteral("resendCodeButton"));
    _changeNumber->setObjectName(QStringLiteral("changeNumberButton"));

    auto *links = new QHBoxLayout;
    links->setContentsMargins(0, 0, 0, 0);
    links->addWidget(_resend);
    links->addStretch();
    links->addWidget(_changeNumber);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeScope::of(this).spacing.xs);
    column->addWidget(_field);
    column->addLayout(links);

    _tick.setInterval(std::chrono::seconds(1));
    connect(&_tick, &QTimer::timeout, this, &CodeEntry::refreshResend);
    connect(_field, &TextField::textChanged, this, &CodeEntry::takeTyped);
    connect(_field, &TextField::submitted, this, &CodeEntry::submitted);
    connect(_resend, &Button::clicked, this, &CodeEntry::resendRequested);
    connect(_changeNumber, &Button::clicked, this, &CodeEntry::changeNumberRequested);
}

// The length is set before the field is emptied, because the text change leads to takeTyped, which
// reads it.
void CodeEntry::expect(int length, std::chrono::seconds resendAfter)
{
    _length = length;
    _code.clear();
    _field->setText(QString());
    _resendAt = std::chrono::steady_clock::now() + resendAfter;
    _tick.start();
    refreshResend();
}

void CodeEntry::takeTyped(const QString &typed)
{
    const QString code = codeIn(typed, _length);
    const QString shown = toPersianDigits(code);
    if (typed != shown) {
        _field->setText(shown); // comes back here once, with nothing left to change
        return;
    }
    // Only the step from incomplete to complete is announced. With length 5, a sixth digit is cut
    // off again by the rewrite above, and the second pass finds the code already complete, so
    // nothing is sent twice.
    const bool wasComplete = isComplete();
    _code = code;
    if (isComplete() && !wasComplete)
        emit completed();
}

void CodeEntry::setBusy(bool busy)
{
    // Remembered, so that a tick during a request does not enable the resend button.
    _busy = busy;
    _changeNumber->setEnabled(!busy);
    refreshResend();
}

int CodeEntry::secondsUntilResend() const
{
    // Rounded up: 0.2 seconds left count as 1, so the button does not open early. A deadline
    // already past gives a negative count, raised to 0.
    const auto left = std::chrono::ceil<std::chrono::seconds>(_resendAt - std::chrono::steady_clock::now());
    return std::max<int>(0, static_cast<int>(left.count()));
}

void CodeEntry::refreshResend()
{
    const int left = secondsUntilResend();
    if (left == 0)
        _tick.stop();
    _resend->setText(left > 0 ? QStringLiteral("ارسال دوباره پس از %1").arg(minutesAndSeconds(left))
                              : QStringLiteral("ارسال دوباره"));
    _resend->setEnabled(left == 0 && !_busy);
}

void CodeEntry::focusCode() { _field->lineEdit()->setFocus(Qt::OtherFocusReason); }

void CodeEntry::selectCode() { _field->lineEdit()->selectAll(); }

} // namespace nestara
