#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nestara::host {

// The longest input ToUtf8 reads, in UTF-16 code units; anything past it is cut off.
inline constexpr std::size_t kMaxConvertedLength = 32767;

// UTF-16 to UTF-8. Null gives an empty text, and so does any unpaired surrogate in what is read:
// a half-converted argument would be worse than none.
std::string ToUtf8(const char16_t *text);

// Splits a command line the way Windows does (CommandLineToArgvW): the program name up to the
// next quote or blank, then blank-separated arguments where quotes group, "" inside quotes is
// one literal quote, and backslashes only escape when a quote follows them. The first element is
// the program name. Nothing when there is no line to split.
std::optional<std::vector<std::u16string>> SplitCommandLine(const char16_t *commandLine);

// The arguments after the program name, in UTF-8; an empty list when the line cannot be split.
std::vector<std::string> CommandLineArguments(const char16_t *commandLine);

} // namespace nestara::host
