/*
 * Fills a region with a spinner, an error or data, one at a time. The show methods hand their
 * widget to replace, which retires the previous one, carries the focus over and records what is
 * shown. The offline banner shares the layout, is made when first needed and is then only hidden
 * or shown again. EmptyState is a separate widget with a centred icon and message.
 */
#include "app/shared/widgets/async_view.h"

#include "app/core/network/error_message.h"
#include "app/shared/widgets/last_known_banner.h"

#include "platform/widgets/button.h"
#include "platform/widgets/focus_path.h"
#include "platform/widgets/progress.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

const QString kRetryLabel = QStringLiteral("تلاش دوباره");

// A column as tall as its content, centred, with free space around it.
QWidget *centredColumn(int margin, QVBoxLayout *&column)
{
    // The box starts without a parent, so the caller must put it in a layout or reparent it. The
    // caller fills `column`.
    auto *box = new QWidget;
    auto *outer = new QVBoxLayout(box);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->addStretch(1);
    column = new QVBoxLayout;
    column->setSpacing(0);
    outer->addLayout(column);
    outer->addStretch(1);
    return box;
}

} // namespace

AsyncViewBase::AsyncViewBase(std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), _onRetry(std::move(onRetry)), _layout(new QVBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
}

void AsyncViewBase::replace(QWidget *next, Shown shown)
{
    // The data builder may return the view already on screen. Going on would delete the very
    // widget that is to be shown.
    if (next == _current) {
        _shown = shown; // updated in place
        return;
    }
    // A reload rebuilds the content: the focus stays at the same place (the story just liked), or
    // moves into the new content, instead of falling out of the region with the old widgets.
    const FocusPath focus = FocusPath::of(_current);
    // The focus path is taken before this, since hiding a focused widget makes Qt move the focus.
    // Deletion waits for the event loop because a retry click inside the old content may still be
    // running; hiding at once keeps old and new from showing together.
    if (_current) {
        _current->hide();
        _current->deleteLater();
    }
    _current = next;
    _shown = shown;
    // Loading and errors drop the banner here. For data it is left to showData, which knows the
    // date.
    if (shown != Shown::Data)
        showLastKnownAt({});
    _layout->addWidget(next);
    next->show();
    focus.restoreIn(next);
}

void AsyncViewBase::showLoading()
{
    // A repeated loading state keeps the running spinner instead of building a new one.
    if (_shown == Shown::Loading)
        return;
    const Spacing &spacing = ThemeScope::of(this).spacing;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("async_loading"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(spacing.xxl, spacing.xxl, spacing.xxl, spacing.xxl);
    auto *spinner = new CircularProgress(36, box);
    spinner->setAccessibleName(QStringLiteral("در حال بارگذاری"));
    l->addWidget(spinner, 0, Qt::AlignCenter);
    replace(box, Shown::Loading);
}

void AsyncViewBase::showError(const std::exception_ptr &error)
{
    const Spacing &spacing = ThemeScope::of(this).spacing;
    QVBoxLayout *column = nullptr;
    QWidget *box = centredColumn(spacing.xl, column);
    box->setObjectName(QStringLiteral("async_error"));
    auto *icon = new Icon(QStringLiteral("cloud_off"), 48, box);
    icon->setObjectName(QStringLiteral("async_error_icon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(spacing.m);
    auto *message = new Text(errorMessage(error), &TextTheme::bodyMedium, box);
    message->setObjectName(QStringLiteral("async_error_message"));
    message->setAlignment(Qt::AlignHCenter);
    column->addWidget(message);
    if (_onRetry) {
        column->addSpacing(spacing.m);
        auto *retry = new Button(Button::Variant::Outlined, kRetryLabel, box);
        retry->setObjectName(QStringLiteral("async_retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] { _onRetry(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
    }
    replace(box, Shown::Error);
}

void AsyncViewBase::showData(QWidget *view, const QDateTime &lastKnownAt)
{
    view->setObjectName(view->objectName().isEmpty() ? QStringLiteral("async_data") : view->objectName());
    replace(view, Shown::Data);
    // Also needed without a date: an invalid one hides the banner left from an earlier last known
    // value.
    showLastKnownAt(lastKnownAt);
}

void AsyncViewBase::showLastKnownAt(const QDateTime &at)
{
    if (!at.isValid()) {
        if (_banner)
            _banner->hide();
        return;
    }
    if (!_banner) {
        // The callback is chosen once, when the banner is made: the view's own retry first, else
        // the refresh. So setRefresh must come before the first last known value, as it does in
        // bind.
        _banner = new LastKnownBanner(_onRetry ? _onRetry : _refresh, this);
        // Index 0 keeps the banner on top, as replace appends content at the end.
        _layout->insertWidget(0, _banner);
        _layout->setSpacing(ThemeScope::of(this).spacing.s); // a hidden banner takes no gap
    }
    _banner->setLastKnownAt(at);
    _banner->show();
}

EmptyState::EmptyState(const QString &message, const QString &icon, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("empty_state"));
    const Spacing &spacing = ThemeScope::of(this).spacing;
    QVBoxLayout *column = nullptr;
    QWidget *box = centredColumn(spacing.xxl, column);
    box->setParent(this);
    auto *glyph = new Icon(icon, 48, box);
    glyph->setColor([](const ThemeData &t) { return t.scheme.outline; });
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    column->addSpacing(spacing.m);
    auto *text = new Text(message, &TextTheme::bodyMedium, box);
    text->setObjectName(QStringLiteral("empty_state_message"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(box);
}

} // namespace nestara
