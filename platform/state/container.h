#pragma once

// The provider container: named values computed lazily, cached, and recomputed when what they
// watch changes. Provider definitions are immutable objects (usually namespace-scope constants);
// all mutable state lives in the Container, one per process and a fresh one per test.

#include "platform/state/async_value.h"
#include "platform/state/last_known_value.h"
#include "platform/state/node.h"
#include "platform/state/retry_policy.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <QTimer>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::state {

class Container;

// Replaces a provider's computation when the container is created.
struct Override {
    const void *provider;
    std::any create;
};

// What a provider's computation receives: access to other providers, recording dependencies.
class Ref {
public:
    Ref(Container &container, detail::NodeBase *owner) : _container(container), _owner(owner) {}

    // Reads a provider and recomputes the caller when it changes.
    template <typename P>
    typename P::Value watch(const P &provider);

    // The data of an asynchronous provider once it has settled; recomputes the caller when the
    // provider changes. Throws the provider's error.
    template <typename P>
    QCoro::Task<typename P::Data> watchFuture(const P &provider);

    // Reads a provider once, without a dependency.
    template <typename P>
    typename P::Value read(const P &provider);

    template <typename P>
    std::shared_ptr<typename P::NotifierType> notifier(const P &provider);

    template <typename P>
    void invalidate(const P &provider);

    void onDispose(std::function<void()> callback) { _disposers.push_back(std::move(callback)); }

    Container &container() const { return _container; }
    // True once the computation this Ref belongs to has been replaced.
    bool isStale() const { return _stale; }
    // The oldest last known value watchFuture gave this computation, if any: a value computed
    // from it is itself only the last known one.
    const std::optional<LastKnownValueBase> &lastKnownInput() const { return _lastKnownInput; }

private:
    friend class detail::NodeBase;
    void dispose();

    Container &_container;
    detail::NodeBase *_owner;
    bool _stale = false;
    std::optional<LastKnownValueBase> _lastKnownInput;
    std::vector<std::function<void()>> _disposers;
};

template <typename S>
class Notifier;

// Thrown to a notifier's action that resumes after its container was destroyed.
class ContainerGone : public std::runtime_error {
public:
    ContainerGone() : std::runtime_error("provider container destroyed") {}
};

namespace detail {

template <typename T>
class ValueNode final : public NodeBase {
public:
    using Create = std::function<T(Ref &)>;
    ValueNode(Container &c, std::string name, Create create) : NodeBase(c, std::move(name)), _create(std::move(create)) {}

    const T &get()
    {
        ensureBuilt();
        return *_value;
    }

protected:
    void build() override
    {
        auto ref = beginComputation();
        _value = _create(*ref);
    }
    void rebuild(bool) override
    {
        _value.reset();
        build();
        notifyChanged();
    }
    void dropValue() override { _value.reset(); }

private:
    Create _create;
    std::optional<T> _value;
};

template <typename T>
class FutureNode final : public NodeBase {
public:
    using Create = std::function<QCoro::Task<T>(Ref &)>;
    FutureNode(Container &c, std::string name, Create create);

    const AsyncValue<T> &get()
    {
        ensureBuilt();
        return _state;
    }
    // Data (a last known value included, even while a retry is pending or running) or final error.
    bool isSettled() const { return _state.isLastKnown() || (!_state.isLoading() && !_retryPending); }
    SettleSignal *settleSignal() { return &_settle; }

protected:
    void build() override { start(); }
    void rebuild(bool explicitRefresh) override
    {
        if (explicitRefresh)
            _retries = 0;
        restart(explicitRefresh ? _state.refreshing() : _state.reloading());
    }
    void dropValue() override
    {
        // A running computation's result belongs to what was dropped.
        ++_generation;
        _retries = 0;
        _retryPending = false;
        _state = AsyncValue<T>::loading();
    }

private:
    void restart(AsyncValue<T> state)
    {
        _retryPending = false;
        _state = std::move(state);
        start();
        notifyChanged();
    }
    void start();
    QCoro::Task<> track(int generation, std::shared_ptr<Ref> ref);
    void settle(AsyncValue<T> state);
    void scheduleRetry(int generation);

    Create _create;
    AsyncValue<T> _state = AsyncValue<T>::loading();
    int _generation = 0;
    int _retries = 0;
    bool _retryPending = false;
    SettleSignal _settle;
};

template <typename N>
class NotifierNode final : public NodeBase {
public:
    using Factory = std::function<std::unique_ptr<N>()>;
    NotifierNode(Container &c, std::string name, Factory factory) : NodeBase(c, std::move(name)), _factory(std::move(factory)) {}
    ~NotifierNode() override
    {
        // Actions still running hold the notifier; from now on they reach neither node nor container.
        if (_notifier)
            static_cast<Notifier<typename N::State> &>(*_notifier).detach();
    }

    const typename N::State &get()
    {
        ensureBuilt();
        return _notifier->state();
    }
    std::shared_ptr<N> notifier()
    {
        ensureBuilt();
        return _notifier;
    }

protected:
    void build() override
    {
        if (!_notifier) {
            _notifier = _factory();
            static_cast<Notifier<typename N::State> &>(*_notifier)._node = this;
        }
        auto ref = beginComputation();
        auto &base = static_cast<Notifier<typename N::State> &>(*_notifier);
        base._ref = ref;
        base._state = base.build(*ref);
    }
    void rebuild(bool) override
    {
        build();
        notifyChanged();
    }
    void dropValue() override { static_cast<Notifier<typename N::State> &>(*_notifier)._state.reset(); }

private:
    Factory _factory;
    std::shared_ptr<N> _notifier;
};

// All nodes of one keyed provider.
class FamilyStoreBase {
public:
    virtual ~FamilyStoreBase() = default;
    virtual void invalidateAll() = 0;
    virtual void forEach(const std::function<void(NodeBase &)> &visit) = 0;
};

template <typename Key>
class FamilyStore final : public FamilyStoreBase {
public:
    std::map<Key, std::unique_ptr<NodeBase>> nodes;
    void invalidateAll() override
    {
        for (auto &[key, node] : nodes)
            if (node->isBuilt())
                node->invalidate(true);
    }
    void forEach(const std::function<void(NodeBase &)> &visit) override
    {
        for (auto &[key, node] : nodes)
            visit(*node);
    }
};

} // namespace detail

// A value computed once from other providers.
template <typename T>
class Provider {
public:
    using Value = T;
    using Node = detail::ValueNode<T>;
    using Create = typename Node::Create;

    // Known by its address: a copy would be another provider.
    Provider(const Provider &) = delete;
    Provider &operator=(const Provider &) = delete;
    Provider(std::string name, Create create) : _name(std::move(name)), _create(std::move(create)) {}
    // Declared in `scope`: Container::reset(scope) drops its values.
    Provider(std::string name, Create create, const Scope &scope)
        : _name(std::move(name)), _create(std::move(create)), _scope(&scope)
    {
    }

    Override overrideWithValue(T value) const
    {
        return {this, Create([value](Ref &) { return value; })};
    }
    Override overrideWith(Create create) const { return {this, std::move(create)}; }

    std::unique_ptr<Node> makeNode(Container &c, const std::any *override) const
    {
        auto node = std::make_unique<Node>(c, _name, override ? std::any_cast<Create>(*override) : _create);
        node->setScope(_scope);
        return node;
    }
    const void *identity() const { return this; }

private:
    std::string _name;
    Create _create;
    const Scope *_scope = nullptr;
};

// A value computed by a coroutine, exposed as an AsyncValue.
template <typename T>
class FutureProvider {
public:
    using Data = T;
    using Value = AsyncValue<T>;
    using Node = detail::FutureNode<T>;
    using Create = typename Node::Create;

    // Known by its address: a copy would be another provider.
    FutureProvider(const FutureProvider &) = delete;
    FutureProvider &operator=(const FutureProvider &) = delete;
    FutureProvider(std::string name, Create create) : _name(std::move(name)), _create(std::move(create)) {}
    // Declared in `scope`: Container::reset(scope) drops its values.
    FutureProvider(std::string name, Create create, const Scope &scope)
        : _name(std::move(name)), _create(std::move(create)), _scope(&scope)
    {
    }

    Override overrideWith(Create create) const { return {this, std::move(create)}; }

    std::unique_ptr<Node> makeNode(Container &c, const std::any *override) const
    {
        auto node = std::make_unique<Node>(c, _name, override ? std::any_cast<Create>(*override) : _create);
        node->setScope(_scope);
        return node;
    }
    const void *identity() const { return this; }

private:
    std::string _name;
    Create _create;
    const Scope *_scope = nullptr;
};

// One member of a keyed provider: the family and the key. Compared by value through the key.
template <typename Family>
class FamilyMember {
public:
    using Key = typename Family::Key;
    using Data = typename Family::Data;
    using Value = typename Family::Value;
    using Node = typename Family::Node;

    FamilyMember(const Family *family, Key key) : _family(family), _key(std::move(key)) {}

    const Family &family() const { return *_family; }
    const Key &key() const { return _key; }

private:
    const Family *_family;
    Key _key;
};

// What a callback keeps to name a provider later (a retry, say): a family member is a value and is
// copied; a declared provider is known by its address and is referred to. nameOf gives it back.
template <typename P>
auto keptName(const P &provider)
{
    if constexpr (requires { provider.key(); })
        return provider;
    else
        return std::cref(provider);
}
template <typename P>
const P &nameOf(const P &kept)
{
    return kept;
}
template <typename P>
const P &nameOf(std::reference_wrapper<const P> kept)
{
    return kept.get();
}

// One asynchronous value per key. Keys need `operator<` (a defaulted `<=>` is enough).
template <typename T, typename K>
class FutureProviderFamily {
public:
    using Key = K;
    using Data = T;
    using Value = AsyncValue<T>;
    using Node = detail::FutureNode<T>;
    using Create = std::function<QCoro::Task<T>(Ref &, const Key &)>;

    FutureProviderFamily(std::string name, Create create) : _name(std::move(name)), _create(std::move(create)) {}
    // Declared in `scope`: Container::reset(scope) drops its values.
    FutureProviderFamily(std::string name, Create create, const Scope &scope)
        : _name(std::move(name)), _create(std::move(create)), _scope(&scope)
    {
    }

    FamilyMember<FutureProviderFamily> operator()(Key key) const { return {this, std::move(key)}; }

    Override overrideWith(Create create) const { return {this, std::move(create)}; }

    std::unique_ptr<Node> makeNode(Container &c, const std::any *override, const Key &key) const
    {
        Create create = override ? std::any_cast<Create>(*override) : _create;
        auto node = std::make_unique<Node>(c, _name, [create, key](Ref &ref) { return create(ref, key); });
        node->setScope(_scope);
        return node;
    }
    const void *identity() const { return this; }

private:
    std::string _name;
    Create _create;
    const Scope *_scope = nullptr;
};

// Base of the objects held by a NotifierProvider: a state and the methods that change it.
template <typename S>
class Notifier {
public:
    using State = S;
    virtual ~Notifier() = default;

    const S &state() const { return *_state; }

protected:
    // The initial state; called again when a watched provider changes.
    virtual S build(Ref &ref) = 0;

    // Replaces the state and notifies watchers when it differs. Once the container is gone (an
    // action resumed after the window closed) there is nobody left to tell.
    void setState(S next)
    {
        if (_state && *_state == next)
            return;
        _state = std::move(next);
        if (_node)
            _node->notifyChanged();
    }

    // The container's providers. Throws ContainerGone once the container was destroyed.
    Ref &ref() const
    {
        if (!_ref)
            throw ContainerGone();
        return *_ref;
    }

private:
    template <typename>
    friend class detail::NotifierNode;
    void detach()
    {
        _node = nullptr;
        _ref.reset();
    }

    std::optional<S> _state;
    detail::NodeBase *_node = nullptr;
    std::shared_ptr<Ref> _ref;
};

template <typename N>
class NotifierProvider {
public:
    using NotifierType = N;
    using Value = typename N::State;
    using Node = detail::NotifierNode<N>;
    using Factory = typename Node::Factory;

    NotifierProvider(const NotifierProvider &) = delete;
    NotifierProvider &operator=(const NotifierProvider &) = delete;
    explicit NotifierProvider(std::string name, Factory factory = [] { return std::make_unique<N>(); })
        : _name(std::move(name)), _factory(std::move(factory))
    {
    }

    Override overrideWith(Factory factory) const { return {this, std::move(factory)}; }

    std::unique_ptr<Node> makeNode(Container &c, const std::any *override) const
    {
        return std::make_unique<Node>(c, _name, override ? std::any_cast<Factory>(*override) : _factory);
    }
    const void *identity() const { return this; }

private:
    std::string _name;
    Factory _factory;
};

class Container {
public:
    explicit Container(std::vector<Override> overrides = {}, RetryPolicy retryPolicy = {});
    ~Container();
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;

    template <typename P>
    typename P::Value read(const P &provider)
    {
        return node(provider).get();
    }

    // The value of an asynchronous provider once it has settled (data, or an error with no retry
    // left), read once without a dependency. Throws ContainerGone when the container is destroyed
    // meanwhile.
    template <typename P>
    QCoro::Task<typename P::Value> settled(const P &provider);

    // The notifier object of a NotifierProvider. The handle keeps it alive: hold it (or await the
    // call made through it) while an asynchronous method runs.
    template <typename P>
    std::shared_ptr<typename P::NotifierType> notifier(const P &provider)
    {
        return node(provider).notifier();
    }

    // Runs an asynchronous notifier method, keeping the notifier alive until it finishes even if
    // the container is destroyed meanwhile (the method then reaches neither container nor node).
    template <typename P, typename F>
    auto act(const P &provider, F &&method) -> std::invoke_result_t<F, typename P::NotifierType &>
    {
        auto held = notifier(provider);
        // The method starts here; the returned task holds the notifier until it ends.
        auto task = std::forward<F>(method)(*held);
        return holdWhile(std::move(held), std::move(task));
    }

    // Drops the value of every provider declared in `scope`, and of whatever was computed from them.
    void reset(const Scope &scope);

    // Forces a provider (or one key of a keyed provider) to compute again.
    template <typename P>
    void invalidate(const P &provider)
    {
        auto &n = node(provider);
        if (n.isBuilt())
            n.invalidate(true);
    }

    // Invalidates every cached key of a keyed provider.
    template <typename T, typename K>
    void invalidateAll(const FutureProviderFamily<T, K> &family)
    {
        if (auto it = _families.find(family.identity()); it != _families.end())
            it->second->invalidateAll();
    }

    // Calls `listener` with the current value now and after every change, until `owner` is
    // destroyed.
    template <typename P, typename F>
    void listen(const P &provider, QObject *owner, F &&listener)
    {
        auto &n = node(provider);
        auto callback = [&n, listener = std::forward<F>(listener)]() { listener(n.get()); };
        n.addListener(owner, callback);
        callback();
    }

    const RetryPolicy &retryPolicy() const { return _retryPolicy; }
    // Parent of the container's timers: destroyed with the container, cancelling them.
    QObject *timerContext() { return &_timerContext; }

    template <typename P>
    typename P::Node &node(const P &provider)
    {
        auto it = _nodes.find(provider.identity());
        if (it == _nodes.end()) {
            auto created = provider.makeNode(*this, overrideFor(provider.identity()));
            it = _nodes.emplace(provider.identity(), std::move(created)).first;
        }
        return static_cast<typename P::Node &>(*it->second);
    }

    template <typename Family>
    typename Family::Node &node(const FamilyMember<Family> &member)
    {
        const Family &family = member.family();
        auto &slot = _families[family.identity()];
        if (!slot)
            slot = std::make_unique<detail::FamilyStore<typename Family::Key>>();
        auto &store = static_cast<detail::FamilyStore<typename Family::Key> &>(*slot);
        auto it = store.nodes.find(member.key());
        if (it == store.nodes.end()) {
            auto created = family.makeNode(*this, overrideFor(family.identity()), member.key());
            it = store.nodes.emplace(member.key(), std::move(created)).first;
        }
        return static_cast<typename Family::Node &>(*it->second);
    }

private:
    template <typename N, typename T>
    static QCoro::Task<T> holdWhile([[maybe_unused]] std::shared_ptr<N> held, QCoro::Task<T> task)
    {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            co_return co_await std::move(task);
    }

    const std::any *overrideFor(const void *identity) const;

    std::unordered_map<const void *, std::any> _overrides;
    RetryPolicy _retryPolicy;
    QObject _timerContext;
    std::unordered_map<const void *, std::unique_ptr<detail::NodeBase>> _nodes;
    std::unordered_map<const void *, std::unique_ptr<detail::FamilyStoreBase>> _families;
};

// ---- Ref ----

template <typename P>
typename P::Value Ref::watch(const P &provider)
{
    auto &n = _container.node(provider);
    n.ensureBuilt();
    if (!_stale)
        n.addDependent(_owner);
    return n.get();
}

template <typename P>
QCoro::Task<typename P::Data> Ref::watchFuture(const P &provider)
{
    auto &n = _container.node(provider);
    n.ensureBuilt();
    if (!_stale)
        n.addDependent(_owner);
    auto settling = _container.settled(provider);
    const auto state = co_await std::move(settling);
    if (state.isLastKnown() && (!_lastKnownInput || state.lastKnownAt() < _lastKnownInput->asOf()))
        _lastKnownInput.emplace(state.error(), state.lastKnownAt());
    else if (state.hasError() && !state.isLastKnown())
        std::rethrow_exception(state.error());
    co_return state.value();
}

template <typename P>
typename P::Value Ref::read(const P &provider)
{
    return _container.read(provider);
}

template <typename P>
std::shared_ptr<typename P::NotifierType> Ref::notifier(const P &provider)
{
    return _container.notifier(provider);
}

template <typename P>
void Ref::invalidate(const P &provider)
{
    _container.invalidate(provider);
}

// ---- Container ----

template <typename P>
QCoro::Task<typename P::Value> Container::settled(const P &provider)
{
    // The provider is looked up before the first wait: a family member may be a temporary.
    auto &n = node(provider);
    n.ensureBuilt();
    const std::weak_ptr<void> alive = n.lifetime();
    while (!n.isSettled()) {
        co_await qCoro(n.settleSignal(), &detail::SettleSignal::settled);
        if (alive.expired())
            throw ContainerGone();
    }
    co_return n.get();
}

// ---- FutureNode ----

namespace detail {

template <typename T>
FutureNode<T>::FutureNode(Container &c, std::string name, Create create)
    : NodeBase(c, std::move(name)), _create(std::move(create))
{
}

template <typename T>
void FutureNode<T>::start()
{
    auto ref = beginComputation();
    track(++_generation, std::move(ref));
}

template <typename T>
QCoro::Task<> FutureNode<T>::track(int generation, std::shared_ptr<Ref> ref)
{
    const std::weak_ptr<void> alive = lifetime();
    std::optional<T> value;
    std::exception_ptr error;
    QDateTime lastKnownAt;
    try {
        value.emplace(co_await _create(*ref));
    } catch (LastKnownValue<T> &known) {
        value.emplace(std::move(known.value()));
        error = known.cause();
        lastKnownAt = known.asOf();
    } catch (const LastKnownValueBase &known) {
        // A last known value of another type than this provider's: only its cause is of use.
        error = known.cause();
    } catch (...) {
        error = std::current_exception();
    }
    // Results of a replaced computation, or of a container that is gone, are dropped.
    if (alive.expired() || generation != _generation || ref->isStale())
        co_return;
    if (value && !error) {
        _retries = 0;
        // Computed from a last known input: it becomes current when that input does, which
        // recomputes this one, so there is nothing to retry here.
        if (const auto &input = ref->lastKnownInput())
            settle(AsyncValue<T>::lastKnown(std::move(*value), input->cause(), input->asOf()));
        else
            settle(AsyncValue<T>::data(std::move(*value)));
        co_return;
    }
    const RetryPolicy &policy = container().retryPolicy();
    if (_retries < policy.maxRetries && policy.shouldRetry(error)) {
        _retryPending = true;
        scheduleRetry(generation);
    }
    settle(value ? AsyncValue<T>::lastKnown(std::move(*value), error, lastKnownAt) : AsyncValue<T>::error(error));
}

template <typename T>
void FutureNode<T>::settle(AsyncValue<T> state)
{
    _state = std::move(state);
    notifyChanged();
    if (isSettled())
        emit _settle.settled();
}

template <typename T>
void FutureNode<T>::scheduleRetry(int generation)
{
    const RetryPolicy &policy = container().retryPolicy();
    const auto delay = policy.delay(_retries);
    const std::weak_ptr<void> alive = lifetime();
    QTimer::singleShot(delay, container().timerContext(), [this, alive, generation] {
        if (alive.expired() || generation != _generation)
            return;
        ++_retries;
        // An automatic retry keeps the error on screen, like a refresh.
        restart(_state.refreshing());
    });
}

} // namespace detail
} // namespace platform::state
