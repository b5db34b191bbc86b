/*
 * Prepares Persian text for matching and display, working directly on UTF-8 bytes. Word search
 * runs both of its inputs through the same normalisation, so the two sides can differ in spelling
 * and still match.
 */
#include "server/domain/persian_text.h"

#include <array>
#include <cctype>
#include <utility>

namespace nestara::server {

namespace {

void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement is not scanned again. An empty
    // `from` would match at every position and never finish.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string normalizePersian(std::string_view input)
{
    std::string text(input);
    static const std::array<std::pair<std::string_view, std::string_view>, 9> kFolds = {{
        {"\u064A", "\u06CC"}, // Arabic yeh
        {"\u0649", "\u06CC"}, // alef maksura
        {"\u0643", "\u06A9"}, // Arabic kaf
        {"\u200C", ""},       // zero-width non-joiner
        {"\u060C", " "},      // Persian comma
        {"\u061B", " "},      // Persian semicolon
        {"\u061F", " "},      // Persian question mark
        {"\u00AB", " "},
        {"\u00BB", " "},
    }};
    for (const auto &[from, to] : kFolds)
        replaceAll(text, from, to);
    for (char &c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are parts of multi-byte letters and must stay untouched. Latin
        // letters keep their case.
        if (byte < 0x80 && !std::isalnum(byte))
            c = ' ';
    }
    return text;
}

bool containsWordPrefix(std::string_view text, std::string_view keyword)
{
    const std::string haystack = " " + normalizePersian(text);
    const std::string needle = " " + normalizePersian(keyword);
    // The added leading space lets a word at the very start match. A keyword that normalises to
    // nothing leaves a needle of size 1 and matches nothing.
    return needle.size() > 1 && haystack.find(needle) != std::string::npos;
}

std::string toPersianDigits(std::string_view text)
{
    static const std::array<std::string_view, 10> kDigits = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
    std::string result;
    // A Persian digit takes two bytes, so twice the input is the worst case.
    result.reserve(text.size() * 2);
    for (char c : text) {
        if (c >= '0' && c <= '9')
            result += kDigits[static_cast<std::size_t>(c - '0')];
        else
            result += c;
    }
    return result;
}

std::size_t utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text) {
        // Continuation bytes look like 10xxxxxx and are skipped: "سلام" has 8 bytes and counts 4.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

} // namespace nestara::server
