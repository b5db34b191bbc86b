/*
 * Renders the gallery page to a PNG file. `run` reads the options, picks the theme, builds and
 * shows the page, then grabs it once its motion has ended. The order matters: the final height is
 * asked for after a first layout, and the entrances advance only while an event loop runs, which
 * `wait` provides. Bad options or an unknown palette end the run before a page is built.
 */
#include "tools/snap/gallery_mode.h"

#include "tools/snap/blocks_gallery.h"
#include "tools/snap/gallery_page.h"
#include "tools/snap/render_options.h"

#include "app/core/theme/root_theme.h"
#include "app/core/theme/theme_cache.h"
#include "app/shared/widgets/decor.h"
#include "app/startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>

namespace nestara::snap {

namespace {

constexpr int kColumns = 3;
// Sheets, snack-bars and field labels slide in over a few hundred milliseconds.
constexpr int kSettleMs = 600;
constexpr int kEntranceTimeoutMs = 5000;

// A nested event loop, not a sleep: timers, layout and animations go on while the caller waits.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// An entrance that has not started yet counts as running; otherwise a card still waiting for its
// turn would be missed and caught half-way in the picture.
bool entrancesRunning(const QWidget *page)
{
    const auto entrances = page->findChildren<FadeSlideIn *>();
    return std::any_of(entrances.begin(), entrances.end(), [](const FadeSlideIn *f) { return !f->hasStarted() || f->isRunning(); });
}

int run(const QCommandLineParser &parser)
{
    QTextStream err(stderr);
    const ParsedRenderOptions parsed = parseRenderOptions(parser);
    if (!parsed.options) {
        err << "nestara-snap: " << parsed.error << "\n";
        return kExitUsage;
    }
    const RenderOptions &options = *parsed.options;
    configureApplication(*qApp);

    // Declared before the themes and the page, so it is destroyed after them.
    ThemeCache cache;
    const RootThemes themes = rootThemes(cache, options.themeId);
    // "auto" is accepted without a lookup because it names no single palette; `effective` then
    // chooses by the system-dark option.
    if (options.themeId != QStringLiteral("auto") && !paletteById(options.themeId)) {
        err << "nestara-snap: unknown palette " << options.themeId << "\n";
        return kExitUsage;
    }
    const auto &theme = themes.effective(options.systemDark);
    const QString title = QStringLiteral("گالری اجزا — ") + theme->palette().name.toString();
    auto page = buildGalleryPage(title, kColumns, theme->data(), [](QWidget *parent) {
        auto sections = kitGallerySections(parent);
        for (GallerySection &section : blockGallerySections(parent))
            sections.push_back(section);
        return sections;
    });

    const int width = options.size.width();
    page->resize(width, options.size.height());
    page->show();
    wait(50);
    // The whole gallery shows: the picture grows past --size's height when needed.
    page->resize(width, std::max({options.size.height(), page->sizeHint().height(), page->heightForWidth(width)}));
    QElapsedTimer clock;
    clock.start();
    // With no entrance on the page this ends at once. The time limit keeps an entrance that never
    // finishes from hanging the tool; the picture is then taken as it stands.
    while (entrancesRunning(page.get()) && clock.elapsed() < kEntranceTimeoutMs)
        wait(50);
    wait(kSettleMs + options.extraWaitMs);

    const QImage image = page->grab().toImage();
    if (image.isNull()) {
        err << "nestara-snap: nothing was drawn\n";
        return kExitFailed;
    }
    // savePng reports success with an empty string.
    if (const QString error = savePng(image, options.outFile); !error.isEmpty()) {
        err << "nestara-snap: " << error << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

SnapMode galleryMode()
{
    return {QCommandLineOption(QStringLiteral("gallery"), QStringLiteral("Render every control and building block.")),
            {}, true, run};
}

} // namespace nestara::snap
