/*
 * Formats numbers, amounts and dates as Persian text. Numbers are first written with Latin digits
 * and then passed through `toPersianDigits`, which changes digits only, so grouping commas, points
 * and signs survive. `toman` adds grouping and the currency suffix, and `timeAgo` falls back on
 * `persianDate` once a day has passed.
 */
#include "app/core/utils/format.h"

#include <QCalendar>
#include <QLocale>

#include <array>
#include <charconv>
#include <cmath>

namespace nestara {
namespace {

constexpr char16_t kPersianZero = u'\u06F0';

// The one "#,##0.###" formatter: English grouping, a full stop, at most three fraction digits.
class Grouping {
public:
    Grouping() : _locale(QLocale::English, QLocale::UnitedStates) { _locale.setNumberOptions({}); }

    QString format(std::intmax_t value) const { return _locale.toString(qlonglong(value)); }

    // Writes three decimals and then trims: 1234.5 goes from "1,234.500" to "1,234.5", and 2.0
    // from "2.000" to "2", losing the point along with its last zero.
    QString format(double value) const
    {
        QString text = _locale.toString(value, 'f', 3);
        if (const auto point = text.indexOf(QLatin1Char('.')); point >= 0) {
            qsizetype end = text.size();
            while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
                --end;
            text.truncate(end == point + 1 ? point : end);
        }
        // A tiny negative amount rounds to zero, which has no sign.
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
        return text;
    }

private:
    QLocale _locale;
};

// Built on first use and then shared, so the locale isn't set up again for each amount.
const Grouping &grouping()
{
    static const Grouping instance;
    return instance;
}

const QString kTomanSuffix = QStringLiteral(" تومان");

} // namespace

QString toPersianDigits(QStringView text)
{
    QString result = text.toString();
    // Maps by offset from zero, so '5' becomes U+06F0 + 5. Each digit is one code unit in both
    // scripts, so the length stays the same.
    for (QChar &c : result)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(char16_t(kPersianZero + (c.unicode() - u'0')));
    return result;
}

QString toPersianDigits(std::intmax_t value) { return toPersianDigits(QString::number(qlonglong(value))); }

QString toPersianDigits(double value)
{
    std::array<char, 32> buffer{};
    // Without a format argument, `to_chars` gives the shortest text that reads back as the same
    // value, which fits well within 32 characters.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), error == std::errc() ? end - buffer.data() : 0);
    // Adds ".0" to whole values such as "3", but leaves infinities, NaN and exponent forms such as
    // "1e+30" alone.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return toPersianDigits(text);
}

QString toLatinDigits(QStringView text)
{
    QString result = text.toString();
    for (QChar &c : result)
        if (c.unicode() >= kPersianZero && c.unicode() <= kPersianZero + 9)
            c = QChar(char16_t(u'0' + (c.unicode() - kPersianZero)));
    return result;
}

QString toman(std::intmax_t amount) { return toPersianDigits(grouping().format(amount)) + kTomanSuffix; }

QString toman(double amount) { return toPersianDigits(grouping().format(amount)) + kTomanSuffix; }

QString persianDate(QDate date)
{
    const QCalendar solarHijri(QCalendar::System::Jalali);
    // The digit pass leaves digits that are already Persian unchanged, so it doesn't matter which
    // kind the locale writes.
    return toPersianDigits(QLocale(QLocale::Persian, QLocale::Iran).toString(date, QStringLiteral("d MMMM yyyy"), solarHijri));
}

QString timeAgo(const QDateTime &then, const QDateTime &now)
{
    // Division drops the remainder: 59 seconds count as 0 minutes and 119 as 1. A `then` later
    // than `now` gives zero or less and so reads as just now.
    const qint64 minutes = then.secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("همین حالا");
    if (minutes < 60)
        return toPersianDigits(minutes) + QStringLiteral(" دقیقه پیش");
    // Whole hours only: 119 minutes read as 1 hour. From 1440 minutes on, the date is shown
    // instead.
    if (minutes < 24 * 60)
        return toPersianDigits(minutes / 60) + QStringLiteral(" ساعت پیش");
    // Converted before splitting, so that the date and the clock time both belong to the local
    // time zone.
    const QDateTime local = then.toLocalTime();
    return persianDate(local.date()) + QStringLiteral("، ساعت ") + toPersianDigits(local.time().toString(QStringLiteral("HH:mm")));
}

} // namespace nestara
