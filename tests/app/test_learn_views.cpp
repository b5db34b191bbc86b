// A learn section over the fake service: the request, the article cards and the counselling card.

#include "app/features/content/presentation/content_views.h"
#include "tests/app/community_fixtures.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"

#include <QTest>

using namespace platform::widgets;

namespace nestara::test {

class LearnViewsTest : public QObject {
    Q_OBJECT

private slots:
    void section_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("articles");
        QTest::addColumn<bool>("counselling");
        // The section "x" matches none of the rows. The view lists what the service returned for
        // its request and does not filter by the article's own field.
        const QByteArray one = R"([{"id": 1, "section": "x", "stage": null, "title": "گفت‌وگو", "summary": "خلاصه",
            "body": "متن", "read_minutes": 7}])";
        QTest::newRow("marriage") << "marriage" << one << 1 << true;
        QTest::newRow("fathers without articles") << "fathers" << QByteArray("[]") << 0 << true;
        QTest::newRow("finance") << "finance" << one << 1 << false;
    }

    void section()
    {
        QFETCH(QString, section);
        QFETCH(QByteArray, reply);
        QFETCH(int, articles);
        QFETCH(bool, counselling);
        // Declared before the window, so it is destroyed after it: the container has to outlast
        // the view built on it.
        ServedContext served(QStringLiteral("token"));
        served.service.route("GET", "/articles", ScriptedReply::json(200, reply));
        auto window = themedWindow();
        std::vector<QString> opened;
        int counsellingTaps = 0;
        // Both callbacks only record into locals of this test, which stands in for the navigation
        // a page would do.
        auto *view = new ArticleListView(
            served.context.container(), section, [&](const Article &a) { opened.push_back(a.title()); },
            [&] { ++counsellingTaps; }, window.get());
        // The description appears with and without articles, so it serves every row as the sign
        // that the reply has been shown and the tiles can be counted.
        QTRY_VERIFY(view->findChild<Text *>(QStringLiteral("section_description")) != nullptr);
        QCOMPARE(served.service.lastRequest().rawQuery, QStringLiteral("section=") + section);
        const auto tiles = view->findChildren<ListTile *>();
        QCOMPARE(tiles.size(), articles + (counselling ? 1 : 0));
        if (articles) {
            QCOMPARE(tiles[0]->subtitleText()->text(), QStringLiteral("خلاصه\n۷ دقیقه مطالعه"));
            // Space acts on the focused card. The callback runs while the key is handled, so the
            // title is compared at once.
            tiles[0]->setFocus();
            QTest::keyClick(tiles[0], Qt::Key_Space);
            QCOMPARE(opened, std::vector<QString>{QStringLiteral("گفت‌وگو")});
        }
        auto *card = view->findChild<ListTile *>(QStringLiteral("counselling"));
        QCOMPARE(card != nullptr, counselling);
        if (card) {
            QCOMPARE(tiles.last(), card); // always the last card
            QCOMPARE(card->titleText()->text(), QStringLiteral("مراکز مشاوره معتبر"));
            // The counselling card has its own callback: one click raises the counter to 1.
            QTest::mouseClick(card, Qt::LeftButton);
            QCOMPARE(counsellingTaps, 1);
        }
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::LearnViewsTest)
#include "test_learn_views.moc"
