// The host's window and program start over the Qt window-system layer, with the application's
// own Qt embedding: hidden until the first frame, filled by the root view, ended by closing.

#include "app/embedding/qt_embedding.h"
#include "host/host_program.h"
#include "host/host_window.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

using namespace nestara::host;

namespace nestara::test {

namespace {

// Records, in order, the first paint of any widget inside a window and the showing of windows.
class PaintAndShowRecorder final : public QObject {
public:
    QStringList events;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && event->type() == QEvent::Paint && !widget->isWindow())
            events << QStringLiteral("paint");
        if (widget && event->type() == QEvent::Show && widget->isWindow())
            events << QStringLiteral("show ") + widget->windowTitle();
        return false;
    }
};

QWidget *visibleHostWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QLatin1String(kWindowTitle))
            return widget;
    }
    return nullptr;
}

// Standard error of this process, captured while `run` runs.
template <typename Run> QByteArray captureStandardError(Run run)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace

class TestHostWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _home;

    StartOptions startOptions() const
    {
        return {.preferencesPath = _home.filePath(QStringLiteral("preferences.ini")), .useCredentialStore = false};
    }

private slots:
    void opensHiddenAndShowsAfterTheFirstFrame()
    {
        QtEngineEmbedding embedding(startOptions());
        PaintAndShowRecorder recorder;
        qApp->installEventFilter(&recorder);

        HostWindow window(embedding, EngineProject::inDataDirectory("data", {}));
        QVERIFY(window.Open(kWindowTitle, {10, 10}, {1280, 720}));
        QWidget *frame = window.handle();
        QVERIFY(frame);
        QVERIFY(!frame->isVisible());
        QCOMPARE(frame->windowTitle(), QStringLiteral("nestara"));

        QTRY_VERIFY(frame->isVisible());
        qApp->removeEventFilter(&recorder);
        QVERIFY2(!recorder.events.isEmpty() && recorder.events.first() == QLatin1String("paint"),
                 qPrintable(recorder.events.join(QLatin1String(", "))));
        QVERIFY(recorder.events.contains(QStringLiteral("show nestara")));

        // The origin is the outer corner; the desktop draws the frame around 1280 x 720.
        QCOMPARE(frame->frameGeometry().topLeft(), QPoint(10, 10));
        QCOMPARE(frame->size(), QSize(1280, 720));
        const QList<QWidget *> children = frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(children.size(), 1);
        QWidget *view = children.first();
        QCOMPARE(view->geometry(), frame->rect());

        // The view follows the window's size.
        frame->resize(900, 500);
        QTRY_COMPARE(view->geometry(), QRect(0, 0, 900, 500));
    }

    void closingEndsTheProgramWithZero()
    {
        QtEngineEmbedding embedding(startOptions());
        QPointer<QWidget> view;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (QWidget *frame = visibleHostWindow()) {
                view = frame->findChild<QWidget *>();
                frame->close();
                closer.stop();
            }
        });
        closer.start();

        QCOMPARE(RunHostProgram(embedding, {"--some", "argument"}), 0);
        QVERIFY(!closer.isActive());
        QVERIFY(view.isNull()); // the engine and its view were shut down
        QCOMPARE(Win32Window::liveWindowObjects(), 0);
        QVERIFY(!Win32Window::classRegistered());
    }

    void aViewThatCannotBeCreatedEndsWithOne()
    {
        // A preferences file below a regular file cannot be created: the application cannot start.
        QTemporaryFile blocker;
        QVERIFY(blocker.open());
        QtEngineEmbedding embedding(
            {.preferencesPath = blocker.fileName() + QStringLiteral("/preferences.ini"), .useCredentialStore = false});

        int exitCode = -1;
        const QByteArray error = captureStandardError([&] { exitCode = RunHostProgram(embedding, {}); });
        QCOMPARE(exitCode, 1);
        QVERIFY2(error.endsWith("Failed to create view controller.\n"), error.constData());
        QVERIFY(!visibleHostWindow());
        QCOMPARE(Win32Window::liveWindowObjects(), 0);
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::TestHostWindow)
#include "test_host_window.moc"
