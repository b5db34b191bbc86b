#pragma once

// The screens that load or send, as data: where each is, the one request it makes and how the
// family makes it. A fault test spoils or slows that request and drives the window.

#include "app/app.h"
#include "app/core/network/api_providers.h"
#include "app/core/router/app_router.h"
#include "app/features/content/market/market_form.h"
#include "app/features/content/stories/story_form.h"
#include "app/features/solver/presentation/calculation_result_view.h"
#include "app/features/solver/presentation/plan_page.h"
#include "app/shared/models/family_plan.h"
#include "app/shared/widgets/story_card.h"
#include "tests/support/app_window.h"
#include "tests/support/model_samples.h"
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
    std::function<bool(AppWindow &)> reach;
    // Sends (a press); null for a screen that loads on opening.
    std::function<void(AppWindow &)> send;
    // The widget that shows the busy state while the request runs; may be null.
    std::function<QWidget *(AppWindow &)> busy;
    // The other way to send (Return in a field); may be null.
    std::function<void(AppWindow &)> sendByKey;
    // The field the family typed into, kept through a failure; may be null.
    std::function<platform::widgets::TextField *(AppWindow &)> typed;
    // The screen shows the result of the good reply.
    std::function<bool(AppWindow &)> done;
    // For a region without retry: what the family does to try again.
    std::function<void(AppWindow &)> tryAgain;
    // For a failure the screen leaves out: what it shows instead.
    std::function<bool(AppWindow &)> leftOut;
    // A second press while the first is pending sends nothing.
    bool singleFlight = true;
    // The text a FailureShows::Inline screen tells its failure in.
    const char *inlineError = "loginError";
};

namespace screens {

inline platform::widgets::TextField *field(AppWindow &app, const char *name)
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

inline bool go(AppWindow &app, const QString &location, const char *readyName)
{
    app.go(location);
    return app.find(QLatin1String(readyName)) != nullptr;
}

inline bool push(AppWindow &app, const QString &location, const char *readyName, std::any extra = {})
{
    app.push(location, std::move(extra));
    return app.find(QLatin1String(readyName)) != nullptr;
}

inline std::function<bool(AppWindow &)> opens(const char *location, const char *readyName = "async_data")
{
    return [location, readyName](AppWindow &app) {
        app.go(QLatin1String(location));
        return QTest::qWaitFor([&] { return app.path() == QString::fromLatin1(location).section(u'?', 0, 0); }) &&
               (QLatin1String(readyName).isEmpty() || app.find(QLatin1String(readyName)));
    };
}

inline std::function<void(AppWindow &)> clicks(const char *name)
{
    return [name](AppWindow &app) { AppWindow::click(app.find<QAbstractButton>(QLatin1String(name))); };
}

inline std::function<QWidget *(AppWindow &)> widget(const char *name)
{
    return [name](AppWindow &app) { return app.find(QLatin1String(name)); };
}

inline std::function<platform::widgets::TextField *(AppWindow &)> textField(const char *name)
{
    return [name](AppWindow &app) { return field(app, name); };
}

inline std::function<bool(AppWindow &)> reaches(const char *path)
{
    return [path](AppWindow &app) { return app.path() == QLatin1String(path); };
}

inline StoryCard *storyCard(AppWindow &app)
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
platform::widgets::TextField *formField(AppWindow &app, const char *name)
{
    auto *form = app.find<Form>();
    return form ? form->template findChild<platform::widgets::TextField *>(QLatin1String(name)) : nullptr;
}

inline std::function<bool(AppWindow &)> goesTo(const QString &location, const char *readyName)
{
    return [=](AppWindow &app) { return go(app, location, readyName); };
}

// Opens the screen, then types `text` into the field named `name` in place of what it held.
inline std::function<bool(AppWindow &)> typesAfter(std::function<bool(AppWindow &)> open, const char *name, const QString &text)
{
    return [=](AppWindow &app) {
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
    const auto titleField = [](AppWindow &app) { return formField<Form>(app, "title"); };
    return {name, "POST", list, FailureShows::SnackBar,
            [=](AppWindow &app) {
                app.go(routes::kHome);
                if (!push(app, list, listReady) || !push(app, form, formReady))
                    return false;
                typeInto(titleField(app), title);
                return true;
            },
            [](AppWindow &app) { AppWindow::click(app.find<Form>()->submitButton()); },
            [](AppWindow &app) -> QWidget * { return app.find<Form>()->submitButton(); },
            [=](AppWindow &app) { returnIn(titleField(app)); }, titleField,
            [list](AppWindow &app) { return app.path() == list; }};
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
         clicks("loginButton"), widget("loginButton"), [](AppWindow &app) { returnIn(field(app, "phoneField")); },
         textField("phoneField"), reaches("/home")},
        {"onboarding save", "PUT", "/me/family", FailureShows::SnackBar,
         typesAfter(goesTo(routes::kOnboarding, "saveButton"), "incomeField", QStringLiteral("۳۱۰۰۰۰۰۰")),
         clicks("saveButton"), widget("saveButton"), nullptr, textField("incomeField"), reaches("/home")},
        {"solve", "POST", "/solver/solve", FailureShows::SnackBar,
         typesAfter(goesTo(routes::kSolver, "barrierChips"), "concernField", QStringLiteral("اجاره خانه زیاد است")),
         clicks("solveButton"), widget("solveButton"),
         [](AppWindow &app) { returnIn(field(app, "concernField"), Qt::ControlModifier); }, textField("concernField"),
         [](AppWindow &app) { return app.path() == routes::kPlan && app.root->findChildren<PlanPage *>().size() == 1; }},
        {"plan feedback", "PATCH", "/solver/requests/42", FailureShows::LeftOut,
         [](AppWindow &app) {
             app.go(routes::kSolver);
             return push(app, routes::kPlan, "foundServiceButton", FamilyPlan::fromJson(samples::plan()));
         },
         clicks("foundServiceButton"), nullptr, nullptr, nullptr,
         [](AppWindow &app) { return app.shown(QStringLiteral("feedbackThanks")) != nullptr; }, nullptr,
         // The question stays, so the family can answer again.
         [](AppWindow &app) {
             auto *found = app.shown<QAbstractButton>(QStringLiteral("foundServiceButton"));
             return found && found->isEnabled() && !app.shown(QStringLiteral("feedbackThanks"));
         },
         // Each answer is reported as pressed (setting the same status twice changes nothing).
         false},
        {"calculate", "POST", "/calculator", FailureShows::SnackBar,
         typesAfter([](AppWindow &app) { return push(app, routes::kCalculator, "calculateButton"); }, "incomeField",
                    QStringLiteral("30000000")),
         clicks("calculateButton"), widget("calculateButton"), nullptr, textField("incomeField"),
         [](AppWindow &app) { return app.root->findChildren<CalculationResultView *>().size() == 1; }},
        {"like", "POST", "/stories/42/like", FailureShows::LeftOut,
         [](AppWindow &app) { return push(app, routes::kStories, "storiesList") && storyCard(app); },
         [](AppWindow &app) { AppWindow::click(storyCard(app)->likeButton()); },
         [](AppWindow &app) -> QWidget * { return storyCard(app)->likeButton(); }, nullptr, nullptr,
         // The list reloads once, with the count the service gives.
         [](AppWindow &app) { return app.count("GET", "/stories") == 2 && !app.loading() && storyCard(app); }, nullptr,
         // Nothing reloads and the button can be pressed again.
         [](AppWindow &app) { return app.count("GET", "/stories") == 1 && !storyCard(app)->likeButton()->isBusy(); }},
        {"story report", "POST", "/stories/42/report", FailureShows::Inline,
         [](AppWindow &app) {
             StoryCard *card = push(app, routes::kStories, "storiesList") ? storyCard(app) : nullptr;
             if (!card || !QTest::qWaitFor([card] { return !card->reportButton()->rect().isEmpty(); }))
                 return false;
             AppWindow::click(card->reportButton());
             AppWindow::click(app.find<QAbstractButton>(QStringLiteral("report_private_information")));
             typeInto(field(app, "reportComment"), QStringLiteral("نشانی خانه ما"));
             return true;
         },
         clicks("sendReport"), widget("sendReport"), nullptr, textField("reportComment"),
         [](AppWindow &app) {
             StoryCard *card = app.find<StoryCard>();
             return app.snack() == QStringLiteral("گزارش شما رسید. ممنون که کمک می‌کنید.") && card &&
                    card->reportButton()->text() == QStringLiteral("گزارش شد");
         },
         nullptr, nullptr, true, "reportError"},
        {"listing removal", "DELETE", "/market/11", FailureShows::SnackBar,
         [](AppWindow &app) {
             app.go(routes::kHome);
             return push(app, routes::kMyListings, "removeListing");
         },
         // Pressed while its removal is under way, the button asks nothing.
         [](AppWindow &app) {
             AppWindow::click(app.find<QAbstractButton>(QStringLiteral("removeListing")));
             if (auto *confirm = app.shown<QAbstractButton>(QStringLiteral("confirm")))
                 AppWindow::click(confirm);
         },
         widget("removeListing"), nullptr, nullptr,
         [](AppWindow &app) { return app.snack() == QStringLiteral("آگهی حذف شد.") && app.count("GET", "/me/listings") == 2; }},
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
        return [location](AppWindow &app) {
            app.go(routes::kHome);
            app.push(QLatin1String(location));
            return QTest::qWaitFor([&] { return app.path() == QString::fromLatin1(location).section(u'?', 0, 0); });
        };
    };
    const auto opensBare = [](const char *location) { return opens(location, ""); };
    const auto pressF5 = [](AppWindow &app) { app.pressOnPage(Qt::Key_F5); };
    return {
        {"home", "GET", "/me", FailureShows::LeftOut, opens("/home", "greeting"), nullptr, nullptr, nullptr, nullptr,
         [](AppWindow &app) { return app.find<platform::widgets::Text>(QStringLiteral("greeting"))->text() == QStringLiteral("سلام، مریم"); },
         nullptr,
         [](AppWindow &app) { return app.find<platform::widgets::Text>(QStringLiteral("greeting"))->text() == QStringLiteral("سلام"); }},
        {"family", "GET", "/me/family", FailureShows::LoadError, opensBare("/family")},
        {"solver barriers", "GET", "/solver/barriers", FailureShows::LoadError, opensBare("/solver")},
        {"services cities", "GET", "/cities", FailureShows::LoadError, opensBare("/services")},
        {"services centres", "GET", "/services", FailureShows::LoadErrorNoRetry, opensBare("/services"), nullptr, nullptr,
         nullptr, nullptr, nullptr,
         // Another filter asks again.
         [](AppWindow &app) { AppWindow::click(app.find<QAbstractButton>(QStringLiteral("categoryChip_health"))); }},
        {"benefits", "GET", "/benefits", FailureShows::LoadError, pushes("/benefits")},
        {"journey", "GET", "/journey", FailureShows::LoadError, pushes("/journey")},
        {"journey stage", "GET", "/journey/birth", FailureShows::LoadError, pushes("/journey/birth")},
        {"learn section", "GET", "/articles", FailureShows::LoadError, pushes("/learn?section=finance")},
        {"stories", "GET", "/stories", FailureShows::LoadError, pushes("/stories")},
        {"market", "GET", "/market", FailureShows::LoadError, pushes("/market")},
        {"my stories", "GET", "/me/stories", FailureShows::LoadError, pushes("/stories/mine")},
        {"my listings", "GET", "/me/listings", FailureShows::LoadError, pushes("/market/mine")},
        {"club card", "GET", "/club/card", FailureShows::LoadErrorNoRetry, opensBare("/club"), nullptr, nullptr, nullptr,
         nullptr, nullptr, pressF5},
        {"club offers", "GET", "/club/offers", FailureShows::LoadErrorNoRetry, opensBare("/club"), nullptr, nullptr,
         nullptr, nullptr, nullptr, pressF5},
    };
}

} // namespace nestara::test
