#pragma once

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <QString>

namespace nestara {

// The preference key of the chosen palette.
inline const QString kThemeIdKey = QStringLiteral("theme_id");

// The stored id meaning "no fixed palette: follow the system's light or dark setting".
inline const QString kAutoThemeId = QStringLiteral("auto");

// The id of the chosen palette (or "auto"), kept under "theme_id" across starts.
class ThemeController : public platform::state::Notifier<QString> {
public:
    // Shows the new id at once, then stores it; a failing write is the task's error (the new id
    // stays selected for this run). The id is not validated.
    QCoro::Task<> select(QString id);

protected:
    QString build(platform::state::Ref &ref) override;
};

extern const platform::state::NotifierProvider<ThemeController> themeControllerProvider;

} // namespace nestara
