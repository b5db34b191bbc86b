#pragma once

#include <string>
#include <string_view>

namespace nestara::server {

// Folds the spellings a Persian keyboard may produce into one: Arabic yeh and kaf become their
// Persian forms, the zero-width non-joiner is dropped, punctuation becomes a space.
std::string normalizePersian(std::string_view text);

// True when `keyword` starts a word of `text` (both normalised here), so "ترس" is found in
// "می ترسم" and "ترس‌ها" but not inside "دسترسی".
bool containsWordPrefix(std::string_view text, std::string_view keyword);

// Latin digits to Persian ones, for numbers inside texts the client shows as they are.
std::string toPersianDigits(std::string_view text);

// Number of Unicode code points of valid UTF-8 text.
std::size_t utf8Length(std::string_view text);

} // namespace nestara::server
