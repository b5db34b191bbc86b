/*
 * Checks a scrolling list that makes its row widgets late and keeps them by key, so that a reload
 * touches as little as possible. Most tests build a Fixture, hand it a vector of items, show the
 * window and wait until it is exposed before they read geometry or focus. The fixture's callbacks
 * count how often each id is created or updated, and those counts prove that rows were reused and
 * not rebuilt. Asking the list for a row makes it, while madeRow() only looks, so the tests on
 * late creation must pick the right one. One test leaves the item layer out and drives the list
 * with plain keys and a row factory.
 */
#include "platform/widgets/keyed_list_rows.h"
#include "platform/widgets/keyed_list_view.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <map>

using platform::widgets::KeyedListRows;
using platform::widgets::KeyedListView;

namespace {

// Equality covers the text as well as the id, so an item with the same id and another text counts
// as changed.
struct Item {
    int id = 0;
    QString text;
    bool operator==(const Item &) const = default;
};

// A row as the screens make them: a focusable card with a label in a layout.
class ItemRow : public QFrame {
public:
    explicit ItemRow(const Item &item) : _label(new QLabel(this))
    {
        // Strong focus lets a row take the keyboard focus, which the arrow key test needs.
        setFocusPolicy(Qt::StrongFocus);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        // Wrapping makes the height depend on the text and the width; the tests with long texts
        // rely on it to get taller rows.
        _label->setWordWrap(true);
        layout->addWidget(_label);
        display(item);
    }
    void display(const Item &item) { _label->setText(item.text); }
    QString text() const { return _label->text(); }

private:
    QLabel *_label;
};

// Ids equal positions, so data[i] and row(i) speak of the same item until a test reorders the
// list.
std::vector<Item> items(int count)
{
    std::vector<Item> list;
    for (int i = 0; i < count; ++i)
        list.push_back({i, QStringLiteral("ردیف %1").arg(i)});
    return list;
}

// A list in a window, with counters on its callbacks.
struct Fixture {
    Fixture()
    {
        window.resize(400, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new KeyedListView(&window);
        // Without the entrance, rows stand at their final place at once and positions can be
        // compared right away.
        list->setEntranceAnimated(false);
        list->setSpacing(8);
        layout->addWidget(list);
        rows = new KeyedListRows<Item>(list, {
            .key = [](const Item &item) { return QString::number(item.id); },
            .create = [this](const Item &item) { ++created[item.id]; return new ItemRow(item); },
            .update = [this](QWidget *row, const Item &item) { ++updated[item.id]; static_cast<ItemRow *>(row)->display(item); },
        });
    }

    // The id is turned into a key the same way as in the key callback. The cast holds because the
    // create callback makes nothing but ItemRow widgets.
    ItemRow *row(int id) const { return static_cast<ItemRow *>(list->row(QString::number(id))); }
    // Counts creations, not living rows: a row that was removed later stays in the sum.
    int totalCreated() const
    {
        int n = 0;
        for (const auto &[id, count] : created)
            n += count;
        return n;
    }
    QStringList keys() const
    {
        QStringList k;
        for (int i = 0; i < list->count(); ++i)
            k << list->keyAt(i);
        return k;
    }

    QWidget window;
    KeyedListView *list;
    KeyedListRows<Item> *rows;
    std::map<int, int> created;
    std::map<int, int> updated;
};

} // namespace

class TestKeyedListView : public QObject {
    Q_OBJECT

private slots:
    // Makes all 2000 rows, scrolls to the middle, reloads with three changed items, and then
    // checks that the widgets, the scroll position and the counters show no other work.
    void aReloadTouchesOnlyTheRowsThatChanged()
    {
        Fixture f;
        std::vector<Item> data = items(2000);
        f.rows->setItems(data);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QCOMPARE(f.list->count(), 2000);
        // Only the rows near the view are made; asking for a row makes it.
        QVERIFY2(f.totalCreated() < 100, qPrintable(QString::number(f.totalCreated())));

        // QPointer turns null when its widget is deleted, so a row that was rebuilt cannot pass by
        // landing on the same address. Asking for each row here also brings the number of
        // creations to exactly 2000.
        std::vector<QPointer<QWidget>> before;
        for (int i = 0; i < 2000; ++i)
            before.emplace_back(f.list->rowAt(i));
        QScrollBar *bar = f.list->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);

        // The reload answers the same list with three rows changed, one of them much longer.
        data[5].text = QStringLiteral("تغییر کرد");
        data[1000].text = QString(QStringLiteral("متن بلندی که چند خط می‌شود ")).repeated(20);
        data[1999].text = QStringLiteral("آخر");
        f.rows->setItems(data);
        QCoreApplication::processEvents();

        QCOMPARE(f.totalCreated(), 2000);
        // The whole map is compared, so an update of any other row, or a second update of these
        // three, fails as well.
        QCOMPARE(f.updated, (std::map<int, int>{{5, 1}, {1000, 1}, {1999, 1}}));
        for (int i = 0; i < 2000; ++i)
            QVERIFY2(f.list->rowAt(i) == before[std::size_t(i)], qPrintable(QString::number(i)));
        QCOMPARE(f.row(1000)->text(), data[1000].text);
        QCOMPARE(bar->value(), scrolled);

        // The longer row got its height and pushed the rows below it down.
        QTRY_VERIFY(f.row(1000)->height() > f.row(999)->height() * 2);
        // QRect::bottom() is y + height - 1, hence the 1. A row at y 100 with height 50 has its
        // bottom at 149, and with a spacing of 8 the next one starts at 158.
        QCOMPARE(f.row(1001)->y(), f.row(1000)->geometry().bottom() + 1 + f.list->spacing());
    }

    // Scrolling makes the rows that come into view; rows made above the view that are taller than
    // guessed do not move what is on screen.
    void rowsAreMadeAsTheyComeIntoView()
    {
        Fixture f;
        std::vector<Item> data = items(2000);
        // Rows 1000 to 1989 wrap over several lines while the last ten stay short, so heights
        // guessed from short rows are wrong further up.
        for (int i = 1000; i < 1990; ++i)
            data[std::size_t(i)].text = QString(QStringLiteral("ردیف بلندی که چند خط می‌شود ")).repeated(8);
        f.rows->setItems(data);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QScrollBar *bar = f.list->verticalScrollBar();
        // Guessed heights put the end a little off at first, as in any list that makes rows late.
        for (int attempt = 0; attempt < 10 && !f.list->madeRow(QStringLiteral("1999")); ++attempt) {
            // Rows made at the end replace guessed heights with real ones, which can move the
            // maximum; each attempt therefore jumps to the maximum as it is now.
            bar->setValue(bar->maximum());
            f.list->layoutNow();
        }
        QVERIFY(f.list->madeRow(QStringLiteral("1999")));
        QVERIFY2(f.totalCreated() < 400, qPrintable(QString::number(f.totalCreated())));
        QVERIFY(!f.list->madeRow(QStringLiteral("500")));

        // Wheel up a quarter screen at a time: whatever row is at the top of the view moves down by
        // exactly the step, however tall the rows made above it turn out.
        const int madeAtEnd = f.totalCreated();
        // Twelve steps of a quarter view make three views in all. With a viewport 600 px high,
        // that is 150 px a step and 1800 px together.
        const int step = f.list->viewport()->height() / 4;
        for (int turn = 0; turn < 12; ++turn) {
            QWidget *top = nullptr;
            // Finds the first made row whose top edge is at or below the top of the view. It goes
            // through madeRow(), because row() would create the rows that scrolling is meant to
            // create.
            for (int i = 0; i < f.list->count() && !top; ++i) {
                QWidget *row = f.list->madeRow(f.list->keyAt(i));
                if (row && row->mapTo(f.list->viewport(), QPoint()).y() >= 0)
                    top = row;
            }
            QVERIFY(top);
            const int before = top->mapTo(f.list->viewport(), QPoint()).y();
            bar->setValue(bar->value() - step);
            f.list->layoutNow();
            // A smaller scroll value moves the content down: a row at 20 must stand at 170 after a
            // step of 150, even if rows above it were made in between.
            QCOMPARE(top->mapTo(f.list->viewport(), QPoint()).y(), before + step);
        }
        QVERIFY(f.totalCreated() > madeAtEnd); // taller rows above were made on the way
        // The last row went far out of view and was still not made a second time.
        QCOMPARE(f.created[1999], 1);
    }

    // Goes from 0, 1, 2, 3, 4 to 4, 2, 7, 1: rows 0 and 3 go, 7 is new, and the others move
    // without being rebuilt.
    void rowsAreAddedRemovedAndReorderedByKey()
    {
        Fixture f;
        f.rows->setItems(items(5));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QPointer<QWidget> two = f.row(2);
        QPointer<QWidget> four = f.row(4);
        QPointer<QWidget> zero = f.row(0);

        f.rows->setItems({{4, "ردیف 4"}, {2, "ردیف 2"}, {7, "تازه"}, {1, "ردیف 1"}});
        QCOMPARE(f.keys(), (QStringList{"4", "2", "7", "1"}));
        QCOMPARE(f.list->row("4"), four.data());
        QCOMPARE(f.list->row("2"), two.data());
        QCOMPARE(f.created[7], 1);
        // Five rows from the first list and one for key 7.
        QCOMPARE(f.totalCreated(), 6);
        // The kept items carry the same texts that items() gave them, so moving a row alone must
        // not call update.
        QVERIFY(f.updated.empty());
        QVERIFY(!f.list->row("0"));
        QTRY_VERIFY(!zero); // deleted once control returns to the event loop
        // Placed in the new order, top to bottom.
        QVERIFY(f.row(4)->y() < f.row(2)->y());
        QVERIFY(f.row(2)->y() < f.row(7)->y());
        QVERIFY(f.row(7)->y() < f.row(1)->y());

        f.rows->setItems({{4, "ردیف 4"}, {4, "تکرار"}, {1, "ردیف 1"}});
        QCOMPARE(f.keys(), (QStringList{"4", "1"}));
        QVERIFY(f.updated.empty()); // the repeated key keeps its first value

        f.rows->setItems({});
        QCOMPARE(f.list->count(), 0);
        // An empty list keeps no height, neither from spacing nor from rows that were there
        // before.
        QCOMPARE(f.list->widget()->height(), 0);
    }

    void rowsNarrowerThanTheViewStandInItsMiddle()
    {
        Fixture f;
        f.list->setRowMargins(QMargins(10, 0, 30, 0));
        f.list->setMaxRowWidth(200);
        f.rows->setItems(items(2));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // 40 is the sum of the left and right margins. With a viewport 400 px wide, 360 remain,
        // and a row of 200 starts at 10 + 80 = 90.
        const int available = f.list->viewport()->width() - 40;
        QCOMPARE(f.row(1)->width(), 200);
        QCOMPARE(f.row(1)->x(), 10 + (available - 200) / 2);

        // QWIDGETSIZE_MAX is Qt's largest widget size and so works as no limit: the row fills the
        // width between the margins.
        f.list->setMaxRowWidth(QWIDGETSIZE_MAX);
        QCOMPARE(f.row(1)->width(), available);
        QCOMPARE(f.row(1)->x(), 10);
    }

    void arrowsHomeAndEndMoveBetweenRows_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("down") << 3 << int(Qt::Key_Down) << 4;
        QTest::newRow("up") << 3 << int(Qt::Key_Up) << 2;
        QTest::newRow("up at the top stays") << 0 << int(Qt::Key_Up) << 0;
        QTest::newRow("down at the bottom stays") << 49 << int(Qt::Key_Down) << 49;
        QTest::newRow("home") << 30 << int(Qt::Key_Home) << 0;
        QTest::newRow("end scrolls to the last row") << 0 << int(Qt::Key_End) << 49;
    }

    void arrowsHomeAndEndMoveBetweenRows()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        Fixture f;
        f.rows->setItems(items(50));
        f.window.show();
        // A widget has the keyboard focus only while its window is active, so the window is
        // activated before focus is set.
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.row(from)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(f.row(from)->hasFocus());

        // The key goes to the focused row and not to the list, so the way from a row to the list's
        // key handling is tested too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(f.row(to)->hasFocus());
        // The row's rectangle in viewport coordinates must lie inside the view completely; a row
        // that shows only in part fails.
        const QRect onScreen(f.row(to)->mapTo(f.list->viewport(), QPoint()), f.row(to)->size());
        QVERIFY(f.list->viewport()->rect().contains(onScreen));
    }

    void tabStillWalksTheControlsInShownOrder()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *list = new KeyedListView(&window);
        list->setEntranceAnimated(false);
        layout->addWidget(list);
        list->setRowFactory([](const QString &key) {
            auto *edit = new QLineEdit(key);
            edit->setObjectName(key);
            return edit;
        });
        list->setRows({"a", "b", "c"});
        // Changes the order after the first call, so Tab has to follow the order shown now and not
        // the one given first.
        list->setRows({"c", "a", "b"});
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->row("c")->setFocus(Qt::TabFocusReason);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("a"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("b"));
        // A control that uses the arrows itself keeps them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("b"));
    }

    void theFirstRowsEnterOnceAndLaterChangesDoNot()
    {
        Fixture f;
        // Has to be on before the first items arrive, since the entrance belongs to the first
        // rows.
        f.list->setEntranceAnimated(true);
        f.rows->setItems(items(100));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(f.list->isEntranceRunning());
        QVERIFY(f.row(0)->graphicsEffect());
        QVERIFY(!f.row(99)->graphicsEffect()); // below the fold
        QTRY_VERIFY_WITH_TIMEOUT(!f.list->isEntranceRunning(), 3000);
        QVERIFY(!f.row(0)->graphicsEffect());
        QCOMPARE(f.row(0)->y(), 0);

        std::vector<Item> more = items(101);
        // A copy, because pop_back() would leave a reference dangling. Moving the item with id 100
        // to the front gives 100, 0, 1 and so on up to 99.
        const Item fresh = more.back();
        more.pop_back();
        more.insert(more.begin(), fresh);
        f.rows->setItems(more);
        QVERIFY(!f.list->isEntranceRunning());
        QVERIFY(!f.row(100)->graphicsEffect());
    }

    void isAnAccessibleList()
    {
        Fixture f;
        f.rows->setItems(items(3));
        f.window.show();
        // The list role is expected on the inner widget that holds the rows, not on the scroll
        // area around it.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.list->widget());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
    }
};

QTEST_MAIN(TestKeyedListView)
#include "test_keyed_list_view.moc"
