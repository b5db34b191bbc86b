// The family's club card and the offer cards: what they print, the lock rule, the card's shape.

#include "app/features/content/club/club_cards.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/journey/journey_cards.h"
#include "app/features/content/learn/article_card.h"
#include "app/features/content/market/market_card.h"
#include "tests/app/community_fixtures.h"

#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"

#include <QTest>
#include <QVBoxLayout>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// Builds offers and club cards directly as widgets in a themed window, with no service behind
// them, and checks their texts, padlock and geometry. Offers are made through ClubOffer::fromJson,
// so they are decoded the way a reply would be. isOfferLocked works out the lock from two counts,
// while addClubOfferCard is handed the result as a flag, so the rule and its drawing are tested
// apart.
ClubOffer offer(int minChildren, const char *category = "shop")
{
    const auto json = QStringLiteral(R"({"id": 1, "partner": "فروشگاه کودک", "category": "%1", "title": "تخفیف لباس",
        "description": "همه شعبه‌ها", "discount_percent": 20, "min_children": %2})")
                          .arg(QLatin1String(category))
                          .arg(minChildren);
    return ClubOffer::fromJson(platform::json::Json::parse(json.toStdString()));
}

// Gives the tile a parent that already has a layout, inside a window with a layout of its own.
// Call it once per window: a widget that has a layout does not take a second one.
QWidget *listIn(QWidget *window)
{
    auto *list = new QWidget(window);
    new QVBoxLayout(list);
    window->setLayout(new QVBoxLayout);
    window->layout()->addWidget(list);
    return list;
}

} // namespace

class ClubWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    // An offer is locked when the family has fewer children than it asks for: 2 < 3 locks, 2 < 2
    // does not. A card that has not come counts as zero children, so 0 < 1 locks and 0 < 0 stays
    // open.
    void lockRule_data()
    {
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("minChildren");
        QTest::addColumn<bool>("locked");
        QTest::newRow("two children, offer for three") << 2 << 3 << true;
        QTest::newRow("two children, offer for two") << 2 << 2 << false;
        QTest::newRow("no card yet, offer for one") << 0 << 1 << true;
        QTest::newRow("no card yet, offer for everyone") << 0 << 0 << false;
    }

    void lockRule()
    {
        QFETCH(int, children);
        QFETCH(int, minChildren);
        QFETCH(bool, locked);
        QCOMPARE(isOfferLocked(offer(minChildren), children), locked);
    }

    // The rows cover two categories with a Persian label and one without, whose key is printed
    // unchanged. The requirement line appears only in the locked row.
    void offerCard_data()
    {
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("open") << QByteArray("shop") << false << QStringLiteral("فروشگاه کودک · فروشگاه");
        QTest::newRow("locked") << QByteArray("transport") << true
                                << QStringLiteral("فروشگاه کودک · حمل‌ونقل\nویژه خانواده‌های ۳ فرزند و بیشتر");
        QTest::newRow("category outside the table") << QByteArray("sports") << false
                                                    << QStringLiteral("فروشگاه کودک · sports");
    }

    void offerCard()
    {
        QFETCH(QByteArray, category);
        QFETCH(bool, locked);
        QFETCH(QString, subtitle);
        auto window = themedWindow();
        // The offer asks for three children in all rows, yet the open ones print no requirement:
        // the flag decides, not the threshold.
        ListTile *tile = addClubOfferCard(listIn(window.get()), offer(3, category.constData()), locked);
        QCOMPARE(tile->titleText()->text(), QStringLiteral("تخفیف لباس"));
        QCOMPARE(tile->subtitleText()->text(), subtitle);
        QCOMPARE(tile->findChild<CircleBadge *>()->text(), QStringLiteral("٪۲۰"));
        QCOMPARE(tile->findChild<QWidget *>(QStringLiteral("padlock")) != nullptr, locked);
        QVERIFY(!tile->isClickable());
    }

    void cardPrintsTheFace()
    {
        auto window = themedWindow();
        // The values go in as finished text, digits already Persian, in the order name, children,
        // level, member id, verify code. The card adds only its fixed words around them.
        auto *card = new FamilyCard({QStringLiteral("خانواده شما"), QStringLiteral("۲"), QStringLiteral("خانواده طلایی"),
                                     QStringLiteral("۱۰۲۴"), QStringLiteral("۴۸۱۵")},
                                    window.get());
        // Each name must belong to a Text inside the card, because the result is dereferenced at
        // once.
        auto text = [card](const char *name) { return card->findChild<Text *>(QLatin1String(name))->text(); };
        QCOMPARE(text("card_title"), QStringLiteral("کارت نستارا"));
        QCOMPARE(text("card_name"), QStringLiteral("خانواده شما"));
        QCOMPARE(text("card_children"), QStringLiteral("۲ فرزند · سطح: خانواده طلایی"));
        QCOMPARE(text("card_member_id"), QStringLiteral("۱۰۲۴"));
        QCOMPARE(text("card_verify_code"), QStringLiteral("کد تأیید: ۴۸۱۵"));
        // Its text reads on the second gradient.
        QCOMPARE(card->onColor(), AppStyle::of(card).secondGradient.textColor());
        QCOMPARE(card->findChild<Text *>(QStringLiteral("card_name"))->palette().color(QPalette::WindowText),
                 card->onColor());
    }

    // A face width of -1 marks the row where no exact width is expected, only a range.
    void cardKeepsItsRatioAndWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("faceWidth");
        QTest::newRow("wide room: 440 and centred") << 700 << 440.0;
        QTest::newRow("narrow room: all of it") << 320 << -1.0;
    }

    void cardKeepsItsRatioAndWidth()
    {
        QFETCH(int, width);
        QFETCH(qreal, faceWidth);
        auto window = themedWindow();
        auto *card = new FamilyCard({}, window.get());
        // The height has to come from heightForWidth(), or the face might not fit. At 700 wide the
        // face is 440 wide and about 259 high, with 130 left on either side.
        card->resize(width, card->heightForWidth(width));
        const QRectF face = card->faceRect();
        // In the narrow row the face must be between 240 and 320 wide, so the side margins
        // together take less than 80.
        if (faceWidth > 0)
            QCOMPARE(face.width(), faceWidth);
        else
            QVERIFY(face.width() < width && face.width() > width - 80);
        // The ratio is checked almost exactly, since faceRect() works in floating point and is not
        // rounded to pixels.
        QVERIFY(qAbs(face.width() / face.height() - FamilyCard::kRatio) < 1e-9);
        QVERIFY(qAbs(face.center().x() - width / 2.0) < 1.0);
        QVERIFY(face.bottom() <= card->height());
    }
};

} // namespace nestara::test

// The tests create real widgets, so the runner has to set up a QApplication.
QTEST_MAIN(nestara::test::ClubWidgetsTest)
#include "test_club_widgets.moc"
