// The application's start as the desktop host performs it (settings, preferences, container, root
// view in a 1280×720 window), ending at the first painted frame of the page class named on the
// command line:  nestara-bench-startup-app --preferences FILE --page nestara::HomePage

#include "first_frame_exit.h"

#include "app/app.h"
#include "app/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace {

bool insidePageOfClass(const QWidget &widget, const QByteArray &className)
{
    for (const QWidget *w = &widget; w; w = w->parentWidget())
        if (w->inherits(className.constData()))
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    nestara::configureApplication(application);

    QCommandLineParser parser;
    const QCommandLineOption preferences(QStringLiteral("preferences"), QStringLiteral("Preferences file."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("Class of the page to wait for."),
                                  QStringLiteral("CLASS"));
    parser.addOptions({preferences, page});
    parser.process(application);

    const QByteArray pageClass = parser.value(page).toLatin1();
    const FirstFrameExit exit([&pageClass](const QWidget &widget) { return insidePageOfClass(widget, pageClass); });

    // The credential store is left out: the benchmark's token sits in its own preferences file.
    std::unique_ptr<nestara::AppRoot> root = QCoro::waitFor(
        nestara::startApp({.preferencesPath = parser.value(preferences), .useCredentialStore = false}));
    root->rootWidget()->resize(1280, 720);
    root->rootWidget()->show();
    // A page that never shows is a failure, not a hang.
    QTimer::singleShot(60'000, &application, [] { QApplication::exit(2); });
    const int status = QApplication::exec();
    root.reset();
    return status;
}
