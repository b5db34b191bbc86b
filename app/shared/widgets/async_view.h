#pragma once

// The one presentation of asynchronous values (loading spinner, error layout, data) and the
// common empty-list message.

#include "platform/state/container.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace nestara {

class LastKnownBanner;

// What AsyncView<T> shows, independent of T.
class AsyncViewBase : public QWidget {
    Q_OBJECT
public:
    enum class Shown { Nothing, Loading, Error, Data };

    Shown shown() const { return _shown; }
    // The data view currently shown, if any.
    QWidget *dataView() const { return _shown == Shown::Data ? _current.data() : nullptr; }

protected:
    AsyncViewBase(std::function<void()> onRetry, QWidget *parent);

    // How the bound value is asked for again; offered on the offline banner when the view has
    // no retry of its own.
    void setRefresh(std::function<void()> refresh) { _refresh = std::move(refresh); }

    void showLoading();
    void showError(const std::exception_ptr &error);
    // With a valid `lastKnownAt` the data is the last known (the service could not be reached) and
    // a banner over it says since when.
    void showData(QWidget *view, const QDateTime &lastKnownAt = {});

private:
    void replace(QWidget *next, Shown shown);
    void showLastKnownAt(const QDateTime &at);

    std::function<void()> _onRetry;
    std::function<void()> _refresh;
    QVBoxLayout *_layout;
    LastKnownBanner *_banner = nullptr;
    QPointer<QWidget> _current;
    Shown _shown = Shown::Nothing;
};

// Shows an AsyncValue<T>: a centred spinner while it first loads, the error layout (cloud-off
// icon, errorMessage, and "تلاش دوباره" when onRetry is given) or the view built by `data`.
// While a value that already has data or an error is computed again after an invalidation, the
// earlier data or error stays on screen: no spinner flash. A last known value (kept from before,
// the service unreachable) shows as data under the offline banner until a current one comes.
// `data` may return the view it returned last, updated in place: that view stays as it is (a keyed
// list keeps its rows, what the family opened in them and its scroll position).
template <typename T>
class AsyncView : public AsyncViewBase {
public:
    using DataBuilder = std::function<QWidget *(const T &)>;

    AsyncView(DataBuilder data, std::function<void()> onRetry = {}, QWidget *parent = nullptr)
        : AsyncViewBase(std::move(onRetry), parent), _data(std::move(data))
    {
    }

    // Follows a future provider (or a family member) of `container` for as long as this view lives.
    template <typename P>
    void bind(platform::state::Container &container, const P &provider)
    {
        setRefresh([&container, kept = platform::state::keptName(provider)] {
            container.invalidate(platform::state::nameOf(kept));
        });
        container.listen(provider, this, [this](const platform::state::AsyncValue<T> &value) { setValue(value); });
    }

    // Seeds once: the first value shown stays, and later values, reloads and errors leave it as it
    // is (a form the family is filling in). Loading and errors show until that first value.
    void keepFirstValue() { _keepFirstValue = true; }

    void setValue(const platform::state::AsyncValue<T> &value)
    {
        if (_keepFirstValue && shown() == Shown::Data)
            return;
        if (value.isRefreshing() && shown() != Shown::Nothing && shown() != Shown::Loading)
            return;
        if (value.isLoading() && !value.isRefreshing())
            showLoading();
        else if (value.isLastKnown())
            showData(_data(value.value()), value.lastKnownAt());
        else if (value.hasError())
            showError(value.error());
        else if (value.hasValue())
            showData(_data(value.value()));
        else
            showLoading();
    }

private:
    DataBuilder _data;
    bool _keepFirstValue = false;
};

class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString &message, const QString &icon, QWidget *parent = nullptr);
};

} // namespace nestara
