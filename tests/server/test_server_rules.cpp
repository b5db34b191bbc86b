// The service's rule sets, without HTTP: barrier recognition, eligibility and the cost model.

#include "server/domain/calculator.h"
#include "server/domain/eligibility.h"
#include "server/domain/member_numbers.h"
#include "server/domain/solver.h"
#include "server/domain/text_checks.h"
#include "server/seed/seed_catalogue.h"

#include <QtTest>

#include <cstdlib>
#include <numeric>
#include <set>

namespace nestara::test {

using namespace nestara::server;

namespace {

// The family that the eligibility rows are judged against: married, renting, expecting, with one
// child, insured, the mother not employed. Changing a field here can change what those rows should
// expect.
FamilyProfile family()
{
    FamilyProfile p;
    p.cityId = 1;
    p.maritalStatus = "married";
    p.stage = "pregnancy";
    p.childrenCount = 1;
    p.monthlyIncome = 30'000'000;
    p.housingStatus = "rent";
    p.monthlyHousingCost = 12'000'000;
    p.fatherEmployment = "employed";
    p.motherEmployment = "none";
    p.hasInsurance = true;
    return p;
}

// The request that the cost tests start from. Its income of 40,000,000 is not the profile's
// 30,000,000, and the share of income checked below is taken from this one.
CalculationRequest plannedChild()
{
    CalculationRequest r;
    r.cityId = 1;
    r.monthlyIncome = 40'000'000;
    r.monthlyHousingCost = 15'000'000;
    r.housingStatus = "rent";
    r.currentChildren = 0;
    r.plannedChildren = 1;
    r.motherEmployment = "none";
    return r;
}

// Relies on the seed listing this city first; the amounts in the cost tests hold for its cost
// index only.
City tehran()
{
    return seed::cities().front();
}

// Gives -1 for a line that is not there, so that a missing line cannot be taken for one that costs
// 0.
std::int64_t line(const CalculationResult &result, const std::string &title)
{
    for (const CostLine &l : result.lines) {
        if (l.title == title)
            return l.monthly;
    }
    return -1;
}

} // namespace

class ServerRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Club numbers: ten digits, one per account, unrelated for neighbouring accounts, fixed by the key.
    void memberNumbers()
    {
        const MemberNumbers numbers("key of this database");
        std::set<std::int64_t> seen;
        int neighbours = 0;
        for (Id id = 1; id <= 20000; ++id) {
            const std::int64_t number = numbers.of(id);
            // The lower bound rules out a leading zero, so each number is written with ten digits.
            QVERIFY(number >= 1'000'000'000 && number <= 9'999'999'999);
            QVERIFY(seen.insert(number).second);
            // The whole && expression is the condition of the ?:. Account 1 has no predecessor,
            // and the short circuit keeps of(0) from being called.
            neighbours += id > 1 && std::llabs(number - numbers.of(id - 1)) == 1 ? 1 : 0;
        }
        // A few neighbouring numbers may come by chance among the 19,999 pairs; numbers that
        // simply count up would give 19,999.
        QVERIFY(neighbours < 10);
        // A new object with the same key gives the same number, so the key alone fixes it and
        // nothing random or remembered takes part.
        QCOMPARE(MemberNumbers("key of this database").of(42), numbers.of(42));
        QVERIFY(MemberNumbers("another database").of(42) != numbers.of(42));
        // An id 2^30 above another must not wrap round to the same number.
        QVERIFY(numbers.of((Id(1) << 30) + 42) != numbers.of(42));
    }

    void recognisesBarriersInTheConcern_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("keyword inside a longer word") << "اجاره‌بها دوباره بالا رفت" << QStringList() << QStringList{"housing"};
        QTest::newRow("not inside another word") << "دسترسی به اینترنت نداریم" << QStringList() << QStringList();
        QTest::newRow("written with a zwnj") << "از آینده می‌ترسم" << QStringList() << QStringList{"worry"};
        // The message is typed with the Arabic yeh, a different code point from the Persian one,
        // so both spellings have to be brought to one form before keywords are compared.
        QTest::newRow("arabic yeh and kaf") << "هزينه‌ها زياد است" << QStringList() << QStringList{"cost"};
        // The colon and the Persian comma touch the next word with no space between, so
        // punctuation has to end a word as a space does.
        QTest::newRow("after punctuation") << "مشکل ما:بارداری،و بیمه" << QStringList() << QStringList{"health"};
        // With no message only the chosen keys count: the unknown "nope" is dropped, and health,
        // housing comes back as housing, health, in the order of the catalogue.
        QTest::newRow("chosen keys in catalogue order") << "" << QStringList{"health", "nope", "housing"}
                                                        << QStringList{"housing", "health"};
        // The chosen work is put between cost and childcare, which come from the message: both
        // sources are merged into catalogue order, not set one after the other.
        QTest::newRow("both") << "خرج مهد کودک" << QStringList{"work"} << QStringList{"cost", "work", "childcare"};
    }

    void recognisesBarriersInTheConcern()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, expected);
        std::vector<std::string> keys;
        for (const QString &key : chosen)
            keys.push_back(key.toStdString());
        QStringList found;
        for (const BarrierOption &option : recogniseBarriers(seed::barriers(), message.toStdString(), keys))
            found << QString::fromStdString(option.key);
        QCOMPARE(found, expected);
    }

    void visibleCharactersByCategory_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("visible");
        QTest::newRow("persian word") << QStringLiteral("خانه") << true;
        QTest::newRow("persian digit") << QStringLiteral("۳") << true;
        QTest::newRow("punctuation") << QStringLiteral("؟") << true;
        // Outside the basic plane: two surrogates in the QString and four bytes in UTF-8, which
        // have to be decoded as one character to get its category.
        QTest::newRow("emoji") << QStringLiteral("\U0001F600") << true;
        // A spacing mark takes up room of its own and counts as visible, unlike the non-spacing
        // mark alone further down.
        QTest::newRow("spacing mark") << QStringLiteral("\u0903") << true;
        QTest::newRow("zero-width non-joiner and spaces") << QStringLiteral(" \u200c\u00a0\u3000") << false;
        // Unicode classes this blank as a symbol, so the category alone would call it visible; it
        // needs an exception.
        QTest::newRow("blank braille pattern") << QStringLiteral("\u2800") << false;
        QTest::newRow("grapheme joiner") << QStringLiteral("\u034f") << false;
        QTest::newRow("tag characters") << QStringLiteral("\U000E0020\U000E0041") << false;
        QTest::newRow("variation selector") << QStringLiteral("\ufe0f") << false;
        QTest::newRow("combining mark alone") << QStringLiteral("\u064b") << false;
        // Both fillers are letters by category and yet show nothing, so they need an exception as
        // well.
        QTest::newRow("hangul filler") << QStringLiteral("\u3164\uffa0") << false;
        QTest::newRow("private use") << QStringLiteral("\ue000") << false;
        QTest::newRow("invisible operators") << QStringLiteral("\u2061\u2062") << false;
    }

    void visibleCharactersByCategory()
    {
        QFETCH(QString, text);
        QFETCH(bool, visible);
        QCOMPARE(hasVisibleCharacter(text.toStdString()), visible);
    }

    void bidiControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("override") << QStringLiteral("a\u202eb") << true;
        QTest::newRow("embedding") << QStringLiteral("\u202a") << true;
        QTest::newRow("isolate") << QStringLiteral("\u2066x\u2069") << true;
        // These marks open no run of reordered text, as the controls in the rows above do, so
        // ordinary right-to-left writing may keep them.
        QTest::newRow("marks stay") << QStringLiteral("\u200e\u200f\u061c") << false;
        QTest::newRow("zwnj stays") << QStringLiteral("می\u200cروم") << false;
    }

    void bidiControls()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QCOMPARE(hasBidiControl(text.toStdString()), refused);
    }

    void eligibility_data()
    {
        QTest::addColumn<QString>("benefitKey");
        QTest::addColumn<bool>("eligible");
        QTest::newRow("renting married family: rent deposit") << "rent_deposit_loan" << true;
        QTest::newRow("one child: no third-child land") << "third_child_land" << false;
        QTest::newRow("insured: no free insurance") << "free_health_insurance" << false;
        QTest::newRow("pregnant: prenatal care") << "prenatal_care" << true;
        QTest::newRow("income above the ceiling") << "nutrition_basket" << false;
        QTest::newRow("mother not employed: no kindergarten subsidy") << "kindergarten_subsidy" << false;
        QTest::newRow("unconditional") << "home_business_loan" << true;
    }

    void eligibility()
    {
        QFETCH(QString, benefitKey);
        QFETCH(bool, eligible);
        for (const Benefit &benefit : seed::benefits()) {
            // The first benefit with the key decides and ends the test. A misspelt or removed key
            // runs through to the QFAIL below instead of passing unnoticed.
            if (benefit.key == benefitKey.toStdString()) {
                QCOMPARE(isEligible(benefit.rule, family()), eligible);
                return;
            }
        }
        QFAIL("no such benefit");
    }

    void withoutAProfileOnlyUnconditionalBenefitsCount()
    {
        // Without a profile no condition can be judged, so a benefit that has one must be left
        // out. A new unconditional benefit in the seed may need its key added here.
        for (const Benefit &benefit : selectBenefits(seed::benefits(), std::nullopt, true, std::nullopt))
            QVERIFY(benefit.key == "home_business_loan" || benefit.key == "family_counseling_line");
    }

    void anIncomeOfZeroDoesNotMeetACeiling()
    {
        EligibilityRule rule;
        rule.maxMonthlyIncome = 20'000'000;
        FamilyProfile p = family();
        // Zero is below the ceiling as a number but is not accepted as meeting it, while an income
        // exactly at the ceiling is: the limit is inclusive.
        p.monthlyIncome = 0;
        QVERIFY(!isEligible(rule, p));
        p.monthlyIncome = 20'000'000;
        QVERIFY(isEligible(rule, p));
    }

    void costLinesFollowTheModel()
    {
        const CalculationResult r = calculate(plannedChild(), tehran(), family(), {});
        // Tehran's cost index is 1.45; amounts are rounded to 10,000 toman.
        QCOMPARE(line(r, "خوراک، پوشاک و بهداشت"), std::int64_t(6'090'000));
        QCOMPARE(line(r, "درمان، واکسن و دارو"), std::int64_t(1'310'000));
        QCOMPARE(line(r, "سهم فضای بیشتر در اجاره"), std::int64_t(1'800'000));
        QCOMPARE(line(r, "مهدکودک و نگهداری"), std::int64_t(-1)); // the mother stays home
        // The three lines above add up to this: 6,090,000 + 1,310,000 + 1,800,000 = 9,200,000, so
        // no fourth line may be hidden in the total.
        QCOMPARE(r.grossMonthlyCost, 9'200'000);
        // No benefits were passed in, so support is 0 and the net cost equals the gross.
        QCOMPARE(r.supportMonthlyValue, 0);
        QCOMPARE(r.netMonthlyCost, 9'200'000);
        // 9,200,000 of the request's 40,000,000 is 23 percent.
        QCOMPARE(r.shareOfIncomePercent, std::optional<std::int64_t>(23));
        // Equipment and a birth mostly covered by insurance: (30M + 0.3 × 25M) × 1.45, rounded.
        QCOMPARE(r.oneTimeCosts, std::int64_t(54'380'000));
    }

    void circumstancesChangeTheCost()
    {
        // Each case below starts from a fresh plannedChild() or family() and changes one thing, so
        // a difference from this result has a single cause.
        const CalculationResult base = calculate(plannedChild(), tehran(), family(), {});

        CalculationRequest twins = plannedChild();
        // Two children cost exactly twice the amount for one, 12,180,000, with no discount inside
        // the same plan.
        twins.plannedChildren = 2;
        QCOMPARE(line(calculate(twins, tehran(), family(), {}), "خوراک، پوشاک و بهداشت"),
                 2 * line(base, "خوراک، پوشاک و بهداشت"));

        CalculationRequest working = plannedChild();
        // Work brings in the childcare line, which is missing altogether while the mother stays
        // home.
        working.motherEmployment = "employed";
        QCOMPARE(line(calculate(working, tehran(), family(), {}), "مهدکودک و نگهداری"), std::int64_t(7'980'000));

        FamilyProfile uninsured = family();
        // Insurance is a field of the profile, not of the request, so this case changes the
        // family.
        uninsured.hasInsurance = false;
        QVERIFY(line(calculate(plannedChild(), tehran(), uninsured, {}), "درمان، واکسن و دارو")
                > line(base, "درمان، واکسن و دارو"));

        CalculationRequest secondChild = plannedChild();
        // A child already in the family makes the next one cheaper, both each month and once.
        secondChild.currentChildren = 1;
        const CalculationResult second = calculate(secondChild, tehran(), family(), {});
        QVERIFY(line(second, "خوراک، پوشاک و بهداشت") < line(base, "خوراک، پوشاک و بهداشت"));
        QVERIFY(second.oneTimeCosts < base.oneTimeCosts);

        CalculationRequest owner = plannedChild();
        // The housing cost of 15,000,000 is still in the request, but without rent there is no
        // line for it.
        owner.housingStatus = "owner";
        QCOMPARE(line(calculate(owner, tehran(), family(), {}), "سهم فضای بیشتر در اجاره"), std::int64_t(-1));

        CalculationRequest noIncome = plannedChild();
        // With no income there is nothing to divide by, so the share is left empty rather than
        // given as 0.
        noIncome.monthlyIncome = 0;
        QVERIFY(!calculate(noIncome, tehran(), family(), {}).shareOfIncomePercent);
    }

    void onlySupportThatComesWithAChildCounts()
    {
        CalculationRequest request = plannedChild();
        request.motherEmployment = "employed";
        const CalculationResult r = calculate(request, tehran(), family(), seed::benefits());
        std::int64_t monthly = 0;
        std::int64_t oneTime = 0;
        for (const Benefit &benefit : r.benefits) {
            // The home business loan has no conditions, so this family qualifies for it; it must
            // still be left out, since it does not depend on a child.
            QVERIFY2(benefit.key != "marriage_loan" && benefit.key != "home_business_loan", benefit.key.c_str());
            monthly += benefit.monthlyValue;
            oneTime += benefit.oneTimeValue;
        }
        // The loop above would also pass on an empty list, so some benefit must have been found.
        QVERIFY(!r.benefits.empty());
        // Only the monthly support is held to the cost; the one-time support below is the plain
        // sum.
        QCOMPARE(r.supportMonthlyValue, std::min(monthly, r.grossMonthlyCost));
        QCOMPARE(r.oneTimeSupport, oneTime);
    }

    void supportNeverExceedsTheCost()
    {
        Benefit generous;
        generous.key = "generous";
        generous.monthlyValue = 500'000'000;
        // This ties the benefit to a child. With an empty rule it would be unconditional, like the
        // home business loan that the test above expects to be left out.
        generous.rule.minChildren = 1;
        const CalculationResult r = calculate(plannedChild(), tehran(), family(), {generous});
        QCOMPARE(r.supportMonthlyValue, r.grossMonthlyCost);
        // 500,000,000 a month is cut to the gross cost of 9,200,000, so the net stops at 0 and
        // does not go negative.
        QCOMPARE(r.netMonthlyCost, 0);
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerRulesTest)
#include "test_server_rules.moc"
