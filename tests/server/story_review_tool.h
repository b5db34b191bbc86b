#pragma once

// Runs `nestara-server stories ...` the way a moderator does, on a server's database, and the
// server's other commands.

#include <QString>
#include <QStringList>

namespace nestara::test {

struct ToolRun {
    int exitCode = -1; // -1 when the tool did not finish
    QString out;
    QString err;
};

// `nestara-server` with these arguments, run to its end.
ToolRun runServerCommand(const QStringList &arguments, const QByteArray &input = {});
ToolRun runStoryReview(const QString &databasePath, const QStringList &arguments);

} // namespace nestara::test
