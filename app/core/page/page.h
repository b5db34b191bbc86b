#pragma once

// The page contract: every screen is a Page built from a PageContext. The page declares what it
// watches and its sections in its constructor, and runs every action that waits through action().

#include "platform/page/action.h"
#include "platform/page/page_frame.h"
#include "platform/router/router.h"
#include "platform/state/container.h"

#include <QString>

#include <any>
#include <functional>

namespace nestara {

using platform::page::Action;
using platform::page::ActionScope;

// What every page is constructed from.
struct PageContext {
    platform::state::Container &container;
    platform::router::RouteMatch match;
};

enum class Back {
    None,
    Pop, // pops the top-most pushed page, or goes to the options' backFallback
};

// How an action's failure reaches the user.
enum class Failure {
    SnackBar, // errorMessage's sentence in a snack-bar
    Silent,   // deliberately dropped: the screen's description shows nothing
};

inline constexpr int kContentWidth = 760;
inline constexpr int kWideContentWidth = 980; // home and the palette page
// No limit: the page fills the window and centres its own columns (a chip row spanning the window
// above a list at kContentWidth).
inline constexpr int kFullContentWidth = QWIDGETSIZE_MAX;

struct PageOptions {
    QString title; // empty: no top bar
    Back back = Back::None;
    QString backFallback;
    int contentWidth = kContentWidth;
    bool scrolls = true;
};

class Page : public platform::page::PageFrame, public platform::router::RouteAware {
    Q_OBJECT
public:
    Page(const PageContext &context, const PageOptions &options, QWidget *parent = nullptr);

    const platform::router::RouteMatch &route() const { return _match; }
    void routeUpdated(const platform::router::RouteMatch &match) final;

protected:
    platform::state::Container &container() const { return _container; }
    platform::router::Router &router() const;

    // The extra object pushed with the route, when it is a T.
    template <typename T>
    const T *extra() const
    {
        return std::any_cast<T>(&_match.extra);
    }

    // Calls `onValue` with the provider's value now and after every change, while the page lives.
    template <typename P, typename F>
    void watch(const P &provider, F &&onValue)
    {
        _container.listen(provider, this, std::forward<F>(onValue));
    }

    // Appends a section to the body: spaced by the theme and entering in reading order.
    QWidget *addSection(QWidget *section, Qt::Alignment alignment = {});
    // Appends a section that stages its own entrance (a column whose parts enter one by one).
    QWidget *addStagedSection(QWidget *section);
    // Appends the region that takes the height the sections above it leave, in a body that does
    // not scroll (`scrolls = false`): a list, a map or tabs that scroll on their own.
    QWidget *addFillingSection(QWidget *region);

    // A guarded action owned by this page (see platform/page/action.h).
    Action *action(Action::Body body, Failure failure = Failure::SnackBar);
    // The same, with the failure's sentence shown by `showInline` (an inline error text).
    Action *action(Action::Body body, std::function<void(const QString &message)> showInline);

    void showSnack(const QString &message, int durationMs = 4000);
    void goBack();

    // The route's query changed while this page stayed on screen (a branch kept alive).
    virtual void queryChanged() {}

private:
    // Sections go through the three adders above, so that every page keeps the same rhythm.
    using PageFrame::addBodyWidget;

    platform::state::Container &_container;
    platform::router::RouteMatch _match;
    QString _backFallback;
    int _sections = 0;
};

// A route table entry that builds page P from the match.
template <typename P>
platform::router::Route pageRoute(const QString &pattern, platform::state::Container &container)
{
    return {pattern, [&container](const platform::router::RouteMatch &match, QWidget *parent) -> QWidget * {
                return new P(PageContext{container, match}, parent);
            }};
}

} // namespace nestara
