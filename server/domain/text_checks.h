#pragma once

// Checks on text that arrives from outside, applied before anything is stored or echoed back.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nestara::server {

struct DecodedCodePoint {
    char32_t codePoint;
    std::size_t length; // in bytes
};
// The code point at the start of `text` (not empty), or none when the bytes there are not
// well-formed UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF).
std::optional<DecodedCodePoint> decodeCodePoint(std::string_view text);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view text);

// C0 and C1 control characters and DEL; tab and line breaks are allowed in free text.
bool hasControlCharacter(std::string_view text);

// Without spaces and zero-width or direction marks at either end (a ZWNJ inside a word stays).
// Expects valid UTF-8.
std::string trimInvisible(std::string_view text);

// True when at least one character would show: a letter, number, punctuation, symbol or spacing
// mark by Unicode general category, other than the few of those that draw nothing (the Hangul
// fillers, the blank braille pattern). Expects valid UTF-8.
bool hasVisibleCharacter(std::string_view text);

// The embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069): in stored text they
// would reorder what follows them wherever it is shown. The marks U+200E, U+200F and U+061C stay.
bool hasBidiControl(std::string_view text);

// Line feed, carriage return, vertical tab, form feed, next line and the line and paragraph
// separators: what starts a new line in a field that has one.
bool hasLineBreak(std::string_view text);

// The noncharacters (U+FDD0 to U+FDEF and the last two of every plane), never meant for text.
bool hasNoncharacter(std::string_view text);

// True when more than `maxPerCharacter` combining marks follow one another: text that draws far
// above and below its line.
bool hasStackedMarks(std::string_view text, std::size_t maxPerCharacter);

} // namespace nestara::server
