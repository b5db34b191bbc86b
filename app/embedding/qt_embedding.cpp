#include "app/embedding/qt_embedding.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <cstdio>

#ifdef Q_OS_WIN
#include <QtGui/private/qfontdatabase_p.h>

#include <windows.h>
#include <shellscalingapi.h>
#endif

namespace nestara {

using namespace platform::embedding;

namespace {

class QtEngine final : public Engine {
public:
    explicit QtEngine(EngineProperties properties) : _properties(std::move(properties)) {}

    void setNextFrameCallback(std::function<void()> callback) override { _nextFrame = std::move(callback); }

    void reloadSystemFonts() override
    {
#ifdef Q_OS_WIN
        // Qt lists the installed fonts once and does not follow WM_FONTCHANGE: read them again
        // (the bundled application fonts stay registered).
        QFontDatabasePrivate::instance()->invalidate();
#endif
        // The widgets resolve their fonts again, as after an application font change. Qt tells
        // its top-level windows; the view is a child of the host's window, so it is told here.
        QEvent fontsChanged(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(qApp, &fontsChanged);
        if (_view)
            QCoreApplication::sendEvent(_view, &fontsChanged);
    }

    void setView(QWidget *view) { _view = view; }

    void frameDrawn()
    {
        auto callback = std::move(_nextFrame);
        _nextFrame = nullptr;
        if (callback)
            callback();
    }

private:
    EngineProperties _properties;
    std::function<void()> _nextFrame;
    QPointer<QWidget> _view;
};

// Learns from the root widget's paints when a frame has been drawn.
class FrameWatcher final : public QObject {
public:
    FrameWatcher(QWidget &view, QtEngine &engine) : QObject(&view), _engine(engine) { view.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter runs before the paint; the callback runs once it is done.
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(this, [this] { _engine.frameDrawn(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    QtEngine &_engine;
};

class QtViewController final : public ViewController {
public:
    QtViewController(std::unique_ptr<QtEngine> engine, std::unique_ptr<AppRoot> app, QSize size)
        : _engine(std::move(engine)), _app(std::move(app))
    {
        QWidget *view = _app->rootWidget();
        new FrameWatcher(*view, *_engine); // owned by the view
        _engine->setView(view);
        view->resize(size);
#ifdef Q_OS_WIN
        // A native child window from the start: the host makes it a child of its own window.
        view->setWindowFlag(Qt::FramelessWindowHint);
        const auto window = reinterpret_cast<HWND>(view->winId());
        SetWindowLongPtrW(window, GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
#endif
    }

    // The view goes before the engine that watches it and the host window that holds it.
    ~QtViewController() override
    {
        _app.reset();
        _engine.reset();
#ifdef Q_OS_WIN
        _hostWindow.reset();
#endif
    }

    Engine &engine() override { return *_engine; }

    NativeWindowId viewWindow() const override
    {
#ifdef Q_OS_WIN
        return static_cast<NativeWindowId>(_app->rootWidget()->winId());
#else
        // The host's layer here is Qt itself: the native window is the widget.
        return reinterpret_cast<NativeWindowId>(_app->rootWidget());
#endif
    }

    void forceRedraw() override
    {
        QWidget *view = _app->rootWidget();
#ifdef Q_OS_WIN
        adoptHostWindow(*view);
#endif
        const QWindow *window = view->window()->windowHandle();
        if (view->isVisible() && window && window->isExposed())
            view->update();
        else
            // A view not on screen yet (its host is still hidden) is laid out and draws one pixel
            // off screen: that is its first frame for the host, which then shows it and has the
            // whole frame drawn once, on screen. A whole picture drawn here would be thrown away.
            view->grab(QRect(0, 0, 1, 1));
    }

    // Qt handles the messages of its own windows.
    std::optional<std::intptr_t> handleTopLevelMessage(const TopLevelMessage &) override { return std::nullopt; }

private:
#ifdef Q_OS_WIN
    // Once the host has made the view a child of its window, Qt is told so too: then popups,
    // tooltips and mouse positions map through the host window to the screen, and DPI changes
    // reach the view as a child's. The child window is shown with it (visible once the host is).
    void adoptHostWindow(QWidget &view)
    {
        if (_hostWindow)
            return;
        const HWND parent = GetParent(reinterpret_cast<HWND>(view.winId()));
        if (!parent)
            return;
        _hostWindow.reset(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
        view.windowHandle()->setParent(_hostWindow.get());
        view.show();
    }

    std::unique_ptr<QWindow> _hostWindow;
#endif
    std::unique_ptr<QtEngine> _engine;
    std::unique_ptr<AppRoot> _app;
};

struct StartOutcome {
    std::unique_ptr<AppRoot> app;
    bool finished = false;
};

// Waits for the application's start-up, which may also finish (or fail) without ever suspending.
// The references outlive the coroutine: the caller runs the loop until it has finished.
QCoro::Task<> startInto(StartOptions options, StartOutcome &outcome, QEventLoop &loop)
{
    try {
        outcome.app = co_await startApp(std::move(options));
    } catch (const std::exception &) {
        outcome.app.reset();
    }
    outcome.finished = true;
    loop.quit();
}

} // namespace

QtEngineEmbedding::QtEngineEmbedding(StartOptions startOptions) : _startOptions(std::move(startOptions))
{
    if (!QApplication::instance()) {
        _application = std::make_unique<QApplication>(_argc, _argv);
        configureApplication(*_application);
    }
}

QtEngineEmbedding::~QtEngineEmbedding() = default;

std::unique_ptr<Engine> QtEngineEmbedding::createEngine(const EngineProperties &properties)
{
    return std::make_unique<QtEngine>(properties);
}

std::unique_ptr<ViewController> QtEngineEmbedding::createViewController(int width, int height,
                                                                        std::unique_ptr<Engine> engine)
{
    if (!engine)
        return nullptr;
    StartOutcome outcome;
    QEventLoop loop;
    const auto starting = startInto(_startOptions, outcome, loop);
    if (!outcome.finished)
        loop.exec();
    if (!outcome.app) {
        // The application does not go on without its preferences store.
        std::fputs("nestara: the preferences store could not be opened\n", stderr);
        return nullptr;
    }
    std::unique_ptr<AppRoot> app = std::move(outcome.app);
    const qreal ratio = qApp->devicePixelRatio();
    const QSize size(qRound(width / ratio), qRound(height / ratio));
    std::unique_ptr<QtEngine> ours(static_cast<QtEngine *>(engine.release()));
    return std::make_unique<QtViewController>(std::move(ours), std::move(app), size);
}

unsigned QtEngineEmbedding::monitorDpi(NativeMonitorId monitor)
{
#ifdef Q_OS_WIN
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(GetDpiForMonitor(reinterpret_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 96;
    return dpiX;
#else
    const auto *screen = reinterpret_cast<const QScreen *>(monitor);
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    return static_cast<unsigned>(std::lround(96 * ratio));
#endif
}

// Qt writes its messages through the C runtime's standard error, which the host has already
// pointed at the new console.
void QtEngineEmbedding::resynchronizeOutputStreams() {}

} // namespace nestara
