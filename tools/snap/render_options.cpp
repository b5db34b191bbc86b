/*
 * Declares the command-line options the picture modes share, turns their values into one
 * RenderOptions and writes the finished image. The name constants serve both renderOptionList and
 * parseRenderOptions, so declaring and reading an option cannot drift apart. The parser must have
 * been given that list and have parsed the arguments before its values are read here. Problems go
 * back to the caller as text; nothing is printed.
 */
#include "tools/snap/render_options.h"

#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>

namespace nestara::snap {

namespace {
const QString kTheme = QStringLiteral("theme");
const QString kSystemDark = QStringLiteral("system-dark");
const QString kSize = QStringLiteral("size");
const QString kWait = QStringLiteral("wait");
const QString kOut = QStringLiteral("out");
// At 4 bytes a pixel, the largest picture, 8192x8192, takes 256 MiB.
constexpr int kMaxEdge = 8192;
constexpr int kMaxWaitMs = 60'000;
} // namespace

QList<QCommandLineOption> renderOptionList()
{
    return {
        QCommandLineOption(kTheme, QStringLiteral("Palette id, or auto (default) to follow the system brightness."),
                           QStringLiteral("ID|auto"), QStringLiteral("auto")),
        QCommandLineOption(kSystemDark, QStringLiteral("Pretend the system is in dark mode (for --theme auto).")),
        QCommandLineOption(kSize, QStringLiteral("Logical size of the picture (default 1280x720)."), QStringLiteral("WxH"),
                           QStringLiteral("1280x720")),
        QCommandLineOption(kWait, QStringLiteral("Extra settle time before the picture is taken."), QStringLiteral("MS"),
                           QStringLiteral("0")),
        QCommandLineOption(kOut, QStringLiteral("PNG file to write."), QStringLiteral("FILE")),
    };
}

// Stops at the first bad value, so a call with several mistakes reports one at a time. On success
// the error stays empty.
ParsedRenderOptions parseRenderOptions(const QCommandLineParser &parser)
{
    RenderOptions options;
    options.themeId = parser.value(kTheme);
    // Omitting --theme yields "auto", so only an explicitly empty value ends here. An id that
    // names no palette still passes; location mode looks it up itself.
    if (options.themeId.isEmpty())
        return {std::nullopt, QStringLiteral("--theme needs a palette id or auto")};
    options.systemDark = parser.isSet(kSystemDark);

    // Five digits at most keep toInt from overflowing. Text that does not match, such as "1280x",
    // becomes 0 by 0 and fails the same range test as "9000x720".
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const auto match = sizePattern.match(parser.value(kSize));
    const int w = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int h = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (w < 1 || h < 1 || w > kMaxEdge || h > kMaxEdge)
        return {std::nullopt, QStringLiteral("--size must be WxH with each side from 1 to %1").arg(kMaxEdge)};
    options.size = {w, h};

    bool ok = false;
    options.extraWaitMs = parser.value(kWait).toInt(&ok);
    // toInt returns 0 for text like "abc", so without ok a malformed wait would pass as no wait.
    if (!ok || options.extraWaitMs < 0 || options.extraWaitMs > kMaxWaitMs)
        return {std::nullopt, QStringLiteral("--wait must be a number of milliseconds from 0 to %1").arg(kMaxWaitMs)};

    options.outFile = parser.value(kOut);
    if (options.outFile.isEmpty())
        return {std::nullopt, QStringLiteral("--out FILE is required")};
    return {options, {}};
}

QString savePng(const QImage &image, const QString &file)
{
    // The explicit format makes the content PNG whatever the suffix of the file name.
    QImageWriter writer(file, "png");
    if (!writer.write(image))
        return QStringLiteral("cannot write %1: %2").arg(file, writer.errorString());
    return {};
}

} // namespace nestara::snap
