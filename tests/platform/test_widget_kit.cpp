// Behaviour of the widget kit's controls, driven through real mouse and key events offscreen.

#include "platform/widgets/ratio_grid_layout.h"
#include "platform/widgets/after_frame.h"
#include "platform/widgets/animations.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/button.h"
#include "platform/widgets/cached_source_effect.h"
#include "platform/widgets/card.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/focus_path.h"
#include "platform/widgets/idle_work.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/navigation.h"
#include "platform/widgets/pull_to_refresh.h"
#include "platform/widgets/scroll_bar_style.h"
#include "platform/widgets/scroll_row.h"
#include "platform/widgets/segmented_button.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/snapshot_fade.h"
#include "platform/widgets/staged_column.h"
#include "platform/widgets/switch.h"
#include "platform/widgets/tab_view.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"
#include "platform/widgets/top_bar.h"

#include "tests/support/heartbeat.h"

#include <QAccessible>
#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>
#include <memory>

using namespace platform::widgets;

using ButtonStyleOf = ButtonStyle ButtonStyles::*;
using IconButtonStyleOf = IconButtonStyle IconButtonStyles::*;
Q_DECLARE_METATYPE(Button::Variant)
Q_DECLARE_METATYPE(ButtonStyleOf)
Q_DECLARE_METATYPE(IconButton::Variant)
Q_DECLARE_METATYPE(IconButtonStyleOf)

namespace nestara::test {

class WidgetKitTest : public QObject {
    Q_OBJECT

private:
    // A shown right-to-left window to host the control under test.
    std::unique_ptr<QWidget> window(QSize size = {480, 640})
    {
        auto w = std::make_unique<QWidget>();
        w->setLayoutDirection(Qt::RightToLeft);
        w->resize(size);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
        return w;
    }

    // Draws what is pending in `window` now, so the frame on screen shows its widgets as they are.
    static void drawPending(QWidget *window)
    {
        QCoreApplication::sendPostedEvents();
        window->repaint();
    }

    // Mouse events with explicit global positions: the sheet moves under the pointer while dragged.
    static void sendMouse(QWidget *target, QEvent::Type type, QPointF local, QPointF global, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Opaque colours that differ for every style and role, so a pixel tells which one painted it.
    static QColor distinct(int style, int role) { return QColor(30 + 50 * style, 20 + 40 * role, 90); }

    // Whether some pixel is exactly this colour, as the solid strokes of a label or icon are.
    static bool shows(const QImage &image, const QColor &color)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == color)
                    return true;
        return false;
    }

private slots:
    void buttonClicks_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("clicks");
        QTest::newRow("enabled") << true << false << 1;
        QTest::newRow("disabled") << false << false << 0;
        QTest::newRow("busy") << true << true << 0;
    }

    void buttonClicks()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, busy);
        QFETCH(int, clicks);
        auto host = window();
        auto *button = new Button(Button::Variant::Filled, QStringLiteral("ذخیره"), host.get());
        button->resize(button->sizeHint());
        button->show();
        button->setEnabled(enabled);
        button->setBusy(busy);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicked.count(), clicks * 2);
    }

    // A press, or a click by the mouse or Space, paints nothing of the window inside it (Qt's own
    // repaint there would paint everything waiting in the window, before the click's handlers
    // run); the next frame does. A click whose handler closes what holds the button ends well.
    void aPressOrAClickPaintsNothingInsideIt_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("press") << QStringLiteral("press");
        QTest::newRow("click") << QStringLiteral("click");
        QTest::newRow("click closing its holder") << QStringLiteral("closing click");
        QTest::newRow("space") << QStringLiteral("space");
    }
    void aPressOrAClickPaintsNothingInsideIt()
    {
        QFETCH(QString, gesture);
        struct Counting : QWidget {
            using QWidget::QWidget;
            int paints = 0;
            void paintEvent(QPaintEvent *) override { ++paints; }
        };
        auto host = window({240, 160});
        auto *other = new Counting(host.get());
        other->setGeometry(0, 100, 100, 40);
        other->show();
        auto *holder = new QWidget(host.get());
        holder->setGeometry(0, 0, 200, 80);
        auto *button = new Button(Button::Variant::Filled, QStringLiteral("خروج"), holder);
        button->resize(button->sizeHint());
        holder->show();
        button->setFocus();
        QTRY_VERIFY(other->paints > 0);
        QTest::qWait(50); // the first frames settled
        const QPointF centre = button->rect().center();
        if (gesture.endsWith(QLatin1String("click")))
            QTest::mousePress(button, Qt::LeftButton, {}, centre.toPoint());
        int paintsAtClick = -1;
        connect(button, &QAbstractButton::clicked, other, [&] { paintsAtClick = other->paints; });
        if (gesture == QLatin1String("closing click"))
            connect(button, &QAbstractButton::clicked, holder, [holder] { delete holder; });
        const QPointer<Button> pressed = button;
        other->update(); // waiting to be painted
        const int before = other->paints;
        if (gesture == QLatin1String("press"))
            QTest::mousePress(button, Qt::LeftButton, {}, centre.toPoint());
        else if (gesture.endsWith(QLatin1String("click")))
            QTest::mouseRelease(button, Qt::LeftButton, {}, centre.toPoint());
        else
            QTest::keyClick(button, Qt::Key_Space);
        if (gesture == QLatin1String("press")) {
            QCOMPARE(other->paints, before);
        } else {
            QCOMPARE(paintsAtClick, before);
        }
        QCOMPARE(pressed.isNull(), gesture == QLatin1String("closing click"));
        QTRY_VERIFY(other->paints > before);
        if (pressed)
            QCOMPARE(pressed->updatesEnabled(), true);
    }

    void multiLineFieldGrowsBetweenItsLineLimits()
    {
        auto host = window();
        auto *field = new TextField(QStringLiteral("دغدغه"), 2, 4, host.get());
        field->resize(320, field->sizeHint().height());
        field->show();
        QCOMPARE(field->visibleLines(), 2);
        const int twoLines = field->sizeHint().height();

        field->plainTextEdit()->setFocus();
        // Typed keys are ASCII only in Qt Test; the growth does not depend on the script.
        QTest::keyClicks(field->plainTextEdit(), QStringLiteral("one"));
        for (const char *line : {"two", "three"}) {
            QTest::keyClick(field->plainTextEdit(), Qt::Key_Return);
            QTest::keyClicks(field->plainTextEdit(), QString::fromUtf8(line));
        }
        QCOMPARE(field->visibleLines(), 3);
        QVERIFY(field->sizeHint().height() > twoLines);
        QCOMPARE(field->height(), field->sizeHint().height());

        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(field->plainTextEdit(), Qt::Key_Return);
            QTest::keyClicks(field->plainTextEdit(), QStringLiteral("more"));
        }
        QCOMPARE(field->visibleLines(), 4);
        const int fourLines = field->sizeHint().height();
        QTest::keyClick(field->plainTextEdit(), Qt::Key_Return);
        QCOMPARE(field->sizeHint().height(), fourLines);
        QCOMPARE(field->text().count(QLatin1Char('\n')), 7);

        field->setText(QString());
        QCOMPARE(field->visibleLines(), 2);
        QCOMPARE(field->sizeHint().height(), twoLines);
    }

    void errorLineAddsHeightAndDescribesTheEditor()
    {
        auto host = window();
        auto *field = new TextField(QStringLiteral("درآمد"), 1, 1, host.get());
        const int plain = field->sizeHint().height();
        field->setErrorText(QStringLiteral("مبلغ را به عدد وارد کنید."));
        QVERIFY(field->sizeHint().height() > plain);
        QCOMPARE(field->editor()->accessibleName(), QStringLiteral("درآمد"));
        QCOMPARE(field->editor()->accessibleDescription(), QStringLiteral("مبلغ را به عدد وارد کنید."));
        field->setErrorText({});
        QCOMPARE(field->sizeHint().height(), plain);
    }

    // A field without a label still names its editor (what has the focus): by the name given to the
    // field, else by its hint.
    void unlabelledFieldNamesItsEditor()
    {
        auto host = window();
        auto *field = new TextField({}, 4, 8, host.get());
        field->setHint(QStringLiteral("مثلاً: مسکن نداریم"));
        field->show();
        auto *editor = field->findChild<QPlainTextEdit *>();
        QVERIFY(editor);
        QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name), QStringLiteral("مثلاً: مسکن نداریم"));
        field->setAccessibleName(QStringLiteral("مشکل خانواده"));
        field->setFocus(Qt::TabFocusReason);
        QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name), QStringLiteral("مشکل خانواده"));
    }

    void filterChipTogglesAndChoiceChipsExcludeEachOther()
    {
        auto host = window();
        auto *filter = new FilterChip(QStringLiteral("مسکن"), host.get());
        filter->setGeometry(QRect(QPoint(8, 8), filter->sizeHint()));
        QTest::mouseClick(filter, Qt::LeftButton, {}, filter->rect().center());
        QVERIFY(filter->isChecked());
        QTest::mouseClick(filter, Qt::LeftButton, {}, filter->rect().center());
        QVERIFY(!filter->isChecked());

        auto *group = new QWidget(host.get());
        group->setGeometry(0, 100, 480, 60);
        auto *first = new ChoiceChip(QStringLiteral("همه"), group);
        auto *second = new ChoiceChip(QStringLiteral("تهران"), group);
        first->setGeometry(QRect(QPoint(0, 0), first->sizeHint()));
        second->setGeometry(QRect(QPoint(200, 0), second->sizeHint()));
        group->show();
        first->setChecked(true);
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        QVERIFY(second->isChecked());
        QVERIFY(!first->isChecked());
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        QVERIFY(second->isChecked());
    }

    // Arrows move along a row of independent chips in reading order (Left is forward in
    // right-to-left) without changing what is chosen; Space chooses.
    void arrowKeysMoveAlongARowOfChips()
    {
        auto host = window();
        auto *row = new QWidget(host.get());
        row->setGeometry(0, 0, 480, 60);
        std::vector<FilterChip *> chips;
        for (const char *label : {"همه", "سلامت", "آموزش"}) {
            chips.push_back(new FilterChip(QString::fromUtf8(label), row));
            chips.back()->setGeometry(QRect(QPoint(int(360 - 150 * (chips.size() - 1)), 0), chips.back()->sizeHint()));
        }
        row->show();
        chips[0]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chips[0], Qt::Key_Left);
        QVERIFY(chips[1]->hasFocus());
        QTest::keyClick(chips[1], Qt::Key_Left);
        QVERIFY(chips[2]->hasFocus());
        QTest::keyClick(chips[2], Qt::Key_Left); // the row's end: stays
        QVERIFY(chips[2]->hasFocus());
        QTest::keyClick(chips[2], Qt::Key_Right);
        QVERIFY(chips[1]->hasFocus());
        QVERIFY(!chips[1]->isChecked());
        QTest::keyClick(chips[1], Qt::Key_Space);
        QVERIFY(chips[1]->isChecked());
    }

    // A list's entrance fade replaces a card's press effect for a moment (a widget has one effect):
    // pressing the card afterwards, by key or pointer, still scales it instead of using a deleted one.
    void inkCardPressesAfterAnotherEffectReplacedItsOwn()
    {
        auto host = window();
        auto *card = new InkCard(host.get());
        card->setGeometry(10, 10, 200, 80);
        card->show();
        card->setGraphicsEffect(new QGraphicsOpacityEffect);
        card->setGraphicsEffect(nullptr);
        card->setFocus(Qt::TabFocusReason);
        QSignalSpy clicked(card, &QAbstractButton::clicked);
        QTest::keyPress(card, Qt::Key_Space);
        QTRY_COMPARE(card->pressScale(), 0.97);
        QTest::keyRelease(card, Qt::Key_Space);
        QTRY_COMPARE(card->pressScale(), 1.0);
        QCOMPARE(clicked.count(), 1);
        // Enter presses for a moment; the card does not stay pressed once the click is done.
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_COMPARE(clicked.count(), 2);
        QTRY_COMPARE(card->pressScale(), 1.0);
    }

    // A rebuilt tree gives the focus back to the control at the same place, or to the nearest one
    // when that control is hidden in the new tree.
    void focusPathSurvivesARebuild()
    {
        auto host = window();
        const auto build = [&host](bool likesShown) {
            auto *list = new QWidget(host.get());
            auto *column = new QVBoxLayout(list);
            for (int i = 0; i < 3; ++i) {
                auto *card = new QWidget(list);
                card->setObjectName(QStringLiteral("card"));
                auto *row = new QVBoxLayout(card);
                auto *header = new Button(Button::Variant::Text, QStringLiteral("داستان"), card);
                header->setObjectName(QStringLiteral("header"));
                auto *like = new Button(Button::Variant::Text, QStringLiteral("مفید بود"), card);
                like->setObjectName(QStringLiteral("like"));
                like->setVisible(likesShown);
                row->addWidget(header);
                row->addWidget(like);
                column->addWidget(card);
            }
            list->show();
            return list;
        };
        QWidget *old = build(true);
        QVERIFY(FocusPath::of(old).isEmpty());
        old->findChildren<QWidget *>(QStringLiteral("like")).at(1)->setFocus(Qt::TabFocusReason);
        const FocusPath path = FocusPath::of(old);
        QVERIFY(!path.isEmpty());

        QWidget *same = build(true);
        QVERIFY(path.restoreIn(same));
        QCOMPARE(QApplication::focusWidget(), same->findChildren<QWidget *>(QStringLiteral("like")).at(1));
        QWidget *collapsed = build(false);
        QVERIFY(path.restoreIn(collapsed));
        QCOMPARE(QApplication::focusWidget(), collapsed->findChildren<QWidget *>(QStringLiteral("header")).at(1));
    }

    void segmentedButtonSelection_data()
    {
        QTest::addColumn<bool>("clearable");
        QTest::addColumn<int>("afterSecondClick");
        QTest::addColumn<int>("emitted");
        QTest::newRow("single choice keeps it") << false << 1 << 1;
        QTest::newRow("clearable clears it") << true << -1 << 2;
    }

    void segmentedButtonSelection()
    {
        QFETCH(bool, clearable);
        QFETCH(int, afterSecondClick);
        QFETCH(int, emitted);
        auto host = window();
        auto *segmented = new SegmentedButton(host.get());
        segmented->setClearable(clearable);
        for (const char *label : {"فهرست", "نقشه", "هر دو"})
            segmented->addSegment(QString::fromUtf8(label));
        segmented->setGeometry(0, 0, 360, 44);
        QSignalSpy changed(segmented, &SegmentedButton::selectionChanged);
        QCOMPARE(segmented->selectedIndex(), -1);
        // The first segment sits at the start edge: the right in a right-to-left layout.
        QVERIFY(segmented->segment(0)->geometry().left() > segmented->segment(2)->geometry().left());

        Segment *map = segmented->segment(1);
        QTest::mouseClick(map, Qt::LeftButton, {}, map->rect().center());
        QCOMPARE(segmented->selectedIndex(), 1);
        QVERIFY(map->isChecked());
        QTest::mouseClick(map, Qt::LeftButton, {}, map->rect().center());
        QCOMPARE(segmented->selectedIndex(), afterSecondClick);
        QCOMPARE(map->isChecked(), afterSecondClick == 1);
        QCOMPARE(changed.count(), emitted);
    }

    void segmentedArrowKeysFollowReadingOrder()
    {
        auto host = window();
        auto *segmented = new SegmentedButton(host.get());
        segmented->addSegment(QStringLiteral("الف"));
        segmented->addSegment(QStringLiteral("ب"));
        segmented->setGeometry(0, 0, 300, 44);
        segmented->setSelectedIndex(0);
        segmented->segment(0)->setFocus();
        QTest::keyClick(segmented->segment(0), Qt::Key_Left); // towards the end in right-to-left
        QCOMPARE(segmented->selectedIndex(), 1);
    }

    void dropdownChoosesByKeyboard()
    {
        auto host = window();
        auto *city = new Dropdown(QStringLiteral("استان"), host.get());
        for (const char *name : {"تهران", "اصفهان", "فارس"})
            city->addItem(QString::fromUtf8(name), QString::fromUtf8(name));
        city->setGeometry(10, 10, 300, city->sizeHint().height());
        city->show();
        QSignalSpy activated(city, &Dropdown::activated);
        city->setFocus();
        QTest::keyClick(city, Qt::Key_Down);
        QCOMPARE(city->currentIndex(), 0);
        QCOMPARE(QAccessible::queryAccessibleInterface(city)->text(QAccessible::Value), QStringLiteral("تهران"));

        QTest::keyClick(city, Qt::Key_Space);
        QVERIFY(city->isMenuVisible());
        auto *menu = city->findChild<DropdownMenu *>();
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(city->currentIndex(), 1);
        QCOMPARE(city->currentData().toString(), QStringLiteral("اصفهان"));
        QCOMPARE(activated.count(), 2);
        QTRY_VERIFY(!city->isMenuVisible());

        city->setCurrentData(QStringLiteral("نامعلوم"));
        QCOMPARE(city->currentIndex(), -1);
    }

    // The chosen value starts where the label does, as a text field's text: at the right in a
    // right-to-left form, at the left in a left-to-right one; the arrow keeps the other end.
    void dropdownValueSitsAtTheStartEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left") << Qt::RightToLeft;
        QTest::newRow("left to right") << Qt::LeftToRight;
    }

    void dropdownValueSitsAtTheStartEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        auto host = window();
        host->setLayoutDirection(direction);
        auto *city = new Dropdown(QStringLiteral("استان"), host.get());
        city->addItem(QStringLiteral("تهران"), QStringLiteral("tehran"));
        city->setCurrentData(QStringLiteral("tehran"));
        const int width = 320;
        city->setGeometry(10, 10, width, city->sizeHint().height());
        city->show();
        const QImage image = city->grab().toImage();
        // The value's line runs through the middle of the box, below the floated label.
        const int y0 = image.height() / 2 - 4, y1 = image.height() / 2 + 8;
        const QColor ground = image.pixelColor(width / 2, image.height() / 2);
        int first = width, last = -1;
        for (int y = y0; y <= y1; ++y)
            for (int x = 48; x < width - 48; ++x) { // clear of the arrow at either end
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue()) > 120) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        QVERIFY2(last >= 0, "no value drawn");
        if (direction == Qt::RightToLeft)
            QVERIFY2(first > width / 2 && last > width - 60, qPrintable(QStringLiteral("ink %1..%2").arg(first).arg(last)));
        else
            QVERIFY2(last < width / 2 && first < 60, qPrintable(QStringLiteral("ink %1..%2").arg(first).arg(last)));
    }

    // A row of chips wider than its room says which end hides chips, and the keyboard reaches each
    // chip with the row following it, in either direction.
    void aScrollRowShowsItsHiddenEndsAndFollowsTheFocus_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left") << Qt::RightToLeft;
        QTest::newRow("left to right") << Qt::LeftToRight;
    }

    void aScrollRowShowsItsHiddenEndsAndFollowsTheFocus()
    {
        QFETCH(Qt::LayoutDirection, direction);
        auto host = window({300, 200});
        host->setLayoutDirection(direction);
        auto *chips = new QWidget;
        auto *line = new QHBoxLayout(chips);
        std::vector<FilterChip *> all;
        for (int i = 0; i < 12; ++i) {
            all.push_back(new FilterChip(QStringLiteral("دسته %1").arg(i)));
            line->addWidget(all.back());
        }
        auto *row = new ScrollRow(chips, host.get());
        row->setGeometry(0, 0, 300, row->height());
        row->show();
        const auto onScreen = [row](const QWidget *chip) {
            return row->viewport()->rect().contains(QRect(chip->mapTo(row->viewport(), QPoint()), chip->size()));
        };
        const auto edgeAt = [row](int x) {
            const QWidget *hit = row->childAt(x, row->height() / 2);
            return hit && hit->parentWidget() == row && hit != row->viewport();
        };
        const bool rtl = direction == Qt::RightToLeft;
        const int startX = rtl ? 290 : 10, endX = rtl ? 10 : 290;
        QVERIFY(onScreen(all.front()));
        QVERIFY(!row->hidesStart());
        QVERIFY(row->hidesEnd());
        QVERIFY(edgeAt(endX));
        QVERIFY(!edgeAt(startX));

        for (FilterChip *chip : all) {
            chip->setFocus(Qt::TabFocusReason);
            QVERIFY2(onScreen(chip), qPrintable(chip->text()));
        }
        QVERIFY(row->hidesStart());
        QVERIFY(!row->hidesEnd());
        QVERIFY(edgeAt(startX));
        QVERIFY(!edgeAt(endX));

        for (int i = 0; i < 10 && row->hidesStart(); ++i)
            QTest::mouseClick(row->childAt(startX, row->height() / 2), Qt::LeftButton);
        QVERIFY(!row->hidesStart());
        QVERIFY(onScreen(all.front()));
    }

    // A list longer than the menu scrolls: by the wheel, by the keys that move the highlight, and
    // to the current item when the menu opens; every item can then be pressed with the mouse.
    void dropdownMenuReachesEveryItem_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("wheel") << "wheel";
        QTest::newRow("keys") << "keys";
        QTest::newRow("opened on the last") << "current";
    }

    void dropdownMenuReachesEveryItem()
    {
        QFETCH(QString, how);
        auto host = window({480, 900});
        auto *city = new Dropdown(QStringLiteral("شهر"), host.get());
        for (int i = 1; i <= 12; ++i)
            city->addItem(QStringLiteral("شهر %1").arg(i), i);
        city->setGeometry(10, 10, 300, city->sizeHint().height());
        city->show();
        if (how == "current")
            city->setCurrentIndex(11);
        QTest::mouseClick(city, Qt::LeftButton, {}, city->rect().center());
        auto *menu = city->findChild<DropdownMenu *>();
        QVERIFY(menu && menu->isVisible());
        QVERIFY(menu->height() < 12 * 44); // shorter than its list
        if (how == "wheel") {
            for (int notch = 0; notch < 12; ++notch) {
                QWheelEvent wheel(QPointF(menu->rect().center()), menu->mapToGlobal(QPointF(menu->rect().center())), {},
                                  {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
                QApplication::sendEvent(menu, &wheel);
            }
        } else if (how == "keys") {
            for (int step = 0; step < 11; ++step)
                QTest::keyClick(menu, Qt::Key_Down);
        }
        // The bottom row of the menu is now the last item.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(menu->width() / 2, menu->height() - 8 - 22));
        QCOMPARE(city->currentIndex(), 11);
        QCOMPARE(city->currentData().toInt(), 12);
    }

    // Focus placed by the program (a page focusing its first control) is not highlighted; focus
    // the keyboard brings is.
    void onlyFocusTheUserBringsIsHighlighted()
    {
        auto host = window({200, 100});
        auto *before = new IconButton(QStringLiteral("home"), QStringLiteral("خانه"), host.get());
        auto *button = new IconButton(QStringLiteral("palette"), QStringLiteral("رنگ‌ها"), host.get());
        before->setGeometry(10, 10, 48, 48);
        button->setGeometry(100, 10, 48, 48);
        before->show();
        button->show();
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::OtherFocusReason);
        QVERIFY(button->hasFocus());
        QCOMPARE(button->grab().toImage(), plain);
        // Given while the window was in the back, it arrives as the window comes to the front.
        QFocusEvent returned(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(button, &returned);
        QCOMPARE(button->grab().toImage(), plain);
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        QVERIFY(button->grab().toImage() != plain);
    }

    // Each destination is a Tab stop of its own (not only the selected one, as in a radio group),
    // and Enter chooses it as Space and a click do.
    void navigationDestinationsAreTabStopsChosenByEnter()
    {
        auto host = window();
        const std::vector<NavigationDestination> destinations = {
            {QStringLiteral("خانه"), QStringLiteral("home"), QStringLiteral("home")},
            {QStringLiteral("خدمات"), QStringLiteral("map"), QStringLiteral("map")},
            {QStringLiteral("خانواده"), QStringLiteral("group"), QStringLiteral("group")}};
        auto *rail = new NavigationRail(destinations, host.get());
        rail->setGeometry(0, 0, 88, 400);
        rail->show();
        rail->setSelectedIndex(0);
        QSignalSpy chosen(rail, &NavigationDestinations::destinationSelected);
        rail->item(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rail->item(0), Qt::Key_Tab);
        QVERIFY(rail->item(1)->hasFocus());
        QTest::keyClick(rail->item(1), Qt::Key_Tab);
        QVERIFY(rail->item(2)->hasFocus());

        QTest::keyClick(rail->item(2), Qt::Key_Return);
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toInt(), 2);
        QTest::keyClick(rail->item(2), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(rail->item(1)->hasFocus());
    }

    void tabsFollowClicksAndSwipes()
    {
        auto host = window({400, 300});
        auto *tabs = new TabView(host.get());
        for (const char *label : {"مقاله‌ها", "تجربه‌ها", "بازارچه"})
            tabs->addTab(new QWidget, QString::fromUtf8(label));
        tabs->setGeometry(host->rect());
        tabs->show();
        QCOMPARE(tabs->currentIndex(), 0);
        Tab *third = tabs->bar()->tab(2);
        QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
        QCOMPARE(tabs->currentIndex(), 2);
        QVERIFY(third->isChecked());
        QTRY_COMPARE(tabs->pages()->page(2)->x(), 0); // the pages have slid into place

        // Right to left, the next page lies to the left: dragging the content right reveals it,
        // dragging it left goes back.
        SwipePages *pages = tabs->pages();
        const auto drag = [pages](int dx) {
            const QPointF start(200, 100), end(200 + dx, 100);
            sendMouse(pages, QEvent::MouseButtonPress, start, pages->mapToGlobal(start), Qt::LeftButton);
            sendMouse(pages, QEvent::MouseMove, end, pages->mapToGlobal(end), Qt::LeftButton);
            sendMouse(pages, QEvent::MouseButtonRelease, end, pages->mapToGlobal(end), Qt::NoButton);
        };
        drag(-150);
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(tabs->bar()->tab(1)->isChecked());
        drag(40); // less than a quarter of a page: stays
        QCOMPARE(tabs->currentIndex(), 1);
        drag(150);
        QCOMPARE(tabs->currentIndex(), 2);
    }

    // The kit's scroll bar: thin, without arrows, at the start edge (the left, right to left), the
    // thumb widening under the pointer; no bar at all where nothing scrolls.
    void scrollBarsAreThinAndWidenUnderThePointer()
    {
        auto host = window({300, 300});
        ScrollBarStyle style;
        auto *area = new QScrollArea(host.get());
        area->setStyle(&style);
        area->verticalScrollBar()->setStyle(&style);
        style.polish(area->verticalScrollBar());
        auto *content = new QWidget;
        content->setMinimumSize(200, 1200);
        area->setWidget(content);
        area->setGeometry(host->rect());
        area->show();
        QScrollBar *bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->width(), ScrollBarStyle::kExtent);
        QVERIFY(bar->x() < area->viewport()->x()); // on the left
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.pageStep = bar->pageStep();
        option.sliderPosition = bar->value();
        QVERIFY(style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).isEmpty());
        QCOMPARE(style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar), bar->rect());

        // The painted thumb: how many columns of the bar carry paint, at rest and under the pointer.
        QVERIFY(bar->testAttribute(Qt::WA_Hover));
        const auto paintedColumns = [&](QStyle::State state) {
            QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QStyleOptionSlider drawn = option;
            drawn.state = state;
            QPainter painter(&image);
            style.drawComplexControl(QStyle::CC_ScrollBar, &drawn, &painter, bar);
            painter.end();
            int columns = 0;
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixelColor(x, y).alpha() > 0) {
                        ++columns;
                        break;
                    }
            return columns;
        };
        QCOMPARE(paintedColumns(QStyle::State_Enabled), ScrollBarStyle::kThinThumb);
        QCOMPARE(paintedColumns(QStyle::State_Enabled | QStyle::State_MouseOver), ScrollBarStyle::kWideThumb);

        option.maximum = option.minimum; // nothing to scroll
        QCOMPARE(paintedColumns(QStyle::State_Enabled | QStyle::State_MouseOver), 0);
    }

    void accessibleRolesAndStates()
    {
        auto host = window();
        auto *toggle = new Switch(host.get());
        toggle->setText(QStringLiteral("فقط موارد قابل دریافت"));
        toggle->setChecked(true);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(toggle);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::CheckBox);
        QVERIFY(a->state().checked);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("فقط موارد قابل دریافت"));

        auto *segmented = new SegmentedButton(host.get());
        segmented->addSegment(QStringLiteral("فهرست"));
        QCOMPARE(QAccessible::queryAccessibleInterface(segmented->segment(0))->role(), QAccessible::RadioButton);

        auto *icon = new IconButton(QStringLiteral("search"), QStringLiteral("جستجو"), host.get());
        QCOMPARE(QAccessible::queryAccessibleInterface(icon)->text(QAccessible::Name), QStringLiteral("جستجو"));
    }

    void bottomSheetCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("escape") << "escape" << true;
        QTest::newRow("click outside") << "outside" << true;
        QTest::newRow("drag down") << "drag" << true;
        QTest::newRow("click inside") << "inside" << false;
        QTest::newRow("short drag") << "nudge" << false;
    }

    void bottomSheetCloses()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        auto host = window({600, 700});
        auto *content = new QLabel(QStringLiteral("جزئیات"));
        content->setMinimumHeight(200);
        QPointer<BottomSheet> sheet = BottomSheet::open(host.get(), content, QStringLiteral("جزئیات مرکز"));
        QSignalSpy dismissed(sheet.data(), &BottomSheet::dismissed);
        QWidget *panel = sheet->panel();
        const auto atRest = [&] { return std::abs(panel->geometry().bottom() - (sheet->height() - 1)) <= 1; };
        QTRY_VERIFY(atRest()); // slid up
        // Centred, at most 640 wide, as tall as its content.
        QCOMPARE(panel->width(), 600);
        QVERIFY(panel->height() >= 200);

        const QPoint inPanel = panel->rect().center();
        if (how == "escape") {
            QTest::keyClick(panel, Qt::Key_Escape);
        } else if (how == "outside") {
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        } else if (how == "inside") {
            QTest::mouseClick(panel, Qt::LeftButton, {}, inPanel);
        } else {
            // A slow drag (not a flick) by half the sheet, or by a few pixels.
            const int distance = how == "drag" ? panel->height() / 2 : 12;
            const QPointF start(inPanel.x(), 10), global = panel->mapToGlobal(start);
            sendMouse(panel, QEvent::MouseButtonPress, start, global, Qt::LeftButton);
            sendMouse(panel, QEvent::MouseMove, start, global + QPointF(0, distance), Qt::LeftButton);
            QTest::qWait(400);
            sendMouse(panel, QEvent::MouseButtonRelease, start, global + QPointF(0, distance), Qt::NoButton);
        }
        if (closes) {
            QTRY_COMPARE(dismissed.count(), 1);
        } else {
            QTRY_VERIFY(atRest()); // slid back
            QCOMPARE(dismissed.count(), 0);
        }
        QTRY_COMPARE(sheet.isNull(), closes);
    }

    void snackBarsShowOneAtATime()
    {
        auto host = window();
        SnackBarHost *snacks = SnackBarHost::of(host.get());
        QCOMPARE(SnackBarHost::of(host.get()), snacks);
        snacks->show(QStringLiteral("اول"), 150);
        snacks->show(QStringLiteral("دوم"), 150);
        QVERIFY(snacks->current());
        QCOMPARE(snacks->current()->message(), QStringLiteral("اول"));
        QCOMPARE(snacks->pending(), 1);
        QCOMPARE(host->findChildren<SnackBar *>().size(), 1);
        QTRY_VERIFY(snacks->current() && snacks->current()->message() == QStringLiteral("دوم"));
        QCOMPARE(snacks->pending(), 0);
        QTRY_VERIFY(!snacks->current());
        QTRY_COMPARE(host->findChildren<SnackBar *>().size(), 0);
    }

    void pullToRefreshByDragAndByF5()
    {
        auto host = window();
        auto *area = new QScrollArea;
        area->setWidget(new QLabel(QStringLiteral("فهرست")));
        auto *refresh = new PullToRefresh(area, host.get());
        refresh->setGeometry(host->rect());
        refresh->show();
        QSignalSpy requested(refresh, &PullToRefresh::refreshRequested);

        QWidget *viewport = area->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 220), viewport->mapToGlobal(QPointF(100, 220)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QVERIFY(refresh->pullDistance() >= PullToRefresh::kThreshold);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 220));
        QCOMPARE(requested.count(), 1);
        QVERIFY(refresh->isRefreshing());

        refresh->setRefreshing(false);
        area->setFocus();
        QTest::keyClick(area, Qt::Key_F5);
        QCOMPARE(requested.count(), 2);
    }

    void flowLayoutWrapsFromTheStartEdge()
    {
        auto host = window();
        auto *box = new QWidget(host.get());
        auto *flow = new FlowLayout(box, 10, 6);
        std::vector<QWidget *> items;
        for (int i = 0; i < 3; ++i) {
            auto *item = new QWidget;
            item->setFixedSize(100, 30);
            flow->addWidget(item);
            items.push_back(item);
        }
        box->setGeometry(0, 0, 230, flow->heightForWidth(230));
        box->show();
        QCOMPARE(flow->heightForWidth(230), 30 + 6 + 30);
        QCOMPARE(items[0]->geometry(), QRect(130, 0, 100, 30));
        QCOMPARE(items[1]->geometry(), QRect(20, 0, 100, 30));
        QCOMPARE(items[2]->geometry(), QRect(130, 36, 100, 30));
    }

    // Every control's size comes from its metrics in the theme, and a cached size hint follows a
    // theme that changes them: each control grows by exactly what its metrics grew by.
    void sizeHintsFollowTheThemesMetrics()
    {
        auto host = window();
        auto *column = new QVBoxLayout(host.get());
        auto *button = new Button(Button::Variant::Filled, QStringLiteral("ادامه"));
        auto *textButton = new Button(Button::Variant::Text, QStringLiteral("انصراف"));
        auto *chip = new FilterChip(QStringLiteral("کودک"));
        auto *icon = new IconButton(QStringLiteral("close"), QStringLiteral("بستن"));
        auto *field = new TextField(QStringLiteral("نام"));
        auto *tile = new ListTile(QStringLiteral("عنوان"), QStringLiteral("توضیح"));
        auto *bar = new TopBar(QStringLiteral("خانه"));
        auto *toggle = new Switch;
        for (QWidget *w : std::initializer_list<QWidget *>{button, textButton, chip, icon, field, tile, bar, toggle})
            column->addWidget(w);
        QCoreApplication::processEvents(); // children added to a shown window show on the next turn
        const auto hints = [&] {
            return std::vector<QSize>{button->sizeHint(), textButton->sizeHint(), chip->sizeHint(), icon->sizeHint(),
                                      field->sizeHint(),  tile->sizeHint(),       bar->sizeHint(),  toggle->sizeHint()};
        };
        const ThemeData &base = ThemeScope::of(nullptr);
        ThemeScope::apply(host.get(), std::make_shared<const ThemeData>(base));
        const std::vector<QSize> before = hints();

        auto roomy = std::make_shared<ThemeData>(base);
        roomy->buttons.filled.metrics.height += 8;
        roomy->buttons.filled.metrics.padding += 5;
        roomy->buttons.text.metrics.padding += 3;
        roomy->chip.metrics.height += 6;
        roomy->chip.metrics.padding += 2;
        roomy->iconButtons.standard.metrics.size += 4;
        roomy->field.labelRoom += 10;
        roomy->listTile.heightWithSubtitle += 40;
        roomy->topBar.height += 12;
        roomy->switchStyle.metrics.target += QSize(2, 2);
        ThemeScope::apply(host.get(), roomy);
        const std::vector<QSize> after = hints();
        const std::vector<QSize> grown{{10, 8}, {6, 0}, {4, 6}, {4, 4}, {0, 10}, {0, 40}, {0, 12}, {2, 2}};
        for (std::size_t i = 0; i < grown.size(); ++i)
            QCOMPARE(after[i] - before[i], grown[i]);
        QCOMPARE(bar->height(), before[6].height() + 12);
    }

    // Painting reads the same metrics: a button whose box fills its whole target paints its top row.
    void paintingFollowsTheThemesMetrics()
    {
        auto host = window();
        auto *button = new Button(Button::Variant::Filled, QStringLiteral("ادامه"), host.get());
        auto theme = std::make_shared<ThemeData>(ThemeScope::of(nullptr));
        theme->controlRadius = 0;
        ThemeScope::apply(host.get(), theme);
        button->resize(button->sizeHint());
        const auto topRow = [&] { return button->grab().toImage().pixelColor(button->width() / 2, 1); };
        QVERIFY(topRow().rgb() != theme->buttons.filled.background.rgb()); // a 40 px box centred in a 48 px target
        auto full = std::make_shared<ThemeData>(*theme);
        ButtonMetrics &metrics = full->buttons.filled.metrics;
        metrics.boxHeight = metrics.height;
        ThemeScope::apply(host.get(), full);
        QCOMPARE(topRow().rgb(), full->buttons.filled.background.rgb());
    }

    void buttonVariantsPaintWithTheirOwnStyle_data()
    {
        QTest::addColumn<Button::Variant>("variant");
        QTest::addColumn<ButtonStyleOf>("style");
        QTest::addColumn<bool>("enabled");
        for (const bool enabled : {true, false}) {
            const char *state = enabled ? "enabled" : "disabled";
            QTest::addRow("filled, %s", state) << Button::Variant::Filled << &ButtonStyles::filled << enabled;
            QTest::addRow("tonal, %s", state) << Button::Variant::Tonal << &ButtonStyles::tonal << enabled;
            QTest::addRow("outlined, %s", state) << Button::Variant::Outlined << &ButtonStyles::outlined << enabled;
            QTest::addRow("text, %s", state) << Button::Variant::Text << &ButtonStyles::text << enabled;
        }
    }

    // Given four styles of distinct colours, a button paints its variant's fill, outline and label.
    void buttonVariantsPaintWithTheirOwnStyle()
    {
        QFETCH(Button::Variant, variant);
        QFETCH(ButtonStyleOf, style);
        QFETCH(bool, enabled);
        auto theme = std::make_shared<ThemeData>(ThemeScope::of(nullptr));
        theme->controlRadius = 0;
        ButtonStyles &styles = theme->buttons;
        int n = 0;
        for (ButtonStyle *each : {&styles.filled, &styles.tonal, &styles.outlined, &styles.text}) {
            const auto colour = [&](int role) { return distinct(n, role); };
            // One size and, with the zero radius, square corners for all: only the colours differ.
            *each = {colour(0), colour(1), colour(2), colour(3), {colour(4), 3}, colour(5), ButtonMetrics{}};
            ++n;
        }
        auto host = window();
        ThemeScope::apply(host.get(), theme);
        auto *button = new Button(variant, QStringLiteral("ادامه"), host.get());
        button->setEnabled(enabled);
        button->resize(button->sizeHint());
        const QImage image = button->grab().toImage();
        const ButtonStyle &expected = styles.*style;
        const int middle = button->height() / 2;
        QCOMPARE(image.pixelColor(1, middle), enabled ? expected.outline.color : expected.disabledOutline);
        QCOMPARE(image.pixelColor(6, middle), enabled ? expected.background : expected.disabledBackground);
        QVERIFY(shows(image, enabled ? expected.foreground : expected.disabledForeground));
    }

    void iconButtonVariantsPaintWithTheirOwnStyle_data()
    {
        QTest::addColumn<IconButton::Variant>("variant");
        QTest::addColumn<IconButtonStyleOf>("style");
        QTest::addColumn<bool>("enabled");
        for (const bool enabled : {true, false}) {
            const char *state = enabled ? "enabled" : "disabled";
            QTest::addRow("standard, %s", state) << IconButton::Variant::Standard << &IconButtonStyles::standard << enabled;
            QTest::addRow("filled, %s", state) << IconButton::Variant::Filled << &IconButtonStyles::filled << enabled;
            QTest::addRow("tonal, %s", state) << IconButton::Variant::Tonal << &IconButtonStyles::tonal << enabled;
        }
    }

    // The same for icon buttons: the fill around the icon and the icon's colour.
    void iconButtonVariantsPaintWithTheirOwnStyle()
    {
        QFETCH(IconButton::Variant, variant);
        QFETCH(IconButtonStyleOf, style);
        QFETCH(bool, enabled);
        auto theme = std::make_shared<ThemeData>(ThemeScope::of(nullptr));
        IconButtonStyles &styles = theme->iconButtons;
        int n = 0;
        for (IconButtonStyle *each : {&styles.standard, &styles.filled, &styles.tonal}) {
            const auto colour = [&](int role) { return distinct(n, role); };
            *each = {colour(0), colour(1), colour(2), colour(3), IconButtonMetrics{}};
            ++n;
        }
        auto host = window();
        ThemeScope::apply(host.get(), theme);
        auto *button = new IconButton(QStringLiteral("close"), QStringLiteral("بستن"), host.get());
        button->setVariant(variant);
        button->setEnabled(enabled);
        button->resize(button->sizeHint());
        const QImage image = button->grab().toImage();
        const IconButtonStyle &expected = styles.*style;
        // Inside the circle, above the icon.
        QCOMPARE(image.pixelColor(button->width() / 2, 6), enabled ? expected.background : expected.disabledBackground);
        QVERIFY(shows(image, enabled ? expected.foreground : expected.disabledForeground));
    }

    void textSizeHintFollowsItsTextAndTheme()
    {
        auto host = window();
        auto *text = new Text(QStringLiteral("کوتاه"), &TextTheme::bodyMedium, host.get());
        ThemeScope::apply(host.get(), std::make_shared<const ThemeData>(ThemeScope::of(nullptr)));
        const QSize shortHint = text->sizeHint();
        QCOMPARE(text->sizeHint(), shortHint);
        text->setText(QStringLiteral("متنی بلندتر از قبل"));
        const QSize longHint = text->sizeHint();
        QVERIFY(longHint.width() > shortHint.width());
        auto large = std::make_shared<ThemeData>(ThemeScope::of(nullptr));
        large->text.bodyMedium.size *= 2;
        ThemeScope::apply(host.get(), large);
        QVERIFY(text->sizeHint().height() > longHint.height());
        QVERIFY(text->heightForWidth(40) > text->heightForWidth(400));
    }

    // A text that fits its hint's width has one line per paragraph, at most its line limit; a
    // paragraph wider than the hint's width wraps, and the hint is as tall as those lines.
    void textSizeHintCountsParagraphsAndWrapsLongOnes()
    {
        auto host = window();
        ThemeScope::apply(host.get(), std::make_shared<const ThemeData>(ThemeScope::of(nullptr)));
        auto *text = new Text(QStringLiteral("کوتاه"), &TextTheme::bodyMedium, host.get());
        const int line = text->sizeHint().height();
        text->setText(QStringLiteral("سطر اول\nسطر دوم\nسطر سوم"));
        QCOMPARE(text->sizeHint().height(), text->heightForWidth(text->sizeHint().width()));
        QVERIFY(std::abs(text->sizeHint().height() - 3 * line) <= 1);
        text->setMaxLines(2);
        QVERIFY(std::abs(text->sizeHint().height() - 2 * line) <= 1);
        text->setMaxLines(0);
        text->setText(QString(40, QChar(u'خ')) + QStringLiteral(" ") + QStringLiteral("خانواده ").repeated(30));
        const QSize wide = text->sizeHint();
        QVERIFY(wide.width() <= 481);
        QVERIFY(wide.height() >= 2 * line);
        QCOMPARE(wide.height(), text->heightForWidth(wide.width()));
    }

    // A text cut by its line limit ends in the ellipsis, at its end: the left in a right-to-left
    // text. Three small dots on the baseline, leftmost, and nothing of them in the uncut text.
    void anElidedTextEndsInTheEllipsis_data()
    {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("elided");
        QTest::newRow("cut to one line") << 1 << true;
        QTest::newRow("all its lines") << 0 << false;
    }

    void anElidedTextEndsInTheEllipsis()
    {
        QFETCH(int, maxLines);
        QFETCH(bool, elided);
        auto host = window();
        ThemeScope::apply(host.get(), std::make_shared<const ThemeData>(ThemeScope::of(nullptr)));
        auto *text = new Text(QStringLiteral("وام ودیعه مستأجران و طرح‌های ملی مسکن ویژه خانواده‌های دارای فرزند"),
                              &TextTheme::bodyMedium, host.get());
        text->setColor(Qt::black);
        text->setMaxLines(maxLines);
        text->setGeometry(0, 0, 160, text->heightForWidth(160));
        text->show();
        QImage image(text->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        text->render(&image);
        // The first line's runs of inked columns, from the left edge.
        const int lineHeight = std::min(image.height(), text->sizeHint().height());
        std::vector<std::pair<int, int>> runs; // first and last column
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            for (int y = 0; y < lineHeight && !ink; ++y)
                ink = qGray(image.pixel(x, y)) < 160;
            if (ink && (runs.empty() || runs.back().second != x - 1))
                runs.push_back({x, x});
            else if (ink)
                runs.back().second = x;
        }
        QVERIFY(runs.size() >= 4);
        const bool threeDots = std::all_of(runs.begin(), runs.begin() + 3, [](const auto &run) { return run.second - run.first <= 3; })
                               && runs[2].second - runs[0].first <= 16;
        QCOMPARE(threeDots, elided);
    }

    // The remembered theme of a widget follows a new theme, a move to another tree, a nearer
    // scope and the scope's end.
    void themeLookupFollowsTheTree()
    {
        QWidget first, second;
        auto themeA = std::make_shared<ThemeData>(), themeB = std::make_shared<ThemeData>();
        auto themeC = std::make_shared<ThemeData>(), themeD = std::make_shared<ThemeData>();
        ThemeScope::apply(&first, themeA);
        ThemeScope::apply(&second, themeB);
        auto *middle = new QWidget(&first);
        auto *leaf = new QWidget(middle);
        ThemeLookup lookup;
        QCOMPARE(&lookup.of(leaf), themeA.get());
        ThemeScope::apply(&first, themeC);
        QCOMPARE(&lookup.of(leaf), themeC.get());
        middle->setParent(&second);
        QCOMPARE(&lookup.of(leaf), themeB.get());
        ThemeScope::apply(middle, themeD);
        QCOMPARE(&lookup.of(leaf), themeD.get());
        delete middle->findChild<ThemeScope *>();
        QCOMPARE(&lookup.of(leaf), themeB.get());
        leaf->setParent(nullptr);
        QCOMPARE(&lookup.of(leaf), &ThemeScope::of(nullptr));
        delete leaf;
    }

    // Switched off, motion ends at once in the state it would have ended in.
    void animationsSwitchedOffEndAtOnce()
    {
        const Animations::Scope still(false);
        QVariantAnimation fade;
        fade.setStartValue(0.0);
        fade.setEndValue(1.0);
        fade.setDuration(500);
        QSignalSpy finished(&fade, &QAbstractAnimation::finished);
        Animations::start(fade);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(fade.currentValue().toReal(), 1.0);
        QCOMPARE(fade.state(), QAbstractAnimation::Stopped);

        QVariantAnimation spinner; // endless: indicators keep running
        spinner.setDuration(500);
        spinner.setLoopCount(-1);
        Animations::start(spinner);
        QCOMPARE(spinner.state(), QAbstractAnimation::Running);

        auto host = window({600, 700});
        QVERIFY(!SnapshotFade::start(host.get(), std::chrono::milliseconds(300)));
        QPointer<BottomSheet> sheet = BottomSheet::open(host.get(), new QLabel(QStringLiteral("جزئیات")));
        QVERIFY(std::abs(sheet->panel()->geometry().bottom() - (sheet->height() - 1)) <= 1); // already up
        QSignalSpy dismissed(sheet.data(), &BottomSheet::dismissed);
        sheet->dismiss();
        QCOMPARE(dismissed.count(), 1);
        QTRY_VERIFY(sheet.isNull());

        auto *row = new SwitchRow(QStringLiteral("اعلان‌ها"), {}, host.get());
        row->resize(row->sizeHint());
        row->show();
        auto *toggle = row->findChild<Switch *>();
        const auto thumbSide = [&] {
            // The thumb is the widest blob of the thumb colour; find which half holds it.
            const QImage image = toggle->grab().toImage();
            const QColor on = ThemeScope::of(toggle).switchStyle.thumbOn;
            int left = 0, right = 0;
            for (int x = 0; x < image.width(); ++x)
                (x < image.width() / 2 ? left : right) += image.pixelColor(x, image.height() / 2).rgb() == on.rgb();
            return right - left;
        };
        toggle->setChecked(true);
        // Right to left, "on" is the left end; reached without waiting.
        QVERIFY(thumbSide() < 0);
    }

    // Shadows are blurred once per size and look: equal cards share one picture, and it stays
    // cached for the next time that look is shown.
    void cardShadowsAreBlurredOncePerSizeAndLook()
    {
        QPixmapCache::clear();
        auto host = window();
        auto theme = std::make_shared<ThemeData>(ThemeScope::of(nullptr));
        theme->cardShadows = {{QColor(0, 0, 0, 40), {0, 4}, 12, 0}};
        ThemeScope::apply(host.get(), theme);
        auto *a = new Card(host.get());
        auto *b = new Card(host.get());
        a->setGeometry(10, 10, 200, 100);
        b->setGeometry(10, 200, 200, 100);
        a->show();
        b->show();
        const QImage pictureA = a->grab().toImage(), pictureB = b->grab().toImage();
        QCOMPARE(pictureA, pictureB);
        const QMargins room = shadowRoom(theme->cardShadows);
        const QRectF bounds(0, 0, 200, 100);
        const QString key = SoftShadow::cacheKey(bounds.marginsRemoved(room.toMarginsF()), theme->radius,
                                                 theme->cardShadows, bounds, a->devicePixelRatioF());
        QPixmap cached;
        QVERIFY(QPixmapCache::find(key, &cached));
        // Another look blurs another picture; the first stays cached for switching back.
        auto other = std::make_shared<ThemeData>(*theme);
        other->cardShadows.front().color = QColor(120, 0, 0, 40);
        ThemeScope::apply(host.get(), other);
        a->grab();
        QVERIFY(QPixmapCache::find(key, &cached));
        QVERIFY(QPixmapCache::find(SoftShadow::cacheKey(bounds.marginsRemoved(room.toMarginsF()), theme->radius,
                                                        other->cardShadows, bounds, a->devicePixelRatioF()),
                                   &cached));
    }

    // A palette that keeps the fonts only recolours text: the window is not laid out again. One
    // that brings another size is.
    void aNewPaletteRelaysOutTextOnlyForNewFonts()
    {
        auto host = window();
        auto theme = std::make_shared<ThemeData>(ThemeScope::of(nullptr));
        ThemeScope::apply(host.get(), theme);
        auto *column = new QVBoxLayout(host.get());
        auto *text = new Text(QStringLiteral("سلام، خانواده"), &TextTheme::bodyMedium);
        column->addWidget(text);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        const QSize before = text->sizeHint();
        struct LayoutRequests : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                count += event->type() == QEvent::LayoutRequest;
                return false;
            }
        } requests;
        host->installEventFilter(&requests);
        // What showing the window left to do is done before counting.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        requests.count = 0;

        auto recoloured = std::make_shared<ThemeData>(*theme);
        recoloured->scheme.onSurface = QColor(0x80, 0x10, 0x10);
        ThemeScope::apply(host.get(), recoloured);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(requests.count, 0);

        auto larger = std::make_shared<ThemeData>(*recoloured);
        larger->text.bodyMedium.size = 20;
        ThemeScope::apply(host.get(), larger);
        QCoreApplication::sendPostedEvents();
        QVERIFY(requests.count > 0);
        QVERIFY(text->sizeHint().width() > before.width());
    }

    void wideShadowsMatchTheFullBlur_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("shapeHeight"); // 0: the shape fits its bounds
        QTest::newRow("wide card") << QSizeF(640, 120) << 16.0 << 1.0 << 0.0;
        QTest::newRow("tall card, square corners") << QSizeF(90, 400) << 0.0 << 1.0 << 0.0;
        QTest::newRow("large card at 2x") << QSizeF(300, 260) << 24.0 << 2.0 << 0.0;
        QTest::newRow("fractional ratio") << QSizeF(333, 141) << 12.0 << 1.25 << 0.0;
        QTest::newRow("small chip, nothing to stretch") << QSizeF(40, 30) << 15.0 << 1.0 << 0.0;
        QTest::newRow("no width yet") << QSizeF(-40, 30) << 15.0 << 1.0 << 0.0;
        QTest::newRow("reaching below its bounds") << QSizeF(440, 60) << 24.0 << 1.0 << 258.0;
    }

    // Long shapes are blurred narrow and widened; the widened picture must be the one a full blur
    // gives, or cards would show seams or lose their shadow's corners.
    void wideShadowsMatchTheFullBlur()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, radius);
        QFETCH(qreal, ratio);
        QFETCH(qreal, shapeHeight);
        const std::vector<Shadow> shadows = {{QColor(10, 20, 60, 50), {0, 6}, 24, 0}, {QColor(0, 0, 0, 30), {2, 1}, 4, 1}};
        const QMargins room = shadowRoom(shadows);
        const QRectF bounds(QPointF(7, 3), size + QSizeF(room.left() + room.right(), room.top() + room.bottom()));
        QRectF shape = bounds.marginsRemoved(room.toMarginsF());
        if (shapeHeight > 0)
            shape.setHeight(shapeHeight);
        const QImage widened = SoftShadow::picture(shape, radius, shadows, bounds, ratio);
        const QImage full = SoftShadow::directPicture(shape, radius, shadows, bounds, ratio);
        QCOMPARE(widened.size(), full.size());
        QCOMPARE(widened.devicePixelRatio(), ratio);
        int worst = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x) {
                const QRgb a = widened.pixel(x, y), b = full.pixel(x, y);
                worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        // Blending a layer rounds by one step depending on the image's width; at a fractional
        // ratio an edge may also move by a part of a pixel. A seam or a cut corner is far more.
        QVERIFY2(worst <= (ratio == std::floor(ratio) ? 1 : 4), qPrintable(QString::number(worst)));
    }

    void aPreparedShadowLooksTheSame_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("wide card") << QSizeF(640, 120) << 1.0;
        QTest::newRow("tall card") << QSizeF(200, 500) << 1.0;
        QTest::newRow("card at 2x") << QSizeF(300, 260) << 2.0;
    }

    // Preparing a look ahead (a palette the family may switch to) changes nothing of what its
    // cards of any size then show.
    void aPreparedShadowLooksTheSame()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, ratio);
        const std::vector<Shadow> shadows = {{QColor(10, 20, 60, 50), {0, 6}, 24, 0}, {QColor(0, 0, 0, 30), {0, 1}, 4, 1}};
        const QMargins room = shadowRoom(shadows);
        const QRectF bounds(QPointF(0, 0), size);
        const QRectF shape = bounds.marginsRemoved(room.toMarginsF());
        QPixmapCache::clear();
        const QImage cold = SoftShadow::picture(shape, 16, shadows, bounds, ratio);
        QPixmapCache::clear();
        SoftShadow::prepare(16, shadows, room, ratio);
        QCOMPARE(SoftShadow::picture(shape, 16, shadows, bounds, ratio), cold);
    }

    // Idle work waits for its start, then runs one task at a time and only when nothing else is
    // pending: what a task posts is handled before the next task.
    void idleWorkRunsOneTaskPerIdleMoment()
    {
        QObject owner;
        QStringList ran;
        std::deque<IdleWork::Task> tasks;
        tasks.push_back([&] {
            ran << QStringLiteral("1");
            QTimer::singleShot(0, &owner, [&] { ran << QStringLiteral("posted by 1"); });
        });
        tasks.push_back([&] { ran << QStringLiteral("2"); });
        tasks.push_back([&] { ran << QStringLiteral("3"); });
        auto *work = new IdleWork(std::move(tasks), std::chrono::milliseconds(100), &owner);
        QCoreApplication::processEvents();
        QVERIFY(ran.isEmpty());
        // An event loop that waits between events, as the application's does (qWait never does).
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (work->finished())
                loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(work->finished());
        QCOMPARE(ran, (QStringList{QStringLiteral("1"), QStringLiteral("posted by 1"), QStringLiteral("2"),
                                   QStringLiteral("3")}));
    }

    // Work after the frame runs at once in a window not on screen yet. In one on screen it waits
    // for the paint and the input already queued, and never runs once its owner is gone.
    void workAfterTheFrameWaitsOnlyInAWindowOnScreen()
    {
        QStringList order;
        {
            QWidget hidden;
            auto *owner = new QWidget(&hidden);
            runAfterTheFrame(owner, [&] { order << QStringLiteral("work"); });
            QCOMPARE(order, QStringList{QStringLiteral("work")});
        }

        order.clear();
        auto host = window();
        auto *owner = new QWidget(host.get());
        owner->setGeometry(0, 0, 100, 100);
        owner->show();
        QTRY_VERIFY(!owner->visibleRegion().isEmpty());
        struct Witness : QObject {
            QStringList &order;
            explicit Witness(QStringList &seen) : order(seen) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && !order.contains(QStringLiteral("paint")))
                    order << QStringLiteral("paint");
                if (event->type() == QEvent::KeyPress)
                    order << QStringLiteral("key");
                return false;
            }
        } witness(order);
        owner->installEventFilter(&witness);
        QTest::qWait(50); // whatever the first show painted is done
        order.clear();

        runAfterTheFrame(owner, [&] { order << QStringLiteral("work"); });
        QCOMPARE(order, QStringList());
        owner->update();
        QCoreApplication::postEvent(owner, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        QTRY_VERIFY(order.contains(QStringLiteral("work")));
        QCOMPARE(order.size(), 3);
        QCOMPARE(order.last(), QStringLiteral("work"));

        bool ranAfterItsOwner = false;
        runAfterTheFrame(owner, [&] { ranAfterItsOwner = true; });
        delete owner;
        QTest::qWait(20);
        QVERIFY(!ranAfterItsOwner);
    }

    // A column whose items are each slower than a part's budget builds one per part, and the
    // loop's timers (and with them input) run between two parts, not only between two bursts.
    void aStagedColumnLetsTheLoopRunBetweenParts()
    {
        const Heartbeat heartbeat;
        const int &beats = heartbeat.beats();
        std::vector<int> builtAtBeat;
        std::vector<StagedColumn::Factory> items;
        for (int i = 0; i < 4; ++i)
            items.push_back([&] {
                builtAtBeat.push_back(beats);
                QThread::msleep(StagedColumn::kBudget.count() + 2);
                return new QLabel(QStringLiteral("بند"));
            });
        StagedColumn column(std::move(items), 0, 0);
        QCOMPARE(column.built(), 1);
        QTRY_VERIFY(column.isComplete());
        QCOMPARE(builtAtBeat.size(), std::size_t(4));
        for (std::size_t i = 1; i < builtAtBeat.size(); ++i)
            QVERIFY2(builtAtBeat[i] > builtAtBeat[i - 1], qPrintable(QStringLiteral("part %1").arg(i)));
    }

    // An entrance that only changes opacity draws the picture it kept; a change inside the faded
    // widget shows at the next frame.
    void aFadingWidgetIsRenderedAgainOnlyWhenItChanges()
    {
        struct Counting : QWidget {
            int paints = 0;
            QColor colour = Qt::red;
            void paintEvent(QPaintEvent *) override
            {
                ++paints;
                QPainter(this).fillRect(rect(), colour);
            }
        };
        auto host = window();
        host->resize(200, 200);
        auto *faded = new Counting;
        faded->setParent(host.get());
        faded->setGeometry(20, 20, 100, 100);
        faded->show();
        auto *effect = new OpacityEffect(faded);
        effect->setOpacity(0.5);
        faded->setGraphicsEffect(effect);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        host->repaint();
        const int afterFirst = faded->paints;
        QVERIFY(afterFirst > 0);
        for (qreal opacity : {0.6, 0.7, 0.8}) {
            effect->setOpacity(opacity);
            host->repaint();
        }
        QCOMPARE(faded->paints, afterFirst);
        faded->colour = Qt::blue;
        faded->update();
        host->repaint();
        QCOMPARE(faded->paints, afterFirst + 1);
        const QColor shown = host->grab().toImage().pixelColor(70, 70);
        QVERIFY2(shown.blue() > shown.red(), qPrintable(shown.name()));
    }

    // The fade starts from what the family saw: the target's part of the last frame, then
    // changes below it show through.
    void aSnapshotFadeStartsFromTheShownFrame()
    {
        const Animations::Scope moving(true);
        auto host = window({300, 200});
        auto *target = new QWidget(host.get());
        target->setGeometry(50, 40, 120, 80);
        target->setAutoFillBackground(true);
        QPalette green = target->palette();
        green.setColor(QPalette::Window, Qt::green);
        target->setPalette(green);
        target->show();
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        drawPending(host.get());
        QPalette blue = green;
        blue.setColor(QPalette::Window, Qt::blue);
        // A picture made ahead on a pool thread holds nothing of its own once drawn into.
        SnapshotFade::prepare(target);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        // A change not drawn yet was never seen: the fade starts from the frame on screen.
        QPalette yellow = green;
        yellow.setColor(QPalette::Window, Qt::yellow);
        target->setPalette(yellow);
        SnapshotFade *fade = SnapshotFade::start(target, std::chrono::milliseconds(300));
        QVERIFY(fade);
        target->setPalette(blue);
        QCOMPARE(fade->geometry(), target->rect());
        const QImage first = target->grab().toImage();
        QCOMPARE(first.pixelColor(10, 10), QColor(Qt::green));
        QCOMPARE(first.pixelColor(110, 70), QColor(Qt::green));

        // The overlay hides at the end and its picture is drawn afresh for the next fade.
        QTRY_VERIFY_WITH_TIMEOUT(!fade->isVisible(), 2000);
        QCOMPARE(target->grab().toImage().pixelColor(10, 10), QColor(Qt::blue));
        drawPending(host.get());
        QCOMPARE(SnapshotFade::start(target, std::chrono::milliseconds(300)), fade);
        QPalette red = green;
        red.setColor(QPalette::Window, Qt::red);
        target->setPalette(red);
        QCOMPARE(target->grab().toImage().pixelColor(110, 70), QColor(Qt::blue));
    }

    // The fades of one window share its pictures: two running at once each keep their own
    // snapshot, and a picture given back shows the next target's frame, not the last one's.
    void fadesInOneWindowEachShowTheirOwnSnapshot()
    {
        const Animations::Scope moving(true);
        auto host = window({300, 200});
        const auto paintedTarget = [&host](QRect geometry, QColor color) {
            auto *target = new QWidget(host.get());
            target->setGeometry(geometry);
            target->setAutoFillBackground(true);
            QPalette palette = target->palette();
            palette.setColor(QPalette::Window, color);
            target->setPalette(palette);
            target->show();
            return target;
        };
        QWidget *left = paintedTarget({10, 10, 120, 80}, Qt::green);
        QWidget *right = paintedTarget({150, 10, 120, 80}, Qt::red);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        drawPending(host.get());
        const auto recolour = [](QWidget *target, QColor color) {
            QPalette palette = target->palette();
            palette.setColor(QPalette::Window, color);
            target->setPalette(palette);
        };

        SnapshotFade *leftFade = SnapshotFade::start(left, std::chrono::milliseconds(300));
        SnapshotFade *rightFade = SnapshotFade::start(right, std::chrono::milliseconds(300));
        QVERIFY(leftFade && rightFade);
        recolour(left, Qt::blue);
        recolour(right, Qt::blue);
        QCOMPARE(left->grab().toImage().pixelColor(60, 40), QColor(Qt::green));
        QCOMPARE(right->grab().toImage().pixelColor(60, 40), QColor(Qt::red));

        QTRY_VERIFY_WITH_TIMEOUT(!leftFade->isVisible() && !rightFade->isVisible(), 2000);
        recolour(left, Qt::yellow);
        drawPending(host.get());
        QVERIFY(SnapshotFade::start(left, std::chrono::milliseconds(300)));
        recolour(left, Qt::black);
        QCOMPARE(left->grab().toImage().pixelColor(60, 40), QColor(Qt::yellow));
    }

    // A tile narrower than its subtitle's one line is as tall as the wrapped subtitle: the
    // second line is not cut off.
    void aListTileGrowsWithItsWrappedSubtitle()
    {
        auto host = window({300, 400});
        auto *column = new QVBoxLayout(host.get());
        auto *card = new Card;
        card->setPadding(QMargins());
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(0, 0, 0, 0);
        auto *tile = new ListTile(QStringLiteral("با نزدیک‌ترین مرکز تماس بگیرید"),
                                  QStringLiteral("«بانک رفاه کارگران، شعبه تهرانپارس» در حدود ۲ کیلومتری مرکز شهر"), 3);
        inside->addWidget(tile);
        column->addWidget(card);
        column->addStretch();
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QCoreApplication::sendPostedEvents();
        auto *subtitle = tile->findChild<Text *>(QStringLiteral("subtitle"));
        QVERIFY(subtitle);
        QVERIFY(subtitle->heightForWidth(subtitle->width()) > subtitle->sizeHint().height()); // it wraps here
        QVERIFY(subtitle->height() >= subtitle->heightForWidth(subtitle->width()));
    }

    void aspectGridKeepsCellRatio()
    {
        auto host = window();
        auto *box = new QWidget(host.get());
        auto *grid = new RatioGridLayout(3, 2.0, box);
        grid->setGap(10);
        for (int i = 0; i < 7; ++i)
            grid->addWidget(new QWidget);
        QCOMPARE(grid->heightForWidth(320), 3 * 50 + 2 * 10);
        box->setGeometry(0, 0, 320, 170);
        box->show();
        QCOMPARE(grid->itemAt(0)->geometry().size(), QSize(100, 50));
        QCOMPARE(grid->itemAt(0)->geometry().topLeft(), QPoint(220, 0)); // first cell at the start (right)
        QCOMPARE(grid->itemAt(6)->geometry().topLeft(), QPoint(220, 120));
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::WidgetKitTest)
#include "test_widget_kit.moc"
