/*
 * Decodes UTF-8 by hand and answers yes-or-no questions about the code points found. The checks
 * share one walk over the text, which hands each code point to a small predicate and can stop
 * early. isValidUtf8 decodes for itself, because that walk replaces malformed bytes instead of
 * reporting them. Character classes come from short conditions or from sorted range tables
 * searched by halves.
 */
#include "server/domain/text_checks.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <optional>

namespace nestara::server {

std::optional<DecodedCodePoint> decodeCodePoint(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // Reads the first byte unchecked, so the text must not be empty.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return DecodedCodePoint{lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        // The lead byte gives the length and the top bits; `minimum` is the smallest value that
        // needs that length. For DB B1, 0x1B shifted by 6 and joined with 0x31 gives U+06F1.
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // Must precede the loop, which would otherwise read past the end of a cut-off sequence.
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Rejects overlong forms: C0 AF decodes to 0x2F, below the minimum of 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return DecodedCodePoint{value, length};
}

namespace {

// Calls `visit` with each code point and its length in bytes until it returns false. A malformed
// byte is passed as U+FFFD with length 1, so the walk always advances and offsets summed from the
// lengths match the source text.
template <typename Visit>
void forEachCodePoint(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const auto decoded = decodeCodePoint(text);
        const std::size_t length = decoded ? decoded->length : 1;
        if (!visit(decoded ? decoded->codePoint : char32_t(0xFFFD), length))
            return;
        text.remove_prefix(length);
    }
}

bool isControl(char32_t c)
{
    if (c == U'\t' || c == U'\n' || c == U'\r')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Unicode white space and the format characters that draw nothing (zero-width, joiners, marks of
// direction, the byte order mark, the soft hyphen).
bool isInvisible(char32_t c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0xAD: case 0x061C: case 0x115F: case 0x1160: case 0x1680: case 0x180E: case 0x2028:
    case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0x3164: case 0xFEFF: case 0xFFA0:
        return true;
    default:
        break;
    }
    return (c >= 0x2000 && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c < 0x20;
}

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// inRanges needs both tables sorted by `first`, without overlaps.
constexpr CodePointRange kVisibleRanges[] = {
#include "server/domain/visible_ranges.inc"
};

constexpr CodePointRange kCombiningRanges[] = {
#include "server/domain/combining_ranges.inc"
};

template <std::size_t N>
bool inRanges(const CodePointRange (&ranges)[N], char32_t c)
{
    // Finds the first range starting beyond `c`; only the one before it can contain `c`. If there
    // is none before it, `c` lies below the whole table.
    const auto after = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                        [](char32_t value, const CodePointRange &range) { return value < range.first; });
    return after != std::begin(ranges) && c <= std::prev(after)->last;
}

bool isVisible(char32_t c)
{
    return inRanges(kVisibleRanges, c);
}

bool isLineBreak(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The 66 code points Unicode keeps out of interchange for good.
bool isNoncharacter(char32_t c)
{
    // The mask drops the plane number, so U+1FFFF is caught just as U+FFFE is.
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

bool isBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

template <typename Predicate>
bool anyCodePoint(std::string_view text, Predicate predicate)
{
    bool found = false;
    forEachCodePoint(text, [&](char32_t c, std::size_t) {
        found = predicate(c);
        return !found;
    });
    return found;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        const auto decoded = decodeCodePoint(text);
        if (!decoded)
            return false;
        text.remove_prefix(decoded->length);
    }
    return true;
}

bool hasControlCharacter(std::string_view text)
{
    return anyCodePoint(text, isControl);
}

bool hasBidiControl(std::string_view text)
{
    return anyCodePoint(text, isBidiControl);
}

bool hasLineBreak(std::string_view text)
{
    return anyCodePoint(text, isLineBreak);
}

bool hasNoncharacter(std::string_view text)
{
    return anyCodePoint(text, isNoncharacter);
}

bool hasStackedMarks(std::string_view text, std::size_t maxPerCharacter)
{
    std::size_t run = 0;
    return anyCodePoint(text, [&](char32_t c) {
        // Any other character resets the run. With a maximum of 2, a letter followed by three
        // marks gives true. The count is captured by reference so that it lasts from one code
        // point to the next.
        run = inRanges(kCombiningRanges, c) ? run + 1 : 0;
        return run > maxPerCharacter;
    });
}

std::string trimInvisible(std::string_view text)
{
    // Starting with begin past end makes text with nothing to keep come out empty. For " a b ",
    // begin becomes 1 and end 4, which gives "a b" with its inner space.
    std::size_t begin = text.size();
    std::size_t end = 0;
    std::size_t offset = 0;
    forEachCodePoint(text, [&](char32_t c, std::size_t length) {
        if (!isInvisible(c)) {
            begin = std::min(begin, offset);
            end = offset + length;
        }
        offset += length;
        return true;
    });
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

bool hasVisibleCharacter(std::string_view text)
{
    return anyCodePoint(text, isVisible);
}

} // namespace nestara::server
