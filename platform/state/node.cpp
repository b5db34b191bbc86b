/*
 * Keeps the graph of computed values consistent: nodes are built on first read, linked to what
 * they watched, and recomputed on change. A read goes through ensureBuilt to build, where
 * beginComputation hands out a fresh Ref; watching through that Ref links the two nodes.
 * notifyChanged calls listeners first, then invalidates dependents, whose rebuilds pass the change
 * on. Container::reset takes another path: discard drops all affected values before it notifies.
 */
#include "platform/state/container.h"

#include <algorithm>

namespace platform::state {

void Ref::dispose()
{
    // Set before the callbacks run, so a watch made from one of them adds no dependency.
    _stale = true;
    // Iterates over a local list, because a callback may call onDispose and grow the member.
    auto disposers = std::move(_disposers);
    _disposers.clear();
    for (auto &d : disposers)
        d();
}

namespace detail {

NodeBase::NodeBase(Container &container, std::string name) : _container(container), _name(std::move(name)) {}

NodeBase::~NodeBase()
{
    if (_ref)
        _ref->dispose();
}

void NodeBase::ensureBuilt()
{
    if (_built)
        return;
    // If A watches B and B watches A, the second entry into A finds it still building and throws
    // here.
    if (_building)
        throw std::logic_error("provider \"" + _name + "\" depends on itself");
    _building = true;
    try {
        build();
    } catch (...) {
        _building = false;
        // Removes the edges the failed run had recorded; _built stays false, so the next read
        // tries again.
        disposeComputation();
        throw;
    }
    _building = false;
    _built = true;
}

void NodeBase::invalidate(bool explicitRefresh)
{
    if (!_built || _building)
        return;
    _building = true;
    try {
        rebuild(explicitRefresh);
    } catch (...) {
        // A plain value that cannot be recomputed is computed again on its next read.
        _building = false;
        // Cleared before notifying, so a listener that reads the node computes it anew.
        _built = false;
        disposeComputation();
        notifyChanged();
        return;
    }
    _building = false;
}

std::shared_ptr<Ref> NodeBase::beginComputation()
{
    // Old edges go first, leaving only dependencies the new run really watches.
    disposeComputation();
    _ref = std::make_shared<Ref>(_container, this);
    return _ref;
}

void NodeBase::disposeComputation()
{
    for (NodeBase *dependency : _dependencies)
        dependency->_dependents.erase(this);
    _dependencies.clear();
    if (auto ref = std::exchange(_ref, nullptr))
        ref->dispose();
}

void NodeBase::addDependent(NodeBase *dependent)
{
    if (!dependent || dependent == this)
        return;
    // Both directions are recorded so disposeComputation can unlink; as sets, they hold a repeated
    // watch once.
    _dependents.insert(dependent);
    dependent->_dependencies.insert(this);
}

void NodeBase::addListener(QObject *owner, std::function<void()> listener)
{
    const quint64 id = _nextListenerId++;
    _listeners.emplace(id, Listener{owner, std::move(listener)});
    const std::weak_ptr<void> alive = _lifetime;
    QObject::connect(owner, &QObject::destroyed, _container.timerContext(), [this, alive, id] {
        if (!alive.expired())
            _listeners.erase(id);
    });
}

bool NodeBase::hasLiveListeners() const
{
    return std::any_of(_listeners.begin(), _listeners.end(), [](const auto &entry) { return !entry.second.owner.isNull(); });
}

void NodeBase::discardQuietly(std::vector<NodeBase *> &withListeners)
{
    // Also ends the recursion: a node reachable by two paths is dropped once.
    if (!_built || _building)
        return;
    _built = false;
    disposeComputation();
    dropValue();
    if (hasLiveListeners())
        withListeners.push_back(this);
    // Copied because each discarded dependent erases itself from _dependents.
    const std::vector<NodeBase *> dependents(_dependents.begin(), _dependents.end());
    for (NodeBase *dependent : dependents)
        dependent->discardQuietly(withListeners);
}

void NodeBase::discard(const std::vector<NodeBase *> &nodes)
{
    std::vector<NodeBase *> withListeners;
    for (NodeBase *node : nodes)
        node->discardQuietly(withListeners);
    // Tokens are taken before any listener runs, since a listener may destroy nodes later in the
    // list.
    std::vector<std::weak_ptr<void>> alive;
    for (NodeBase *node : withListeners)
        alive.push_back(node->_lifetime);
    for (std::size_t i = 0; i < withListeners.size(); ++i)
        if (!alive[i].expired())
            withListeners[i]->notifyChanged();
}

void NodeBase::notifyChanged()
{
    const std::weak_ptr<void> alive = _lifetime;
    // Listeners and dependents may subscribe, unsubscribe or invalidate while we walk them.
    std::vector<quint64> ids;
    ids.reserve(_listeners.size());
    for (const auto &[id, listener] : _listeners)
        ids.push_back(id);
    for (quint64 id : ids) {
        if (alive.expired())
            return;
        auto it = _listeners.find(id);
        if (it == _listeners.end() || !it->second.owner)
            continue;
        // Copied so the callback survives the removal of its own entry while running.
        auto callback = it->second.callback;
        callback();
    }
    const std::vector<NodeBase *> dependents(_dependents.begin(), _dependents.end());
    for (NodeBase *dependent : dependents)
        if (_dependents.count(dependent))
            dependent->invalidate(false);
}

} // namespace detail

Container::Container(std::vector<Override> overrides, RetryPolicy retryPolicy) : _retryPolicy(std::move(retryPolicy))
{
    for (auto &o : overrides)
        _overrides[o.provider] = std::move(o.create);
}

Container::~Container()
{
    // Nodes reference each other; drop their computations before any of them is destroyed.
    _families.clear();
    _nodes.clear();
}

void Container::reset(const Scope &scope)
{
    // Collected first, because listeners run by discard may create nodes and so change these maps.
    std::vector<detail::NodeBase *> inScope;
    for (auto &[identity, node] : _nodes)
        if (node->scope() == &scope)
            inScope.push_back(node.get());
    for (auto &[identity, store] : _families)
        store->forEach([&](detail::NodeBase &node) {
            if (node.scope() == &scope)
                inScope.push_back(&node);
        });
    detail::NodeBase::discard(inScope);
}

const std::any *Container::overrideFor(const void *identity) const
{
    auto it = _overrides.find(identity);
    // Null makes makeNode use the provider's own function.
    return it == _overrides.end() ? nullptr : &it->second;
}

} // namespace platform::state
