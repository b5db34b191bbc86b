/*
 * Checks the state container: caching, dependencies, listeners, asynchronous values, retries,
 * scopes and lifetimes. A provider only describes a computation and the values live in a
 * Container, so a test with its own container starts afresh even from the shared counterProvider.
 * Asynchronous computations stop at a Gate where a test must see the state in between, or sleep
 * for 0 ms where the event loop should carry them on. retryTransportFailures supplies a policy
 * that tells failures apart by type and cuts the waits to 1 ms. Locals captured by provider
 * functions are declared before the container, so they outlive it.
 */
#include "platform/state/container.h"

#include <qcoro/qcorotimer.h>

#include "tests/support/gate.h"

#include <QTest>

#include <memory>
#include <optional>

using namespace platform::state;
using namespace std::chrono_literals;

namespace {

using nestara::test::Gate;

// The message plays no part: the retry policy below goes by the type, so a Retryable is computed
// again and a NotRetryable is final.
struct Retryable : std::runtime_error {
    Retryable() : std::runtime_error("transport") {}
};
struct NotRetryable : std::runtime_error {
    NotRetryable() : std::runtime_error("decode") {}
};

class Counter : public Notifier<int> {
public:
    void increment() { setState(state() + 1); }
    void set(int v) { setState(v); }

protected:
    int build(Ref &) override { return 0; }
};

const NotifierProvider<Counter> counterProvider{"counter"};

// A notifier whose action waits, then changes the state and reads a provider: the pattern of a
// sign-in. `destroyed` tells whether the object was freed while the action waited.
class SlowSaver : public Notifier<int> {
public:
    explicit SlowSaver(std::shared_ptr<bool> destroyed) : _destroyed(std::move(destroyed)) {}
    ~SlowSaver() override { *_destroyed = true; }

    // gate and the two flags are references held across the wait, so the caller must keep them
    // alive until the task ends. After the wait the container may be gone: setState() must still
    // return normally then, while ref() is expected to throw ContainerGone, and refFailed stays
    // false if it does not.
    QCoro::Task<> save(Gate &gate, bool &wasAliveOnResume, bool &refFailed)
    {
        co_await gate.wait();
        wasAliveOnResume = !*_destroyed;
        setState(state() + 1);
        try {
            ref();
        } catch (const ContainerGone &) {
            refFailed = true;
        }
    }

protected:
    int build(Ref &) override { return 0; }

private:
    std::shared_ptr<bool> _destroyed;
};

// Family values are found by this ordering: two keys are the same when neither is less, so
// separately built Key{1, "a"} objects share one value. A new field must join both ties, or keys
// differing only in it would share a value too.
struct Key {
    int id;
    QString filter;
    bool operator<(const Key &o) const { return std::tie(id, filter) < std::tie(o.id, o.filter); }
};

// delaysAsked, when given, collects the waits of the real schedule and must outlive the container
// that holds the policy. The wait returned is 1 ms whatever the index, since ten retries on the
// real schedule would take 200 + 400 + 800 + 1600 + 3200 + 5 * 6400 = 38200 ms.
RetryPolicy retryTransportFailures(std::vector<int> *delaysAsked = nullptr)
{
    RetryPolicy policy;
    policy.shouldRetry = [](const std::exception_ptr &e) {
        try {
            std::rethrow_exception(e);
        } catch (const Retryable &) {
            return true;
        } catch (...) {
            return false;
        }
    };
    policy.delay = [delaysAsked](int index) {
        if (delaysAsked)
            delaysAsked->push_back(int(RetryPolicy::exponentialDelay(index).count()));
        return std::chrono::milliseconds(1);
    };
    return policy;
}

} // namespace

namespace cycle {
// a refers to b before b is defined, and a const at namespace scope would otherwise be local to
// the file, so b is declared extern first. The lambdas touch the other provider only when run, so
// the order of construction does not matter.
extern const Provider<int> b;
const Provider<int> a{"a", [](Ref &ref) { return ref.watch(b); }};
const Provider<int> b{"b", [](Ref &ref) { return ref.watch(a); }};
} // namespace cycle

class TestProviderContainer : public QObject {
    Q_OBJECT

private slots:
    void plainProviderIsComputedOnceAndCached()
    {
        int computed = 0;
        const Provider<int> p{"p", [&](Ref &) { return ++computed * 10; }};
        Container c;
        QCOMPARE(c.read(p), 10);
        QCOMPARE(c.read(p), 10);
        QCOMPARE(computed, 1);
    }

    void containersAreIndependent()
    {
        int computed = 0;
        const Provider<int> p{"p", [&](Ref &) { return ++computed; }};
        Container a, b;
        QCOMPARE(a.read(p), 1);
        QCOMPARE(b.read(p), 2);
    }

    void overridesReplaceTheComputation()
    {
        // The function throws so that a value can come only from an override; without one its
        // exception must come out of read().
        const Provider<QString> p{"p", [](Ref &) -> QString { throw std::logic_error("must be overridden"); }};
        const Provider<QString> dependent{"dependent", [&](Ref &ref) { return ref.watch(p) + "!"; }};
        Container plain;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, plain.read(p));
        Container c({p.overrideWithValue("store")});
        QCOMPARE(c.read(dependent), QString("store!"));
    }

    // doubled watches the counter and readOnce only reads it. Setting 21 runs doubled a second
    // time, 21 * 2 = 42, while readOnce keeps its 0. Setting 21 again is no change, so the count
    // of runs stays at 2.
    void watchRecomputesWhenTheWatchedValueChanges()
    {
        int computed = 0;
        const Provider<int> doubled{"doubled", [&](Ref &ref) {
                                        ++computed;
                                        return ref.watch(counterProvider) * 2;
                                    }};
        const Provider<int> readOnce{"readOnce", [&](Ref &ref) { return ref.read(counterProvider); }};
        Container c;
        QCOMPARE(c.read(doubled), 0);
        QCOMPARE(c.read(readOnce), 0);
        c.notifier(counterProvider)->set(21);
        QCOMPARE(c.read(doubled), 42);
        QCOMPARE(c.read(readOnce), 0); // read records no dependency
        c.notifier(counterProvider)->set(21); // same state: nobody is told
        QCOMPARE(computed, 2);
    }

    void onDisposeRunsBeforeRecomputation()
    {
        QStringList events;
        const Provider<int> p{"p", [&](Ref &ref) {
                                  const int v = ref.watch(counterProvider);
                                  events << QString("build %1").arg(v);
                                  // The cleanup captures its own v, so "dispose 0" names the value
                                  // being replaced although the counter already stands at 1. The
                                  // build after it comes from the increment itself, since p is
                                  // read only once.
                                  ref.onDispose([&events, v] { events << QString("dispose %1").arg(v); });
                                  return v;
                              }};
        Container c;
        c.read(p);
        c.notifier(counterProvider)->increment();
        QCOMPARE(events, QStringList({"build 0", "dispose 0", "build 1"}));
    }

    void listenersGetTheCurrentValueThenChangesUntilTheOwnerDies()
    {
        Container c;
        auto owner = std::make_unique<QObject>();
        QList<int> seen;
        // The listener is called at once with 0 and then with 1. The second increment makes the
        // state 2 after the owner is gone, so 2 never reaches seen.
        c.listen(counterProvider, owner.get(), [&](int v) { seen << v; });
        c.notifier(counterProvider)->increment();
        owner.reset();
        c.notifier(counterProvider)->increment();
        QCOMPARE(seen, QList<int>({0, 1}));
    }

    void circularDependencyIsReported()
    {
        Container c;
        // a watches b, which watches a again; this must end in an exception and not in endless
        // recursion.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, c.read(cycle::a));
    }

    void futureGoesFromLoadingToDataAndSharesOneComputation()
    {
        Gate gate;
        int started = 0;
        const FutureProvider<int> f{"f", [&](Ref &) -> QCoro::Task<int> {
                                        ++started;
                                        co_await gate.wait();
                                        co_return 7;
                                    }};
        Container c;
        QObject owner;
        QList<AsyncValue<int>> a, b;
        // Each listener first gets the loading value and then the data, so a holds two entries.
        // The second listen() joins the computation already waiting at the gate, and started stays
        // 1.
        c.listen(f, &owner, [&](const AsyncValue<int> &v) { a << v; });
        c.listen(f, &owner, [&](const AsyncValue<int> &v) { b << v; });
        QCOMPARE(started, 1);
        QVERIFY(a.last().isLoading() && !a.last().hasValue());
        gate.open();
        QCOMPARE(a.size(), 2);
        QCOMPARE(a.last().value(), 7);
        QCOMPARE(b.last().value(), 7);
        QCOMPARE(started, 1);
    }

    void refreshKeepsThePreviousValueAndStaleResultsAreDropped()
    {
        auto gates = std::vector<std::shared_ptr<Gate>>{};
        int calls = 0;
        const FutureProvider<int> f{"f", [&](Ref &) -> QCoro::Task<int> {
                                        const int call = ++calls;
                                        // Each run gets a gate of its own, so the test can end the
                                        // runs out of order: gates[n] belongs to call n + 1. The
                                        // coroutine keeps its own shared pointer, untouched when
                                        // the vector grows.
                                        auto gate = std::make_shared<Gate>();
                                        gates.push_back(gate);
                                        co_await gate->wait();
                                        co_return call * 100;
                                    }};
        Container c;
        c.read(f);
        gates[0]->open();
        QCOMPARE(c.read(f).value(), 100);

        c.invalidate(f);
        AsyncValue<int> refreshing = c.read(f);
        QVERIFY(refreshing.isLoading());
        QVERIFY(refreshing.isRefreshing());
        QVERIFY(!refreshing.isReloading());
        QCOMPARE(refreshing.value(), 100);

        c.invalidate(f); // a third computation replaces the second
        // The second invalidate() has started the third run without a read, so gates[2] exists.
        // Its result, 3 * 100 = 300, becomes current; the second run then ends with 200, which
        // must not overwrite the newer value.
        gates[2]->open();
        QCOMPARE(c.read(f).value(), 300);
        gates[1]->open(); // the replaced computation finishes late
        QCOMPARE(c.read(f).value(), 300);
        QVERIFY(!c.read(f).isLoading());
    }

    void refreshAfterAnErrorKeepsTheError()
    {
        Gate gate;
        bool fail = true;
        const FutureProvider<int> f{"f", [&](Ref &) -> QCoro::Task<int> {
                                        co_await gate.wait();
                                        if (fail)
                                            throw NotRetryable();
                                        co_return 1;
                                    }};
        Container c;
        c.read(f);
        gate.open();
        QVERIFY(c.read(f).hasError());
        fail = false;
        // The gate holds a new wait again after it has been opened, so the second run stops there
        // and the old error can be seen together with the refreshing state.
        c.invalidate(f);
        QVERIFY(c.read(f).isRefreshing() && c.read(f).hasError());
        gate.open();
        QCOMPARE(c.read(f).value(), 1);
        QVERIFY(!c.read(f).hasError());
    }

    void familyCachesPerKeyComparedByValue()
    {
        QList<Key> requested;
        const FutureProviderFamily<QString, Key> fam{"fam", [&](Ref &, const Key &k) -> QCoro::Task<QString> {
                                                         requested << k;
                                                         co_return QString("%1:%2").arg(k.id).arg(k.filter);
                                                     }};
        Container c;
        // The function never suspends, so read() has its value at once. The second read finds the
        // equal key, leaving two runs for three reads; invalidating one key makes a third, and
        // invalidateAll() runs both keys again, for five.
        QCOMPARE(c.read(fam(Key{1, "a"})).value(), QString("1:a"));
        QCOMPARE(c.read(fam(Key{1, "a"})).value(), QString("1:a"));
        QCOMPARE(c.read(fam(Key{2, "a"})).value(), QString("2:a"));
        QCOMPARE(requested.size(), 2);
        c.invalidate(fam(Key{1, "a"}));
        QCOMPARE(requested.size(), 3);
        c.invalidateAll(fam);
        QCOMPARE(requested.size(), 5);
    }

    void watchFutureWaitsForDataAndRecomputesOnChange()
    {
        Gate gate;
        const FutureProvider<int> source{"source", [&](Ref &ref) -> QCoro::Task<int> {
                                             const int n = ref.watch(counterProvider);
                                             co_await gate.wait();
                                             co_return n;
                                         }};
        const FutureProvider<QString> derived{"derived", [&](Ref &ref) -> QCoro::Task<QString> {
                                                  const int v = co_await ref.watchFuture(source);
                                                  co_return QString::number(v + 1);
                                              }};
        Container c;
        QVERIFY(c.read(derived).isLoading());
        gate.open();
        QCOMPARE(c.read(derived).value(), QString("1"));
        // This restarts source, and derived with it, which now waits for the gate: 5 + 1 gives "6"
        // once it opens.
        c.notifier(counterProvider)->set(5);
        // A changed input is a reload, shown as loading; only an explicit refresh hides it.
        QVERIFY(c.read(derived).isReloading());
        QVERIFY(!c.read(derived).isRefreshing());
        gate.open();
        QCOMPARE(c.read(derived).value(), QString("6"));
    }

    void retryDelaysDoubleFrom200msTo6400ms()
    {
        QList<int> delays;
        for (int i = 0; i < 10; ++i)
            delays << int(RetryPolicy::exponentialDelay(i).count());
        // 200 doubles five times, 200 * 32 = 6400, and every later index stays there.
        QCOMPARE(delays, QList<int>({200, 400, 800, 1600, 3200, 6400, 6400, 6400, 6400, 6400}));
        QCOMPARE(RetryPolicy().maxRetries, 10);
    }

    void requestFailuresAreRetriedUpToTenTimes()
    {
        std::vector<int> delays;
        int calls = 0;
        const FutureProvider<int> f{"f", [&](Ref &) -> QCoro::Task<int> {
                                        ++calls;
                                        co_await QCoro::sleepFor(0ms);
                                        throw Retryable();
                                    }};
        Container c({}, retryTransportFailures(&delays));
        c.read(f);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 11, 5000);
        // A retry is planned (its wait of 1 ms asked for) as a failure comes: a frame is room for
        // the last failure to come and an eleventh retry to be planned and run.
        QTest::qWait(16);
        QCOMPARE(calls, 11); // the first attempt and ten retries
        QVERIFY(c.read(f).hasError());
        // Ten waits for eleven failures: the indexes run from 0 to 9, and after the last failure
        // no further wait is asked for.
        QCOMPARE(delays, std::vector<int>({200, 400, 800, 1600, 3200, 6400, 6400, 6400, 6400, 6400}));
    }

    void aRetryThatSucceedsGivesData()
    {
        int calls = 0;
        const FutureProvider<int> f{"f", [&](Ref &) -> QCoro::Task<int> {
                                        co_await QCoro::sleepFor(0ms);
                                        if (++calls < 3)
                                            throw Retryable();
                                        co_return 9;
                                    }};
        Container c({}, retryTransportFailures());
        c.read(f);
        // Polling with read() returns the cached state and starts nothing, so calls counts only
        // the first attempt and the two retries.
        QTRY_VERIFY_WITH_TIMEOUT(c.read(f).hasValue(), 5000);
        QCOMPARE(c.read(f).value(), 9);
        QCOMPARE(calls, 3);
    }

    // A computation that could only find the value it had before shows it with the failure, keeps
    // retrying, and hands it on to what is computed from it; the first current value replaces
    // both.
    void aLastKnownValueShowsWithItsFailureUntilACurrentOne()
    {
        const QDateTime asOf(QDate(2026, 12, 1), QTime(9, 30));
        int calls = 0;
        bool reachable = false;
        const FutureProvider<int> source{"source", [&](Ref &) -> QCoro::Task<int> {
                                             co_await QCoro::sleepFor(0ms);
                                             ++calls;
                                             // The exception carries a value, the failure behind
                                             // it and a time. The carried Retryable is what
                                             // decides on a retry, although the exception thrown
                                             // is of another type.
                                             if (!reachable)
                                                 throw LastKnownValue<int>(4, std::make_exception_ptr(Retryable()), asOf);
                                             co_return 7;
                                         }};
        const FutureProvider<QString> derived{"derived", [&](Ref &ref) -> QCoro::Task<QString> {
                                                  const int v = co_await ref.watchFuture(source);
                                                  co_return QString::number(v * 10);
                                              }};
        // A last known value of another type is only its failure.
        const FutureProvider<QString> mistyped{"mistyped", [&](Ref &) -> QCoro::Task<QString> {
                                                   co_await QCoro::sleepFor(0ms);
                                                   throw LastKnownValue<int>(4, std::make_exception_ptr(NotRetryable()), asOf);
                                               }};
        Container c({}, retryTransportFailures());
        // derived returns plainly from the 4 it is given, 4 * 10 = 40, yet its state must also be
        // marked as last known, with the same time: the mark travels through watchFuture().
        QTRY_VERIFY(c.read(derived).hasValue());
        const AsyncValue<QString> shown = c.read(derived);
        QVERIFY(shown.isLastKnown());
        QCOMPARE(shown.value(), QString("40"));
        QCOMPARE(shown.lastKnownAt(), asOf);
        QVERIFY(c.read(source).isLastKnown());
        QCOMPARE(c.read(source).value(), 4);
        QTRY_VERIFY(calls >= 3); // retried as the failure alone would be

        reachable = true;
        c.invalidate(source);
        QVERIFY(c.read(source).isLastKnown()); // shown while asked again
        // The old "40" is a value too, so hasValue() alone would be met too early; the first two
        // conditions wait for 7 * 10 = 70.
        QTRY_VERIFY(!c.read(derived).isLoading() && !c.read(derived).isLastKnown() && c.read(derived).hasValue());
        QCOMPARE(c.read(derived).value(), QString("70"));
        QVERIFY(!c.read(source).hasError());

        QTRY_VERIFY(!c.read(mistyped).isLoading());
        QVERIFY(!c.read(mistyped).hasValue());
        // The 4 is an int and cannot stand for a QString, so only the carried failure is left, and
        // error() holds that failure itself, not the exception around it.
        QVERIFY_THROWS_EXCEPTION(NotRetryable, std::rethrow_exception(c.read(mistyped).error()));
    }

    void otherFailuresAreNotRetried()
    {
        int calls = 0;
        const FutureProvider<int> f{"f", [&](Ref &) -> QCoro::Task<int> {
                                        ++calls;
                                        co_await QCoro::sleepFor(0ms);
                                        throw NotRetryable();
                                    }};
        std::vector<int> delays;
        Container c({}, retryTransportFailures(&delays));
        c.read(f);
        QTRY_VERIFY_WITH_TIMEOUT(c.read(f).hasError(), 5000);
        // This count alone could be taken before a retry has run; delays would already show one
        // that was planned.
        QCOMPARE(calls, 1);
        QVERIFY(delays.empty()); // no retry was ever planned
    }

    // What an action waits for: the value once settled, past the automatic retries.
    void settledWaitsPastLoadingAndRetries()
    {
        int calls = 0;
        const FutureProvider<int> f{"f", [&](Ref &) -> QCoro::Task<int> {
                                        co_await QCoro::sleepFor(0ms);
                                        if (++calls < 3)
                                            throw Retryable();
                                        co_return 9;
                                    }};
        Container c({}, retryTransportFailures());
        std::optional<AsyncValue<int>> result;
        // The closure outlives the coroutine, which reads its captures after each wait.
        const auto wait = [&]() -> QCoro::Task<> { result = co_await c.settled(f); };
        auto waiting = wait();
        // The first attempt still sleeps here, and the two failures to come must not end the wait:
        // the result is set once, after the third attempt.
        QVERIFY(!result);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        QCOMPARE(result->value(), 9);
        QCOMPARE(calls, 3);
    }

    void aFailureBeforeTheFirstSuspensionIsAnError()
    {
        // With no co_await or co_return this lambda is a plain function and not a coroutine, so
        // the exception leaves the call itself and is never stored in a task. The container has to
        // catch it there and turn it into an error state for read() to return.
        const FutureProvider<int> f{"f", [](Ref &) -> QCoro::Task<int> { throw NotRetryable(); }};
        Container c;
        QVERIFY(c.read(f).hasError());
    }

    void notifierActionsOutliveTheContainerSafely()
    {
        Gate gate;
        auto destroyed = std::make_shared<bool>(false);
        const NotifierProvider<SlowSaver> saver{"saver", [destroyed] { return std::make_unique<SlowSaver>(destroyed); }};
        bool wasAlive = false;
        bool refFailed = false;
        // Held outside the block so that the task outlives the container; it is also the last
        // thing that keeps the notifier alive, so resetting it at the end must free the object.
        std::optional<QCoro::Task<>> running;
        {
            Container c;
            running.emplace(c.act(saver, [&](SlowSaver &s) { return s.save(gate, wasAlive, refFailed); }));
        }
        QVERIFY(!*destroyed); // the running action holds it
        gate.open();
        QVERIFY(wasAlive);
        QVERIFY(refFailed);
        running.reset();
        QVERIFY(*destroyed);
    }

    void actionResultsComeBackThroughAct()
    {
        Container c;
        const auto task = [&]() -> QCoro::Task<int> {
            auto acting = c.act(counterProvider, [](Counter &counter) -> QCoro::Task<int> {
                counter.set(4);
                co_return counter.state() * 2;
            });
            co_return co_await std::move(acting);
        };
        int result = 0;
        // Nothing in the chain waits for the event loop, so all of it has run when this call
        // returns: the state is set to 4, and 4 * 2 = 8 comes back through act().
        [&]() -> QCoro::Task<> { result = co_await task(); }();
        QCOMPARE(result, 8);
        QCOMPARE(c.read(counterProvider), 4);
    }

    // Dropping a scope forgets its values outright: nothing of the old data shows while the
    // value is computed again, and values outside the scope stay.
    void resetScopeForgetsItsValuesAndWhatDependsOnThem()
    {
        const Scope session{"session"};
        int profileRuns = 0;
        int cityRuns = 0;
        const FutureProvider<int> profile{"profile",
                                          [&](Ref &) -> QCoro::Task<int> { co_return 100 + ++profileRuns; }, session};
        // derived is in no scope itself and is cleared only because it watches profile, which is.
        // The first profile run gives 101, so derived shows 1010; after the reset 102 makes it
        // 1020.
        const FutureProvider<int> derived{"derived", [&](Ref &ref) -> QCoro::Task<int> {
                                              co_return co_await ref.watchFuture(profile) * 10;
                                          }};
        const FutureProvider<int> cities{"cities", [&](Ref &) -> QCoro::Task<int> { co_return ++cityRuns; }};
        const FutureProviderFamily<int, int> perKey{
            "perKey", [&](Ref &, const int &key) -> QCoro::Task<int> { co_return key + profileRuns; }, session};

        Container c;
        QObject owner;
        std::vector<AsyncValue<int>> seen;
        c.listen(derived, &owner, [&](const AsyncValue<int> &v) { seen.push_back(v); });
        c.read(cities);
        QTRY_COMPARE(c.read(derived).value(), 1010);
        QCOMPARE(c.read(perKey(1)).value(), 2);
        seen.clear();

        c.reset(session);
        // With nothing heard, the loop below would pass without checking a single value.
        QVERIFY(!seen.empty());
        for (const auto &v : seen)
            QVERIFY2(!v.hasValue() || v.value() == 1020, "the old value must never be shown again");
        QTRY_COMPARE(c.read(derived).value(), 1020);
        // The key is added to profileRuns, which is 2 by now because derived has been awaited
        // above: 1 + 2 = 3, where a kept value would still be 2.
        QCOMPARE(c.read(perKey(1)).value(), 3);
        QCOMPARE(cityRuns, 1);
        QCOMPARE(c.read(cities).value(), 1);
    }

    void pendingComputationsOutliveTheContainerSafely()
    {
        Gate gate;
        const FutureProvider<int> f{"f", [&](Ref &) -> QCoro::Task<int> {
                                        co_await gate.wait();
                                        co_return 1;
                                    }};
        {
            Container c;
            // The read starts the run, which is still waiting when the block ends; its result then
            // has no container to go to.
            c.read(f);
        }
        gate.open(); // must not touch the destroyed container
    }
};

// No widgets are used, so a core application is enough; its event loop drives the sleeps and
// retries.
QTEST_GUILESS_MAIN(TestProviderContainer)
#include "test_provider_container.moc"
