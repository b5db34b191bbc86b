#pragma once

// Runs `nestara-server stories ...` the way a moderator does, on a server's database.

#include <QString>
#include <QStringList>

namespace nestara::test {

struct ToolRun {
    int exitCode = -1; // -1 when the tool did not finish
    QString out;
    QString err;
};

ToolRun runStoryReview(const QString &databasePath, const QStringList &arguments);

} // namespace nestara::test
