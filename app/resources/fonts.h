#pragma once

#include <QString>

namespace nestara {

inline const QString kTextFontFamily = QStringLiteral("Vazirmatn");
inline const QString kIconFontFamily = QStringLiteral("Material Icons");
inline const QString kOutlinedIconFontFamily = QStringLiteral("Material Icons Outlined");

// Registers the compiled-in fonts with Qt. Returns false when one of them cannot be loaded.
bool installBundledFonts();

} // namespace nestara
