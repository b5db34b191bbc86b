#include "platform/router/router.h"

#include "platform/widgets/focus_path.h"
#include "platform/widgets/snapshot_fade.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace platform::router {

namespace {
constexpr std::chrono::milliseconds kFadeDuration{180};
constexpr std::chrono::milliseconds kPrepareFadeAfter{300};
}

using platform::widgets::FocusPath;

// Shows the top entry, fades new pages in over a snapshot of the old one, and turns Escape,
// Alt+Left and the mouse's back button into pop().
class Router::StackView : public QWidget {
public:
    StackView(Router &router, QWidget *parent) : QWidget(parent), _router(router), _layout(new QStackedLayout(this))
    {
        setObjectName(QStringLiteral("routerView"));
        _layout->setContentsMargins(0, 0, 0, 0);
        // Holds the focus (so Escape still goes back) while a page has nothing to focus, without
        // being an invisible stop in the Tab order.
        setFocusPolicy(Qt::ClickFocus);
        qApp->installEventFilter(this);
        // A shortcut, so a focused button (which takes the arrows for moving the focus, Alt or not)
        // does not swallow it.
        auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
        back->setContext(Qt::WidgetWithChildrenShortcut);
        connect(back, &QShortcut::activated, this, [this] { _router.pop(); });
        // The picture of the next fade is made once the view has kept its size for a moment,
        // not for every step of a window being resized.
        _prepareFade.setSingleShot(true);
        _prepareFade.setInterval(kPrepareFadeAfter);
        connect(&_prepareFade, &QTimer::timeout, this, [this] {
            if (isVisible())
                platform::widgets::SnapshotFade::prepare(this);
        });
    }

    void show(QWidget *widget)
    {
        if (!widget || _layout->currentWidget() == widget)
            return;
        QWidget *previous = _layout->currentWidget();
        // The page left fades out over the new one: a snapshot drawn fainter each frame, never the
        // old page painted again.
        const QPointer<QWidget> fade =
            previous && !size().isEmpty() ? platform::widgets::SnapshotFade::start(this, kFadeDuration) : nullptr;
        if (_layout->indexOf(widget) < 0)
            _layout->addWidget(widget);
        // The view holds the focus across the switch, so that settleFocus places it (the stacked
        // layout would hand it on quietly, and a keyboard arrival would show no ring).
        if (previous && previous->isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        _layout->setCurrentWidget(widget);
        if (fade)
            fade->raise(); // the stacked layout raised the page it shows
    }

    // After a navigation the focus stays where it is when it is on the shown entry (the destination
    // just chosen, say). Otherwise it returns to where it was on the page in front, or goes to the
    // page's first control, so Tab always continues from the page the family sees.
    void settleFocus(QWidget *entry, QWidget *page)
    {
        QWidget *focused = QApplication::focusWidget();
        if (focused && focused != this && focused != entry && entry && entry->isAncestorOf(focused)
            && focused->isVisibleTo(entry) && focused->isEnabled())
            return;
        QWidget *target = page ? page->focusWidget() : nullptr;
        if (!target || !FocusPath::isTabStop(target, page))
            target = FocusPath::firstTabStop(page);
        if (target) {
            target->setFocus(arrivalReason());
            return;
        }
        // Nothing to focus yet (the page is loading): the view holds the focus until the page shows
        // a control.
        setFocus(Qt::OtherFocusReason);
        _waitingPage = page;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        _prepareFade.start();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const bool back = (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) ||
                          (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier) ||
                          event->key() == Qt::Key_Back;
        if (back && _router.pop())
            return event->accept();
        QWidget::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        _waitingPage = nullptr;
        QWidget::focusOutEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && _waitingPage && hasFocus()) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && _waitingPage->isAncestorOf(widget))
                if (QWidget *target = FocusPath::firstTabStop(_waitingPage))
                    target->setFocus(arrivalReason());
        }
        // Which hand made the last move in this window decides whether a page's first control
        // shows its focus ring on arrival.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::TouchBegin) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == window())
                _lastInputWasKey = event->type() == QEvent::KeyPress;
        }
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (widget == this || isAncestorOf(widget)) && _router.pop())
                return true;
        }
        return false;
    }

private:
    // After a navigation made with the keyboard the focused control shows its ring at once, as if
    // reached by Tab; after a click or a tap it stays plain, so nothing looks chosen.
    Qt::FocusReason arrivalReason() const { return _lastInputWasKey ? Qt::ShortcutFocusReason : Qt::OtherFocusReason; }

    Router &_router;
    QStackedLayout *_layout;
    QPointer<QWidget> _waitingPage; // the page whose first control takes the focus once shown
    bool _lastInputWasKey = false;
    QTimer _prepareFade;
};

namespace {

// Pages may be destroyed from inside their own event handlers (a button that navigates away).
// The page leaves its stack's layout but keeps its parent until then: taken out of the window,
// every widget in it would resolve its palette and font again, a few milliseconds for a page
// only about to be deleted.
void retire(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    if (QWidget *stack = widget->parentWidget(); stack && stack->layout())
        stack->layout()->removeWidget(widget);
    widget->deleteLater();
}

} // namespace

// ---- NavigationShell ----

NavigationShell::NavigationShell(Router &router, QWidget *branchContainer)
    : QObject(branchContainer), _router(router), _branches(branchContainer)
{
}

int NavigationShell::currentIndex() const { return _router.currentBranch(); }

int NavigationShell::branchCount() const
{
    return _router.branchCount();
}

void NavigationShell::goBranch(int index, bool initialLocation) { _router.goBranch(index, initialLocation); }

// ---- Router ----

Router::Router(RouterConfig config) : _config(std::move(config))
{
    if (_config.shell)
        _branches.resize(_config.shell->branches.size());
}

Router::~Router()
{
    // The view belongs to its host; leave it alone unless it outlives us.
    if (_view)
        delete _view;
}

QWidget *Router::attach(QWidget *host)
{
    if (_view)
        return _view;
    _stack = new StackView(*this, host);
    _view = _stack;
    go(_config.initialLocation);
    return _view;
}

QWidget *Router::view() const { return _view; }

void Router::go(const QString &location) { navigate(location, Mode::Replace, {}); }

void Router::push(const QString &location, std::any extra) { navigate(location, Mode::Push, std::move(extra)); }

void Router::push(const QString &location, QObject *context, std::function<void()> onClosed)
{
    const std::size_t before = _entries.size();
    push(location);
    if (_entries.size() <= before)
        return;
    // A closed page is retired and deleted later: its destruction is the one sure sign.
    connect(_entries.back().widget, &QObject::destroyed, context, [onClosed = std::move(onClosed)] { onClosed(); });
}

bool Router::canPop() const { return _entries.size() > 1; }

bool Router::pop()
{
    if (!canPop())
        return false;
    retire(_entries.back().widget);
    _entries.pop_back();
    showTop();
    return true;
}

void Router::goBranch(int index, bool initialLocation)
{
    if (!_config.shell || index < 0 || index >= int(_branches.size()))
        return;
    const Location root = Location::parse(_config.shell->branches[index].pattern);
    if (!_baseIsShell || !_branches[index].page) {
        go(root.toString());
        return;
    }
    if (initialLocation) {
        go(root.toString());
        return;
    }
    // As it was left: only the redirect may still object.
    const auto target = resolveRedirects(_branches[index].location.toString());
    if (!target || branchIndexFor(*target) != index) {
        go(_branches[index].location.toString());
        return;
    }
    while (_entries.size() > 1) {
        retire(_entries.back().widget);
        _entries.pop_back();
    }
    _currentBranch = index;
    _branchStack->setCurrentWidget(_branches[index].page);
    _entries.front().location = _branches[index].location;
    emit _navigationShell->currentIndexChanged(index);
    showTop();
}

void Router::refresh()
{
    if (_entries.empty())
        return;
    const Location current = _entries.back().location;
    if (!_config.redirect)
        return;
    if (const auto target = _config.redirect(current); target && Location::parse(*target).toString() != current.toString())
        go(*target);
}

QString Router::currentLocation() const { return _entries.empty() ? QString() : _entries.back().location.toString(); }

QWidget *Router::currentPage() const
{
    if (_entries.empty())
        return nullptr;
    if (_entries.size() == 1 && _baseIsShell)
        return _currentBranch >= 0 ? _branches[_currentBranch].page.data() : nullptr;
    return _entries.back().widget;
}

int Router::currentBranch() const { return _baseIsShell ? _currentBranch : -1; }

bool Router::shellShown() const { return _baseIsShell && _entries.size() == 1; }

std::optional<Location> Router::resolveRedirects(const QString &location)
{
    Location current = Location::parse(location);
    if (!_config.redirect)
        return current;
    for (int hops = 0;; ++hops) {
        Location pathOnly{current.path, {}};
        const auto next = _config.redirect(pathOnly);
        if (!next)
            return current;
        if (hops >= _config.redirectLimit)
            return std::nullopt;
        current = Location::parse(*next);
    }
}

int Router::branchIndexFor(const Location &location) const
{
    if (!_config.shell)
        return -1;
    for (std::size_t i = 0; i < _config.shell->branches.size(); ++i)
        if (matchPattern(_config.shell->branches[i].pattern, location.path))
            return int(i);
    return -1;
}

std::optional<RouteMatch> Router::matchTopLevel(const Location &location, std::any extra) const
{
    for (const Route &route : _config.routes)
        if (auto parameters = matchPattern(route.pattern, location.path))
            return RouteMatch{route.pattern, location, std::move(*parameters), std::move(extra)};
    return std::nullopt;
}

void Router::navigate(const QString &location, Mode mode, std::any extra)
{
    if (!_stack)
        return;
    const auto target = resolveRedirects(location);
    if (!target) {
        QWidget *page = _config.redirectLoopPage ? _config.redirectLoopPage(location, _stack) : new QWidget(_stack);
        setBase(page, Location::parse(location));
        return;
    }
    // A redirected push lands somewhere the caller did not ask for: it replaces instead.
    if (target->toString() != Location::parse(location).toString())
        mode = Mode::Replace;
    if (const int branch = branchIndexFor(*target); branch >= 0) {
        showBranch(branch, *target);
        return;
    }
    if (auto match = matchTopLevel(*target, std::move(extra))) {
        const auto &route = *std::find_if(_config.routes.begin(), _config.routes.end(),
                                          [&](const Route &r) { return r.pattern == match->pattern; });
        if (mode == Mode::Push && !_entries.empty())
            pushEntry(route.build(*match, _stack), *target);
        else
            setBase(route.build(*match, _stack), *target);
        return;
    }
    QWidget *page = _config.notFoundPage ? _config.notFoundPage(*target, _stack) : new QWidget(_stack);
    if (mode == Mode::Push && !_entries.empty())
        pushEntry(page, *target);
    else
        setBase(page, *target);
}

void Router::ensureShell()
{
    if (_baseIsShell && _shellFrame)
        return;
    clearStack();
    auto *host = new QWidget(_stack);
    host->setObjectName(QStringLiteral("shellHost"));
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    _branchStack = new QStackedWidget(host);
    _branchStack->setObjectName(QStringLiteral("branchStack"));
    _navigationShell = new NavigationShell(*this, _branchStack);
    for (auto &branch : _branches)
        branch = {};
    _currentBranch = -1;
    layout->addWidget(_config.shell->buildFrame(*_navigationShell, host));
    _shellFrame = host;
    _baseIsShell = true;
    _entries.push_back({Location{}, host});
}

void Router::showBranch(int index, const Location &location)
{
    ensureShell();
    while (_entries.size() > 1) {
        retire(_entries.back().widget);
        _entries.pop_back();
    }
    Branch &branch = _branches[index];
    const Route &route = _config.shell->branches[index];
    RouteMatch match{route.pattern, location, matchPattern(route.pattern, location.path).value_or(std::map<QString, QString>{}), {}};
    if (branch.page && branch.location.path == location.path) {
        if (auto *aware = dynamic_cast<RouteAware *>(branch.page.data()); aware && branch.location.toString() != location.toString())
            aware->routeUpdated(match);
    } else {
        retire(branch.page);
        branch.page = route.build(match, _branchStack);
        _branchStack->addWidget(branch.page);
    }
    branch.location = location;
    const bool changed = _currentBranch != index;
    _currentBranch = index;
    _branchStack->setCurrentWidget(branch.page);
    _entries.front().location = location;
    if (changed)
        emit _navigationShell->currentIndexChanged(index);
    showTop();
}

void Router::clearStack()
{
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
        retire(it->widget);
    _entries.clear();
    _baseIsShell = false;
    _shellFrame = nullptr;
    _branchStack = nullptr;
    _navigationShell = nullptr;
    _currentBranch = -1;
    for (auto &branch : _branches)
        branch = {};
}

void Router::setBase(QWidget *widget, const Location &location)
{
    clearStack();
    _entries.push_back({location, widget});
    showTop();
}

void Router::pushEntry(QWidget *widget, const Location &location)
{
    _entries.push_back({location, widget});
    showTop();
}

void Router::showTop()
{
    if (_entries.empty())
        return;
    _stack->show(_entries.back().widget);
    _stack->settleFocus(_entries.back().widget, currentPage());
    emit locationChanged(currentLocation());
}

} // namespace platform::router
