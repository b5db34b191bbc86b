// How long the user-interface thread is ever kept from its event loop while a family walks every
// screen and every action that sends, over a slow service (every reply late by --delay ms): the
// longest stall of each step and of the walk, against one frame at 60 Hz. A stall is the longest
// gap between two beats of a 1 ms heartbeat timer on that thread. The service runs on a thread of
// its own, so its work is not counted. The walk begins at the window's first frame: until then
// the window is not on screen and nothing can wait behind the thread (nestara-bench-startup
// measures that part); its stall is printed apart. Run on a Release build with
// QT_QPA_PLATFORM=offscreen:
//   nestara-bench-responsiveness [--delay MS] [--runs N] [--explain]
// --explain adds the longest single event delivery of each step's worst walk (receiver, event, and
// the interface thread's processor time in it, which a busy machine does not inflate):
// where a stall longer than that delivery comes from the step's own action (a navigation).
// --marks prints, on standard error, when each step's longest stall began and ended on the
// monotonic clock, to cut a recording to it (perf record -k CLOCK_MONOTONIC), and the page
// faults the interface thread took during the step (a first touch of memory is slow on some
// virtual machines).

#include "app/core/network/api_providers.h"
#include "app/startup.h"
#include "tests/app/served_screens.h"

#include "platform/widgets/animations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QPointer>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace nestara;
using namespace nestara::test;
using platform::widgets::TextField;

constexpr double kFrameMs = 1000.0 / 60.0;
// Work a step leaves queued behind it (a reload, a layout) still counts for that step.
constexpr int kTailMs = 150;

// Nanoseconds on the monotonic clock (the one perf record -k CLOCK_MONOTONIC stamps samples with).
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the calling thread, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Page faults the calling thread has taken.
long threadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The longest time between two beats of a 1 ms timer on this thread since the last restart.
class StallWatch : public QObject {
public:
    StallWatch()
    {
        _beat.setTimerType(Qt::PreciseTimer);
        _beat.setInterval(1);
        connect(&_beat, &QTimer::timeout, this, [this] { beat(); });
        _beat.start();
    }
    void restart()
    {
        _worst = 0;
        _last = monotonicNs();
    }
    double worstMs()
    {
        beat();
        return double(_worst) / 1e6;
    }
    // When the longest stall since the last restart ended, in nanoseconds of the monotonic clock.
    qint64 worstEndedAt() const { return _worstEnd; }
private:
    void beat()
    {
        const qint64 at = monotonicNs();
        if (at - _last > _worst) {
            _worst = at - _last;
            _worstEnd = at;
        }
        _last = at;
    }
    QTimer _beat;
    qint64 _last = 0;
    qint64 _worst = 0;
    qint64 _worstEnd = 0;
};

// The application with every outermost event delivery timed: with --explain, the longest one of a
// step (its receiver and event) tells what stalled it.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!_explain || _depth > 0)
            return QApplication::notify(receiver, event);
        // What is known of the receiver before delivery: it may be gone after.
        const QEvent::Type type = event->type();
        const char *className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        ++_depth;
        QElapsedTimer clock;
        clock.start();
        const qint64 cpuBefore = threadCpuNs();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 spent = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs() - cpuBefore;
        --_depth;
        if (spent > _longest.ns)
            _longest = {spent, cpu, QStringLiteral("%1%2 %3").arg(QLatin1String(className),
                                                               name.isEmpty() ? QString() : QLatin1Char('#') + name)
                                        .arg(eventName(type))};
        return handled;
    }

    void setExplain(bool explain) { _explain = explain; }
    struct Longest {
        qint64 ns = 0;
        qint64 cpuNs = 0; // of the interface thread: on a busy machine, what the delivery itself cost
        QString what;
    };
    Longest takeLongest() { return std::exchange(_longest, {}); }

private:
    static QString eventName(QEvent::Type type)
    {
        const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
        const char *key = types.valueToKey(type);
        return key ? QLatin1String(key) : QString::number(int(type));
    }
    bool _explain = false;
    int _depth = 0;
    Longest _longest;
};

// Runs the event loop, never sleeping outside it, until `done` holds; false after `timeoutMs`.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Outside exec() nothing else deletes what was handed to deleteLater().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void spinFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    spinUntil([&] { return clock.elapsed() >= ms; });
}

// The fake service with a good reply to everything, on a thread of its own.
class SlowService {
public:
    explicit SlowService(int delayMs)
    {
        _thread.start();
        _home.moveToThread(&_thread);
        QMetaObject::invokeMethod(
            &_home,
            [this, delayMs] {
                _service = new FakeService;
                _service->start();
                _service->setExtraDelay(delayMs);
                for (const auto &[key, body] : goodReplies())
                    _service->route(key.first, key.second, ScriptedReply::json(200, body));
            },
            Qt::BlockingQueuedConnection);
    }
    ~SlowService()
    {
        QMetaObject::invokeMethod(&_home, [this] { delete _service; }, Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }
    QString baseUrl() const { return _service->baseUrl(); }

private:
    QThread _thread;
    QObject _home;
    FakeService *_service = nullptr;
};

// Notes when a window has drawn its first frame.
struct FirstFrame : QObject {
    explicit FirstFrame(QWidget &window) { window.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        drawn = drawn || event->type() == QEvent::Paint;
        return false;
    }
    bool drawn = false;
};

// The window as the family uses it during the walk.
class Walk {
public:
    Walk(const QString &baseUrl) : _context(TestContext::Options{.baseUrl = baseUrl, .token = QStringLiteral("token")}) {}

    // Builds and shows the window, and returns once its first frame is drawn: the frame its host
    // waits for before it puts the window on screen.
    void start()
    {
        _root = std::make_unique<NestaraApp>(_context.container());
        _root->resize(1280, 720);
        FirstFrame firstFrame(*_root);
        _root->show();
        spinUntil([&] { return firstFrame.drawn; });
    }
    platform::router::Router &router() { return *_context.container().read(routerProvider); }
    QString path() { return router().currentLocation().section(QLatin1Char('?'), 0, 0); }
    QWidget *page() { return router().currentPage(); }

    template <typename T = QWidget>
    T *shown(const QString &name = {})
    {
        QWidget *current = page();
        if (!current)
            return nullptr;
        for (T *candidate : name.isEmpty() ? current->findChildren<T *>() : current->findChildren<T *>(name))
            if (candidate->isVisibleTo(current) && !candidate->size().isEmpty())
                return candidate;
        return nullptr;
    }
    template <typename T = QWidget>
    T *waitFor(const QString &name = {})
    {
        T *found = nullptr;
        spinUntil([&] { return (found = shown<T>(name)) != nullptr; }, 10000);
        return found;
    }
    bool click(const QString &name)
    {
        const QPointer<QAbstractButton> button = waitFor<QAbstractButton>(name);
        // A person presses what has been drawn: what the last action queued (a page's first
        // frame) is handled first, as its own turn of the event loop.
        QCoreApplication::processEvents();
        if (button)
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        return button != nullptr;
    }
    bool fill(const QString &name, const QString &text)
    {
        auto *field = waitFor<TextField>(name);
        if (field)
            field->setText(text);
        return field != nullptr;
    }
    // Nothing asked of the service is pending and nothing on screen is loading.
    bool settled()
    {
        if (_context.container().read(apiClientProvider)->requestsInFlight() > 0 || !page())
            return false;
        for (QWidget *loading : page()->findChildren<QWidget *>(QStringLiteral("async_loading")))
            if (loading->isVisibleTo(page()))
                return false;
        return true;
    }

private:
    TestContext _context;
    std::unique_ptr<NestaraApp> _root;
};

struct Step {
    const char *name;
    std::function<bool(Walk &)> act;              // false: the screen did not offer what the step needs
    std::function<bool(Walk &)> until = nullptr;  // besides being settled
};

std::function<bool(Walk &)> goTo(const char *location)
{
    return [location](Walk &walk) {
        walk.router().go(QLatin1String(location));
        return true;
    };
}

std::function<bool(Walk &)> pushTo(const char *location)
{
    return [location](Walk &walk) {
        walk.router().push(QLatin1String(location));
        return true;
    };
}

std::function<bool(Walk &)> at(const char *path)
{
    return [path](Walk &walk) { return walk.path() == QLatin1String(path); };
}

// A community form opened from its list, a title typed and sent.
std::function<bool(Walk &)> postsForm(const char *formLocation, const char *formName)
{
    return [=](Walk &walk) {
        walk.router().push(QLatin1String(formLocation));
        auto *form = walk.waitFor(QLatin1String(formName));
        auto *title = form ? form->findChild<TextField *>(QStringLiteral("title")) : nullptr;
        if (!title)
            return false;
        title->setText(QStringLiteral("کالسکه سالم"));
        return walk.click(QStringLiteral("submit"));
    };
}

std::vector<Step> walkSteps()
{
    return {
        {"home", [](Walk &) { return true; }, at("/home")},
        {"family", goTo("/family")},
        {"solver", goTo("/solver")},
        {"solve", [](Walk &walk) {
             return walk.fill(QStringLiteral("concernField"), QStringLiteral("اجاره خانه از درآمد ما بیشتر شده است")) &&
                    walk.click(QStringLiteral("solveButton"));
         }, at("/solver/plan")},
        {"plan feedback", [](Walk &walk) { return walk.click(QStringLiteral("foundServiceButton")); },
         [](Walk &walk) { return walk.shown(QStringLiteral("feedbackThanks")) != nullptr; }},
        {"calculator", pushTo("/calculator"), [](Walk &walk) { return walk.shown(QStringLiteral("calculateButton")) != nullptr; }},
        {"calculate", [](Walk &walk) {
             return walk.fill(QStringLiteral("incomeField"), QStringLiteral("30000000")) &&
                    walk.click(QStringLiteral("calculateButton"));
         }, [](Walk &walk) { return walk.shown(QStringLiteral("calculationResult")) != nullptr; }},
        {"services", goTo("/services"), [](Walk &walk) { return walk.shown(QStringLiteral("centersView")) != nullptr; }},
        {"benefits", pushTo("/benefits")},
        {"journey", pushTo("/journey")},
        {"journey stage", pushTo("/journey/birth")},
        {"learn", pushTo("/learn?section=finance")},
        {"stories", pushTo("/stories"), [](Walk &walk) { return walk.shown<StoryCard>() != nullptr; }},
        {"like", [](Walk &walk) {
             auto *card = walk.shown<StoryCard>();
             if (!card)
                 return false;
             card->tile()->setExpanded(true, false);
             spinUntil([card] { return card->likeButton()->isVisible() && !card->likeButton()->rect().isEmpty(); }, 5000);
             QTest::mouseClick(card->likeButton(), Qt::LeftButton, {}, card->likeButton()->rect().center());
             return true;
         }},
        {"story send", postsForm("/stories/new", "story_form"), at("/stories")},
        {"market", pushTo("/market")},
        {"listing send", postsForm("/market/new", "market_form"), at("/market")},
        {"club", goTo("/club")},
        {"club refresh", [](Walk &walk) {
             walk.page()->setFocus();
             QTest::keyClick(walk.page(), Qt::Key_F5);
             return true;
         }},
        {"onboarding save", [](Walk &walk) {
             walk.router().go(routes::kOnboarding);
             return walk.click(QStringLiteral("saveButton"));
         }, at("/home")},
        {"sign-out", [](Walk &walk) {
             walk.router().go(routes::kFamily);
             return walk.click(QStringLiteral("signOutRow"));
         }, at("/login")},
        {"sign-in", [](Walk &walk) {
             return walk.fill(QStringLiteral("phoneField"), QStringLiteral("09121234567")) &&
                    walk.click(QStringLiteral("loginButton"));
         }, at("/home")},
    };
}

} // namespace

int main(int argc, char **argv)
{
    TimedApplication application(argc, argv);
    configureApplication(application);
    // The application as the family has it: with its motion.
    platform::widgets::Animations::setEnabled(true);
    QCommandLineParser parser;
    const QCommandLineOption delayOption(QStringLiteral("delay"), QStringLiteral("Milliseconds every reply is late (default 300)."),
                                         QStringLiteral("MS"), QStringLiteral("300"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Walks, each in a fresh window (default 3)."),
                                        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption explainOption(QStringLiteral("explain"),
                                           QStringLiteral("Name the longest event delivery of each step's worst walk."));
    const QCommandLineOption marksOption(QStringLiteral("marks"),
                                         QStringLiteral("Print when each step's longest stall began and ended (monotonic ns)."));
    parser.addOptions({delayOption, runsOption, explainOption, marksOption});
    parser.process(application);
    application.setExplain(parser.isSet(explainOption));
    const int delayMs = std::clamp(parser.value(delayOption).toInt(), 0, 10'000);
    const int runs = std::clamp(parser.value(runsOption).toInt(), 1, 50);

    const std::vector<Step> steps = walkSteps();
    std::map<std::size_t, std::vector<double>> stalls; // per step, one per run
    std::map<std::size_t, TimedApplication::Longest> explanations; // per step, of its worst run
    std::vector<std::size_t> missed;
    SlowService service(delayMs);
    StallWatch watch;
    std::vector<double> startups; // per run: until the first frame, before the window is on screen
    for (int run = 0; run < runs; ++run) {
        Walk walk(service.baseUrl());
        watch.restart();
        walk.start();
        startups.push_back(watch.worstMs());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const long faultsBefore = threadPageFaults();
            const qint64 stepStart = monotonicNs();
            watch.restart();
            application.takeLongest();
            const bool acted = steps[i].act(walk);
            const bool arrived = acted && spinUntil([&] { return walk.settled() && (!steps[i].until || steps[i].until(walk)); });
            spinFor(kTailMs);
            if (!arrived)
                missed.push_back(i);
            const double stall = watch.worstMs();
            if (parser.isSet(marksOption))
                std::fprintf(stderr, "mark %d %s step %lld %lld stall %lld %lld faults %ld\n", run, steps[i].name,
                             static_cast<long long>(stepStart), static_cast<long long>(monotonicNs()),
                             static_cast<long long>(watch.worstEndedAt() - qint64(stall * 1e6)),
                             static_cast<long long>(watch.worstEndedAt()), threadPageFaults() - faultsBefore);
            if (stalls[i].empty() || stall > *std::max_element(stalls[i].begin(), stalls[i].end()))
                explanations[i] = application.takeLongest();
            stalls[i].push_back(stall);
        }
    }

    QTextStream out(stdout);
    out << QStringLiteral("longest stall of the user-interface thread, service %1 ms late, worst of %2 walks\n")
               .arg(delayMs)
               .arg(runs);
    out << QStringLiteral("%1 %2 %3\n").arg(QStringLiteral("step"), -18).arg(QStringLiteral("ms"), 8).arg(QStringLiteral("frames"), 8);
    double overall = 0;
    const char *worstStep = "";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const double worst = *std::max_element(stalls[i].begin(), stalls[i].end());
        if (worst > overall) {
            overall = worst;
            worstStep = steps[i].name;
        }
        const bool incomplete = std::find(missed.begin(), missed.end(), i) != missed.end();
        const TimedApplication::Longest &why = explanations[i];
        out << QStringLiteral("%1 %2 %3%4%5\n")
                   .arg(QString::fromUtf8(steps[i].name), -18)
                   .arg(worst, 8, 'f', 1)
                   .arg(worst / kFrameMs, 8, 'f', 2)
                   .arg(incomplete ? QStringLiteral("  (did not finish)") : QString())
                   .arg(why.ns > 0 ? QStringLiteral("   %1 ms (cpu %2) in %3")
                                         .arg(double(why.ns) / 1e6, 0, 'f', 1)
                                         .arg(double(why.cpuNs) / 1e6, 0, 'f', 1)
                                         .arg(why.what)
                                   : QString());
    }
    const double startup = *std::max_element(startups.begin(), startups.end());
    out << QStringLiteral("%1 %2 %3  (before the window is on screen: start-up, not an interaction)\n")
               .arg(QStringLiteral("start-up"), -18)
               .arg(startup, 8, 'f', 1)
               .arg(startup / kFrameMs, 8, 'f', 2);
    out << QStringLiteral("%1 %2 %3  (%4)\n")
               .arg(QStringLiteral("overall"), -18)
               .arg(overall, 8, 'f', 1)
               .arg(overall / kFrameMs, 8, 'f', 2)
               .arg(QString::fromUtf8(worstStep));
    return missed.empty() ? 0 : 1;
}
