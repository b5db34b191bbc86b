#include "app/resources/fonts.h"

#include <QDir>
#include <QFontDatabase>

namespace nestara {

bool installBundledFonts()
{
    bool ok = true;
    const QDir dir(QStringLiteral(":/fonts"));
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
        ok = QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0 && ok;
    return ok;
}

} // namespace nestara
