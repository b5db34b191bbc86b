// Whole journeys of a family through the application, against the real reference service (a
// fresh one per journey), through the window's widgets only.

#include "tests/e2e/journey_app.h"

#include "app/core/storage/token_storage.h"
#include "app/core/utils/format.h"
#include "app/features/solver/presentation/plan_page.h"
#include "tests/server/server_harness.h"

#include "platform/map/map_view.h"
#include "platform/widgets/keyed_list_view.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/switch.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QFile>
#include <QTemporaryDir>

using namespace platform::widgets;

namespace nestara::test {

namespace {

const QString kHome = QStringLiteral("خانه");
const QString kFamily = QStringLiteral("خانواده");

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- the new family's journey ----

const QString kNewPhone = QStringLiteral("09121110003");
const QString kFamilyName = QStringLiteral("نرگس");
const QString kCity = QStringLiteral("اصفهان");

bool isInPersianDigits(const QString &text)
{
    const bool persian = std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'۰' && c <= u'۹'; });
    return persian && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
}

// Types into the field of this object name on the current page.
bool fill(JourneyApp &app, const QString &name, const QString &text)
{
    auto *field = app.find<TextField>(name);
    if (!field)
        return false;
    JourneyApp::retype(field, text);
    return field->text() == text;
}

// The home screen's tile read as `tile` (its title and line), pressed.
bool openFromHome(JourneyApp &app, const QString &tile, const QString &path)
{
    if (!app.goTo(kHome) || !app.reached(routes::kHome))
        return false;
    QWidget *card = app.findLabelled(tile);
    if (!card)
        return false;
    JourneyApp::scrollToAndClick(card);
    return app.reached(path);
}

// Onboarding: the name, the income, the rent, the city and one child, saved.
bool introduceFamily(JourneyApp &app)
{
    if (!app.reached(routes::kOnboarding))
        return false;
    if (!fill(app, QStringLiteral("nameField"), kFamilyName) || !fill(app, QStringLiteral("incomeField"), QStringLiteral("۲۵۰۰۰۰۰۰"))
        || !fill(app, QStringLiteral("housingCostField"), QStringLiteral("9000000")))
        return false;
    auto *city = app.find<platform::widgets::Dropdown>(QStringLiteral("cityChoice"));
    auto *more = app.find(QStringLiteral("moreChildren"));
    if (!city || !more)
        return false;
    if (!JourneyApp::choose(city, kCity))
        return false;
    JourneyApp::scrollToAndClick(more);
    return app.press(QStringLiteral("saveButton")) && app.reached(routes::kHome);
}

std::string cityName(const ApiSession &service, const Json &id)
{
    for (const Json &city : service.get("/cities").body)
        if (city["id"] == id)
            return city["name"].get<std::string>();
    return {};
}

// What onboarding stored on the service: the figures as typed, Persian digits read as numbers.
bool profileStored(const ApiSession &service)
{
    const Json me = service.get("/me").body;
    const Json profile = service.get("/me/family").body;
    return me.value("name", Json()) == kFamilyName.toStdString() && profile.is_object()
           && profile["monthly_income"] == 25000000 && profile["monthly_housing_cost"] == 9000000
           && profile["children_count"] == 1 && cityName(service, profile["city_id"]) == kCity.toStdString();
}

bool greetsByName(JourneyApp &app)
{
    auto *greeting = app.find<Text>(QStringLiteral("greeting"));
    return greeting && QTest::qWaitFor([&] { return greeting->text() == QStringLiteral("سلام، ") + kFamilyName; }, 10'000);
}

// The concern typed in the solver becomes a plan of numbered steps.
bool concernBecomesPlan(JourneyApp &app)
{
    if (!app.goTo(QStringLiteral("حل مسئله")) || !app.reached(routes::kSolver))
        return false;
    auto *concern = app.find<TextField>(QStringLiteral("concernField"));
    if (!concern)
        return false;
    JourneyApp::type(concern, QStringLiteral("اجاره خانه زیاد است و هزینه بچه دوم را نداریم."));
    if (!app.press(QStringLiteral("solveButton")) || !app.reached(routes::kPlan) || !app.find(QStringLiteral("planStep")))
        return false;
    const auto numbers = app.router().currentPage()->findChildren<Text *>(QStringLiteral("stepNumber"));
    for (int i = 0; i < numbers.size(); ++i)
        if (numbers[i]->text() != toPersianDigits(i + 1))
            return false;
    return !numbers.isEmpty();
}

// A step that opens a screen of its own: the step's target is shown, and back returns to the plan.
bool stepOpensItsTargetAndBack(JourneyApp &app)
{
    auto *plan = qobject_cast<PlanPage *>(app.router().currentPage());
    if (!plan || !plan->plan())
        return false;
    const auto tiles = plan->findChildren<ListTile *>(QStringLiteral("planStep"));
    const auto &steps = plan->plan()->actions();
    for (std::size_t i = 0; i < steps.size() && int(i) < tiles.size(); ++i) {
        const auto &target = steps[i].target();
        const QString path = target ? target->section(QLatin1Char('?'), 0, 0) : QString();
        const bool pushed = target
                            && std::none_of(shellBranches().begin(), shellBranches().end(),
                                            [&](const ShellBranch &branch) { return branch.path == path; })
                            && path != QStringLiteral("/map");
        if (!pushed)
            continue;
        JourneyApp::scrollToAndClick(tiles[int(i)]);
        if (!QTest::qWaitFor([&] { return app.location() == *target; }, 10'000))
            return false;
        return app.back() && app.reached(routes::kPlan);
    }
    return false;
}

// "This helped": the thanks on the card, and the service holds the answer.
bool feedbackReachesTheService(JourneyApp &app, ApiSession &service)
{
    auto *plan = qobject_cast<PlanPage *>(app.router().currentPage());
    auto *found = app.find(QStringLiteral("foundServiceButton"));
    if (!plan || !plan->plan() || !found)
        return false;
    JourneyApp::scrollToAndClick(found);
    auto *thanks = app.find<Text>(QStringLiteral("feedbackThanks"));
    if (!thanks || !thanks->text().startsWith(QStringLiteral("ممنون!")))
        return false;
    // The service answers a report with every status it holds for the request.
    const std::string path = "/solver/requests/" + std::to_string(plan->plan()->requestId());
    const HttpReply reply = service.patch(path, Json{{"status", "received_service"}});
    return reply.status == 200 && reply.body["statuses"] == Json::array({"found_service", "received_service"});
}

// The calculator from the home screen: the family's figures in, the service's result out in Persian digits.
bool calculatorGivesAResult(JourneyApp &app, ApiSession &service)
{
    if (!app.back() || !app.reached(routes::kSolver))
        return false;
    if (!openFromHome(app, QStringLiteral("محاسبه‌گر هزینه، هزینه واقعی با احتساب حمایت‌ها"), routes::kCalculator))
        return false;
    if (!fill(app, QStringLiteral("incomeField"), QStringLiteral("۳۰۰۰۰۰۰۰"))
        || !fill(app, QStringLiteral("housingCostField"), QStringLiteral("12000000")))
        return false;
    if (!app.press(QStringLiteral("calculateButton")))
        return false;
    auto *net = app.find<Text>(QStringLiteral("netMonthlyCost"));
    // The result comes into sight by itself, in Persian digits.
    if (!net || !QTest::qWaitFor([&] { return JourneyApp::inSight(net); }, 10'000) || !isInPersianDigits(net->text()))
        return false;
    const Json profile = service.get("/me/family").body;
    const HttpReply direct = service.post("/calculator", Json{{"city_id", profile["city_id"]},
                                                             {"monthly_income", 30000000},
                                                             {"monthly_housing_cost", 12000000},
                                                             {"housing_status", profile["housing_status"]},
                                                             {"current_children", 1},
                                                             {"planned_children", 1},
                                                             {"mother_employment", profile["mother_employment"]}});
    return direct.status == 200 && net->text() == toman(direct.body["net_monthly_cost"].get<double>()) && app.back();
}

int rowsOf(JourneyApp &app, const QString &list)
{
    auto *view = app.find<platform::widgets::KeyedListView>(list);
    return view ? view->count() : -1;
}

// The centres of the family's city on the map, then the same centres as a list.
bool servicesOnMapAndList(JourneyApp &app)
{
    if (!app.goTo(QStringLiteral("خدمات")) || !app.reached(routes::kServices))
        return false;
    auto *map = app.find<platform::map::MapView>(QStringLiteral("servicesMap"));
    if (!map || !QTest::qWaitFor([&] { return !map->markers().empty(); }, 10'000))
        return false;
    const int markers = int(map->markers().size());
    return app.press(QStringLiteral("modeToggle")) && QTest::qWaitFor([&] { return rowsOf(app, QStringLiteral("centersList")) == markers; }, 10'000);
}

// Benefits from the services screen: switching to the family's own narrows the list.
bool benefitsNarrowToTheEligible(JourneyApp &app)
{
    if (!app.press(QStringLiteral("benefitsAction")) || !app.reached(QStringLiteral("/benefits")))
        return false;
    const int every = rowsOf(app, QStringLiteral("benefitsList"));
    auto *eligible = app.find<platform::widgets::SwitchRow>(QStringLiteral("eligibleSwitch"));
    if (every <= 1 || !eligible)
        return false;
    JourneyApp::click(eligible);
    const bool narrowed = QTest::qWaitFor(
        [&] {
            const int shown = rowsOf(app, QStringLiteral("benefitsList"));
            return shown > 1 && shown < every;
        },
        10'000);
    return narrowed && eligible->isChecked() && app.back() && app.reached(routes::kServices);
}

// A stage of the journey and its checklist: two items ticked stay ticked.
bool journeyChecklistTicks(JourneyApp &app)
{
    if (!openFromHome(app, QStringLiteral("مسیر خانواده، قدم‌به‌قدم تا رشد کودک"), routes::kJourney))
        return false;
    auto *stage = app.find(QStringLiteral("journey_stage"));
    auto *tile = stage ? stage->findChild<ListTile *>() : nullptr;
    if (!tile)
        return false;
    const QString title = tile->titleText()->text();
    JourneyApp::scrollToAndClick(tile);
    if (!QTest::qWaitFor([&] { return app.location().startsWith(routes::kJourney + u'/'); }, 10'000))
        return false;
    auto *heading = app.find<Text>(QStringLiteral("top_bar_title"));
    if (!heading || !QTest::qWaitFor([&] { return heading->text() == title; }, 10'000))
        return false;
    auto *first = app.find<ListTile>(QStringLiteral("checklist_item"));
    const auto items = first ? first->parentWidget()->findChildren<ListTile *>(QStringLiteral("checklist_item")) : QList<ListTile *>();
    if (items.size() < 2)
        return false;
    JourneyApp::scrollToAndClick(items[1]);
    JourneyApp::scrollToAndClick(items[0]);
    return items[0]->isChecked() && items[1]->isChecked() && app.back() && app.reached(routes::kJourney) && app.back();
}

// An article of the learn screen opened from its card.
bool articleOpens(JourneyApp &app)
{
    if (!openFromHome(app, QStringLiteral("ازدواج و ارتباط، انتخاب آگاهانه و مهارت‌ها"), routes::kLearn))
        return false;
    auto *card = app.find<ListTile>(QStringLiteral("articleCard"));
    if (!card)
        return false;
    const QString title = card->titleText()->text();
    JourneyApp::scrollToAndClick(card);
    if (!app.reached(routes::kArticle))
        return false;
    auto *heading = app.find<Text>(QStringLiteral("articleTitle"));
    auto *body = app.find<Text>(QStringLiteral("articleBody"));
    return heading && heading->text() == title && body && !body->text().isEmpty() && app.back()
           && app.reached(routes::kLearn) && app.back();
}

// The first story opened from its header; its like button.
QAbstractButton *openFirstStory(JourneyApp &app)
{
    auto *card = app.find(QStringLiteral("storyCard"));
    auto *header = card ? card->findChild<ListTile *>(QStringLiteral("expansion_header")) : nullptr;
    if (!header)
        return nullptr;
    JourneyApp::scrollToAndClick(header);
    return app.find<QAbstractButton>(QStringLiteral("likeButton"));
}

QString likesLabel(std::int64_t likes) { return QStringLiteral("مفید بود (") + toPersianDigits(likes) + u')'; }

// A story liked: its count rises by one, as the service counts it.
bool storyLiked(JourneyApp &app, ApiSession &service)
{
    if (!openFromHome(app, QStringLiteral("یک خانواده، یک تجربه، تجربه‌های واقعی"), routes::kStories))
        return false;
    const std::int64_t before = service.get("/stories").body.at(0)["likes"].get<std::int64_t>();
    QAbstractButton *like = openFirstStory(app);
    if (!like || like->text() != likesLabel(before))
        return false;
    JourneyApp::scrollToAndClick(like);
    if (!QTest::qWaitFor([&] { return service.get("/stories").body.at(0)["likes"] == before + 1; }, 10'000))
        return false;
    // The list reloads with the new count, the card still open.
    return QTest::qWaitFor(
        [&] {
            auto *shown = app.find<QAbstractButton>(QStringLiteral("likeButton"));
            return shown && shown->text() == likesLabel(before + 1);
        },
        10'000);
}

// A story of the family's own, sent through the form: the thanks, and the list again.
bool storySubmitted(JourneyApp &app)
{
    if (!app.press(QStringLiteral("writeStory")) || !app.reached(routes::kStoryNew))
        return false;
    if (!fill(app, QStringLiteral("alias"), QStringLiteral("خانواده ن")) || !fill(app, QStringLiteral("title"), QStringLiteral("خانه کوچک، دل بزرگ"))
        || !fill(app, QStringLiteral("body"), QStringLiteral("با اجاره یک خانه کوچک‌تر، پس‌انداز ماهانه ما دو برابر شد.")))
        return false;
    return app.press(QStringLiteral("submit")) && QTest::qWaitFor([&] { return app.snackMessage() == QStringLiteral("ممنون! تجربه شما پس از بررسی منتشر می‌شود."); },
                           10'000)
           && app.reached(routes::kStories) && app.back();
}

// A listing posted in the market is the first of the list.
bool listingPosted(JourneyApp &app)
{
    if (!openFromHome(app, QStringLiteral("بازارچه خانواده، خرید، امانت و هدیه"), routes::kMarket))
        return false;
    if (!app.press(QStringLiteral("postListing")) || !app.reached(routes::kMarketNew))
        return false;
    const QString title = QStringLiteral("کالسکه تاشو سالم");
    if (!fill(app, QStringLiteral("title"), title) || !fill(app, QStringLiteral("price"), QStringLiteral("۲۵۰۰۰۰۰"))
        || !fill(app, QStringLiteral("description"), QStringLiteral("یک سال استفاده شده"))
        || !fill(app, QStringLiteral("contact"), QStringLiteral("09121110003")))
        return false;
    if (!app.press(QStringLiteral("submit")) || !app.reached(routes::kMarket))
        return false;
    const bool first = QTest::qWaitFor(
        [&] {
            // The first row of the list, not the first card made.
            auto *list = app.find<platform::widgets::KeyedListView>(QStringLiteral("marketList"));
            auto *tile = list && list->count() ? list->rowAt(0)->findChild<ListTile *>() : nullptr;
            auto *price = tile ? tile->findChild<Text *>(QStringLiteral("listing_trailing")) : nullptr;
            return price && tile->titleText()->text() == title && price->text() == toman(2500000);
        },
        10'000);
    return first && app.back() && app.reached(routes::kHome);
}

// The club's card carries the family's name.
bool clubCardShowsTheFamily(JourneyApp &app)
{
    if (!app.goTo(QStringLiteral("مزایا")) || !app.reached(routes::kClub))
        return false;
    auto *name = app.find<Text>(QStringLiteral("card_name"));
    return name && QTest::qWaitFor([&] { return name->text() == kFamilyName; }, 10'000);
}

} // namespace

class Journeys : public QObject {
    Q_OBJECT

private slots:
    // The token survives a restart; signing out forgets it; the next family sees nothing of the
    // first.
    void aReturningFamilyAndTheNextOne()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        QTemporaryDir home;
        const QString preferences = home.filePath(QStringLiteral("preferences.ini"));
        {
            JourneyApp app(server.baseUrl(), preferences);
            QVERIFY(app.signIn(QStringLiteral("09121110001")));
            QVERIFY(app.reached(routes::kOnboarding));
            auto *name = app.find<TextField>(QStringLiteral("nameField"));
            QVERIFY(name);
            JourneyApp::type(name, QStringLiteral("سارا"));
            auto *rent = app.find<TextField>(QStringLiteral("housingCostField"));
            QVERIFY(rent);
            JourneyApp::type(rent, QStringLiteral("۹۰۰۰۰۰۰"));
            JourneyApp::click(app.find(QStringLiteral("saveButton")));
            QVERIFY(app.reached(routes::kHome));
        }
        QVERIFY(!contentsOf(preferences).isEmpty());

        {
            JourneyApp app(server.baseUrl(), preferences);
            QVERIFY(app.reached(routes::kHome)); // no second sign-in
            QVERIFY(app.goTo(kFamily));
            QVERIFY(app.reached(routes::kFamily));
            auto *card = app.find(QStringLiteral("familyProfileCard"));
            QVERIFY(card);
            JourneyApp::click(app.find(QStringLiteral("signOutRow")));
            QVERIFY(app.reached(routes::kLogin));
            QVERIFY(!app.container().read(tokenStorageProvider)->read());

            QVERIFY(app.signIn(QStringLiteral("09121110002")));
            QVERIFY(app.reached(routes::kOnboarding));
            auto *name = app.find<TextField>(QStringLiteral("nameField"));
            QVERIFY(name);
            QVERIFY(name->text().isEmpty());
            QCOMPARE(app.find<TextField>(QStringLiteral("housingCostField"))->text(), QString());
            JourneyApp::click(app.find(QStringLiteral("laterButton")));
            QVERIFY(app.reached(routes::kHome));
            QVERIFY(app.goTo(kFamily));
            QVERIFY(app.find(QStringLiteral("profilePrompt"))); // no profile: the first family's is not shown
        }
        QVERIFY(!contentsOf(preferences).contains("09121110001"));
    }

    // Each destination of the shell, and a plan, show what they loaded, read from their regions
    // whatever their data is called (the solver's topics are a named view beside a row that hides
    // itself), and nothing is cut: a window too short for a page scrolls rather than squeezing its
    // fields, and a text gets the lines it wraps to (or shows where it was elided).
    void everyScreenShowsWhatItLoadedUncut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("short") << QSize(1280, 560);
        QTest::newRow("narrow") << QSize(600, 900);
    }

    void everyScreenShowsWhatItLoadedUncut()
    {
        QFETCH(QSize, size);
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        QTemporaryDir home;
        JourneyApp app(server.baseUrl(), home.filePath(QStringLiteral("preferences.ini")), size);
        QVERIFY(app.signIn(QStringLiteral("09121110004")));
        QVERIFY(app.reached(routes::kOnboarding));
        QVERIFY(app.press(QStringLiteral("laterButton")));
        QVERIFY(app.reached(routes::kHome));
        const auto uncut = [&app] {
            const QString problem = app.contentProblem();
            const QStringList cut = app.cutWidgets();
            return problem.isEmpty() && cut.isEmpty() ? QString() : app.location() + QStringLiteral(": ") + problem + cut.join(QStringLiteral("; "));
        };
        for (const ShellBranch &branch : shellBranches()) {
            QVERIFY(app.goTo(branch.label));
            QVERIFY2(app.reached(branch.path), qPrintable(app.location()));
            QVERIFY2(uncut().isEmpty(), qPrintable(uncut()));
        }
        QVERIFY(concernBecomesPlan(app));
        QVERIFY2(uncut().isEmpty(), qPrintable(uncut()));
        // The screens a family reaches from home's tiles and rows.
        for (const QString &path : {QStringLiteral("/journey"), QStringLiteral("/learn"), QStringLiteral("/stories"),
                                   QStringLiteral("/market"), QStringLiteral("/club"), QStringLiteral("/calculator")}) {
            app.router().go(path);
            QVERIFY2(app.reached(path), qPrintable(app.location()));
            QVERIFY2(uncut().isEmpty(), qPrintable(uncut()));
        }
    }

    // A family new to the service, through every screen: what it types, presses and reads.
    void aNewFamilyThroughEveryScreen()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        QTemporaryDir home;
        JourneyApp app(server.baseUrl(), home.filePath(QStringLiteral("preferences.ini")));

        QVERIFY(app.signIn(kNewPhone));
        QVERIFY(introduceFamily(app));
        ApiSession service(server.port()); // the service's own word, for what the screens claim
        QVERIFY(!service.login(kNewPhone.toStdString()).is_null());
        QVERIFY(profileStored(service));
        QVERIFY(greetsByName(app));

        QVERIFY(concernBecomesPlan(app));
        QVERIFY(stepOpensItsTargetAndBack(app));
        QVERIFY(feedbackReachesTheService(app, service));
        QVERIFY(calculatorGivesAResult(app, service));
        QVERIFY(servicesOnMapAndList(app));
        QVERIFY(benefitsNarrowToTheEligible(app));
        QVERIFY(journeyChecklistTicks(app));
        QVERIFY(articleOpens(app));
        QVERIFY(storyLiked(app, service));
        QVERIFY(storySubmitted(app));
        QVERIFY(listingPosted(app));
        QVERIFY(clubCardShowsTheFamily(app));
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::Journeys)
#include "test_journeys.moc"
