#pragma once

// Type-erased bookkeeping shared by every kind of provider: dependency edges, listeners bound to
// QObject owners, dispose callbacks and the lifetime token that outlives pending computations.

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::state {

class Container;
class Ref;

namespace detail {

// Emitted by asynchronous nodes each time their value settles (data or final error).
class SettleSignal : public QObject {
    Q_OBJECT
signals:
    void settled();
};

class NodeBase {
public:
    NodeBase(Container &container, std::string name);
    virtual ~NodeBase();
    NodeBase(const NodeBase &) = delete;
    NodeBase &operator=(const NodeBase &) = delete;

    const std::string &name() const { return _name; }
    Container &container() const { return _container; }

    // Computes the value the first time it is needed.
    void ensureBuilt();
    bool isBuilt() const { return _built; }

    // Drops the current computation (running its dispose callbacks) and computes again.
    // `explicitRefresh` is true for an invalidation asked for by a caller, false when a watched
    // provider changed.
    void invalidate(bool explicitRefresh);

    // Tells listeners and dependents that the value changed.
    void notifyChanged();

    void addDependent(NodeBase *dependent);
    void addListener(QObject *owner, std::function<void()> listener);

    // Held weakly by pending asynchronous work so it can tell that the node is gone.
    std::weak_ptr<void> lifetime() const { return _lifetime; }

protected:
    // Starts a computation: returns the Ref that the provider's function receives.
    std::shared_ptr<Ref> beginComputation();
    void disposeComputation();

    virtual void build() = 0;
    virtual void rebuild(bool explicitRefresh) = 0;

private:
    friend class platform::state::Ref;
    void addDependency(NodeBase *dependency);

    struct Listener {
        QPointer<QObject> owner;
        std::function<void()> callback;
    };

    Container &_container;
    std::string _name;
    bool _built = false;
    bool _building = false;
    std::set<NodeBase *> _dependencies;
    std::set<NodeBase *> _dependents;
    std::map<quint64, Listener> _listeners;
    quint64 _nextListenerId = 0;
    std::shared_ptr<Ref> _ref;
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

} // namespace detail
} // namespace platform::state
