#pragma once

// The application window over the fake service: what every screen test drives. The service
// answers every request of every screen well unless the test says otherwise, so a test states
// only the replies its case is about.

#include "app/app.h"
#include "tests/support/test_helpers.h"

#include "platform/json/strict_json.h"
#include "platform/router/router.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/top_bar.h"

#include <QAbstractButton>
#include <QSize>
#include <QTest>

#include <any>
#include <map>
#include <memory>
#include <utility>

namespace nestara::test {

// JSON bodies by method and API path, answered with 200.
using ReplyTable = std::map<std::pair<QByteArray, QString>, QByteArray>;

// A well-formed reply to every request the screens make. The family lives in the one city (1).
ReplyTable goodReplies();
QByteArray goodReply(const QByteArray &method, const QString &apiPath);

class AppWindow {
public:
    struct Options {
        bool signedIn = true;
        // The signed-in family's token (another family is another token).
        QString token = QStringLiteral("token");
        // The application's own automatic retry of failed loads, instead of none; without its
        // waits, so that settle() sees every retry.
        bool retries = false;
        // Served in place of the good replies of the same requests.
        ReplyTable replies;
        QSize size{1000, 760};
        // Providers replaced for this window (map tiles from nowhere, say).
        std::vector<platform::state::Override> overrides;
    };

    AppWindow() : AppWindow(Options{}) {}
    explicit AppWindow(Options options);
    ~AppWindow();

    FakeService service;
    TestContext context;
    // The window, once shown.
    std::unique_ptr<NestaraApp> root;

    // Shows the window, once, and waits until it is active.
    void show();
    // Shows the window if it is not yet, then goes to (or pushes) `location` as a link would.
    void go(const QString &location);
    void push(const QString &location, std::any extra = {});

    platform::router::Router &router();
    QString location();
    // The location without its query.
    QString path();
    // The router's current page; null before the window shows.
    QWidget *page();
    // The current page once it is a P (10 s at most); null if it never becomes one.
    template <typename P>
    P *pageAs()
    {
        P *found = nullptr;
        [[maybe_unused]] const bool there =
            QTest::qWaitFor([&] { return (found = qobject_cast<P *>(page())) != nullptr; }, 10000);
        return found;
    }

    // Goes to `location` and returns its page once it shows as a P (10 s at most).
    template <typename P>
    P *open(const QString &location)
    {
        go(location);
        return pageAs<P>();
    }

    // The first widget named `name` (any, if empty) that the current page, or a sheet open over
    // it, shows laid out, once there (10 s at most).
    template <typename T = QWidget>
    T *find(const QString &name = {})
    {
        return waitForShown<T>([&](const T *candidate) { return name.isEmpty() || candidate->objectName() == name; });
    }
    // The same, without waiting.
    template <typename T = QWidget>
    T *shown(const QString &name = {})
    {
        return shownToTheFamily<T>([&](const T *candidate) { return name.isEmpty() || candidate->objectName() == name; });
    }
    // The first widget the current page shows whose accessible name is `name` (10 s at most).
    template <typename T = QWidget>
    T *named(const QString &name)
    {
        return waitForShown<T>([&](const T *candidate) { return candidate->accessibleName() == name; });
    }
    QList<QWidget *> allShown(const QString &name);

    // What was sent: the requests of `method` to `apiPath` in order, their count, and the raw
    // queries of the GETs.
    QList<RecordedRequest> requests(const QByteArray &method, const QString &apiPath) const;
    int count(const QByteArray &method, const QString &apiPath) const;
    QStringList queries(const QString &apiPath) const;
    static platform::json::Json body(const RecordedRequest &request);

    // The snack-bar message on screen (empty when none), and how many are shown or waiting.
    QString snack();
    int snacks();
    // The sentences of the error views the current page shows; whether it shows a spinner.
    QStringList errors();
    bool loading();

    void serve(const QByteArray &method, const QString &apiPath, const QByteArray &json, int status = 200);
    void serveWell(const QByteArray &method, const QString &apiPath);

    // Runs what the last step set off to its end: the events it posted, and every request it
    // started, answered. A test proves that something did not happen after this, not after a
    // wait on the clock.
    void settle();

    static void click(QAbstractButton *button);
    // A key pressed with the focus on the page itself.
    void pressOnPage(Qt::Key key);

private:
    // The first widget that `matches` shown on the current page or, failing that, in a sheet open
    // over it (one sliding away is not open).
    template <typename T, typename Matches>
    T *shownToTheFamily(Matches matches)
    {
        if (T *onPage = shownOn<T>(page(), matches))
            return onPage;
        for (auto *sheet : root->window()->findChildren<platform::widgets::BottomSheet *>())
            if (!sheet->isClosing())
                if (T *inSheet = shownOn<T>(sheet, matches))
                    return inSheet;
        return nullptr;
    }

    // The same, once there (10 s at most).
    template <typename T, typename Matches>
    T *waitForShown(Matches matches)
    {
        T *found = nullptr;
        [[maybe_unused]] const bool there =
            QTest::qWaitFor([&] { return (found = shownToTheFamily<T>(matches)) != nullptr; }, 10000);
        return found;
    }

    QSize _size;
};

// The title of the page's top bar; empty without one.
QString titleOf(const QWidget *page);

} // namespace nestara::test
