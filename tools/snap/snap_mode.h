#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <functional>

namespace nestara::snap {

// Exit codes shared by every mode.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// One thing nestara-snap can do, selected by its trigger option. Exactly one mode runs per call.
struct SnapMode {
    QCommandLineOption trigger;
    // Options only this mode reads (they are accepted on every call; modes ignore the others').
    QList<QCommandLineOption> options;
    // Modes that draw widgets get a QApplication (offscreen when no display is set).
    bool needsGui = false;
    std::function<int(const QCommandLineParser &)> run;
};

} // namespace nestara::snap
