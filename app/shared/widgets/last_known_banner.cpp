/*
 * Tells how old the displayed data is, in a sentence rebuilt from the stored time and the current
 * clock. A new time, a show event and each tick of the timer all go through say(), which keeps the
 * visible text and the accessible description the same. The timer runs only between show and hide,
 * so a hidden banner causes no wake-ups.
 */
#include "app/shared/widgets/last_known_banner.h"

#include "app/core/utils/format.h"

#include "platform/widgets/button.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>

namespace nestara {

using namespace platform::widgets;

namespace {

constexpr int kMinuteMs = 60 * 1000;

// Given to the icon and the text as a function of the theme, not as a fixed colour; it is the
// counterpart of the secondaryContainer fill in paintEvent.
QColor onBanner(const ThemeData &theme) { return theme.scheme.onSecondaryContainer; }

} // namespace

LastKnownBanner::LastKnownBanner(std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), _text(new Text({}, &TextTheme::labelMedium))
{
    setObjectName(QStringLiteral("last_known_banner"));
    const Spacing &spacing = ThemeScope::of(this).spacing;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(spacing.m, spacing.xs, spacing.m, spacing.xs);
    row->setSpacing(spacing.s);
    auto *icon = new Icon(QStringLiteral("cloud_off"), 16, this);
    icon->setColor(onBanner);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    _text->setObjectName(QStringLiteral("last_known_text"));
    _text->setColor(onBanner);
    row->addWidget(_text, 1, Qt::AlignVCenter);
    // An empty callback leaves the button out altogether, and the text, the only item with a
    // stretch, takes the width.
    if (onRetry) {
        auto *retry = new Button(Button::Variant::Text, QStringLiteral("تلاش دوباره"), this);
        retry->setObjectName(QStringLiteral("last_known_retry"));
        connect(retry, &QAbstractButton::clicked, this, std::move(onRetry));
        row->addWidget(retry, 0, Qt::AlignVCenter);
    }
    setAccessibleName(QStringLiteral("آفلاین"));
    _minute.setInterval(kMinuteMs);
    connect(&_minute, &QTimer::timeout, this, &LastKnownBanner::say);
}

void LastKnownBanner::setLastKnownAt(const QDateTime &at)
{
    _at = at;
    say();
}

QString LastKnownBanner::text() const { return _text->text(); }

void LastKnownBanner::say()
{
    _text->setText(QStringLiteral("آفلاین — آخرین به‌روزرسانی ") + timeAgo(_at, QDateTime::currentDateTime()));
    setAccessibleDescription(_text->text());
}

void LastKnownBanner::paintEvent(QPaintEvent *)
{
    const ThemeData &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.secondaryContainer);
    painter.drawRoundedRect(QRectF(rect()), theme.chipRadius, theme.chipRadius);
}

void LastKnownBanner::showEvent(QShowEvent *)
{
    // The sentence may have aged while the timer was stopped, and the first tick is a full minute
    // away.
    say();
    _minute.start();
}

void LastKnownBanner::hideEvent(QHideEvent *) { _minute.stop(); }

} // namespace nestara
