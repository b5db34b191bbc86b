// The plan on paper, read back with a real PDF reader (poppler's pdftotext and pdfinfo).

#include "app/core/utils/format.h"
#include "app/features/solver/presentation/plan_document.h"
#include "app/features/solver/presentation/presentation_forms.h"
#include "app/resources/fonts.h"
#include "tests/support/model_samples.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace nestara;
namespace samples = nestara::test::samples;

namespace {

// Words whose shaped forms are ligatures in Vazirmatn (توضیح, تلفن, لا) are in on purpose.
QString stepTitle(int i) { return QStringLiteral("گام %1 تلفن به مرکز و پرسیدن شرایط").arg(toPersianDigits(i)); }
// The number is followed by a letter once letters() has dropped the spaces, so the text of step 1
// is not found inside that of step 10.
QString stepDetail(int i)
{
    return QStringLiteral("توضیح کامل گام %1 که باید انجام شود؛ لازم است مدارک خانواده‌ها همراه باشد.").arg(toPersianDigits(i));
}

// A plan long enough for several pages, each step's text unique so its place can be found.
FamilyPlan longPlan(int steps)
{
    // Starts from the sample so that the fields not replaced here keep valid values for fromJson.
    auto json = samples::plan();
    json["barriers"] = samples::Json::array({{{"title", "مسکن"}}, {{"title", "هزینه مهدکودک"}}});
    json["actions"] = samples::Json::array();
    for (int i = 1; i <= steps; ++i) {
        json["actions"].push_back({{"title", stepTitle(i).toStdString()}, {"detail", stepDetail(i).toStdString()}, {"target", nullptr}});
    }
    return FamilyPlan::fromJson(json);
}

// Gives the program's standard output, or an empty string when it cannot start, runs past 30
// seconds or exits with an error. Callers notice a failure because their checks on the text then
// fail.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // Readers may hand back Arabic presentation forms; compatibility normalisation gives the letters
    // as typed.
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What a reader sees, compared letter by letter: white space (lines wrap, readers space digit
// runs apart), direction marks and half-spaces are left out.
QString letters(const QString &text)
{
    QString out;
    // Normalising comes first, since it turns shaped forms back into letters: U+FEFC becomes lam
    // and alef. Some forms also decompose into a space and a mark, and that space is then dropped
    // by the test below.
    for (const QChar c : text.normalized(QString::NormalizationForm_KC)) {
        // isSpace() does not cover these: the non-joiner and joiner, the two direction marks, and
        // the embedding, override and isolate controls.
        const char16_t u = c.unicode();
        const bool control = u == 0x200C || u == 0x200D || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E)
            || (u >= 0x2066 && u <= 0x2069);
        if (!c.isSpace() && !control)
            out.append(c);
    }
    return out;
}

} // namespace

class TestPlanDocument : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test leave out the other tests, so missing fonts or a
        // missing reader show up once, as a failure and not as a skip.
        QVERIFY(installBundledFonts());
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QFAIL("pdftotext is missing: run scripts/bootstrap (poppler-utils)");
    }

    void pdfCarriesThePlanAsTextInReadingOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("plan.pdf");
        const QString concern = QStringLiteral("ما بچه دوم می‌خواهیم، ولی مسکن نداریم.");
        const int steps = 40;
        // Forty steps are meant to run over one page, which is checked below; the fixed date keeps
        // the document the same on every day.
        const PlanDocument document(longPlan(steps), concern, QDate(2026, 12, 16));

        // writePdf returns no value on success and the sentence to show on failure.
        QCOMPARE(document.writePdf(path), std::nullopt);

        const QString info = run("pdfinfo", {path});
        QVERIFY2(info.contains("(A4)"), qPrintable(info));
        // Takes what follows the label up to the line's end: "Pages:   3" gives "3". If the label
        // is missing, toInt() yields 0 and the page check fails.
        const QString pagesLine = info.section("Pages:", 1).section('\n', 0, 0).trimmed();
        const int pages = pagesLine.toInt();
        QVERIFY2(pages >= 2, qPrintable(info));

        // Readers may hand back Arabic presentation forms; compatibility normalisation gives the
        // letters as typed.
        const QString text = letters(run("pdftotext", {"-enc", "UTF-8", path, "-"}));
        QVERIFY(!text.isEmpty());

        // This position moves forward only. Each search starts at the last text found, so a step
        // printed too early is not found again and gives -1, which fails the comparison.
        qsizetype at = text.indexOf(letters(concern));
        QVERIFY2(at >= 0, qPrintable(text.left(600)));
        for (int i = 1; i <= steps; ++i) {
            const qsizetype title = text.indexOf(letters(stepTitle(i)), at);
            QVERIFY2(title > at, qPrintable(QStringLiteral("step %1 title").arg(i)));
            const qsizetype detail = text.indexOf(letters(stepDetail(i)), title);
            QVERIFY2(detail > title, qPrintable(QStringLiteral("step %1 detail").arg(i)));
            at = detail;
        }

        // Every page ends with its number in Persian digits, in page order.
        qsizetype previous = -1;
        // Starting from -1 lets the first search begin at 0. Each later footer must lie beyond the
        // one before, so a missing or misplaced page number fails.
        for (int page = 1; page <= pages; ++page) {
            const QString footer = QStringLiteral("صفحه %1 از %2").arg(toPersianDigits(page), toPersianDigits(pages));
            const qsizetype found = text.indexOf(letters(footer), previous + 1);
            QVERIFY2(found > previous, qPrintable(footer));
            previous = found;
        }
    }

    void textIsShapedBeforeItIsDrawn_data()
    {
        // The expected forms stand in logical order, first letter first. They are written as
        // escapes because shaped and plain letters look alike on screen.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shaped");
        // Four letters become three forms: initial seen, the final lam-alef ligature, and an
        // isolated meem, since alef does not join to the letter after it.
        QTest::newRow("joining forms and lam-alef") << "سلام" << QString::fromUtf16(u"\uFEB3\uFEFC\uFEE1");
        QTest::newRow("right-joining letters break the word") << "دوره" << QString::fromUtf16(u"\uFEA9\uFEED\uFEAD\uFEE9");
        QTest::newRow("lam-alef alone and joined") << "لا کلاس" << QString::fromUtf16(u"\uFEFB \uFB90\uFEFC\uFEB1");
        QTest::newRow("half-space keeps its place and stops joining") << "می‌شود" << QString::fromUtf16(u"\uFEE3\uFBFD\u200C\uFEB7\uFEEE\uFEA9");
        // The fourth letter takes its initial form again, because the one before it joins only to
        // the letter before.
        QTest::newRow("persian letters") << "پچژکگی" << QString::fromUtf16(u"\uFB58\uFB7D\uFB8B\uFB90\uFB95\uFBFD");
        QTest::newRow("brackets mirrored in persian") << "«مهر»" << QString::fromUtf16(u"\u00BB\uFEE3\uFEEC\uFEAE\u00AB");
        QTest::newRow("brackets kept in latin") << "(abc) ۱۲" << "(abc) ۱۲";
    }

    void textIsShapedBeforeItIsDrawn()
    {
        QFETCH(QString, text);
        QFETCH(QString, shaped);
        QCOMPARE(toPresentationForms(text), shaped);
        // Shaping must lose no letter: normalising the result has to give the text back. The
        // guillemets are removed from both sides because mirroring swaps them, which normalising
        // does not undo.
        QCOMPARE(toPresentationForms(text).normalized(QString::NormalizationForm_KC).remove(QChar(0x00AB)).remove(QChar(0x00BB)),
                 text.normalized(QString::NormalizationForm_KC).remove(QChar(0x00AB)).remove(QChar(0x00BB)));
    }

    void failedWriteReportsAndLeavesNoFile_data()
    {
        // "FILE" is only a marker. The test replaces it with a path in its own temporary folder,
        // which does not exist yet when the rows are made.
        QTest::addColumn<QString>("folder");
        // Tests may run as root, which ignores permission bits: these folders refuse everyone.
        QTest::newRow("inside a regular file") << QStringLiteral("FILE");
        QTest::newRow("kernel file system") << QStringLiteral("/proc");
    }

    void failedWriteReportsAndLeavesNoFile()
    {
        QFETCH(QString, folder);
        QTemporaryDir dir;
        // The target becomes not-a-folder/plan.pdf, whose parent is an ordinary file, so nothing
        // can be created under it.
        if (folder == "FILE") {
            QFile blocker(dir.filePath("not-a-folder"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            folder = blocker.fileName();
        }
        const QString path = QDir(folder).filePath("plan.pdf");
        const PlanDocument document(longPlan(3), QStringLiteral("نگرانی"), QDate(2026, 12, 16));

        QCOMPARE(document.writePdf(path), std::optional(PlanDocument::writeFailedMessage()));
        QVERIFY(!QFile::exists(path));
        // In the first row the blocker itself is the one file expected; in the /proc row the
        // temporary folder stays empty. Hidden files are listed too, so a leftover with a dot name
        // would be counted.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), folder.startsWith(dir.path()) ? 1 : 0);
    }
};

// Installing fonts needs a GUI application object, which this macro creates before initTestCase
// runs.
QTEST_MAIN(TestPlanDocument)
#include "test_plan_document.moc"
