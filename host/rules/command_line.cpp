/*
 * Splits a Windows command line into the program name, under its own rules, and then one
 * readArgument call per remaining argument, with a shared position moving forward through the
 * line. CommandLineArguments drops the program name and sends the rest through ToUtf8, which joins
 * surrogate pairs and leaves the byte layout to appendUtf8. Splitting stays in UTF-16, where
 * quotes, blanks and backslashes are single units.
 */
#include "host/rules/command_line.h"

#include <cstdint>

namespace nestara::host {

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool isBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

void appendUtf8(std::string &out, std::uint32_t codePoint)
{
    const auto byte = [&out](std::uint32_t value) { out.push_back(static_cast<char>(value)); };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xC0 | (codePoint >> 6));
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        byte(0xE0 | (codePoint >> 12));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    } else {
        byte(0xF0 | (codePoint >> 18));
        byte(0x80 | ((codePoint >> 12) & 0x3F));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    }
}

// One argument from `position`; leaves `position` on the blank or the end that closed it.
std::u16string readArgument(std::u16string_view line, std::size_t &position)
{
    std::u16string argument;
    bool quoted = false;
    while (position < line.size()) {
        const char16_t unit = line[position];
        if (isBlank(unit) && !quoted)
            break;
        if (unit == u'\\') {
            std::size_t backslashes = 0;
            while (position < line.size() && line[position] == u'\\') {
                ++backslashes;
                ++position;
            }
            if (position < line.size() && line[position] == u'"') {
                // Each pair before a quote gives one backslash. Three backslashes and a quote give
                // a backslash and a literal quote; two give a backslash and leave the quote to
                // open or close a quoted part.
                argument.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    argument.push_back(u'"');
                    ++position;
                }
                // With an even count the quote is handled as a delimiter on the next round.
            } else {
                argument.append(backslashes, u'\\');
            }
            continue;
        }
        if (unit == u'"') {
            ++position;
            if (!quoted) {
                quoted = true;
            } else {
                // Inside quotes, "" is a literal quote that also ends the quoted part.
                if (position < line.size() && line[position] == u'"') {
                    // So "a""b c" splits at the blank, into a"b and c.
                    argument.push_back(u'"');
                    ++position;
                }
                quoted = false;
            }
            continue;
        }
        argument.push_back(unit);
        ++position;
    }
    // An unclosed quote runs to the end of the line, and a lone "" gives an empty argument.
    return argument;
}

} // namespace

std::string ToUtf8(const char16_t *text)
{
    if (!text)
        return {};
    std::size_t length = 0;
    while (length < kMaxConvertedLength && text[length] != u'\0')
        ++length;

    std::string out;
    // A single unit needs at most three bytes and a pair four, so the text never outgrows this.
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit)) {
            // A pair cut in half by the length limit counts as unpaired too.
            if (i + 1 >= length || !isLowSurrogate(text[i + 1]))
                return {};
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const std::uint32_t codePoint = 0x10000 + ((unit - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
            appendUtf8(out, codePoint);
            // Skips the low half, which would otherwise be taken for an unpaired one.
            ++i;
        } else if (isLowSurrogate(unit)) {
            return {};
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::optional<std::vector<std::u16string>> SplitCommandLine(const char16_t *commandLine)
{
    if (!commandLine)
        return std::nullopt;
    const std::u16string_view line(commandLine);
    std::vector<std::u16string> arguments;

    // The program name follows simpler rules: no escapes, one optional pair of quotes.
    std::size_t position = 0;
    std::u16string program;
    if (!line.empty() && line[0] == u'"') {
        const std::size_t close = line.find(u'"', 1);
        program = line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1);
        // Text right after the closing quote starts the next argument even without a blank. With
        // no closing quote the whole rest is the program name.
        position = close == std::u16string_view::npos ? line.size() : close + 1;
    } else {
        while (position < line.size() && !isBlank(line[position]))
            ++position;
        program = line.substr(0, position);
    }
    arguments.push_back(std::move(program));

    while (true) {
        while (position < line.size() && isBlank(line[position]))
            ++position;
        // Trailing blanks add no empty argument.
        if (position >= line.size())
            break;
        // The position is on a non-blank here, so each call moves forward and the loop ends.
        arguments.push_back(readArgument(line, position));
    }
    return arguments;
}

std::vector<std::string> CommandLineArguments(const char16_t *commandLine)
{
    const auto split = SplitCommandLine(commandLine);
    if (!split)
        return {};
    std::vector<std::string> arguments;
    // An argument that cannot be converted becomes empty but keeps its place in the list.
    for (std::size_t i = 1; i < split->size(); ++i)
        arguments.push_back(ToUtf8((*split)[i].c_str()));
    return arguments;
}

} // namespace nestara::host
