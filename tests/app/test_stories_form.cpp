// The story form: what it would send for what was typed.

#include "app/features/content/market/market_form.h"
#include "app/features/content/stories/story_form.h"
#include "tests/app/community_fixtures.h"

#include "platform/widgets/dropdown.h"
#include "platform/widgets/text_field.h"

#include <QSignalSpy>
#include <QTest>

using namespace platform::widgets;

namespace nestara::test {

// A form made in a slot is parented to that slot's own window and goes with it, so no text or
// topic carries over from one case to the next.
class StoriesFormTest : public QObject {
    Q_OBJECT

private slots:
    void emptyFormSendsEmptyTextsOnEconomy()
    {
        auto window = themedWindow();
        auto *form = new StoryForm(window.get());
        // Comparing the whole dump as bytes pins key order as well as values, and shows that empty
        // texts are sent as empty strings instead of being left out.
        QCOMPARE(QByteArray::fromStdString(form->draft().toJson().dump()),
                 QByteArray(R"({"author_alias":"","topic":"economy","title":"","body":""})"));
        // The drop-down shows a Persian label while the draft carries the code "economy"; the two
        // checks together tie label to code.
        QCOMPARE(form->topics()->currentText(), QStringLiteral("مدیریت اقتصادی"));
    }

    void textsAreTrimmedAndTheTopicFollowsTheDropDown()
    {
        auto window = themedWindow();
        auto *form = new StoryForm(window.get());
        form->aliasField()->setText(QStringLiteral("  خانواده الف "));
        form->titleField()->setText(QStringLiteral("\tاجاره اول  "));
        // Only the ends are stripped: the line break between the two lines has to survive into the
        // draft.
        form->bodyField()->setText(QStringLiteral("\n خط اول\nخط دوم \n"));
        form->topics()->setFocus();
        // Down three times: economy, work_balance, worries, housing.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(form->topics(), Qt::Key_Down);
        const StoryDraft draft = form->draft();
        QCOMPARE(draft.authorAlias, QStringLiteral("خانواده الف"));
        QCOMPARE(draft.title, QStringLiteral("اجاره اول"));
        QCOMPARE(draft.body, QStringLiteral("خط اول\nخط دوم"));
        QCOMPARE(draft.topic, QStringLiteral("housing"));
    }

    void fieldsAreLabelledAndTheStoryGrows()
    {
        auto window = themedWindow();
        auto *form = new StoryForm(window.get());
        QCOMPARE(form->topics()->accessibleLabel(), QStringLiteral("موضوع"));
        QVERIFY(form->bodyField()->isMultiLine());
        QCOMPARE(form->bodyField()->visibleLines(), 6);
        QSignalSpy spy(form, &StoryForm::submitRequested);
        // Keys go to the inner editor. Return in the multi-line body must not submit, while the
        // same key in the single-line title must, so the count goes from 0 to 1.
        QTest::keyClick(form->bodyField()->editor(), Qt::Key_Return);
        QCOMPARE(spy.count(), 0);
        QTest::keyClick(form->titleField()->editor(), Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
    }
};

} // namespace nestara::test

// The forms are widgets, so the main function has to create a QApplication. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(nestara::test::StoriesFormTest)
#include "test_stories_form.moc"
