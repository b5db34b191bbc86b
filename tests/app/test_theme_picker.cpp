/*
 * Checks the theme page and the theme sheet as two views of one stored choice. A test builds them
 * over the container of a TestContext, clicks a card, swatch, chip or row by its object name, and
 * reads the result back from the controller and from the marks on the widgets. The sheet and the
 * page share no state except that container, so a click in one has to travel through it to show in
 * the other. The last tests make saving fail, once through the folder and once through a file size
 * limit, and expect a snack bar.
 */
#include "app/core/theme/app_palette.h"
#include "app/core/theme/theme_controller.h"
#include "app/core/widgets/theme_sheet.h"
#include "app/features/settings/presentation/theme_page.h"
#include "tests/support/test_helpers.h"

#include "app/core/network/error_message.h"
#include "app/core/storage/preferences_store.h"

#include "platform/widgets/icon.h"
#include "platform/widgets/snack_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace nestara;
using namespace nestara::test;

namespace {

// While alive, no file of this process can grow past `bytes`: writes fail as on a full disk.
class FullDisk {
public:
    // The limit belongs to the whole process, not to this object, so every file written while it
    // lives is affected. Keep its scope as short as the write under test.
    explicit FullDisk(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
        getrlimit(RLIMIT_FSIZE, &_saved);
        // Only the soft limit drops. An unprivileged process that lowered its hard limit could not
        // raise it again, and the destructor would then have no way back.
        const rlimit limit{bytes, _saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts the size limit back, but SIGXFSZ stays ignored for the rest of the process.
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &_saved); }
    // A copy would lift the limit at its own end while the first object still counts on it.
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit _saved{};
};

// Gives an empty array for a file that cannot be opened, just as for an empty file, so a caller
// has to check that something was read before comparing two results.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data", and once when
// there is none.
class TestThemePicker : public QObject {
    Q_OBJECT

private slots:
    void pageColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The two rows sit on either side of the break: 700 is the last width with two columns,
        // and one pixel more gives four.
        QTest::newRow("700") << 700 << 2;
        QTest::newRow("701") << 701 << 4;
    }

    void pageColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        TestContext ctx({});
        ThemePage page(PageContext{ctx.container(), {}});
        page.resize(width, 800);
        page.show();
        QTRY_COMPARE(page.columns(), columns);
    }

    void groupFilter_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("kids") << "groupChip_" + label(ThemeGroup::kids) << QStringList({"shadi", "fazaei"});
        // An empty list stands for the whole palette table and is expanded in the comparison.
        QTest::newRow("all") << "groupChip_all" << QStringList();
    }

    void groupFilter()
    {
        QFETCH(QString, chip);
        QFETCH(QStringList, ids);
        TestContext ctx({});
        ThemePage page(PageContext{ctx.container(), {}});
        // Starting from a third group, with five cards, means that both rows have to change the
        // filter in order to pass.
        page.setGroup(ThemeGroup::luxe);
        QCOMPARE(int(page.visibleCards().size()), 5);
        auto *button = page.findChild<QAbstractButton *>(chip);
        QVERIFY(button);
        button->click();
        button->click(); // the selected chip is never turned off
        QVERIFY(button->isChecked());
        QStringList shown;
        for (ThemeCard *card : page.visibleCards())
            shown << card->palette().id.toString();
        // The lists are compared in order as well, so the cards must follow the order of
        // appPalettes.
        QCOMPARE(shown, ids.isEmpty() ? QStringList([] {
                                             QStringList all;
                                             for (const auto &p : appPalettes)
                                                 all << p.id.toString();
                                             return all;
                                         }())
                                       : ids);
    }

    void selectionMarks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("autoMarked");
        QTest::addColumn<QString>("markedCard");
        QTest::newRow("auto") << "auto" << true << "";
        // An id without a palette marks nothing at all: neither the automatic row nor a card or
        // swatch.
        QTest::newRow("unknown id") << "no-such-palette" << false << "";
        QTest::newRow("shab") << "shab" << false << "shab";
    }

    void selectionMarks()
    {
        QFETCH(QString, stored);
        QFETCH(bool, autoMarked);
        QFETCH(QString, markedCard);
        TestContext ctx({.themeId = stored});
        ThemePage page(PageContext{ctx.container(), {}});
        // The page is not shown in this test, so isVisible() would be false for the mark in every
        // row. isHidden() reads the mark's own state instead.
        QCOMPARE(!page.findChild<QWidget *>("autoThemeCheck")->isHidden(), autoMarked);
        QStringList checked;
        for (auto *card : page.findChildren<ThemeCard *>())
            if (card->isChecked())
                checked << card->palette().id.toString();
        QCOMPARE(checked, markedCard.isEmpty() ? QStringList() : QStringList({markedCard}));

        ThemeSheet sheet(ctx.container(), [] {});
        QStringList marked;
        for (auto *swatch : sheet.swatches())
            if (swatch->isChecked())
                marked << swatch->objectName();
        QStringList expected;
        if (autoMarked)
            expected << "swatch_auto";
        if (!markedCard.isEmpty())
            expected << "swatch_" + markedCard;
        QCOMPARE(marked, expected);
    }

    void swatchColours()
    {
        const auto [monoFirst, monoSecond] = swatchColorsOf(*paletteById(u"mono"));
        // QColor::rgb() reports the colour as opaque, hence the leading 0xFF; only red, green and
        // blue are really compared.
        QCOMPARE(monoFirst.toQColor().rgb(), QRgb(0xFF000000));
        QCOMPARE(monoSecond.toQColor().rgb(), QRgb(0xFFFFFFFF));
        const auto [popFirst, popSecond] = swatchColorsOf(*paletteById(u"pop"));
        QCOMPARE(popFirst.toQColor().rgb(), QRgb(0xFF0038D1));
        QCOMPARE(popSecond.toQColor().rgb(), QRgb(0xFFD6001C));
    }

    void previewCardRadii()
    {
        TestContext ctx({});
        ThemeCard mono(ctx.container(), *paletteById(u"mono"));
        QCOMPARE(mono.outerRadius(), 2.0);
        QCOMPARE(mono.innerRadius(), 2.0);
        ThemeCard shadi(ctx.container(), *paletteById(u"shadi"));
        QCOMPARE(shadi.outerRadius(), 22.0);
        QCOMPARE(shadi.innerRadius(), 12.0);
        QCOMPARE(shadi.accessibleName(), QString("تم ") + paletteById(u"shadi")->name.toString());
    }

    void choosingAPaletteSelectsItAndKeepsTheViewsOpen()
    {
        TestContext ctx({});
        ThemePage page(PageContext{ctx.container(), {}});
        page.show();
        ThemeSheet sheet(ctx.container(), [] {});
        // The sheet is not shown, but click() works on an enabled button all the same. The choice
        // must then mark the card on the page too.
        sheet.findChild<QAbstractButton *>("swatch_neon_cyber")->click();
        QTRY_COMPARE(ctx.container().read(themeControllerProvider), QString("neon_cyber"));
        QVERIFY(page.findChild<ThemeCard *>("themeCard_neon_cyber")->isChecked());
        QVERIFY(sheet.findChild<QAbstractButton *>("swatch_neon_cyber")->isChecked());
        // Now the other direction, from the page back to "auto", and the page has to stay open
        // after both choices.
        page.findChild<QAbstractButton *>("autoThemeRow")->click();
        QTRY_COMPARE(ctx.container().read(themeControllerProvider), QString("auto"));
        QVERIFY(!page.findChild<QWidget *>("autoThemeCheck")->isHidden());
        QVERIFY(page.isVisible());
    }

    // A choice that cannot be saved still shows, and the user is told it was not kept.
    void aFailedSaveIsToldInASnackBar_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::newRow("palette card") << QStringLiteral("themeCard_shab");
        QTest::newRow("sheet swatch") << QStringLiteral("swatch_shab");
    }

    void aFailedSaveIsToldInASnackBar()
    {
        QFETCH(QString, picker);
        TestContext ctx({});
        const QString folder = QFileInfo(ctx.preferencesPath()).absolutePath();
        // With a plain file in the folder's place no file can be created under that path. Unlike
        // removed write permission, this also stops a process running as root.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QWidget window;
        window.resize(900, 700);
        auto *layout = new QVBoxLayout(&window);
        // Both pickers sit in one top-level window, the one whose snack bar is read below. The
        // layout hands them to that window, which deletes them.
        layout->addWidget(new ThemePage(PageContext{ctx.container(), {}}));
        layout->addWidget(new ThemeSheet(ctx.container(), [] {}));
        window.show();
        window.findChild<QAbstractButton *>(picker)->click();
        QTRY_VERIFY(platform::widgets::SnackBarHost::of(&window)->current());
        // The expected text comes from a StorageError holding just "x", so the match relies on
        // errorMessage wording such an error the same whatever text it carries.
        QCOMPARE(platform::widgets::SnackBarHost::of(&window)->current()->message(), errorMessage(std::make_exception_ptr(StorageError("x"))));
        QCOMPARE(ctx.container().read(themeControllerProvider), QString("shab"));
    }

    // A full disk while the palette is saved: the user is told, and the preferences saved before
    // (the token with them) are still whole on disk.
    void aFullDiskKeepsTheSavedPreferences()
    {
        TestContext ctx({.token = QStringLiteral("token-before"), .themeId = QStringLiteral("firoozeh")});
        const QByteArray before = contentsOf(ctx.preferencesPath());
        // Also proves that the file could be read: two empty results would make the comparison at
        // the end pass without meaning.
        QVERIFY(before.contains("token-before"));

        QWidget window;
        window.resize(900, 700);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new ThemePage(PageContext{ctx.container(), {}}));
        window.show();
        {
            // "token-before" and "shab" take 12 + 4 = 16 bytes before any key or separator, so the
            // full preferences cannot fit.
            const FullDisk full(16);
            window.findChild<QAbstractButton *>(QStringLiteral("themeCard_shab"))->click();
            // The wait belongs inside the block, since the save may still be running when click()
            // returns; with the limit lifted too early it could succeed.
            QTRY_VERIFY(platform::widgets::SnackBarHost::of(&window)->current());
        }
        QCOMPARE(platform::widgets::SnackBarHost::of(&window)->current()->message(),
                 errorMessage(std::make_exception_ptr(StorageError("x"))));
        // Compared byte for byte, so the old palette must still be there along with the token.
        QCOMPARE(contentsOf(ctx.preferencesPath()), before);
    }
};

QTEST_MAIN(TestThemePicker)
#include "test_theme_picker.moc"
