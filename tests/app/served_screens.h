#pragma once

// The whole application over a fake service that answers every request of every screen well, and
// the screens that load or send as data: where each is, the one request it makes and how the
// family makes it. A fault test spoils or slows that request and drives the window.

#include "app/app.h"
#include "app/core/network/api_providers.h"
#include "app/core/router/app_router.h"
#include "app/features/content/presentation/content_forms.h"
#include "app/features/solver/presentation/calculation_result_view.h"
#include "app/features/solver/presentation/plan_page.h"
#include "app/shared/models/family_plan.h"
#include "app/shared/widgets/story_card.h"
#include "tests/app/model_samples.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace nestara::test {

using RouteKey = std::pair<QByteArray, QString>;

// A well-formed reply to every request the screens make. The family lives in the one city (1).
inline std::map<RouteKey, QByteArray> goodReplies()
{
    using samples::Json;
    const auto text = [](const Json &json) { return QByteArray::fromStdString(json.dump()); };
    const auto list = [&](const Json &item) { return text(Json::array({item})); };
    Json family = samples::profile();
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
        {{"GET", "/club/card"}, text(samples::clubCard())},
        {{"GET", "/club/offers"}, list(samples::clubOffer())},
    };
}

inline QByteArray goodReply(const QByteArray &method, const QString &apiPath) { return goodReplies().at({method, apiPath}); }

inline QString startedService(FakeService &service)
{
    service.start();
    return service.baseUrl();
}

// The application window over the well-answering service.
struct ServedApp {
    struct Options {
        bool signedIn = true;
        // The application's own automatic retry of failed loads, instead of none.
        bool retries = false;
    };

    FakeService service;
    TestContext context;
    std::unique_ptr<NestaraApp> root;

    explicit ServedApp(Options options)
        : context(TestContext::Options{
              .baseUrl = startedService(service),
              .token = options.signedIn ? std::optional(QStringLiteral("token")) : std::nullopt,
              .retryPolicy = options.retries ? requestRetryPolicy() : platform::state::RetryPolicy{}})
    {
        for (const auto &[key, body] : goodReplies())
            service.route(key.first, key.second, ScriptedReply::json(200, body));
    }
    ServedApp() : ServedApp(Options{}) {}
    ~ServedApp() { root.reset(); }

    void show()
    {
        root = std::make_unique<NestaraApp>(context.container());
        root->resize(1000, 760);
        root->show();
        root->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(root.get());
    }

    platform::router::Router &router() { return *context.container().read(routerProvider); }
    QString path() { return router().currentLocation().section(QLatin1Char('?'), 0, 0); }
    QWidget *page() { return router().currentPage(); }

    // The first widget named `name` that the current page shows laid out, once there (10 s at most).
    template <typename T = QWidget>
    T *find(const QString &name = {})
    {
        T *found = nullptr;
        [[maybe_unused]] const bool there = QTest::qWaitFor([&] { return (found = shown<T>(name)) != nullptr; }, 10000);
        return found;
    }
    // The same, without waiting.
    template <typename T = QWidget>
    T *shown(const QString &name = {})
    {
        return shownOn<T>(page(), [&](const T *candidate) { return name.isEmpty() || candidate->objectName() == name; });
    }
    QList<QWidget *> allShown(const QString &name)
    {
        QList<QWidget *> found;
        if (QWidget *current = page())
            for (QWidget *candidate : current->findChildren<QWidget *>(name))
                if (candidate->isVisibleTo(current))
                    found << candidate;
        return found;
    }

    // The sentences of the error views the current page shows.
    QStringList errors()
    {
        QStringList texts;
        for (QWidget *message : allShown(QStringLiteral("async_error_message")))
            texts << static_cast<platform::widgets::Text *>(message)->text();
        return texts;
    }
    bool loading() { return !allShown(QStringLiteral("async_loading")).isEmpty(); }

    QString snack()
    {
        const auto *current = platform::widgets::SnackBarHost::of(root.get())->current();
        return current ? current->message() : QString();
    }
    int snacks()
    {
        auto *host = platform::widgets::SnackBarHost::of(root.get());
        return (host->current() ? 1 : 0) + host->pending();
    }

    int count(const QByteArray &method, const QString &apiPath) const
    {
        int n = 0;
        for (const RecordedRequest &r : service.requests())
            n += r.method == method && r.apiPath() == apiPath;
        return n;
    }

    void serveWell(const QByteArray &method, const QString &apiPath)
    {
        service.route(method, apiPath, ScriptedReply::json(200, goodReply(method, apiPath)));
    }

    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }
    void pressOnPage(Qt::Key key)
    {
        page()->setFocus();
        QTest::keyClick(page(), key);
    }
};

// How a screen tells that its request failed.
enum class FailureShows {
    LoadError,        // the error view of the region, with "تلاش دوباره"
    LoadErrorNoRetry, // the error view without a retry button
    SnackBar,         // a snack-bar message
    Inline,           // an inline text under the form
    LeftOut,          // the screen leaves the value out and says nothing
};

// A screen and the one request it makes, as the family makes it.
struct ScreenCase {
    const char *name;
    QByteArray method;
    QString apiPath;
    FailureShows shows;
    // Opens the screen as the family would and fills what the family types; true once ready.
    std::function<bool(ServedApp &)> reach;
    // Sends (a press); null for a screen that loads on opening.
    std::function<void(ServedApp &)> send;
    // The widget that shows the busy state while the request runs; may be null.
    std::function<QWidget *(ServedApp &)> busy;
    // The other way to send (Return in a field); may be null.
    std::function<void(ServedApp &)> sendByKey;
    // The field the family typed into, kept through a failure; may be null.
    std::function<platform::widgets::TextField *(ServedApp &)> typed;
    // The screen shows the result of the good reply.
    std::function<bool(ServedApp &)> done;
    // For a region without retry: what the family does to try again.
    std::function<void(ServedApp &)> tryAgain;
    // For a failure the screen leaves out: what it shows instead.
    std::function<bool(ServedApp &)> leftOut;
    // A second press while the first is pending sends nothing.
    bool singleFlight = true;
};

namespace screens {

inline platform::widgets::TextField *field(ServedApp &app, const char *name)
{
    return app.find<platform::widgets::TextField>(QLatin1String(name));
}

// Typed key by key, Persian letters included (QTest::keyClicks takes Latin-1 only).
inline void typeInto(platform::widgets::TextField *field, const QString &text)
{
    QWidget *editor = field->editor();
    editor->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editor, &press);
        QCoreApplication::sendEvent(editor, &release);
    }
}

inline void returnIn(platform::widgets::TextField *field, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    field->editor()->setFocus();
    QTest::keyClick(field->editor(), Qt::Key_Return, modifiers);
}

inline bool go(ServedApp &app, const QString &location, const char *readyName)
{
    app.router().go(location);
    return app.find(QLatin1String(readyName)) != nullptr;
}

inline bool push(ServedApp &app, const QString &location, const char *readyName, std::any extra = {})
{
    app.router().push(location, std::move(extra));
    return app.find(QLatin1String(readyName)) != nullptr;
}

inline std::function<bool(ServedApp &)> opens(const char *location, const char *readyName = "async_data")
{
    return [location, readyName](ServedApp &app) {
        app.router().go(QLatin1String(location));
        return QTest::qWaitFor([&] { return app.path() == QString::fromLatin1(location).section(u'?', 0, 0); }) &&
               (QLatin1String(readyName).isEmpty() || app.find(QLatin1String(readyName)));
    };
}

inline std::function<void(ServedApp &)> clicks(const char *name)
{
    return [name](ServedApp &app) { ServedApp::click(app.find<QAbstractButton>(QLatin1String(name))); };
}

inline std::function<QWidget *(ServedApp &)> widget(const char *name)
{
    return [name](ServedApp &app) { return app.find(QLatin1String(name)); };
}

inline std::function<platform::widgets::TextField *(ServedApp &)> textField(const char *name)
{
    return [name](ServedApp &app) { return field(app, name); };
}

inline std::function<bool(ServedApp &)> reaches(const char *path)
{
    return [path](ServedApp &app) { return app.path() == QLatin1String(path); };
}

inline StoryCard *storyCard(ServedApp &app)
{
    auto *card = app.find<StoryCard>();
    if (card && !card->likeButton()->isVisible())
        card->tile()->setExpanded(true, false);
    return card && QTest::qWaitFor([card] { return card->likeButton()->isVisible() && !card->likeButton()->rect().isEmpty(); })
               ? card
               : nullptr;
}

// A form field inside the story or listing form (both name their fields alike).
template <typename Form>
platform::widgets::TextField *formField(ServedApp &app, const char *name)
{
    auto *form = app.find<Form>();
    return form ? form->template findChild<platform::widgets::TextField *>(QLatin1String(name)) : nullptr;
}

inline std::function<bool(ServedApp &)> goesTo(const QString &location, const char *readyName)
{
    return [=](ServedApp &app) { return go(app, location, readyName); };
}

// Opens the screen, then types `text` into the field named `name` in place of what it held.
inline std::function<bool(ServedApp &)> typesAfter(std::function<bool(ServedApp &)> open, const char *name, const QString &text)
{
    return [=](ServedApp &app) {
        if (!open(app))
            return false;
        platform::widgets::TextField *typed = field(app, name);
        typed->setText({});
        typeInto(typed, text);
        return true;
    };
}

// A community form opened from its list: a title typed, sent by its button or Return in the
// title, and back on the list once sent.
template <typename Form>
ScreenCase postingForm(const char *name, const QString &list, const char *listReady, const QString &form,
                       const char *formReady, const QString &title)
{
    const auto titleField = [](ServedApp &app) { return formField<Form>(app, "title"); };
    return {name, "POST", list, FailureShows::SnackBar,
            [=](ServedApp &app) {
                app.router().go(routes::kHome);
                if (!push(app, list, listReady) || !push(app, form, formReady))
                    return false;
                typeInto(titleField(app), title);
                return true;
            },
            [](ServedApp &app) { ServedApp::click(app.find<Form>()->submitButton()); },
            [](ServedApp &app) -> QWidget * { return app.find<Form>()->submitButton(); },
            [=](ServedApp &app) { returnIn(titleField(app)); }, titleField,
            [list](ServedApp &app) { return app.path() == list; }};
}

} // namespace screens

// Every action that sends, reached with a filled form where it has one.
inline std::vector<ScreenCase> sendingScreens()
{
    using namespace screens;
    using platform::widgets::TextField;
    return {
        {"sign-in", "POST", "/auth/login", FailureShows::Inline,
         typesAfter(goesTo(routes::kLogin, "phoneField"), "phoneField", QStringLiteral("09121234567")),
         clicks("loginButton"), widget("loginButton"), [](ServedApp &app) { returnIn(field(app, "phoneField")); },
         textField("phoneField"), reaches("/home")},
        {"onboarding save", "PUT", "/me/family", FailureShows::SnackBar,
         typesAfter(goesTo(routes::kOnboarding, "saveButton"), "incomeField", QStringLiteral("۳۱۰۰۰۰۰۰")),
         clicks("saveButton"), widget("saveButton"), nullptr, textField("incomeField"), reaches("/home")},
        {"solve", "POST", "/solver/solve", FailureShows::SnackBar,
         typesAfter(goesTo(routes::kSolver, "barrierChips"), "concernField", QStringLiteral("اجاره خانه زیاد است")),
         clicks("solveButton"), widget("solveButton"),
         [](ServedApp &app) { returnIn(field(app, "concernField"), Qt::ControlModifier); }, textField("concernField"),
         [](ServedApp &app) { return app.path() == routes::kPlan && app.root->findChildren<PlanPage *>().size() == 1; }},
        {"plan feedback", "PATCH", "/solver/requests/42", FailureShows::LeftOut,
         [](ServedApp &app) {
             app.router().go(routes::kSolver);
             return push(app, routes::kPlan, "foundServiceButton", FamilyPlan::fromJson(samples::plan()));
         },
         clicks("foundServiceButton"), nullptr, nullptr, nullptr,
         [](ServedApp &app) { return app.shown(QStringLiteral("feedbackThanks")) != nullptr; }, nullptr,
         // The question stays, so the family can answer again.
         [](ServedApp &app) {
             auto *found = app.shown<QAbstractButton>(QStringLiteral("foundServiceButton"));
             return found && found->isEnabled() && !app.shown(QStringLiteral("feedbackThanks"));
         },
         // Each answer is reported as pressed (setting the same status twice changes nothing).
         false},
        {"calculate", "POST", "/calculator", FailureShows::SnackBar,
         typesAfter([](ServedApp &app) { return push(app, routes::kCalculator, "calculateButton"); }, "incomeField",
                    QStringLiteral("30000000")),
         clicks("calculateButton"), widget("calculateButton"), nullptr, textField("incomeField"),
         [](ServedApp &app) { return app.root->findChildren<CalculationResultView *>().size() == 1; }},
        {"like", "POST", "/stories/42/like", FailureShows::LeftOut,
         [](ServedApp &app) { return push(app, routes::kStories, "async_data") && storyCard(app); },
         [](ServedApp &app) { ServedApp::click(storyCard(app)->likeButton()); },
         [](ServedApp &app) -> QWidget * { return storyCard(app)->likeButton(); }, nullptr, nullptr,
         // The list reloads once, with the count the service gives.
         [](ServedApp &app) { return app.count("GET", "/stories") == 2 && !app.loading() && storyCard(app); }, nullptr,
         // Nothing reloads and the button can be pressed again.
         [](ServedApp &app) { return app.count("GET", "/stories") == 1 && !storyCard(app)->likeButton()->isBusy(); }},
        postingForm<StoryForm>("story send", routes::kStories, "writeStory", routes::kStoryNew, "story_form",
                               QStringLiteral("خانه کوچک ما")),
        postingForm<MarketForm>("listing send", routes::kMarket, "postListing", routes::kMarketNew, "market_form",
                                QStringLiteral("کالسکه سالم")),
    };
}

// Every screen that loads on opening, with the request whose reply it shows.
inline std::vector<ScreenCase> loadingScreens()
{
    using namespace screens;
    const auto pushes = [](const char *location) {
        return [location](ServedApp &app) {
            app.router().go(routes::kHome);
            app.router().push(QLatin1String(location));
            return QTest::qWaitFor([&] { return app.path() == QString::fromLatin1(location).section(u'?', 0, 0); });
        };
    };
    const auto opensBare = [](const char *location) { return opens(location, ""); };
    const auto pressF5 = [](ServedApp &app) { app.pressOnPage(Qt::Key_F5); };
    return {
        {"home", "GET", "/me", FailureShows::LeftOut, opens("/home", "greeting"), nullptr, nullptr, nullptr, nullptr,
         [](ServedApp &app) { return app.find<platform::widgets::Text>(QStringLiteral("greeting"))->text() == QStringLiteral("سلام، مریم"); },
         nullptr,
         [](ServedApp &app) { return app.find<platform::widgets::Text>(QStringLiteral("greeting"))->text() == QStringLiteral("سلام"); }},
        {"family", "GET", "/me/family", FailureShows::LoadError, opensBare("/family")},
        {"solver barriers", "GET", "/solver/barriers", FailureShows::LoadError, opensBare("/solver")},
        {"services cities", "GET", "/cities", FailureShows::LoadError, opensBare("/services")},
        {"services centres", "GET", "/services", FailureShows::LoadErrorNoRetry, opensBare("/services"), nullptr, nullptr,
         nullptr, nullptr, nullptr,
         // Another filter asks again.
         [](ServedApp &app) { ServedApp::click(app.find<QAbstractButton>(QStringLiteral("categoryChip_health"))); }},
        {"benefits", "GET", "/benefits", FailureShows::LoadError, pushes("/benefits")},
        {"journey", "GET", "/journey", FailureShows::LoadError, pushes("/journey")},
        {"journey stage", "GET", "/journey/birth", FailureShows::LoadError, pushes("/journey/birth")},
        {"learn section", "GET", "/articles", FailureShows::LoadError, pushes("/learn?section=finance")},
        {"stories", "GET", "/stories", FailureShows::LoadError, pushes("/stories")},
        {"market", "GET", "/market", FailureShows::LoadError, pushes("/market")},
        {"club card", "GET", "/club/card", FailureShows::LoadErrorNoRetry, opensBare("/club"), nullptr, nullptr, nullptr,
         nullptr, nullptr, pressF5},
        {"club offers", "GET", "/club/offers", FailureShows::LoadErrorNoRetry, opensBare("/club"), nullptr, nullptr,
         nullptr, nullptr, nullptr, pressF5},
    };
}

} // namespace nestara::test
