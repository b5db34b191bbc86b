// How long a palette switch takes in a window full of cards: the theme applied to the window and
// the window repainted, for every palette. Run on a Release build:
//   nestara-bench-palette-switch [--rounds N] [--size WxH] [--unprepared] [--unshared-shadows]
// "first" is the first switch to a palette in the run, "again" the median of the later switches
// to it (each switch comes from a different palette, as in the picker). Before the first switch
// every palette is prepared as the application does in idle time; --unprepared leaves that out.
// --unshared-shadows turns the shared shadow cache off, so every card blurs its own shadows on
// every switch as the kit did before the cache.

#include "app/core/theme/app_palette.h"
#include "app/core/theme/app_theme.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/card.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_preparation.h"
#include "platform/widgets/theme_scope.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QPixmapCache>
#include <QTextStream>
#include <QVBoxLayout>

#include <time.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace platform::widgets;

namespace {

constexpr int kColumns = 4;
constexpr int kRows = 6;

std::unique_ptr<QWidget> windowOfCards(QSize size)
{
    auto window = std::make_unique<QWidget>();
    window->setLayoutDirection(Qt::RightToLeft);
    auto *grid = new QGridLayout(window.get());
    for (int i = 0; i < kColumns * kRows; ++i) {
        auto *card = new Card;
        card->setPadding(QMargins(16, 16, 16, 16));
        auto *column = new QVBoxLayout(card);
        column->addWidget(new Text(QStringLiteral("کارت %1").arg(i + 1), &TextTheme::titleMedium));
        column->addWidget(new Text(QStringLiteral("متن کوتاهی زیر عنوان کارت"), &TextTheme::bodyMedium));
        grid->addWidget(card, i / kColumns, i % kColumns);
    }
    window->resize(size);
    return window;
}

// Processor time of this process in milliseconds: unlike the wall clock it does not count the
// time other programs on a busy machine take the processor away.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Cost {
    double wall = 0, cpu = 0;
};

// What it takes to apply `theme` to `window` and paint the result.
Cost switchTo(QWidget &window, const std::shared_ptr<const ThemeData> &theme)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMs();
    ThemeScope::apply(&window, theme);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
    return {double(timer.nsecsElapsed()) / 1e6, cpuMs() - cpuStart};
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Animations::setEnabled(false);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Switches to each palette."), QStringLiteral("N"),
                      QStringLiteral("8")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH"),
                      QStringLiteral("1280x800")});
    const QCommandLineOption unshared(QStringLiteral("unshared-shadows"),
                                      QStringLiteral("Blur every card's shadows itself (no shared cache)."));
    parser.addOption(unshared);
    const QCommandLineOption unprepared(QStringLiteral("unprepared"),
                                        QStringLiteral("Switch without preparing the palettes in idle time first."));
    parser.addOption(unprepared);
    parser.process(app);
    if (parser.isSet(unshared))
        QPixmapCache::setCacheLimit(0);
    const int rounds = std::max(2, parser.value(QStringLiteral("rounds")).toInt());
    const QStringList size = parser.value(QStringLiteral("size")).split(u'x');
    const QSize windowSize = size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(1280, 800);

    std::vector<std::shared_ptr<const nestara::AppTheme>> themes;
    for (const nestara::AppPalette &palette : nestara::appPalettes)
        themes.push_back(nestara::buildTheme(palette));

    auto window = windowOfCards(windowSize);
    // The window opens as the application does on a dark system, in its default dark palette: the
    // one-time cost of the first shadows a process paints belongs to its first frame, not to the
    // first palette switched to.
    const auto opening = std::find_if(themes.begin(), themes.end(),
                                      [](const auto &theme) { return theme->palette().id == QLatin1String("shab"); });
    ThemeScope::apply(window.get(), (opening != themes.end() ? *opening : themes.front())->data());
    window->show();
    QCoreApplication::processEvents();
    window->repaint();
    if (!parser.isSet(unprepared))
        for (const auto &theme : themes)
            prepareTheme(*theme->data(), window->devicePixelRatioF());

    std::map<std::size_t, Cost> first;
    std::map<std::size_t, std::vector<double>> againWall, againCpu;
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < themes.size(); ++i) {
            const Cost cost = switchTo(*window, themes[i]->data());
            if (round == 0) {
                first[i] = cost;
            } else {
                againWall[i].push_back(cost.wall);
                againCpu[i].push_back(cost.cpu);
            }
        }

    QTextStream out(stdout);
    out << "palette switch, " << kColumns * kRows << " cards in " << windowSize.width() << "x"
        << windowSize.height() << ", " << rounds << " rounds"
        << (parser.isSet(unshared) ? ", shadows not shared" : ", shadows shared")
        << (parser.isSet(unprepared) ? ", palettes not prepared" : ", palettes prepared in idle time") << "\n";
    out << qSetFieldWidth(13) << Qt::left << "palette" << "shadows" << "first wall" << "first cpu" << "again wall"
        << "again cpu" << qSetFieldWidth(0) << "  (ms)\n";
    std::vector<double> withShadows, without;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const bool shadows = !cardStyle(*themes[i]->data()).shadows.empty();
        const double typical = median(againCpu[i]);
        (shadows ? withShadows : without).push_back(typical);
        const auto ms = [](double v) { return QString::number(v, 'f', 1); };
        out << qSetFieldWidth(13) << themes[i]->palette().id.toString() << (shadows ? "yes" : "no")
            << ms(first[i].wall) << ms(first[i].cpu) << ms(median(againWall[i])) << ms(typical) << qSetFieldWidth(0)
            << "\n";
    }
    const auto range = [](const std::vector<double> &v) {
        if (v.empty())
            return QStringLiteral("-");
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return QStringLiteral("%1–%2 ms").arg(*lo, 0, 'f', 1).arg(*hi, 0, 'f', 1);
    };
    out << "again cpu: " << withShadows.size() << " palettes with shadows " << range(withShadows) << ", "
        << without.size() << " without " << range(without) << "\n";
    return 0;
}
