// The building blocks' rules under real palettes: durations, accent mapping, contrast of glyphs
// and gradient text, shadows, the async states and the tap card's press behaviour.

#include "app/core/network/error_message.h"
#include "app/core/theme/app_palette.h"
#include "app/core/theme/app_theme.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/decor.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include "tests/support/heartbeat.h"

#include <qcoro/qcorotimer.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace platform::widgets;
using platform::state::AsyncValue;

namespace nestara::test {

namespace {

// Builds the theme for a palette once and keeps it for the whole run. The map owns the themes and
// its nodes do not move, so a returned reference stays valid. The id must name an existing
// palette, as the lookup is dereferenced unchecked.
const AppTheme &themeOf(const char *id)
{
    static std::map<QString, std::shared_ptr<const AppTheme>> built;
    // operator[] puts in a null pointer for a new id, and the reference lets the assignment below
    // fill that same slot.
    auto &slot = built[QString::fromLatin1(id)];
    if (!slot)
        slot = buildTheme(*paletteById(QString::fromLatin1(id)));
    return *slot;
}

// A shown, right-to-left window under the palette `id`.
std::unique_ptr<QWidget> themedWindow(const char *id, QSize size = {640, 480})
{
    auto w = std::make_unique<QWidget>();
    w->setLayoutDirection(Qt::RightToLeft);
    // The theme is applied before the window is shown, so its first paint already uses it. Widgets
    // parented to the window are deleted with it when the returned pointer goes.
    ThemeScope::apply(w.get(), themeOf(id).data());
    w->resize(size);
    w->show();
    return w;
}

// Alpha comes first in this form, so opaque black reads #FF000000. A difference in opacity alone
// therefore fails a comparison.
QString hex(const QColor &c) { return c.name(QColor::HexArgb).toUpper(); }

// A section slow to paint, 60 px tall, noting the heartbeat's count at each of its paints.
struct SlowSection : QWidget {
    // A reference, so that each paint reads the count as it stands then and not as it was at
    // construction.
    const int &beats;
    const int paintMs;
    // The front entry belongs to the first paint, and the size is the number of paints so far.
    std::vector<int> paintedAtBeat;
    SlowSection(const int &beats, int paintMs) : beats(beats), paintMs(paintMs)
    {
        // A fixed vertical policy with the hint of 60 keeps a layout from stretching or squeezing
        // the section, so its picture changes only when it is moved.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, 60}; }
    void paintEvent(QPaintEvent *) override
    {
        // Noted before the sleep. The sleep blocks the GUI thread, so no timer fires inside a
        // paint, and sections painted in one go note the same count.
        paintedAtBeat.push_back(beats);
        QThread::msleep(paintMs);
    }
};

// Three slow sections entering from `firstIndex` on, in a column of `window` that keeps their
// height when something is added above them.
std::vector<SlowSection *> slowEntrances(QWidget *window, const int &beats, int paintMs, int firstIndex)
{
    // Each section becomes the child of its own FadeSlideIn, which is how a caller gets from a
    // section back to its entrance.
    auto *column = new QVBoxLayout(window);
    std::vector<SlowSection *> sections;
    for (int i = 0; i < 3; ++i) {
        sections.push_back(new SlowSection(beats, paintMs));
        column->addWidget(new FadeSlideIn(sections.back(), firstIndex + i));
    }
    // The stretch takes up the spare height. A widget added on top then eats into it and pushes
    // the sections down instead of shrinking them.
    column->addStretch(1);
    return sections;
}

} // namespace

class BuildingBlocksTest : public QObject {
    Q_OBJECT

private slots:
    void fadeSlideInDuration_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("ms");
        // The duration is 420 ms plus 70 for each index step, with the index held between 0 and
        // 10: 7 gives 420 + 490 = 910, and 25 counts as 10 and gives 420 + 700 = 1120.
        QTest::newRow("-3 clamps to 0") << -3 << 420;
        QTest::newRow("7") << 7 << 910;
        QTest::newRow("25 clamps to 10") << 25 << 1120;
    }

    void fadeSlideInDuration()
    {
        QFETCH(int, index);
        QFETCH(int, ms);
        // The static function and a block built with the same raw index must agree, so both have
        // to clamp alike.
        QCOMPARE(FadeSlideIn::durationFor(index), ms);
        FadeSlideIn block(new QLabel(QStringLiteral("بخش")), index);
        QCOMPARE(block.duration(), ms);
    }

    // The entrance starts with the first show, not at construction, and never replays. The curve
    // check is strict: a cubic ease-out gives 1 - 0.5³ = 0.875 at half time, while a quadratic one
    // gives exactly 0.75 and would fail.
    void fadeSlideInRunsOnceEasingOut()
    {
        auto window = themedWindow("firoozeh");
        auto *block = new FadeSlideIn(new QLabel(QStringLiteral("بخش")), 0, window.get());
        QVERIFY(!block->hasStarted());
        block->show();
        QVERIFY(block->isRunning());
        // Ease-out cubic: past the halfway point in value at half the time.
        QVERIFY(FadeSlideIn::curve().valueForProgress(0.5) > 0.75);
        QTRY_VERIFY_WITH_TIMEOUT(!block->isRunning(), 2000);
        QCOMPARE(block->progress(), 1.0);
        // Hiding and showing again happens when a page is revisited. The block must stay at its
        // end value instead of fading in afresh.
        block->hide();
        block->show();
        QVERIFY(!block->isRunning());
        QCOMPARE(block->progress(), 1.0);
    }

    // A press or a key inside a section still entering puts it in place at once; input elsewhere
    // leaves its entrance running.
    void interactionInsideAnEnteringSectionPutsItInPlace_data()
    {
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("press inside") << true << false;
        QTest::newRow("key inside") << true << true;
        QTest::newRow("press elsewhere") << false << false;
        QTest::newRow("key elsewhere") << false << true;
    }

    void interactionInsideAnEnteringSectionPutsItInPlace()
    {
        QFETCH(bool, inside);
        QFETCH(bool, byKey);
        // Animations have to be on for the length of the case. With them off an entrance is
        // finished as soon as it shows, and there would be nothing to interrupt.
        const Animations::Scope moving(true);
        auto window = themedWindow("firoozeh", {300, 200});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *field = new QLineEdit;
        // Index 10 gives the longest entrance, 1120 ms, so it is still running when the input
        // arrives.
        auto *block = new FadeSlideIn(field, 10, window.get());
        block->setGeometry(0, 0, 300, 100);
        auto *elsewhere = new QLineEdit(window.get());
        // Placed at y 120 to 160, clear of the block's 0 to 100, so a press on it cannot land
        // inside the entering section.
        elsewhere->setGeometry(0, 120, 300, 40);
        elsewhere->show();
        block->show();
        QVERIFY(block->isRunning());
        QWidget *target = inside ? static_cast<QWidget *>(field) : elsewhere;
        if (byKey) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_A);
        } else {
            QTest::mousePress(target, Qt::LeftButton);
        }
        // Checked without waiting: the input itself has to end the entrance, and not a later tick.
        QCOMPARE(block->isRunning(), !inside);
        // Input elsewhere must leave the progress short of 1.0, so a handler that finished every
        // entrance on any press would fail this row.
        QCOMPARE(block->progress() == 1.0, inside);
    }

    // Sections that begin to show together draw their first pictures over several frames when
    // each is slow to draw, never all in one, and the loop's timers (and with them input) run
    // between two of them; every one of them shows in the end. One within the budget on its own
    // still waits when the next would not fit after it.
    void slowSectionsDrawTheirFirstPicturesInTurn_data()
    {
        QTest::addColumn<int>("paintMs");
        // At 8 ms a section overruns the budget by itself. At 4 ms one fits, but a second would
        // bring the frame to 8, so it has to wait for the next.
        QTest::newRow("each over a frame's budget") << 8;
        QTest::newRow("two over it together") << 4;
    }
    void slowSectionsDrawTheirFirstPicturesInTurn()
    {
        QFETCH(int, paintMs);
        const Animations::Scope moving(true);
        auto window = themedWindow("firoozeh", {300, 300});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Counts turns of the event loop's timers. Two paints with different counts therefore had
        // the loop running between them, which is when input gets through.
        const Heartbeat heartbeat;
        const std::vector<SlowSection *> sections = slowEntrances(window.get(), heartbeat.beats(), paintMs, 0);
        // Nothing may be held back for good: each section needs at least one paint before the
        // counts can be compared.
        QTRY_VERIFY(std::all_of(sections.begin(), sections.end(), [](const SlowSection *s) { return !s->paintedAtBeat.empty(); }));
        // All three pairs are compared because the order in which the sections get their turn is
        // left open.
        QVERIFY(sections[0]->paintedAtBeat.front() != sections[1]->paintedAtBeat.front());
        QVERIFY(sections[1]->paintedAtBeat.front() != sections[2]->paintedAtBeat.front());
        QVERIFY(sections[0]->paintedAtBeat.front() != sections[2]->paintedAtBeat.front());
    }

    // A section appearing above entering sections moves them all; each draws its picture again
    // within the frame's budget, not all in one frame, and the loop's timers run between them.
    void movedSectionsDrawTheirPicturesAgainInTurn()
    {
        const Animations::Scope moving(true);
        auto window = themedWindow("firoozeh", {300, 400});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const Heartbeat heartbeat;
        // The longest entrances: still running when the pictures are drawn again.
        const std::vector<SlowSection *> sections = slowEntrances(window.get(), heartbeat.beats(), 8, FadeSlideIn::kMaxIndex - 2);
        QTRY_VERIFY(std::all_of(sections.begin(), sections.end(), [](const SlowSection *s) { return !s->paintedAtBeat.empty(); }));
        // The number of paints each section has had so far. It doubles as the index of the next
        // one: with one paint noted, the first redraw is entry 1.
        std::vector<std::size_t> before;
        for (const SlowSection *s : sections)
            before.push_back(s->paintedAtBeat.size());
        auto *above = new QWidget;
        above->setFixedHeight(40);
        // Inserted at the top of the column, the 40 px widget moves every section at once. No
        // event is processed between the snapshot and this line, so no earlier paint can pass for
        // a redraw.
        static_cast<QVBoxLayout *>(window->layout())->insertWidget(0, above);
        const auto allDrawnAgain = [&] {
            for (std::size_t i = 0; i < sections.size(); ++i)
                if (sections[i]->paintedAtBeat.size() <= before[i])
                    return false;
            return true;
        };
        QTRY_VERIFY(allDrawnAgain());
        // The redraws must have happened during the entrances. Had one already ended, its paint
        // would say nothing about how running entrances share a frame.
        QVERIFY(std::all_of(sections.begin(), sections.end(), [](const SlowSection *s) {
            return static_cast<FadeSlideIn *>(s->parentWidget())->isRunning();
        }));
        std::vector<int> again;
        // Takes the first paint after the snapshot for each section. Later ones may follow as the
        // entrances go on and are of no interest.
        for (std::size_t i = 0; i < sections.size(); ++i)
            again.push_back(sections[i]->paintedAtBeat[before[i]]);
        QVERIFY(again[0] != again[1]);
        QVERIFY(again[1] != again[2]);
        QVERIFY(again[0] != again[2]);
    }

    // A section that has not begun to show is not painted at all; as it fades in, it is.
    void aSectionNotYetShowingIsNotPainted()
    {
        struct Counting : QWidget {
            int paints = 0;
            void paintEvent(QPaintEvent *) override { ++paints; }
        };
        auto window = themedWindow("firoozeh", {120, 120});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *content = new Counting;
        auto *block = new FadeSlideIn(content, 0, window.get());
        // The block is in no layout, so it needs a size by hand; without one there would be no
        // area to paint.
        block->setGeometry(0, 0, 100, 100);
        block->show();
        // Painted at once, before the entrance has had a tick: the page's first frame.
        window->repaint();
        // repaint() draws synchronously and gives the animation no tick, so the progress is still
        // 0 and the content must have been skipped.
        QCOMPARE(block->progress(), 0.0);
        QCOMPARE(content->paints, 0);
        // The wait runs the event loop, which lets the entrance advance. This half guards against
        // a section that stays unpainted for good.
        QTRY_VERIFY(content->paints > 0);
    }

    // Page transitions grab the outgoing page: sections nested in sections must be in the picture.
    void finishedNestedEntrancesAreGrabbed()
    {
        // With animations off, both the inner and the outer entrance are at their end as soon as
        // they show, which is the state a page is in when it is left.
        Animations::setEnabled(false);
        auto window = themedWindow("firoozeh", {120, 120});
        auto *inner = new QWidget;
        // Filling the background from the palette gives the innermost widget one solid colour, so
        // a single pixel tells whether it was drawn.
        inner->setAutoFillBackground(true);
        inner->setPalette(QPalette(QColor(0x12, 0x34, 0x56)));
        auto *outer = new FadeSlideIn(new FadeSlideIn(inner, 1), 0, window.get());
        outer->setGeometry(0, 0, 100, 100);
        outer->show();
        // The switch is global. It is turned back on before the first check, because a failing
        // check returns from the slot at once and would leave animations off for the cases after
        // it.
        Animations::setEnabled(true);
        QCOMPARE(outer->progress(), 1.0);
        // Drawing a nested section while another painter is active makes Qt print a QPainter
        // warning. Turning that into a failure catches it even when the pixel happens to be right.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter")));
        const QImage picture = window->grab().toImage();
        QCOMPARE(picture.pixelColor(50, 50).rgb(), QColor(0x12, 0x34, 0x56).rgb());
    }

    // A section whose content grows after loading makes room for it.
    void fadeSlideInFollowsAChildThatGrows()
    {
        auto window = themedWindow("firoozeh");
        auto *column = new QVBoxLayout(window.get());
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        rows->addWidget(new QLabel(QStringLiteral("در حال بارگذاری")));
        auto *block = new FadeSlideIn(content, 0);
        column->addWidget(block);
        column->addStretch(1);
        // Laid out at the loading text's height first.
        QTRY_VERIFY(block->height() > 0 && block->height() < 100);
        // Taken only once the layout has settled at the small height; measured earlier it could be
        // 0, and growth from nothing would pass.
        const int before = block->height();
        auto *grown = new QWidget;
        grown->setFixedHeight(200);
        rows->addWidget(grown);
        // At least 200 more, not exactly, since the column also adds its spacing between the two
        // rows.
        QTRY_VERIFY(block->height() >= before + 200);
        // The content has to fill the block again after growing, or the new row would be cut off.
        QCOMPARE(content->geometry(), block->rect());
    }

    void iconBadgeMapsStandardColours()
    {
        auto window = themedWindow("shab");
        const AppStyle &style = themeOf("shab").style();
        // Teal is one of the standard category colours, so the badge shows the palette's first
        // accent in its place, which is #2DD4BF in shab.
        auto *teal = new IconBadge(QStringLiteral("home"), categoryColors::teal, 44, true, window.get());
        QCOMPARE(hex(teal->tileColor()), hex(style.accents[0].toQColor()));
        QCOMPARE(teal->tileColor().name().toUpper(), QStringLiteral("#2DD4BF"));

        // A colour outside the standard ones has no accent to map to and must come through
        // unchanged.
        const Color other = Color::rgb(0x123456);
        auto *custom = new IconBadge(QStringLiteral("home"), other, 44, true, window.get());
        QCOMPARE(hex(custom->tileColor()), hex(other.toQColor()));

        // Passing false gives the tinted look: the tile is the colour at about 14 percent opacity
        // and the glyph takes the full colour. The alpha is rounded to whole percents because
        // QColor stores it as an integer.
        auto *tinted = new IconBadge(QStringLiteral("home"), other, 40, false, window.get());
        QCOMPARE(qRound(tinted->tileColor().alphaF() * 100), 14);
        QCOMPARE(hex(tinted->glyphColor()), hex(other.toQColor()));

        // What is painted is what is reported: sample the tile away from the glyph.
        teal->resize(teal->sizeHint());
        const QImage image = teal->grab().toImage();
        // A point in the middle column, 12 percent down: for an image 44 px high that is int(5.28)
        // = 5, near the top edge and above the glyph.
        const QColor corner = image.pixelColor(image.width() / 2, int(image.height() * 0.12));
        QCOMPARE(corner.name(), teal->tileColor().name());
    }

    void iconBadgeGlyphContrast_data()
    {
        QTest::addColumn<quint32>("accent");
        QTest::addColumn<QString>("glyph");
        // The accents are plain 0xRRGGBB values. A bright one needs a black glyph and a dark one a
        // white glyph to stay readable.
        QTest::newRow("light accent") << quint32(0xFFE94A) << QStringLiteral("#FF000000");
        QTest::newRow("dark accent") << quint32(0x1E293B) << QStringLiteral("#FFFFFFFF");
    }

    void iconBadgeGlyphContrast()
    {
        QFETCH(quint32, accent);
        QFETCH(QString, glyph);
        auto window = themedWindow("firoozeh");
        auto *badge = new IconBadge(QStringLiteral("star"), Color::rgb(accent), 42, true, window.get());
        QCOMPARE(hex(badge->glyphColor()), glyph);
    }

    void gradientPanelTextAndShadow_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("shadowAlpha");
        QTest::addColumn<qreal>("blur");
        QTest::newRow("lavender") << "lavender" << "#FF000000" << 0.28 << 32.0;
        QTest::newRow("firoozeh") << "firoozeh" << "#FFFFFFFF" << 0.28 << 32.0;
        QTest::newRow("neon_cyber glows") << "neon_cyber" << "" << 0.55 << 30.0;
    }

    void gradientPanelTextAndShadow()
    {
        QFETCH(QString, palette);
        QFETCH(QString, text);
        QFETCH(qreal, shadowAlpha);
        QFETCH(qreal, blur);
        auto window = themedWindow(palette.toLatin1().constData());
        auto *label = new Text(QStringLiteral("برنامه‌ی شما آماده است"));
        // No gradient is passed, so the panel takes the hero gradient of the palette in force,
        // which the comparison below relies on.
        auto *panel = new GradientPanel(label, std::nullopt, QMargins(22, 22, 22, 22), 28, window.get());
        panel->show();
        const AppStyle &style = themeOf(palette.toLatin1().constData()).style();
        QCOMPARE(panel->gradient(), style.heroGradient);
        // The colour is compared only for rows that name one; the shadow checks below run for
        // every row.
        if (!text.isEmpty())
            QCOMPARE(hex(panel->onColor()), text);
        // The content inherits the panel's text colour.
        QCOMPARE(hex(label->palette().color(QPalette::WindowText)), hex(panel->onColor()));
        const Shadow shadow = panel->shadow();
        // Compared in whole percents, as an alpha stored as an integer does not give back exactly
        // 0.28 or 0.55.
        QCOMPARE(qRound(shadow.color.alphaF() * 100), qRound(shadowAlpha * 100));
        QCOMPARE(shadow.blur, blur);
        QCOMPARE(shadow.offset, QPointF(0, 14));
        // The shadow takes its hue from the gradient's first stop. rgb() leaves the opacity out,
        // which was checked above.
        QCOMPARE(shadow.color.rgb(), style.heroGradient.stops.front().toQColor().rgb());
    }

    // A block painted before it joins a themed tree paints with the default style instead of
    // throwing out of its paint event.
    void blocksPaintOutsideAThemedTree()
    {
        // No ThemeScope is applied to this window, so the blocks in it find no theme when they
        // look one up.
        QWidget unthemed;
        unthemed.resize(200, 120);
        auto *panel = new GradientPanel(new Text(QStringLiteral("سلام")), std::nullopt, QMargins(8, 8, 8, 8),
                                        std::nullopt, &unthemed);
        panel->resize(180, 100);
        auto *badge = new IconBadge(QStringLiteral("home"), categoryColors::coral, 40, true, &unthemed);
        // grab() renders the window and its children although it was never shown, so both paint
        // events run here. An exception out of one of them would end the case.
        const QImage image = unthemed.grab().toImage();
        QVERIFY(!image.isNull());
        const AppStyle &fallback = themeOf("firoozeh").style();
        // The fallback is the firoozeh style, and the badge still maps coral through that style's
        // accents instead of showing the raw colour.
        QCOMPARE(panel->gradient(), fallback.heroGradient);
        QCOMPARE(badge->tileColor(), fallback.accent(categoryColors::coral).toQColor());
    }

    void asyncViewError_data()
    {
        QTest::addColumn<bool>("withRetry");
        QTest::newRow("without retry") << false;
        QTest::newRow("with retry") << true;
    }

    void asyncViewError()
    {
        QFETCH(bool, withRetry);
        auto window = themedWindow("firoozeh");
        int retries = 0;
        // Stays an empty std::function in the row without retry, and that is what tells the view
        // to offer no button.
        std::function<void()> onRetry;
        if (withRetry)
            onRetry = [&retries] { ++retries; };
        auto *view = new AsyncView<int>([](const int &) { return new QLabel; }, onRetry, window.get());
        const auto error = std::make_exception_ptr(std::runtime_error("boom"));
        view->setValue(AsyncValue<int>::error(error));
        QCOMPARE(view->shown(), AsyncViewBase::Shown::Error);
        auto *message = view->findChild<Text *>(QStringLiteral("async_error_message"));
        QVERIFY(message);
        // The view must show the sentence errorMessage makes of the exception, not the raw "boom".
        QCOMPARE(message->text(), errorMessage(error));
        QVERIFY(view->findChild<Icon *>(QStringLiteral("async_error_icon")));
        auto *retry = view->findChild<Button *>(QStringLiteral("async_retry"));
        // Checks both ways: the button is there when a callback was given and absent when not.
        QCOMPARE(retry != nullptr, withRetry);
        if (retry) {
            QCOMPARE(retry->text(), QStringLiteral("تلاش دوباره"));
            QCOMPARE(retry->variant(), Button::Variant::Outlined);
            view->show();
            QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
            QCOMPARE(retries, 1);
        }
    }

    void asyncViewBoundToProviderKeepsErrorWhileRetrying()
    {
        auto window = themedWindow("firoozeh");
        // Shared with the provider's function, so the count carries over from one run of it to the
        // next.
        auto attempts = std::make_shared<int>(0);
        const platform::state::FutureProvider<int> answer{"answer", [attempts](platform::state::Ref &) -> QCoro::Task<int> {
            // Copied before the suspension. The first run gets 1 and throws, the second gets 2 and
            // returns 42.
            const int attempt = ++*attempts;
            // The pause keeps the result from arriving inside bind(), so the loading state can be
            // seen first.
            co_await QCoro::sleepFor(std::chrono::milliseconds(30));
            if (attempt == 1)
                throw std::runtime_error("first attempt fails");
            co_return 42;
        }};
        platform::state::Container container;
        auto *view = new AsyncView<int>(
            [](const int &value) { return new QLabel(QString::number(value)); },
            [&container, &answer] { container.invalidate(answer); }, window.get());
        view->bind(container, answer);
        QCOMPARE(view->shown(), AsyncViewBase::Shown::Loading);
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("async_loading")));
        QTRY_COMPARE(view->shown(), AsyncViewBase::Shown::Error);

        // Retrying keeps the error on screen (no spinner) until the new result replaces it.
        QList<AsyncViewBase::Shown> seen;
        // Notes what the view shows at each change of the provider, so even a brief return to the
        // spinner between two waits would be caught.
        container.listen(answer, view, [&seen, view](const AsyncValue<int> &) { seen << view->shown(); });
        // Drops whatever was noted while registering, so that the list covers the retry alone.
        seen.clear();
        view->findChild<Button *>(QStringLiteral("async_retry"))->click();
        QTRY_COMPARE(view->shown(), AsyncViewBase::Shown::Data);
        QVERIFY(!seen.contains(AsyncViewBase::Shown::Loading));
        QCOMPARE(qobject_cast<QLabel *>(view->dataView())->text(), QStringLiteral("42"));
    }

    // Seeded once: loading and errors show until the first value, which then stays whatever comes.
    void asyncViewKeepingItsFirstValue()
    {
        auto window = themedWindow("firoozeh");
        int built = 0;
        auto *view = new AsyncView<int>(
            [&built](const int &value) {
                ++built;
                return new QLabel(QString::number(value));
            },
            {}, window.get());
        // Switched on before a value arrives, so that the first one is already the one to be kept.
        view->keepFirstValue();
        const auto failure = std::make_exception_ptr(std::runtime_error("offline"));
        view->setValue(AsyncValue<int>::loading());
        QCOMPARE(view->shown(), AsyncViewBase::Shown::Loading);
        view->setValue(AsyncValue<int>::error(failure));
        QCOMPARE(view->shown(), AsyncViewBase::Shown::Error);
        view->setValue(AsyncValue<int>::data(1));
        QCOMPARE(view->shown(), AsyncViewBase::Shown::Data);
        QWidget *first = view->dataView();
        // Covers the three things that can follow a first value: another value, a reload and a
        // failure. None of them may replace what is shown.
        for (const AsyncValue<int> &later : {AsyncValue<int>::data(2), AsyncValue<int>::loading(), AsyncValue<int>::error(failure)}) {
            view->setValue(later);
            QCOMPARE(view->shown(), AsyncViewBase::Shown::Data);
            // The pointer is compared, not only the text: a rebuilt widget with the same content
            // would lose what the family had typed into it.
            QCOMPARE(view->dataView(), first);
        }
        QCOMPARE(qobject_cast<QLabel *>(first)->text(), QStringLiteral("1"));
        QCOMPARE(built, 1);
    }

    void asyncViewShowsLoadingWhenAnInputChanges()
    {
        auto window = themedWindow("firoozeh");
        const platform::state::Provider<int> input{"input", [](platform::state::Ref &) { return 1; }};
        // A plain shared value that no provider watches. Changing it recomputes nothing by itself,
        // so the invalidation below is what triggers the new result.
        auto factor = std::make_shared<int>(1);
        const platform::state::FutureProvider<int> derived{"derived", [factor, &input](platform::state::Ref &ref) -> QCoro::Task<int> {
            // Watching the input ties the two together, so that recomputing the input makes this
            // provider start over.
            const int n = ref.watch(input) * *factor;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_return n;
        }};
        // The override makes the input 2 instead of 1, so the first result is 2 * 1 = 2 and the
        // one after the factor changes is 2 * 3 = 6.
        platform::state::Container container({input.overrideWith([](platform::state::Ref &) { return 2; })});
        auto *view = new AsyncView<int>([](const int &value) { return new QLabel(QString::number(value)); }, {}, window.get());
        view->bind(container, derived);
        QTRY_COMPARE(view->shown(), AsyncViewBase::Shown::Data);
        QCOMPARE(qobject_cast<QLabel *>(view->dataView())->text(), QStringLiteral("2"));

        // An explicit refresh keeps the data on screen.
        *factor = 3;
        container.invalidate(derived);
        // Read straight after the invalidation, while the new run is still asleep: the old value
        // stays in view until 6 takes its place.
        QCOMPARE(view->shown(), AsyncViewBase::Shown::Data);
        QTRY_COMPARE(qobject_cast<QLabel *>(view->dataView())->text(), QStringLiteral("6"));

        // A changed input recomputes with the loading indicator.
        container.invalidate(input);
        // The input is recomputed to 2 again, so the spinner comes from the input having been
        // refreshed and not from a different number.
        QCOMPARE(view->shown(), AsyncViewBase::Shown::Loading);
        QTRY_COMPARE(view->shown(), AsyncViewBase::Shown::Data);
    }

    // A reload rebuilds the data view; the keyboard focus stays on the control at the same place
    // instead of falling out with the old widgets.
    void asyncViewReloadKeepsTheFocusInPlace()
    {
        auto window = themedWindow("firoozeh");
        // QApplication::focusWidget() names a widget only in the active window, so the focus
        // checks need this window to be active first.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto count = std::make_shared<int>(0);
        // Has no suspension point, so each run completes at once with 1, then 2. The number ends
        // up on the buttons and shows which load built them.
        const platform::state::FutureProvider<int> likes{"likes", [count](platform::state::Ref &) -> QCoro::Task<int> {
            co_return ++*count;
        }};
        platform::state::Container container;
        auto *view = new AsyncView<int>(
            [](const int &value) {
                auto *list = new QWidget;
                auto *column = new QVBoxLayout(list);
                for (int i = 0; i < 3; ++i) {
                    auto *like = new Button(Button::Variant::Text, QString::number(value), list);
                    // All three buttons share one name and one text, so only the position can tell
                    // the view which of them had the focus.
                    like->setObjectName(QStringLiteral("like"));
                    column->addWidget(like);
                }
                return list;
            },
            {}, window.get());
        view->setGeometry(0, 0, 300, 300);
        view->show();
        view->bind(container, likes);
        QTRY_COMPARE(view->shown(), AsyncViewBase::Shown::Data);
        view->dataView()->findChildren<Button *>().at(2)->setFocus(Qt::TabFocusReason);

        container.invalidate(likes);
        // The data view is looked up again on each try, because the reload replaces it and a
        // pointer kept from before would refer to the old widgets.
        QTRY_COMPARE(view->dataView()->findChildren<Button *>().at(2)->text(), QStringLiteral("2"));
        QCOMPARE(QApplication::focusWidget(), view->dataView()->findChildren<Button *>().at(2));
    }

    void contentWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<QRect>("child");
        // The child is held at 760 and centred: (1280 - 760) / 2 leaves 260 on each side. At 500
        // the window is narrower than the limit, so the child gets the full width from 0.
        QTest::newRow("wide window centres 760") << 1280 << QRect(260, 0, 760, 300);
        QTest::newRow("narrow window gives all") << 500 << QRect(0, 0, 500, 300);
    }

    void contentWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(QRect, child);
        auto window = themedWindow("firoozeh", {windowWidth, 300});
        auto *column = new QWidget;
        auto *width = new ContentWidth(column, 760, window.get());
        width->setGeometry(window->rect());
        width->show();
        // Compared right after show(), so the child must be placed by the resize or the show and
        // not by a later layout pass.
        QCOMPARE(column->geometry(), child);
    }

    void tapCardTapsAndPressDraggedOffDoesNot()
    {
        auto window = themedWindow("firoozeh");
        int taps = 0;
        auto *card = new TapCard(new QLabel(QStringLiteral("خدمات")), [&taps] { ++taps; }, QMargins(16, 16, 16, 16),
                                 window.get());
        card->setGeometry(40, 40, 300, 120);
        card->show();
        QCOMPARE(card->pressScale(), 1.0);

        // The card is 300 by 120, so this is a point well inside it, in the card's own
        // coordinates.
        const QPoint inside = card->rect().center();
        QTest::mouseClick(card, Qt::LeftButton, {}, inside);
        QCOMPARE(taps, 1);
        // The scale is animated, so it may still be on its way back when the click returns. It has
        // to rest at 1.0 before the next press is measured.
        QTRY_COMPARE(card->pressScale(), 1.0);

        QTest::mousePress(card, Qt::LeftButton, {}, inside);
        QTRY_COMPARE(card->pressScale(), 0.97);
        // At x 340 the pointer is 40 px past the card's right edge and level with the press.
        const QPoint outside(card->width() + 40, inside.y());
        // Built by hand to carry the left button as held down, which makes the move a drag. A move
        // changes no button itself, hence NoButton beside it.
        QMouseEvent move(QEvent::MouseMove, outside, card->mapToGlobal(outside), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(card, &move);
        // Leaving the card releases the pressed look while the button is still down, so the family
        // can see that letting go will do nothing.
        QTRY_COMPARE(card->pressScale(), 1.0);
        QTest::mouseRelease(card, Qt::LeftButton, {}, outside);
        // Still the one tap from the first click: a release outside the card does not count.
        QCOMPARE(taps, 1);
    }
};

} // namespace nestara::test

// Widgets need a QApplication, which this macro creates before running the slots. It stands
// outside the namespace because it defines main().
QTEST_MAIN(nestara::test::BuildingBlocksTest)
#include "test_building_blocks.moc"
