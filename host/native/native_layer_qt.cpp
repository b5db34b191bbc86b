// The window-system layer where there is no Win32: top-level windows are Qt widgets, and the Qt
// events the host cares about reach its window procedure as the corresponding window messages.
// Like a window system, this layer owns its top-level windows and its class table.

#include "host/native/native_layer.h"

#include "host/rules/window_messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QScreen>
#include <QTextStream>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

namespace nestara::host::native {

namespace {

constexpr std::uintptr_t kActivated = 1; // WA_ACTIVE
constexpr char kIconPath[] = ":/nestara/host/app_icon.png";

struct CreationParameters {
    void *parameter = nullptr;
};

std::map<std::u16string, WindowProcedure> &windowClasses()
{
    static std::map<std::u16string, WindowProcedure> classes;
    return classes;
}

qreal pixelRatio(const QWidget *widget)
{
    return widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
}

// Physical pixels, as the host counts them, to Qt's device-independent ones.
QRect toQt(const Rect &rect, qreal ratio)
{
    return QRect(qRound(rect.left / ratio), qRound(rect.top / ratio), qRound((rect.right - rect.left) / ratio),
                 qRound((rect.bottom - rect.top) / ratio));
}

class HostFrame final : public QWidget {
public:
    explicit HostFrame(WindowProcedure procedure) : _procedure(procedure) {}

    std::intptr_t send(unsigned message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0)
    {
        if (_destroyed)
            return 0;
        return _procedure(this, message, wparam, lparam);
    }

    void markDestroyed() { _destroyed = true; }
    bool handlingEvent() const { return _eventDepth > 0; }

    void *userData = nullptr;

protected:
    bool event(QEvent *event) override
    {
        ++_eventDepth;
        const bool handled = dispatch(event);
        --_eventDepth;
        return handled;
    }

private:
    bool dispatch(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::Resize: {
            const bool handled = QWidget::event(event);
            send(messages::kSize);
            return handled;
        }
        case QEvent::WindowActivate:
            send(messages::kActivate, kActivated);
            break;
        case QEvent::ApplicationFontChange:
            send(messages::kFontChange);
            break;
        case QEvent::Close:
            // The window procedure decides, as with a close button on Windows.
            event->ignore();
            send(messages::kClose);
            return true;
        default:
            break;
        }
        return QWidget::event(event);
    }

    WindowProcedure _procedure;
    bool _destroyed = false;
    int _eventDepth = 0;
};

HostFrame *frameOf(Window window) { return dynamic_cast<HostFrame *>(window); }

} // namespace

bool registerWindowClass(const char16_t *className, WindowProcedure procedure)
{
    return windowClasses().emplace(className, procedure).second;
}

void unregisterWindowClass(const char16_t *className) { windowClasses().erase(className); }

Monitor monitorNearest(Point point)
{
    if (QScreen *screen = QGuiApplication::screenAt(QPoint(point.x, point.y)))
        return screen;
    return QGuiApplication::primaryScreen();
}

Window createWindow(const char16_t *className, const std::string &title, ScaledBounds bounds, void *creationParameter)
{
    const auto found = windowClasses().find(className);
    if (found == windowClasses().end())
        return nullptr;

    auto frame = std::make_unique<HostFrame>(found->second);
    frame->setWindowTitle(QString::fromStdString(title));
    if (QFile::exists(kIconPath))
        frame->setWindowIcon(QIcon(kIconPath));
    QScreen *screen = monitorNearest(bounds.origin);
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // The origin is the outer corner, the size the client area: the desktop draws the frame.
    frame->move(qRound(bounds.origin.x / ratio), qRound(bounds.origin.y / ratio));
    frame->resize(qRound(bounds.size.width / ratio), qRound(bounds.size.height / ratio));

    CreationParameters parameters{creationParameter};
    if (frame->send(messages::kNonClientCreate, 0, reinterpret_cast<std::intptr_t>(&parameters)) == 0)
        return nullptr;
    return frame.release();
}

void *creationParameter(std::intptr_t nonClientCreateLParam)
{
    return reinterpret_cast<const CreationParameters *>(nonClientCreateLParam)->parameter;
}

void destroyWindow(Window window)
{
    HostFrame *frame = frameOf(window);
    if (!frame)
        return;
    frame->send(messages::kDestroy);
    frame->markDestroyed();
    frame->hide();
    if (frame->handlingEvent())
        frame->deleteLater(); // closed from one of its own event handlers
    else
        delete frame;
}

std::intptr_t defaultProcedure(Window window, unsigned message, std::uintptr_t, std::intptr_t)
{
    switch (message) {
    case messages::kNonClientCreate:
        return 1;
    case messages::kClose:
        destroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

void setUserData(Window window, void *data)
{
    if (HostFrame *frame = frameOf(window))
        frame->userData = data;
}

void *userData(Window window)
{
    const HostFrame *frame = frameOf(window);
    return frame ? frame->userData : nullptr;
}

// The desktop scales decorations itself.
void enableNonClientDpiScaling(Window) {}

Rect clientRect(Window window)
{
    const qreal ratio = pixelRatio(window);
    return {0, 0, qRound(window->width() * ratio), qRound(window->height() * ratio)};
}

void setParent(Window child, Window parent)
{
    child->setParent(parent);
    child->show(); // visible with its parent, as a child window is
}

void moveWindow(Window window, Rect bounds, bool repaint)
{
    const QRect rect = toQt(bounds, pixelRatio(window));
    if (window->isWindow()) {
        window->move(rect.topLeft());
        window->resize(rect.size());
    } else {
        window->setGeometry(rect);
    }
    if (repaint)
        window->update();
}

void setFocus(Window window) { window->setFocus(Qt::ActiveWindowFocusReason); }

void showNormal(Window window) { window->showNormal(); }

void moveToSuggestedRect(Window window, std::intptr_t dpiChangedLParam)
{
    moveWindow(window, *reinterpret_cast<const Rect *>(dpiChangedLParam), true);
}

void postQuit(int exitCode)
{
    // Queued, so that a quit posted before the loop runs still ends it.
    QMetaObject::invokeMethod(qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

void runMessageLoop() { QCoreApplication::exec(); }

// No per-user registry: nothing to read, and the title bar is the desktop's.
std::optional<std::uint32_t> readCurrentUserDword(const char16_t *, const char16_t *) { return std::nullopt; }

void setDarkTitleBar(Window, bool) {}

// A process here already writes to the terminal it was started from, if any.
bool attachParentConsole() { return true; }

bool debuggerPresent()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream lines(&status);
    for (QString line = lines.readLine(); !line.isNull(); line = lines.readLine()) {
        if (line.startsWith(QLatin1String("TracerPid:")))
            return line.mid(10).trimmed() != QLatin1String("0");
    }
    return false;
}

// There is no console to allocate; the standard streams stay where they are.
bool openConsoleForStandardStreams() { return false; }

ComApartment::ComApartment() = default;
ComApartment::~ComApartment() { release(); }
void ComApartment::release() { _initialized = false; }

} // namespace nestara::host::native
