/*
 * Runs the application's window against a scripted service, so a test can drive it and look at
 * both what it shows and what it sent. The constructor starts the service, hands its address to
 * the context and registers a reply for each known endpoint; the window itself is built only by
 * the first show(), go() or push(). A test usually moves to a page, calls settle() to let requests
 * and their follow-up work finish, and then reads the page, the snack bars or the recorded
 * requests. The window and these helpers share the context's container, and with it one router and
 * one API client.
 */
#include "tests/support/app_window.h"

#include "app/core/network/api_providers.h"
#include "app/core/router/app_router.h"
#include "tests/support/model_samples.h"

#include "platform/widgets/snack_bar.h"
#include "platform/widgets/text.h"
#include "platform/widgets/top_bar.h"

#include <QDeadlineTimer>

namespace nestara::test {

namespace {

// Keeps the rest of the application's own request policy and changes only the delay, so tests of
// retries do not wait for real time to pass.
platform::state::RetryPolicy retriesAtOnce()
{
    platform::state::RetryPolicy policy = requestRetryPolicy();
    policy.delay = [](int) { return platform::state::RetryPolicy::Delay(0); };
    return policy;
}

// Lets the constructor start the service inside its initialiser list, where the context already
// needs the address. The service member must therefore be constructed before the context.
QString startedService(FakeService &service)
{
    service.start();
    return service.baseUrl();
}

} // namespace

// Builds a new table on each call, so a caller can change its copy without affecting other
// windows.
ReplyTable goodReplies()
{
    using samples::Json;
    const auto text = [](const Json &json) { return QByteArray::fromStdString(json.dump()); };
    const auto list = [&](const Json &item) { return text(Json::array({item})); };
    Json family = samples::profile();
    // Matches the number given to the sample city served under /cities, so the family's city can
    // be found in that list.
    family["city_id"] = 1;
    return {
        {{"POST", "/auth/login"}, R"({"access_token": "token", "is_new_user": false})"},
        {{"GET", "/me"}, text(samples::userRecord())},
        {{"PATCH", "/me"}, text(samples::userRecord())},
        {{"GET", "/me/family"}, text(family)},
        {{"PUT", "/me/family"}, text(family)},
        {{"GET", "/cities"}, list(samples::city(1))},
        {{"GET", "/solver/barriers"}, list(samples::barrierOption())},
        {{"POST", "/solver/solve"}, text(samples::plan())},
        {{"PATCH", "/solver/requests/42"}, "{}"},
        {{"POST", "/calculator"}, text(samples::calculationResult())},
        {{"GET", "/services"}, list(samples::serviceCenter())},
        {{"GET", "/benefits"}, list(samples::benefit())},
        {{"GET", "/journey"}, text(samples::journey())},
        {{"GET", "/journey/birth"}, text(samples::journeyStage())},
        {{"GET", "/articles"}, list(samples::article())},
        {{"GET", "/stories"}, list(samples::story())},
        {{"POST", "/stories/42/like"}, "{}"},
        {{"POST", "/stories"}, "{}"},
        {{"GET", "/market"}, list(samples::marketItem())},
        {{"POST", "/market"}, "{}"},
        {{"GET", "/me/stories"}, list(samples::ownStory())},
        {{"GET", "/me/listings"}, list(samples::ownListing())},
        {{"POST", "/stories/42/report"}, R"({"id": 42, "reported": true})"},
        {{"POST", "/market/11/report"}, R"({"id": 11, "reported": true})"},
        {{"DELETE", "/market/11"}, "{}"},
        {{"GET", "/club/card"}, text(samples::clubCard())},
        {{"GET", "/club/offers"}, list(samples::clubOffer())},
    };
}

// An endpoint that is not in the table makes at() throw, so a mistyped path fails at once.
QByteArray goodReply(const QByteArray &method, const QString &apiPath) { return goodReplies().at({method, apiPath}); }

AppWindow::AppWindow(Options options)
    : context(TestContext::Options{
          .baseUrl = startedService(service),
          .token = options.signedIn ? std::optional(options.token) : std::nullopt,
          .overrides = std::move(options.overrides),
          .retryPolicy = options.retries ? retriesAtOnce() : platform::state::RetryPolicy{}}),
      _size(options.size)
{
    ReplyTable replies = goodReplies();
    // A test's own replies replace the standard ones for the same method and path, or add new
    // endpoints. This happens before the window exists, so its first requests already meet them.
    for (auto &[key, body] : options.replies)
        replies[key] = body;
    for (const auto &[key, body] : replies)
        service.route(key.first, key.second, ScriptedReply::json(200, body));
}

// The window uses the context's container, so it is destroyed explicitly while the context is
// still whole.
AppWindow::~AppWindow() { root.reset(); }

void AppWindow::show()
{
    // Repeated calls keep the existing window and its state, which lets go() and push() call this
    // each time.
    if (root)
        return;
    root = std::make_unique<NestaraApp>(context.container());
    root->resize(_size);
    root->show();
    root->activateWindow();
    // Gives the window time to become active; a timeout is deliberately not treated as a failure.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(root.get());
}

void AppWindow::go(const QString &location)
{
    show();
    router().go(location);
}

void AppWindow::push(const QString &location, std::any extra)
{
    show();
    router().push(location, std::move(extra));
}

platform::router::Router &AppWindow::router() { return *context.container().read(routerProvider); }

QString AppWindow::location() { return router().currentLocation(); }

QString AppWindow::path() { return location().section(QLatin1Char('?'), 0, 0); }

// Null until the window is shown, and allShown() relies on that to return an empty list.
QWidget *AppWindow::page() { return root ? router().currentPage() : nullptr; }

QList<QWidget *> AppWindow::allShown(const QString &name)
{
    QList<QWidget *> found;
    if (QWidget *current = page())
        for (QWidget *candidate : current->findChildren<QWidget *>(name))
            if (candidate->isVisibleTo(current))
                found << candidate;
    return found;
}

QList<RecordedRequest> AppWindow::requests(const QByteArray &method, const QString &apiPath) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &r : service.requests())
        if (r.method == method && r.apiPath() == apiPath)
            found << r;
    return found;
}

int AppWindow::count(const QByteArray &method, const QString &apiPath) const
{
    return int(requests(method, apiPath).size());
}

// Holds one entry per GET, repeats included, so a test can notice the same query being sent twice.
QStringList AppWindow::queries(const QString &apiPath) const
{
    QStringList found;
    for (const RecordedRequest &r : requests("GET", apiPath))
        found << r.rawQuery;
    return found;
}

platform::json::Json AppWindow::body(const RecordedRequest &request)
{
    return platform::json::Json::parse(request.body.toStdString());
}

QString AppWindow::snack()
{
    const auto *current = root ? platform::widgets::SnackBarHost::of(root.get())->current() : nullptr;
    return current ? current->message() : QString();
}

int AppWindow::snacks()
{
    if (!root)
        return 0;
    auto *host = platform::widgets::SnackBarHost::of(root.get());
    // Counts the message on display and those queued behind it: one showing and two waiting give
    // 3.
    return (host->current() ? 1 : 0) + host->pending();
}

QStringList AppWindow::errors()
{
    QStringList texts;
    for (QWidget *message : allShown(QStringLiteral("async_error_message")))
        texts << static_cast<platform::widgets::Text *>(message)->text();
    return texts;
}

bool AppWindow::loading() { return !allShown(QStringLiteral("async_loading")).isEmpty(); }

void AppWindow::serve(const QByteArray &method, const QString &apiPath, const QByteArray &json, int status)
{
    service.route(method, apiPath, ScriptedReply::json(status, json));
}

// Puts back the standard reply, not one passed in the constructor's options; useful after a test
// has made the endpoint fail.
void AppWindow::serveWell(const QByteArray &method, const QString &apiPath)
{
    serve(method, apiPath, goodReply(method, apiPath));
}

// Returns after three turns in a row with no request in flight; a request seen on any turn sets
// the count back to zero. After ten seconds it gives up without an error, so a stuck request shows
// in the test's next check.
void AppWindow::settle()
{
    const std::shared_ptr<ApiClient> client = context.container().read(apiClientProvider);
    QDeadlineTimer deadline(10'000);
    // A few quiet turns in a row: a reply's handling may post the next step, which may send again.
    for (int quietTurns = 0; quietTurns < 3 && !deadline.hasExpired();) {
        // Delivers queued calls first, so that a request they start is counted in the check that
        // follows.
        QCoreApplication::sendPostedEvents();
        if (client->requestsInFlight() > 0) {
            quietTurns = 0;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        } else {
            ++quietTurns;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
}

void AppWindow::click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

// Needs a window already shown, since page() is null before that. The page takes the focus first,
// so that no input field keeps it.
void AppWindow::pressOnPage(Qt::Key key)
{
    page()->setFocus();
    QTest::keyClick(page(), key);
}

// Accepts null, so the result of page() can be passed straight in; no page and no top bar both
// give an empty title.
QString titleOf(const QWidget *page)
{
    const auto *bar = page ? page->findChild<platform::widgets::TopBar *>() : nullptr;
    return bar ? bar->title() : QString();
}

} // namespace nestara::test
