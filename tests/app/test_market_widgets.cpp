// The market's listing card and listing form: what a card shows at its end, and what the form
// would post for what was typed.

#include "app/features/content/club/club_cards.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/journey/journey_cards.h"
#include "app/features/content/learn/article_card.h"
#include "app/features/content/market/market_card.h"
#include "app/features/content/market/market_form.h"
#include "app/features/content/stories/story_form.h"
#include "tests/app/community_fixtures.h"

#include "platform/widgets/dropdown.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/segmented_button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// Builds a listing the way a reply would deliver it: fills a JSON text and runs it through
// MarketItem::fromJson, so the card tests depend on the real decoder too. The arguments go in as
// raw text, so a quote or backslash in a description would break the JSON; the rows below use
// neither.
MarketItem listing(const QString &mode, const QString &category, qint64 price,
                   const QString &description = QStringLiteral("کم‌کار"))
{
    // The two-string arg() fills %1 and %2 in one pass, and each later arg() takes the lowest
    // marker still left: the price lands in %3, then the description in %4. Putting the free text
    // last means a percent sign in it can't be taken for a marker.
    const auto json = QStringLiteral(R"({"id": 7, "city_id": 1, "title": "کالسکه", "description": "%4",
        "category": "%1", "condition": "good", "mode": "%2", "price": %3, "contact": "۰۹۱۲"})")
                          .arg(category, mode)
                          .arg(price)
                          .arg(description);
    return MarketItem::fromJson(platform::json::Json::parse(json.toStdString()));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data isn't a test itself: it fills
// the table for the slot of the same name, which then runs once per row.
class MarketWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void listingCard_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("description");
        // Values are streamed in the order of the addColumn() calls: mode, category, trailing,
        // subtitle, description. The test passes a price of 1500000 for this row, so the card must
        // group it in threes and write it in Persian digits.
        QTest::newRow("sale") << "sell" << "stroller" << QStringLiteral("۱,۵۰۰,۰۰۰ تومان")
                              << QStringLiteral("کالسکه · کم‌کار\n۰۹۱۲") << QStringLiteral("کم‌کار");
        // This row gets the price 1500000 as well, so the word at the end shows that the mode
        // decides and the price is left out.
        QTest::newRow("gift") << "gift" << "toys" << QStringLiteral("هدیه") << QStringLiteral("اسباب‌بازی · کم‌کار\n۰۹۱۲")
                              << QStringLiteral("کم‌کار");
        QTest::newRow("lend") << "lend" << "bed" << QStringLiteral("امانت") << QStringLiteral("تخت و گهواره · کم‌کار\n۰۹۱۲")
                              << QStringLiteral("کم‌کار");
        QTest::newRow("unknown category shown raw") << "gift" << "furniture" << QStringLiteral("هدیه")
                                                    << QStringLiteral("furniture · کم‌کار\n۰۹۱۲") << QStringLiteral("کم‌کار");
        QTest::newRow("unknown mode shown raw") << "swap" << "other" << QStringLiteral("swap")
                                                << QStringLiteral("سایر · کم‌کار\n۰۹۱۲") << QStringLiteral("کم‌کار");
        // No description: no separator left hanging after the category.
        QTest::newRow("empty description") << "sell" << "stroller" << QStringLiteral("۱,۵۰۰,۰۰۰ تومان")
                                           << QStringLiteral("کالسکه\n۰۹۱۲") << QString();
        // Two spaces count as no description, so the separator is dropped just as for an empty
        // one.
        QTest::newRow("blank description") << "gift" << "toys" << QStringLiteral("هدیه")
                                           << QStringLiteral("اسباب‌بازی\n۰۹۱۲") << QStringLiteral("  ");
    }

    void listingCard()
    {
        QFETCH(QString, mode);
        QFETCH(QString, category);
        QFETCH(QString, trailing);
        QFETCH(QString, subtitle);
        QFETCH(QString, description);
        auto window = themedWindow();
        // The returned tile sits inside the card's outer widget. That outer widget is what goes
        // into the window, which then owns the card and deletes it when the test ends.
        ListTile *tile = marketListingCard(listing(mode, category, 1500000, description));
        tile->parentWidget()->setParent(window.get());
        QCOMPARE(tile->subtitleText()->text(), subtitle);
        // The trailing text is found by its object name. findChild() gives null for a name that
        // isn't there, so renaming it in the card has to be matched here.
        QCOMPARE(tile->findChild<Text *>(QStringLiteral("listing_trailing"))->text(), trailing);
        QVERIFY(!tile->isClickable());

        // The same card shows a changed listing in place (a reload of the list).
        ListTile *reused = marketListingCard(listing(QStringLiteral("gift"), QStringLiteral("toys"), 1));
        reused->parentWidget()->setParent(window.get());
        // The card starts as a gift of toys priced 1. For the sale row, both the category in the
        // subtitle and the text at the end must therefore be replaced, and nothing of the first
        // listing may remain.
        showListing(reused->parentWidget(), listing(mode, category, 1500000, description));
        QCOMPARE(reused->subtitleText()->text(), subtitle);
        QCOMPARE(reused->findChild<Text *>(QStringLiteral("listing_trailing"))->text(), trailing);
    }

    void priceFromText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("price");
        QTest::newRow("Persian digits") << QStringLiteral("۲۵۰۰۰۰") << qint64(250000);
        QTest::newRow("Latin digits") << QStringLiteral("1500000") << qint64(1500000);
        QTest::newRow("empty") << QString() << qint64(0);
        // One character that isn't a digit voids the whole text: the result is 0, not 250000 and
        // not the 250 before the separator.
        QTest::newRow("separators") << QStringLiteral("۲۵۰,۰۰۰") << qint64(0);
        QTest::newRow("sign") << QStringLiteral("-5") << qint64(0);
        QTest::newRow("words") << QStringLiteral("توافقی") << qint64(0);
    }

    void priceFromText()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, price);
        QCOMPARE(marketPriceFromText(typed), price);
    }

    void formStartsAsASaleOfOtherInGoodCondition()
    {
        auto window = themedWindow();
        auto *form = new MarketForm(window.get());
        QCOMPARE(form->mode(), QStringLiteral("sell"));
        QCOMPARE(form->category(), QStringLiteral("other"));
        QCOMPARE(form->condition(), QStringLiteral("good"));
        // isHidden() reports the field's own state, whereas isVisible() would also depend on the
        // window being on screen.
        QVERIFY(!form->priceField()->isHidden());
    }

    void draft_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("posts");
        QTest::addColumn<QString>("sentTitle");
        QTest::newRow("two letters") << QStringLiteral("ab") << false << QString();
        // Length is judged after trimming: six characters typed, two left, so there is no draft.
        // The next row has three left and passes.
        QTest::newRow("two letters in spaces") << QStringLiteral("  ab  ") << false << QString();
        QTest::newRow("three letters in spaces") << QStringLiteral("  abc ") << true << QStringLiteral("abc");
    }

    void draft()
    {
        QFETCH(QString, title);
        QFETCH(bool, posts);
        QFETCH(QString, sentTitle);
        auto window = themedWindow();
        auto *form = new MarketForm(window.get());
        form->titleField()->setText(title);
        form->contactField()->setText(QStringLiteral("  عصرها  "));
        const auto draft = form->draft(5);
        QCOMPARE(draft.has_value(), posts);
        // Without a draft there is nothing to read, and dereferencing an empty optional is
        // undefined, so the refused rows end here.
        if (!posts)
            return;
        QCOMPARE(draft->title, sentTitle);
        QCOMPARE(draft->contact, QStringLiteral("عصرها"));
        QCOMPARE(draft->cityId, 5);
        // Comparing the dumped text fixes the key order as well as the values. It also shows what
        // untouched fields send: an empty description, and 0 for a price never typed.
        QCOMPARE(QByteArray::fromStdString(draft->toJson().dump()),
                 QByteArray(R"({"city_id":5,"title":"abc","description":"","category":"other","condition":"good",)"
                            R"("mode":"sell","price":0,"contact":"عصرها"})"));
    }

    // Changing the mode hides the price field but doesn't clear it, so the number is still there
    // if the user goes back to a sale. The draft of the gift carries it too: 250000 from the
    // Persian digits typed.
    void giftKeepsThePriceTypedForASale()
    {
        auto window = themedWindow();
        auto *form = new MarketForm(window.get());
        form->titleField()->setText(QStringLiteral("تخت چوبی"));
        form->priceField()->setText(QStringLiteral("۲۵۰۰۰۰"));
        form->modes()->setFocus();
        // The user picks "هدیه" with the keyboard.
        QTest::keyClick(form->modes()->segment(2), Qt::Key_Space);
        QCOMPARE(form->mode(), QStringLiteral("gift"));
        QVERIFY(form->priceField()->isHidden());
        QCOMPARE(form->draft(1)->price, 250000);
        QCOMPARE(form->draft(1)->mode, QStringLiteral("gift"));
    }

    void enterInATextFieldAsksToPost()
    {
        auto window = themedWindow();
        auto *form = new MarketForm(window.get());
        QSignalSpy spy(form, &MarketForm::submitRequested);
        QTest::keyClick(form->titleField()->editor(), Qt::Key_Return);
        QTest::keyClick(form->contactField()->editor(), Qt::Key_Return);
        // Both fields are empty here, and the signal still comes twice. It is a bare request to
        // post; whether the input is good enough is decided by draft().
        QCOMPARE(spy.count(), 2);
        // Enter in the description starts a new line instead.
        QTest::keyClick(form->descriptionField()->editor(), Qt::Key_Return);
        QCOMPARE(spy.count(), 2);
    }

    void controlsHavePersianNames()
    {
        auto window = themedWindow();
        auto *form = new MarketForm(window.get());
        QCOMPARE(form->categories()->accessibleLabel(), QStringLiteral("دسته"));
        QCOMPARE(form->conditions()->accessibleLabel(), QStringLiteral("وضعیت"));
        QCOMPARE(form->modes()->accessibleName(), QStringLiteral("نوع آگهی"));
        QCOMPARE(form->submitButton()->text(), QStringLiteral("ثبت"));
    }
};

} // namespace nestara::test

// Widgets need a QApplication, which this main creates. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(nestara::test::MarketWidgetsTest)
#include "test_market_widgets.moc"
