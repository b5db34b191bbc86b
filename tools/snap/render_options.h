#pragma once

// Options shared by the modes that render a picture: theme, system brightness, size, extra
// settle time and the output file.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace nestara::snap {

struct RenderOptions {
    QString themeId = QStringLiteral("auto");
    bool systemDark = false;
    QSize size{1280, 720};
    int extraWaitMs = 0;
    QString outFile;
};

QList<QCommandLineOption> renderOptionList();

// The options of this call, or an error message when one of them is malformed or --out is missing.
struct ParsedRenderOptions {
    std::optional<RenderOptions> options;
    QString error;
};
ParsedRenderOptions parseRenderOptions(const QCommandLineParser &parser);

// Saves `image` as PNG; an error message on failure, else empty.
QString savePng(const class QImage &image, const QString &file);

} // namespace nestara::snap
