/*
 * Runs the nestara-snap program as a child process and checks what its --theme-json option prints
 * and how it exits. A helper starts the program, waits for it to end and hands back the exit code
 * and both output streams together. One test parses the printed JSON of two palettes and compares
 * key order and chosen values, and a data-driven test feeds bad arguments and expects an exit
 * code, an empty standard output and a message on standard error. Each run is a new process, so
 * the tests share no state.
 */
#include "platform/json/strict_json.h"

#include <QProcess>
#include <QTest>

namespace nestara::test {
namespace {

// snap() fills these fields by position. out and err have the same type, so swapping them here
// would still compile and silently exchange the two streams.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run snap(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(NESTARA_SNAP_PATH), arguments);
    // A program that cannot start, takes over 20 s or crashes ends the whole test run here, so
    // callers see exit codes of normal exits only. QVERIFY would not compile in this place, as it
    // returns without a value.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        qFatal("nestara-snap did not finish");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The list follows the object's iteration order, so comparing it with a QStringList fails on a
// moved key as well as on a missing or added one.
QStringList keys(const platform::json::Json &object)
{
    QStringList result;
    for (const auto &[key, value] : object.items())
        result << QString::fromStdString(key);
    return result;
}

} // namespace

// A macro rather than a function, so that a failing QVERIFY2 leaves the calling test and reports
// its line. Both sides become Json first, which lets plain values such as "pop", 6 or false stand
// as the expected side.
#define COMPARE_JSON(actual, expected)                                                                                 \
    do {                                                                                                               \
        const platform::json::Json a_ = (actual);                                                                      \
        const platform::json::Json e_ = (expected);                                                                    \
        QVERIFY2(a_ == e_, qPrintable(QStringLiteral("%1 != %2").arg(QString::fromStdString(a_.dump()),                \
                                                                     QString::fromStdString(e_.dump()))));             \
    } while (false)

class TestSnapThemeJson : public QObject {
    Q_OBJECT
private slots:
    void printsTheBuiltTheme();
    void rejectsUnknownIdsAndBadUsage_data();
    void rejectsUnknownIdsAndBadUsage();
};

void TestSnapThemeJson::printsTheBuiltTheme()
{
    const Run run = snap({QStringLiteral("--theme-json"), QStringLiteral("pop")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.endsWith('\n'));
    // With the check above, a count of one means that the document takes a single line and its
    // only newline closes it.
    QCOMPARE(run.out.count('\n'), 1);
    const auto json = platform::json::Json::parse(run.out.toStdString());

    // The key list comes first because QCOMPARE leaves the test on a mismatch, so the lookups
    // below run only on keys known to exist.
    QCOMPARE(keys(json), (QStringList{"id", "brightness", "scheme", "style"}));
    COMPARE_JSON(json["id"], "pop");
    COMPARE_JSON(json["brightness"], "light");
    QCOMPARE(keys(json["scheme"]),
             (QStringList{"primary", "onPrimary", "primaryContainer", "onPrimaryContainer", "secondary", "onSecondary",
                          "secondaryContainer", "onSecondaryContainer", "tertiary", "onTertiary", "tertiaryContainer",
                          "onTertiaryContainer", "error", "onError", "errorContainer", "onErrorContainer", "surface",
                          "onSurface", "surfaceContainerLowest", "surfaceContainerLow", "surfaceContainer",
                          "surfaceContainerHigh", "surfaceContainerHighest", "onSurfaceVariant", "outline",
                          "outlineVariant", "inverseSurface", "onInverseSurface", "inversePrimary", "surfaceTint"}));
    COMPARE_JSON(json["scheme"]["primary"], "#FFCB001B");
    COMPARE_JSON(json["scheme"]["onPrimary"], "#FFFFFFFF");
    COMPARE_JSON(json["scheme"]["surface"], "#FFFFE94A");
    COMPARE_JSON(json["scheme"]["surfaceTint"], "#00000000");

    const auto &style = json["style"];
    QCOMPARE(keys(style), (QStringList{"heroGradient", "secondGradient", "thirdGradient", "accents", "surface", "radius",
                                       "cardBorder", "glow", "cardShadows"}));
    COMPARE_JSON(style["heroGradient"], platform::json::Json::parse(R"(["#FF0038D1", "#FF0038D1"])"));
    QCOMPARE(style["accents"].size(), std::size_t(7));
    COMPARE_JSON(style["surface"], "#FFFFFFFF");
    COMPARE_JSON(style["radius"], 6);
    COMPARE_JSON(style["cardBorder"], platform::json::Json::parse(R"({"color": "#FF000000", "width": 2.5})"));
    COMPARE_JSON(style["glow"], false);
    // Without shadows the key stays and holds an empty array.
    COMPARE_JSON(style["cardShadows"], platform::json::Json::array());

    // A glowing dark palette: shadows with their full shape.
    const Run neon = snap({QStringLiteral("--theme-json"), QStringLiteral("neon_cyber")});
    QCOMPARE(neon.exitCode, 0);
    // Held by value because the parsed document is a temporary that ends with this statement. A
    // reference into it, as style is into json above, could be left dangling.
    const auto neonStyle = platform::json::Json::parse(neon.out.toStdString())["style"];
    COMPARE_JSON(neonStyle["cardShadows"], platform::json::Json::parse(R"([
        {"color": "#4700E5FF", "dx": 0, "dy": 1, "blur": 3, "spread": 0},
        {"color": "#3800E5FF", "dx": 0, "dy": 10, "blur": 26, "spread": 0}])"));
    COMPARE_JSON(neonStyle["cardBorder"]["color"], "#8000E5FF");
}

// The exit code separates two kinds of failure: 1 for an id that names no palette, 2 for arguments
// that do not form a valid call. Ids match exactly, so POP fails although pop succeeds above.
void TestSnapThemeJson::rejectsUnknownIdsAndBadUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("unknown id") << QStringList{QStringLiteral("--theme-json"), QStringLiteral("nope")} << 1;
    QTest::newRow("auto is no palette") << QStringList{QStringLiteral("--theme-json"), QStringLiteral("auto")} << 1;
    QTest::newRow("case matters") << QStringList{QStringLiteral("--theme-json"), QStringLiteral("POP")} << 1;
    QTest::newRow("no mode") << QStringList{} << 2;
    QTest::newRow("missing id") << QStringList{QStringLiteral("--theme-json")} << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour"), QStringLiteral("x")} << 2;
}

void TestSnapThemeJson::rejectsUnknownIdsAndBadUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Run run = snap(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // The message goes to standard error alone, so whoever reads standard output as JSON never
    // gets error text in its place.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::TestSnapThemeJson)
#include "test_snap_theme_json.moc"
