// The Windows build of the application as a family uses it: run from the installed folder under
// Windows (or Wine) against a reference service reachable at NESTARA_API_BASE_URL, with the real
// window system, fonts and credential store. Every screen is opened once and must show what it
// loaded, never its error. NESTARA_JOURNEY_PDF names the file the plan is saved to;
// NESTARA_JOURNEY_SERVICE_LOG the file the service writes its sign-in codes to.

#include "tests/e2e/journey_app.h"

#include "app/core/storage/secret_store.h"
#include "app/startup.h"
#include "app/core/storage/token_storage.h"
#include "app/features/solver/presentation/plan_page.h"
#include "tests/support/await.h"

#include "platform/map/map_view.h"
#include "platform/system/process_end.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/scroll_bar_style.h"
#include "platform/widgets/theme_scope.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <windows.h>

using namespace platform::widgets;

namespace nestara::test {
namespace {

const QString kFamilyName = QStringLiteral("نرگس");
const QString kHomeLabel = QStringLiteral("خانه");

// A number no earlier run on the same service used: each run is a new family.
QString newPhone()
{
    return QStringLiteral("0912%1").arg(QRandomGenerator::global()->bounded(10'000'000), 7, 10, QLatin1Char('0'));
}

// How far apart two colours are: the sum of their channels' differences.
int colourDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The coverage of `line` drawn in `font`: the sum of its pixels' opacity.
qint64 inkOf(const QString &line, const QFont &font)
{
    QImage picture(600, 80, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(picture.rect(), Qt::AlignCenter, line);
    }
    qint64 ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qAlpha(picture.pixel(x, y));
    return ink;
}

// The window as it now shows, kept as a picture under NESTARA_JOURNEY_PICTURES when that is set,
// named after the location.
void keepPicture(JourneyApp &app)
{
    const QString folder = qEnvironmentVariable("NESTARA_JOURNEY_PICTURES");
    if (folder.isEmpty())
        return;
    QString name = app.location().mid(1).replace(QLatin1Char('/'), QLatin1Char('-')).section(QLatin1Char('?'), 0, 0);
    app.window()->grab().save(QDir(folder).filePath((name.isEmpty() ? QStringLiteral("root") : name) + QStringLiteral(".png")));
}

// Back through the top bar's back action until the shell's home branch shows, as a person returns.
bool returnHome(JourneyApp &app)
{
    for (int presses = 0; presses < 5 && app.router().canPop(); ++presses) {
        const QString before = app.location();
        if (!app.back() || !QTest::qWaitFor([&] { return app.location() != before; }, 10'000))
            return false;
    }
    return app.goTo(kHomeLabel) && app.reached(routes::kHome);
}

} // namespace

class WindowsJourney : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        _baseUrl = qEnvironmentVariable("NESTARA_API_BASE_URL");
        QVERIFY2(!_baseUrl.isEmpty(), "NESTARA_API_BASE_URL names the reference service");
        // The Qt file dialog: a native one cannot be answered from inside the process.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(_home.isValid());
        // A new family on this computer: whoever signed in before is forgotten.
        QVERIFY(await(KeychainSecretStore(kCredentialService).remove(kAccessTokenKey)) == SecretStore::Status::Ok);
        // The application's own folder for kept replies, under %LOCALAPPDATA%.
        const QString localAppData = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
        QVERIFY2(!localAppData.isEmpty() && _replies.startsWith(localAppData, Qt::CaseInsensitive), qPrintable(_replies));
        startApp(_baseUrl, QSize(1280, 720));
    }

    void cleanupTestCase() { _app.reset(); }

    // Each weight the theme uses is drawn with its own bundled face, so every step up lays more ink
    // on the same line (the platform's font database lists the light, medium and semibold faces
    // as families of their own, and a weight it cannot find was drawn with the regular face).
    void theBundledFacesDrawAtTheirWeights()
    {
        const ThemeData &theme = ThemeScope::of(_app->window());
        QString drawn = QStringList(theme.faceFamilies.begin(), theme.faceFamilies.end()).join(u',') + QStringLiteral(": ");
        std::vector<qint64> inks;
        for (const int weight : {300, 400, 500, 600, 700, 800}) {
            const QFont font = fontFor(theme, 32, weight);
            const QFontInfo face(font);
            inks.push_back(inkOf(QStringLiteral("مشکل من را حل کن"), font));
            drawn += QStringLiteral("%1: %2 (%3), ink %4; ").arg(weight).arg(face.family()).arg(face.weight()).arg(inks.back());
        }
        QVERIFY2(std::adjacent_find(inks.begin(), inks.end(), std::greater_equal<>()) == inks.end(), qPrintable(drawn));
    }

    // The number, Enter and the code the service sent sign in; the token goes to the credential
    // store, not the file.
    void signInKeepsTheTokenInTheCredentialStore()
    {
        const QString serviceLog = qEnvironmentVariable("NESTARA_JOURNEY_SERVICE_LOG");
        QVERIFY2(!serviceLog.isEmpty(), "NESTARA_JOURNEY_SERVICE_LOG names the service's log");
        const auto printed = [&serviceLog] {
            QFile log(serviceLog);
            return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        };
        QVERIFY(_app->signInWithCode(newPhone(), printed));
        QVERIFY2(_app->reached(routes::kOnboarding), qPrintable(_app->location()));

        KeychainSecretStore keychain(kCredentialService);
        const auto stored = await(keychain.read(kAccessTokenKey));
        QCOMPARE(stored.status, SecretStore::Status::Ok);
        QVERIFY(stored.value.size() >= 32);
        QFile preferences(_home.filePath(QStringLiteral("preferences.ini")));
        QVERIFY(!preferences.open(QIODevice::ReadOnly) || !preferences.readAll().contains(stored.value.toUtf8()));
    }

    // Onboarding saved, home greets the family by the name typed.
    void onboardingLeadsHomeWithTheName()
    {
        auto *name = _app->find<TextField>(QStringLiteral("nameField"));
        QVERIFY(name);
        JourneyApp::retype(name, kFamilyName);
        auto *income = _app->find<TextField>(QStringLiteral("incomeField"));
        QVERIFY(income);
        JourneyApp::retype(income, QStringLiteral("25000000"));
        auto *city = _app->find<Dropdown>(QStringLiteral("cityChoice"));
        QVERIFY(city);
        QVERIFY(JourneyApp::choose(city, QStringLiteral("اصفهان")));
        QVERIFY(_app->press(QStringLiteral("saveButton")));
        QVERIFY2(_app->reached(routes::kHome), qPrintable(_app->location()));
        auto *greeting = _app->find<Text>(QStringLiteral("greeting"));
        QVERIFY(greeting);
        QTRY_COMPARE_WITH_TIMEOUT(greeting->text(), QStringLiteral("سلام، ") + kFamilyName, 10'000);
    }

    void everyShellBranchShowsItsContent_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("path");
        for (const ShellBranch &branch : shellBranches())
            QTest::newRow(qPrintable(branch.path)) << branch.label << branch.path;
    }

    void everyShellBranchShowsItsContent()
    {
        QFETCH(QString, label);
        QFETCH(QString, path);
        QVERIFY(_app->goTo(label));
        QVERIFY2(_app->reached(path), qPrintable(_app->location()));
        const QString problem = _app->contentProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QStringList cut = _app->cutWidgets();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        keepPicture(*_app);
    }

    // Centres piled on each other show as one disc with their count, drawn in the theme's primary
    // colour; pressing it zooms in on them.
    void theMapGroupsNearbyCentres()
    {
        QVERIFY(returnHome(*_app));
        QVERIFY(_app->goTo(QStringLiteral("خدمات")));
        QVERIFY(_app->reached(routes::kServices));
        auto *city = _app->find<Dropdown>(QStringLiteral("cityDropdown"));
        QVERIFY(city);
        QVERIFY(JourneyApp::choose(city, QStringLiteral("تهران")));
        auto *map = _app->findShown<platform::map::MapView>([](const platform::map::MapView *) { return true; });
        QVERIFY(map);
        QTRY_VERIFY_WITH_TIMEOUT(map->markers().size() > 3, 10'000);
        // The first place on the map where a group of several centres is pressed.
        QPoint at;
        int members = 0;
        for (int y = 0; y < map->height() && members < 2; y += 4)
            for (int x = 0; x < map->width() && members < 2; x += 4)
                if (const int group = map->groupAt(QPointF(x, y)); group >= 0 && map->markerGroups()[size_t(group)].members.size() > 1) {
                    at = QPoint(x, y);
                    members = int(map->markerGroups()[size_t(group)].members.size());
                }
        QVERIFY2(members > 1, qPrintable(QStringLiteral("%1 markers, %2 groups").arg(map->markers().size()).arg(map->markerGroups().size())));
        // The disc is drawn around the place that presses it.
        const QColor primary = ThemeScope::of(map).scheme.primary;
        const QImage drawn = map->grab().toImage();
        bool shown = false;
        for (int dy = -12; dy <= 12 && !shown; dy += 2)
            for (int dx = -12; dx <= 12 && !shown; dx += 2)
                shown = colourDistance(drawn.pixelColor(at + QPoint(dx, dy)), primary) < 40;
        QVERIFY2(shown, qPrintable(QStringLiteral("no disc of the group at (%1, %2)").arg(at.x()).arg(at.y())));
        const double zoom = map->zoom();
        QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY_WITH_TIMEOUT(map->zoom() > zoom, 5000);
        keepPicture(*_app);
    }

    void everyPushedRouteShowsItsContent_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : {routes::kFamilyEdit, routes::kCalculator, routes::kTheme, routes::kBenefits,
                                    routes::kJourney, routes::kLearn, routes::kStories, routes::kStoryNew,
                                    routes::kMarket, routes::kMarketNew})
            QTest::newRow(qPrintable(path)) << path;
    }

    // Opened from home, as the shell keeps a pushed page above its branch.
    void everyPushedRouteShowsItsContent()
    {
        QFETCH(QString, path);
        QVERIFY(returnHome(*_app));
        _app->router().push(path);
        QVERIFY2(_app->reached(path), qPrintable(_app->location()));
        const QString problem = _app->contentProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QStringList cut = _app->cutWidgets();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        keepPicture(*_app);
    }

    // The pages that need something chosen first: a journey stage and an article.
    void pagesOpenedFromAListShowTheirContent()
    {
        QVERIFY(returnHome(*_app));
        _app->router().push(routes::kJourney);
        QVERIFY(_app->reached(routes::kJourney));
        auto *stage = _app->find(QStringLiteral("journey_stage"));
        auto *tile = stage ? stage->findChild<ListTile *>() : nullptr;
        QVERIFY(tile);
        JourneyApp::scrollToAndClick(tile);
        QVERIFY(QTest::qWaitFor([&] { return _app->location().startsWith(QStringLiteral("/journey/")); }, 10'000));
        QString problem = _app->contentProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QVERIFY(returnHome(*_app));
        _app->router().push(routes::kLearn);
        QVERIFY(_app->reached(routes::kLearn));
        QVERIFY(_app->press(QStringLiteral("articleCard")));
        QVERIFY2(_app->reached(routes::kArticle), qPrintable(_app->location()));
        problem = _app->contentProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A concern becomes a plan, which is saved as a PDF.
    void thePlanIsSavedAsPdf()
    {
        const QString pdf = qEnvironmentVariable("NESTARA_JOURNEY_PDF");
        if (pdf.isEmpty())
            QSKIP("NESTARA_JOURNEY_PDF not set");
        QVERIFY(returnHome(*_app));
        QVERIFY(_app->goTo(QStringLiteral("حل مسئله")));
        QVERIFY(_app->reached(routes::kSolver));
        auto *concern = _app->find<TextField>(QStringLiteral("concernField"));
        QVERIFY(concern);
        JourneyApp::type(concern, QStringLiteral("اجاره خانه زیاد است و هزینه بچه دوم را نداریم."));
        QVERIFY(_app->press(QStringLiteral("solveButton")));
        QVERIFY2(_app->reached(routes::kPlan), qPrintable(_app->location()));
        QVERIFY(_app->find(QStringLiteral("planStep")));
        QString problem = _app->contentProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QFile::remove(pdf);
        QVERIFY(_app->press(QStringLiteral("savePdfButton")));
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = _app->window()->findChild<QFileDialog *>(QStringLiteral("savePdfDialog"))));
        dialog->selectFile(pdf);
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_COMPARE(_app->snackMessage(), QStringLiteral("برنامه به‌صورت PDF ذخیره شد."));
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.read(5), QByteArray("%PDF-"));
    }

    // Started again where the service cannot be reached (the discard port refuses at once), the
    // program shows what it kept with the banner that says so, and the last plan opens from it.
    void whatWasSeenOpensOfflineWithItsBanner()
    {
        QVERIFY(returnHome(*_app));
        restartApp(QStringLiteral("http://127.0.0.1:9/api/v1"));
        QVERIFY2(_app->reached(routes::kHome), qPrintable(_app->location()));
        QVERIFY(_app->goTo(QStringLiteral("حل مسئله")));
        QVERIFY(_app->reached(routes::kSolver));
        QVERIFY2(_app->find(QStringLiteral("last_known_banner")), "no offline banner on the solver");
        const QString problem = _app->contentProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        keepPicture(*_app);
        QVERIFY(_app->press(QStringLiteral("lastPlanTile")));
        QVERIFY2(_app->reached(routes::kPlan), qPrintable(_app->location()));
        auto *plan = qobject_cast<PlanPage *>(_app->router().currentPage());
        QVERIFY(plan && plan->plan() && !plan->plan()->actions().empty());

        // Back to the service for what follows.
        restartApp(_baseUrl);
        QVERIFY2(_app->reached(routes::kHome), qPrintable(_app->location()));
    }

    // The page's scroll bar is the kit's: a thin themed thumb, no stock arrows.
    void theScrollBarIsTheThemedOne()
    {
        QVERIFY(returnHome(*_app));
        QScrollBar *bar = nullptr;
        for (auto *area : _app->router().currentPage()->findChildren<QAbstractScrollArea *>())
            if (area->verticalScrollBar()->isVisible())
                bar = area->verticalScrollBar();
        QVERIFY2(bar, "home has no visible scroll bar at 1280 x 720");
        QVERIFY(qobject_cast<const ScrollBarStyle *>(bar->style()));
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.pageStep = bar->pageStep();
        for (const auto arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
            QVERIFY(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());

        // The track is the page's own colour on screen: the bar paints its thumb only.
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        const QPoint below = bar->mapTo(_app->window(), QPoint(bar->width() / 2, std::min(bar->height() - 2, thumb.bottom() + 20)));
        QTest::qWait(300); // the frame on screen
        const QImage screen = _app->window()->screen()->grabWindow(_app->window()->winId()).toImage();
        const qreal scale = screen.width() / qreal(_app->window()->width());
        const QColor shown = screen.pixelColor(QPoint(int(below.x() * scale), int(below.y() * scale)));
        const QColor page = ThemeScope::of(bar).pageBackground;
        QVERIFY2(colourDistance(shown, page) < 24, qPrintable(QStringLiteral("track at (%1, %2) is %3, the page %4 (opaque paint %5, parent %6 %7)")
                                               .arg(below.x()).arg(below.y()).arg(shown.name(), page.name())
                                               .arg(bar->testAttribute(Qt::WA_OpaquePaintEvent))
                                               .arg(QString::fromLatin1(bar->parentWidget()->metaObject()->className()))
                                               .arg(bar->parentWidget()->testAttribute(Qt::WA_OpaquePaintEvent))));
    }

    // Signing out forgets the family's kept replies: their folder under %LOCALAPPDATA% is gone.
    void signingOutRemovesTheKeptReplies()
    {
        const QDir replies(_replies);
        QVERIFY2(!replies.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(), "nothing was kept");
        QVERIFY(returnHome(*_app));
        QVERIFY(_app->goTo(QStringLiteral("خانواده")));
        QVERIFY(_app->reached(routes::kFamily));
        QVERIFY(_app->press(QStringLiteral("signOutRow")));
        QVERIFY2(_app->reached(routes::kLogin), qPrintable(_app->location()));
        QThreadPool::globalInstance()->waitForDone(); // the folder moved aside is deleted there
        QVERIFY2(replies.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(),
                 qPrintable(replies.entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(u',')));
        const QFileInfoList aside = QFileInfo(replies.path()).dir().entryInfoList(
            {QStringLiteral("replies.deleted-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY2(aside.isEmpty(), "a folder moved aside was left");
    }

private:
    // The application on this computer's preferences, credential store and kept replies.
    void startApp(const QString &baseUrl, QSize size)
    {
        _app = std::make_unique<JourneyApp>(baseUrl, _home.filePath(QStringLiteral("preferences.ini")), size,
                                            JourneyApp::Secrets::CredentialStore, _replies);
    }

    // The application closed, and started again at the same size once what it was keeping is on
    // the disk.
    void restartApp(const QString &baseUrl)
    {
        const QSize size = _app->window()->size();
        _app.reset();
        QThreadPool::globalInstance()->waitForDone();
        startApp(baseUrl, size);
    }

    QString _baseUrl;
    QTemporaryDir _home;
    const QString _replies = defaultReplyCacheFolder();
    std::unique_ptr<JourneyApp> _app;
};

} // namespace nestara::test

// The application's own settings (locale, direction, fonts) at the display's real DPI.
int main(int argc, char **argv)
{
    int result = 0;
    {
        QApplication application(argc, argv);
        nestara::configureApplication(application);
        nestara::test::WindowsJourney journey;
        result = QTest::qExec(&journey, argc, argv);
    }
    // As the program ends.
    return platform::system::endProcess(result);
}
#include "windows_journey.moc"
