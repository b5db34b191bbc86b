#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>

namespace nestara {

// Every Latin digit replaced by the Persian digit of the same value; everything else (separators,
// signs, letters, Arabic-Indic digits) unchanged.
QString toPersianDigits(QStringView text);
// A whole number in plain decimal, without grouping.
QString toPersianDigits(std::intmax_t value);
// A real number in its shortest exact decimal form, always with a fraction (3.0 gives "۳.۰").
QString toPersianDigits(double value);

template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, std::intmax_t>)
QString toPersianDigits(T value)
{
    return toPersianDigits(static_cast<std::intmax_t>(value));
}

// Every Persian digit replaced by the Latin digit of the same value; everything else unchanged.
QString toLatinDigits(QStringView text);

// An amount in tomans: grouped as "#,##0.###" (Latin comma and point), in Persian digits,
// followed by " تومان".
QString toman(std::intmax_t amount);
QString toman(double amount);

template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, std::intmax_t>)
QString toman(T amount)
{
    return toman(static_cast<std::intmax_t>(amount));
}

// A date in the Solar Hijri calendar, Persian month name and digits: "۲۶ آذر ۱۴۰۵".
QString persianDate(QDate date);

// How long ago `then` was, as a family would say it: "همین حالا" within a minute, "۵ دقیقه پیش"
// within the hour, "۳ ساعت پیش" within the day, and after that the Solar Hijri date and the time,
// "۲۶ آذر ۱۴۰۵، ساعت ۱۴:۰۵".
QString timeAgo(const QDateTime &then, const QDateTime &now);

} // namespace nestara
