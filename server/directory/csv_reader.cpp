/*
 * Reads CSV text into a header and records, and writes fields and lines back as CSV. readCsv
 * refuses a byte-order mark and invalid UTF-8 over the whole text before a CsvScanner starts, so
 * the scanner can go byte by byte: no byte of a multi-byte character equals a comma, quote or line
 * break. The scanner carries one position and one line count forward through record, field and
 * quoted, and the first fault ends the reading with a CsvError that holds a line.
 */
#include "server/directory/csv_reader.h"

#include <algorithm>

namespace nestara::server::directory {

namespace {

std::size_t lineOfOffset(std::string_view text, std::size_t offset)
{
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Reads one record after another; `_line` counts the physical lines passed so far.
class CsvScanner {
public:
    CsvScanner(std::string_view text, std::size_t maxFieldBytes) : _text(text), _maxFieldBytes(maxFieldBytes) {}

    bool atEnd() const { return _pos >= _text.size(); }
    std::size_t line() const { return _line; }

    // Expects to stand at the start of a record and leaves the position at the start of the next.
    // A comma at the very end of the text still opens one more, empty field, so "a," gives two.
    std::vector<std::string> record()
    {
        std::vector<std::string> fields;
        while (true) {
            fields.push_back(field());
            if (atEnd())
                return fields;
            const char next = _text[_pos];
            if (next == ',') {
                ++_pos;
                continue;
            }
            endOfLine();
            return fields;
        }
    }

private:
    std::string field()
    {
        std::string value;
        if (!atEnd() && _text[_pos] == '"')
            return quoted();
        while (!atEnd() && _text[_pos] != ',' && _text[_pos] != '\n' && _text[_pos] != '\r') {
            if (_text[_pos] == '"')
                throw CsvError(_line, "a quote inside a field that does not begin with one");
            append(value, _text[_pos++]);
        }
        return value;
    }

    std::string quoted()
    {
        // Kept because _line will have run on to the end of the text by the time a missing closing
        // quote is noticed.
        const std::size_t opened = _line;
        std::string value;
        ++_pos;
        while (true) {
            if (atEnd())
                throw CsvError(opened, "a quoted field is never closed");
            const char c = _text[_pos++];
            if (c == '"') {
                // Two quotes stand for one, so "a""b" is read as a"b; a single quote closes the
                // field.
                if (!atEnd() && _text[_pos] == '"') {
                    append(value, '"');
                    ++_pos;
                    continue;
                }
                if (!atEnd() && _text[_pos] != ',' && _text[_pos] != '\n' && _text[_pos] != '\r')
                    throw CsvError(_line, "text after the closing quote of a field");
                return value;
            }
            if (c == '\n')
                ++_line;
            append(value, c);
        }
    }

    // Called while standing on a CR or LF. It takes an LF, a CRLF, or a CR that is the last
    // character of the text.
    void endOfLine()
    {
        if (_text[_pos] == '\r')
            ++_pos;
        if (atEnd())
            return;
        if (_text[_pos] != '\n')
            throw CsvError(_line, "a carriage return that does not end a line");
        ++_pos;
        ++_line;
    }

    void append(std::string &value, char c)
    {
        // Tested before adding, so a field of exactly _maxFieldBytes is accepted, and a quoted
        // field left open stops here rather than swallowing the rest of a large file.
        if (value.size() >= _maxFieldBytes)
            throw CsvError(_line, "a field is larger than " + std::to_string(_maxFieldBytes / 1024) + " KiB");
        value.push_back(c);
    }

    std::string_view _text;
    std::size_t _maxFieldBytes;
    std::size_t _pos = 0;
    std::size_t _line = 1;
};

bool isBlank(const std::vector<std::string> &fields)
{
    return fields.size() == 1 && fields.front().empty();
}

} // namespace

std::size_t firstInvalidUtf8(std::string_view text)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return i;
        }
        if (i + length > text.size())
            return i;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by length. C0 AF has length 2 and decodes to 0x2F, below 0x80, so
        // it is refused as overlong.
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return std::string_view::npos;
}

CsvTable readCsv(std::string_view text, std::size_t maxFieldBytes)
{
    // The mark is itself valid UTF-8, so the next check would let it through and it would become
    // part of the first header name.
    if (text.starts_with("\xEF\xBB\xBF"))
        throw CsvError(1, "the file begins with a byte-order mark; save it as UTF-8 without one");
    if (const std::size_t bad = firstInvalidUtf8(text); bad != std::string_view::npos)
        throw CsvError(lineOfOffset(text, bad), "the text is not UTF-8");
    CsvScanner scanner(text, maxFieldBytes);
    CsvTable table;
    if (scanner.atEnd())
        throw CsvError(1, "the file is empty; it needs at least its header");
    table.header = scanner.record();
    while (!scanner.atEnd()) {
        // Must be read before record(), which moves the count past the record.
        const std::size_t line = scanner.line();
        std::vector<std::string> fields = scanner.record();
        if (!isBlank(fields))
            table.records.push_back(CsvRecord{line, std::move(fields)});
    }
    return table;
}

std::string csvField(std::string_view value)
{
    // Values without these characters are written bare; a"b becomes "a""b", the form that quoted
    // reads back.
    if (value.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string csvLine(const std::vector<std::string> &fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvField(fields[i]);
    }
    return line + "\r\n";
}

} // namespace nestara::server::directory
