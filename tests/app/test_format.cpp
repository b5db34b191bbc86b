/*
 * Checks the digit, amount and elapsed-time formatters against exact expected strings. Most checks
 * are tables: a `_data` slot adds named columns and rows, and the slot it is named after runs once
 * per row, fetching the columns by those names. The tests share no state, and the current time is
 * passed in, so results do not depend on the clock.
 */
#include "app/core/utils/format.h"

#include <QTest>

namespace nestara::test {

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void persianDigitsOfText_data();
    void persianDigitsOfText();
    void persianDigitsOfNumbers();
    void latinDigits_data();
    void latinDigits();
    void tomanAmounts_data();
    void tomanAmounts();
    void timeAgoSaysHowLongAgo_data();
    void timeAgoSaysHowLongAgo();
};

void TestFormat::persianDigitsOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no digits") << QStringLiteral("سلام، دنیا!") << QStringLiteral("سلام، دنیا!");
    QTest::newRow("all digits") << QStringLiteral("0123456789") << QStringLiteral("۰۱۲۳۴۵۶۷۸۹");
    // Only the digits change; the Latin comma stays a Latin comma.
    QTest::newRow("separators stay") << QStringLiteral("1,250") << QStringLiteral("۱,۲۵۰");
    QTest::newRow("mixed") << QStringLiteral("-12.5% از 3") << QStringLiteral("-۱۲.۵% از ۳");
    // Arabic-Indic digits (U+0660 to U+0669) are different characters from the Persian ones
    // (U+06F0 to U+06F9). Only the Latin 4 is converted.
    QTest::newRow("arabic-indic untouched") << QStringLiteral("١٢٣ 4") << QStringLiteral("١٢٣ ۴");
}

void TestFormat::persianDigitsOfText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(toPersianDigits(text), expected);
}

void TestFormat::persianDigitsOfNumbers()
{
    QCOMPARE(toPersianDigits(0), QStringLiteral("۰"));
    QCOMPARE(toPersianDigits(1500000), QStringLiteral("۱۵۰۰۰۰۰")); // whole numbers are not grouped
    QCOMPARE(toPersianDigits(-42LL), QStringLiteral("-۴۲"));
    // A double keeps its fraction even when it is zero, unlike the integers above. toman() drops
    // it.
    QCOMPARE(toPersianDigits(3.0), QStringLiteral("۳.۰"));
    QCOMPARE(toPersianDigits(2.5), QStringLiteral("۲.۵"));
    QCOMPARE(toPersianDigits(0.1), QStringLiteral("۰.۱")); // shortest form, not 0.1000000000000000055
    QCOMPARE(toPersianDigits(-1234.5678), QStringLiteral("-۱۲۳۴.۵۶۷۸"));
}

void TestFormat::latinDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("persian") << QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹") << QStringLiteral("09123456789");
    QTest::newRow("latin stays") << QStringLiteral("0912 345") << QStringLiteral("0912 345");
    QTest::newRow("mixed with text") << QStringLiteral("۱۲ ماه و 3 روز") << QStringLiteral("12 ماه و 3 روز");
    QTest::newRow("arabic-indic untouched") << QStringLiteral("٠٩١٢") << QStringLiteral("٠٩١٢");
}

void TestFormat::latinDigits()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(toLatinDigits(text), expected);
    // Converting a second time must change nothing, so text that is already Latin can be passed in
    // again.
    QCOMPARE(toLatinDigits(toLatinDigits(text)), expected);
}

void TestFormat::tomanAmounts_data()
{
    QTest::addColumn<double>("amount");
    // Marks the amounts that tomanAmounts() also passes as integers.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << true << QStringLiteral("۰ تومان");
    QTest::newRow("million and a half") << 1500000.0 << true << QStringLiteral("۱,۵۰۰,۰۰۰ تومان");
    QTest::newRow("negative") << -2500.0 << true << QStringLiteral("-۲,۵۰۰ تومان");
    QTest::newRow("real with zero fraction") << 12.0 << false << QStringLiteral("۱۲ تومان");
    QTest::newRow("three as real") << 3.0 << false << QStringLiteral("۳ تومان");
    // The fraction is rounded, not cut: .5678 becomes .568. Only the whole part is grouped.
    QTest::newRow("three fraction digits at most") << 1234.5678 << false << QStringLiteral("۱,۲۳۴.۵۶۸ تومان");
    QTest::newRow("trailing zeros dropped") << 99.5 << false << QStringLiteral("۹۹.۵ تومان");
    // At three fraction digits -0.0001 becomes 0, and the minus sign must go with it.
    QTest::newRow("rounds to zero") << -0.0001 << false << QStringLiteral("۰ تومان");
}

void TestFormat::tomanAmounts()
{
    QFETCH(double, amount);
    QFETCH(bool, whole);
    QFETCH(QString, expected);
    QCOMPARE(toman(amount), expected);
    // The integer overloads must give the same text as the double. Fractions are kept out because
    // a cast would cut 99.5 to 99.
    if (whole) {
        QCOMPARE(toman(static_cast<long long>(amount)), expected);
        QCOMPARE(toman(static_cast<int>(amount)), expected);
    }
}

void TestFormat::timeAgoSaysHowLongAgo_data()
{
    QTest::addColumn<int>("secondsAgo");
    QTest::addColumn<QString>("said");
    QTest::newRow("now") << 20 << QStringLiteral("همین حالا");
    // A negative value puts the moment after `now`: -300 gives 14:05 against 14:00.
    QTest::newRow("ahead of the clock") << -300 << QStringLiteral("همین حالا");
    // 359 seconds is one short of six minutes and still counts as five: minutes are rounded down.
    QTest::newRow("minutes") << 5 * 60 + 59 << QStringLiteral("۵ دقیقه پیش");
    QTest::newRow("just under an hour") << 59 * 60 << QStringLiteral("۵۹ دقیقه پیش");
    QTest::newRow("hours") << 3 * 3600 + 100 << QStringLiteral("۳ ساعت پیش");
    // 1405-09-26 (Solar Hijri) is 2026-12-17.
    QTest::newRow("days") << 24 * 3600 + 60 << QStringLiteral("۲۵ آذر ۱۴۰۵، ساعت ۱۳:۵۹");
}

void TestFormat::timeAgoSaysHowLongAgo()
{
    QFETCH(int, secondsAgo);
    QFETCH(QString, said);
    // A fixed local time, so the 13:59 expected above is local time too.
    const QDateTime now(QDate(2026, 12, 17), QTime(14, 0), Qt::LocalTime);
    QCOMPARE(timeAgo(now.addSecs(-secondsAgo), now), said);
}

} // namespace nestara::test

// Nothing here needs a window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(nestara::test::TestFormat)
#include "test_format.moc"
