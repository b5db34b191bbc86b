/*
 * Runs the server program as a child process to its end and hands back its exit code and both
 * output texts. A story command takes the same path once it is put between "stories" and "--db".
 */
#include "tests/server/story_review_tool.h"

#include <QProcess>

namespace nestara::test {

ToolRun runStoryReview(const QString &databasePath, const QStringList &arguments)
{
    return runServerCommand(QStringList{QStringLiteral("stories")} + arguments +
                            QStringList{QStringLiteral("--db"), databasePath});
}

ToolRun runServerCommand(const QStringList &arguments, const QByteArray &input)
{
    QProcess tool;
    tool.start(QStringLiteral(NESTARA_SERVER_BINARY), arguments);
    // Standard input is a pipe, never a terminal: the tool reads what is written here.
    tool.write(input);
    tool.closeWriteChannel();
    ToolRun run;
    // A failed start, a crash or 30 seconds without an end leaves the exit code at -1.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool.exitCode();
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

} // namespace nestara::test
