// nestara-snap: inspects and renders parts of the application without opening its window.

#include "tools/snap/gallery_mode.h"
#include "tools/snap/location_mode.h"
#include "tools/snap/render_options.h"
#include "tools/snap/snap_mode.h"
#include "tools/snap/theme_json_mode.h"

#include "platform/system/process_end.h"
#include "platform/widgets/animations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>
#include <vector>

using namespace nestara::snap;

namespace {

// The first mode is the default when no mode is named.
std::vector<SnapMode> allModes() { return {locationMode(), galleryMode(), themeJsonMode()}; }

std::unique_ptr<QCoreApplication> makeApplication(const SnapMode &mode, int &argc, char **argv)
{
    if (!mode.needsGui)
        return std::make_unique<QCoreApplication>(argc, argv);
#ifndef Q_OS_WIN
    // No display needed. Windows always has one, and its package ships no offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Pictures show every widget in its final state, not a frame of an entrance or a fade.
    platform::widgets::Animations::setEnabled(false);
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<SnapMode> modes = allModes();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Inspect and render Nestara without its window."));
    const QCommandLineOption help = parser.addHelpOption();
    for (const SnapMode &mode : modes) {
        parser.addOption(mode.trigger);
        parser.addOptions(mode.options);
    }
    // Options of every picture-rendering mode.
    parser.addOptions(renderOptionList());

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream err(stderr);
    if (!parser.parse(arguments)) {
        err << "nestara-snap: " << parser.errorText() << "\n\n" << parser.helpText();
        return kExitUsage;
    }
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        return kExitOk;
    }

    std::vector<const SnapMode *> requested;
    for (const SnapMode &mode : modes)
        if (parser.isSet(mode.trigger))
            requested.push_back(&mode);
    if (requested.empty())
        requested.push_back(&modes.front());
    if (requested.size() != 1) {
        err << "nestara-snap: choose exactly one of the modes\n\n" << parser.helpText();
        return kExitUsage;
    }
    const SnapMode &mode = *requested.front();
    int code = kExitOk;
    {
        const auto application = makeApplication(mode, argc, argv);
        code = mode.run(parser);
    }
    return platform::system::endProcess(code);
}
