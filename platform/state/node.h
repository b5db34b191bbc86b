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

// A named group of providers whose values can be dropped together (for example everything that
// belongs to the signed-in user). Compared by identity: declare one as a namespace constant.
class Scope {
public:
    explicit Scope(std::string name) : _name(std::move(name)) {}
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    const std::string &name() const { return _name; }

private:
    std::string _name;
};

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

    const Scope *scope() const { return _scope; }
    void setScope(const Scope *scope) { _scope = scope; }
    // Forget the values of `nodes` and whatever was computed from them, as if never read: no
    // earlier data or error is kept. Listeners still alive then get values computed afresh.
    static void discard(const std::vector<NodeBase *> &nodes);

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
    // Drops the value (and makes late results of a running computation stale).
    virtual void dropValue() = 0;

private:
    friend class platform::state::Ref;
    void addDependency(NodeBase *dependency);
    void discardQuietly(std::vector<NodeBase *> &withListeners);
    bool hasLiveListeners() const;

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
    const Scope *_scope = nullptr;
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

} // namespace detail
} // namespace platform::state
