#include "app/resources/fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QResource>

namespace nestara {

bool installBundledFonts()
{
    bool ok = true;
    const QDir dir(QStringLiteral(":/fonts"));
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
        // Registered from the program's own stored bytes: registered by file name, Qt would read a
        // copy of the font for its database and another for every face it opens.
        const QResource resource(dir.filePath(file));
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
                                    ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
                                    : resource.uncompressedData();
        ok = QFontDatabase::addApplicationFontFromData(data) >= 0 && ok;
    }
    return ok;
}

} // namespace nestara
