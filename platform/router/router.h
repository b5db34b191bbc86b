#pragma once

// A URL router for a widget tree: top-level pages stacked over an optional shell of branches, each
// branch kept alive once visited. Navigation runs through a redirect function that is evaluated
// again whenever refresh() is called.

#include "platform/router/location.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;

namespace platform::router {

class Router;

// Implemented by pages that want to hear about a new query while they stay on screen.
class RouteAware {
public:
    virtual ~RouteAware() = default;
    virtual void routeUpdated(const RouteMatch &match) = 0;
};

using PageBuilder = std::function<QWidget *(const RouteMatch &match, QWidget *parent)>;

struct Route {
    QString pattern;
    PageBuilder build;
};

// What the shell's frame sees: which branch shows, a way to switch, and the widget holding the
// branches' pages.
class NavigationShell : public QObject {
    Q_OBJECT
public:
    NavigationShell(Router &router, QWidget *branchContainer);

    int currentIndex() const;
    int branchCount() const;
    // Shows branch `index` as it was left; with `initialLocation`, resets it to its root path.
    void goBranch(int index, bool initialLocation = false);
    QWidget *branchContainer() const { return _branches; }

signals:
    void currentIndexChanged(int index);

private:
    friend class Router;
    Router &_router;
    QPointer<QWidget> _branches;
};

struct ShellRoute {
    std::vector<Route> branches; // one route per branch, in destination order
    std::function<QWidget *(NavigationShell &shell, QWidget *parent)> buildFrame;
};

struct RouterConfig {
    std::vector<Route> routes; // top-level routes
    std::optional<ShellRoute> shell;
    QString initialLocation = QStringLiteral("/");
    // Returns where to go instead, or nothing to stay.
    std::function<std::optional<QString>(const Location &)> redirect;
    int redirectLimit = 5;
    std::function<QWidget *(const Location &, QWidget *parent)> notFoundPage;
    std::function<QWidget *(const QString &location, QWidget *parent)> redirectLoopPage;
};

class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(RouterConfig config);
    ~Router() override;

    // Creates the view that shows the navigation state inside `host` and opens the initial
    // location. The view belongs to `host`.
    QWidget *attach(QWidget *host);
    QWidget *view() const;

    void go(const QString &location);
    void push(const QString &location, std::any extra = {});
    // Pushes `location` and calls `onClosed` once the page it pushed is gone again (popped, or
    // left by any other navigation), unless `context` is destroyed first. Nothing is called when
    // the navigation pushed nothing (a redirect went elsewhere).
    void push(const QString &location, QObject *context, std::function<void()> onClosed);
    // Closes the top-most pushed page; false when there is none.
    bool pop();
    bool canPop() const;
    void goBranch(int index, bool initialLocation = false);

    // Runs the redirect again for what is shown (after the signed-in state changed, say).
    void refresh();

    QString currentLocation() const;
    QWidget *currentPage() const;
    int currentBranch() const;
    bool shellShown() const;
    int branchCount() const { return int(_branches.size()); }

signals:
    void locationChanged(const QString &location);

private:
    struct Entry {
        Location location;
        QPointer<QWidget> widget;
    };
    struct Branch {
        Location location;
        QPointer<QWidget> page;
    };
    enum class Mode { Replace, Push };

    void navigate(const QString &location, Mode mode, std::any extra);
    std::optional<Location> resolveRedirects(const QString &location);
    std::optional<RouteMatch> matchTopLevel(const Location &location, std::any extra) const;
    int branchIndexFor(const Location &location) const;
    void showBranch(int index, const Location &location);
    void ensureShell();
    void clearStack();
    void setBase(QWidget *widget, const Location &location);
    void pushEntry(QWidget *widget, const Location &location);
    void showTop();

    RouterConfig _config;
    QPointer<QWidget> _view;
    class StackView;
    QPointer<StackView> _stack;
    // The base (shell or a top-level page) and the pages pushed over it.
    std::vector<Entry> _entries;
    bool _baseIsShell = false;
    QPointer<QWidget> _shellFrame;
    QPointer<QStackedWidget> _branchStack;
    QPointer<NavigationShell> _navigationShell;
    std::vector<Branch> _branches;
    int _currentBranch = -1;
};

} // namespace platform::router
