#pragma once

// Checks on text that arrives from outside, applied before anything is stored or echoed back.

#include <string>
#include <string_view>

namespace nestara::server {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view text);

// C0 and C1 control characters and DEL; tab and line breaks are allowed in free text.
bool hasControlCharacter(std::string_view text);

// Without spaces and zero-width or direction marks at either end (a ZWNJ inside a word stays).
// Expects valid UTF-8.
std::string trimInvisible(std::string_view text);

// True when at least one character would show: not a space, a zero-width character or a mark of
// direction. Expects valid UTF-8.
bool hasVisibleCharacter(std::string_view text);

} // namespace nestara::server
