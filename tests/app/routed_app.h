#pragma once

// The whole application over the fake service, signed in: pages are reached through the router
// as a user reaches them, so titles, back and where each tap leads are the real ones.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/top_bar.h"

#include <QTest>

#include <memory>

namespace nestara::test {

struct RoutedApp : ServedContext {
    std::unique_ptr<NestaraApp> root;

    explicit RoutedApp(QSize size = {1000, 760}) : ServedContext(QStringLiteral("token"))
    {
        // What the shell and the providers read besides the page under test.
        service.route("GET", "/me", ScriptedReply::json(200, R"({"name": "مریم"})"));
        service.route("GET", "/me/family", ScriptedReply::json(200, "null"));
        service.route("GET", "/cities", ScriptedReply::json(200, "[]"));
        root = std::make_unique<NestaraApp>(context.container());
        root->resize(size);
        root->show();
    }
    ~RoutedApp() { root.reset(); }

    platform::router::Router &router() { return *context.container().read(routerProvider); }
    QString location() { return router().currentLocation(); }

    // The page of type P currently on screen, or null.
    template <typename P>
    P *page()
    {
        for (P *candidate : root->findChildren<P *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    template <typename P>
    P *open(const QString &location, bool push = false)
    {
        if (push)
            router().push(location);
        else
            router().go(location);
        P *shown = nullptr;
        (void)QTest::qWaitFor([&] { return (shown = page<P>()) != nullptr; });
        return shown;
    }

    // Requests of `method` to `apiPath`, in order.
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &apiPath) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &r : service.requests())
            if (r.method == method && r.apiPath() == apiPath)
                found << r;
        return found;
    }
};

inline QString titleOf(QWidget *page)
{
    auto *bar = page->findChild<platform::widgets::TopBar *>();
    return bar ? bar->title() : QString();
}

} // namespace nestara::test
