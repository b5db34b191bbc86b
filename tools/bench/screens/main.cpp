// Decoding and showing the two largest lists a family meets: the services list with 2,000 centres
// and a plan of 500 steps, each from the reply's JSON text to the first painted frame. Run on a
// Release build with QT_QPA_PLATFORM=offscreen:  nestara-bench-screens [--runs N]

#include "app/core/theme/app_palette.h"
#include "app/core/theme/app_theme.h"
#include "app/core/page/page.h"
#include "app/features/services/presentation/card_column.h"
#include "app/features/solver/presentation/plan_page.h"
#include "app/features/solver/data/solved_plan.h"
#include "app/startup.h"
#include "app/shared/models/family_plan.h"
#include "app/shared/models/service_center.h"

#include "platform/json/strict_json.h"
#include "platform/state/container.h"
#include "platform/widgets/animations.h"
#include "platform/widgets/theme_scope.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using nestara::ServiceCenter;

// Not a constant: main overwrites it from --centers before the reply is built, and centersReply()
// and the printed result both read it afterwards.
int kCenters = 2000;

// The services reply as JSON text. Each field is computed from the index alone, so a given count
// yields the same text on every start and results stay comparable.
std::string centersReply()
{
    platform::json::Json centers = platform::json::Json::array();
    static const char *const categories[] = {"health", "education", "counseling", "daycare",
                                             "legal", "bank", "insurance", "employment"};
    // The different moduli make neighbouring rows differ. For i = 9 the row has id 10, category
    // "education" (9 % 8 = 1), price level 1, rating 4.4, verified true and distance 3.33. The 8
    // must stay equal to the number of categories, or the index runs past the array or leaves
    // entries unused.
    for (int i = 0; i < kCenters; ++i)
        centers.push_back({{"id", i + 1},
                           {"category", categories[i % 8]},
                           {"name", "مرکز خدمات خانواده شمارهٔ " + std::to_string(i + 1)},
                           {"address", "خیابان آزادی، کوچهٔ " + std::to_string(i % 90 + 1) + "، پلاک " + std::to_string(i % 40 + 1)},
                           {"phone", "021" + std::to_string(10000000 + i)},
                           {"lat", 35.6 + (i % 100) * 0.001},
                           {"lng", 51.3 + (i % 100) * 0.001},
                           {"description", "مشاوره و همراهی خانواده‌ها در روزهای کاری"},
                           {"price_level", i % 4},
                           {"rating", 3.5 + (i % 15) * 0.1},
                           {"verified", i % 3 == 0},
                           {"distance_km", (i % 50) * 0.37}});
    return centers.dump();
}

constexpr int kSteps = 500;

std::string planReply()
{
    platform::json::Json steps = platform::json::Json::array();
    // Steps 0, 3, 6 and so on carry a link, 167 of the 500; the others have a JSON null. Both arms
    // are wrapped in Json because a bare literal and nullptr would combine into a character
    // pointer, null for the steps without a link.
    for (int i = 0; i < kSteps; ++i)
        steps.push_back({{"title", "گام " + std::to_string(i + 1) + ": پرونده را در دفتر خدمات تکمیل کنید"},
                         {"detail", "مدارک شناسایی و اجاره‌نامه را همراه داشته باشید؛ پیش از رفتن نوبت بگیرید."},
                         {"target", i % 3 == 0 ? platform::json::Json("/services?category=legal") : platform::json::Json(nullptr)}});
    // Only the actions list is long, so the figure reflects the steps; the lists with nothing in
    // them are still present as empty arrays.
    return platform::json::Json{{"request_id", 1},
                                {"barriers", {{{"title", "مسکن"}}, {{"title", "هزینه‌های زندگی"}}}},
                                {"benefits", platform::json::Json::array()},
                                {"services", platform::json::Json::array()},
                                {"offers", platform::json::Json::array()},
                                {"stories", platform::json::Json::array()},
                                {"articles", platform::json::Json::array()},
                                {"actions", steps},
                                {"disclaimer", "این برنامه جای مشاورهٔ تخصصی را نمی‌گیرد."}}
        .dump();
}

// A themed window, as the application's root gives every page.
std::unique_ptr<QWidget> themedWindow()
{
    // Built on the first call and kept until the program ends, so every window shares one theme.
    // The id must name an existing palette, since the lookup's result is dereferenced at once.
    static const auto theme = nestara::buildTheme(*nestara::paletteById(QStringLiteral("firoozeh")));
    auto window = std::make_unique<QWidget>();
    window->setLayoutDirection(Qt::RightToLeft);
    platform::widgets::ThemeScope::apply(window.get(), theme->data());
    // The layout installs itself on the window, which then owns it; the timed steps rely on it
    // when they call window->layout()->addWidget().
    new QVBoxLayout(window.get());
    window->resize(1280, 720);
    return window;
}

// From `step` to the end of the window's first painted frame; milliseconds. Showing lays the
// window out and the posted events (a keyed list placing its rows) are handled; what a page leaves
// to later turns of the event loop (the rest of a long plan) comes after that frame, as in the
// application.
double timedToFrame(QWidget &window, const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    window.show();
    QCoreApplication::sendPostedEvents();
    // Paints before returning, where update() would only queue the paint, so the clock is read
    // after the frame is drawn.
    window.repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Takes its own copy to sort. With 7 samples it returns the fourth smallest; with an even count,
// the upper of the two middle ones (the third of 4). There must be at least one sample, which the
// lower bound on --runs ensures.
double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    nestara::configureApplication(application);
    platform::widgets::Animations::setEnabled(false);
    QCommandLineParser parser;
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each (default 7)."),
                                        QStringLiteral("N"), QStringLiteral("7"));
    const QCommandLineOption centersOption(QStringLiteral("centers"), QStringLiteral("Centres in the list (default 2000)."),
                                           QStringLiteral("N"), QStringLiteral("2000"));
    parser.addOptions({runsOption, centersOption});
    parser.process(application);
    // Text that is not a number converts to 0 and so becomes 1 run, not the default 7; 500 becomes
    // 100.
    const int runs = std::clamp(parser.value(runsOption).toInt(), 1, 100);
    kCenters = std::clamp(parser.value(centersOption).toInt(), 1, 100'000);

    // Must come after kCenters is set. Building the text here, once, keeps its cost out of the
    // samples.
    const std::string servicesJson = centersReply();
    std::vector<double> services;
    for (int run = 0; run < runs; ++run) {
        // A new window for each run, made before the clock starts and destroyed after the sample
        // is taken, so neither cost is counted and no run reuses widgets.
        auto window = themedWindow();
        services.push_back(timedToFrame(*window, [&] {
            // Parsing and conversion happen inside the timed step, so the sample covers decoding
            // as well as display.
            const auto json = platform::json::Json::parse(servicesJson);
            std::vector<ServiceCenter> centers;
            centers.reserve(json.size());
            for (const auto &item : json)
                centers.push_back(ServiceCenter::fromJson(item));
            // As the services page shows them: one keyed list of tiles.
            auto *list = nestara::centresList();
            list->setItems(centers);
            window->layout()->addWidget(list);
        }));
    }

    const std::string planJson = planReply();
    std::vector<double> plans;
    for (int run = 0; run < runs; ++run) {
        // Declared before the window so that it is destroyed after it: the page is built with this
        // container and must not outlive it.
        platform::state::Container container;
        auto window = themedWindow();
        plans.push_back(timedToFrame(*window, [&] {
            nestara::SolvedPlan solved{nestara::FamilyPlan::fromJson(platform::json::Json::parse(planJson)),
                                       QStringLiteral("اجاره خانه از درآمد ما بیشتر شده است")};
            // The decoded plan travels to the page in the match's extra value, so no router or
            // service takes part in the measurement.
            platform::router::RouteMatch match;
            match.extra = std::move(solved);
            window->layout()->addWidget(new nestara::PlanPage(nestara::PageContext{container, std::move(match)}));
        }));
    }

    // The targets are only printed beside the medians; the exit status is 0 whether or not they
    // are met.
    QTextStream out(stdout);
    out << "median of " << runs << " runs, reply text to first painted frame\n";
    out << QStringLiteral("services list, %1 centres: %2 ms (target <= 30)\n").arg(kCenters).arg(median(services), 0, 'f', 1);
    out << QStringLiteral("plan of %1 steps: %2 ms (target <= 50)\n").arg(kSteps).arg(median(plans), 0, 'f', 1);
    return 0;
}
