#pragma once

// A reader of the CSV files of a tabular data package (RFC 4180): quoted fields may hold commas,
// line breaks and doubled quotes; lines end in LF or CRLF. The text must be UTF-8 without a
// byte-order mark, and no field may be larger than a bound, so a broken or hostile file is refused
// with the line where it goes wrong instead of being read as something else.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nestara::server::directory {

// The file cannot be read as CSV at all; `line` is where reading stopped (1 is the header).
class CsvError : public std::runtime_error {
public:
    CsvError(std::size_t line, const std::string &problem) : std::runtime_error(problem), _line(line) {}
    std::size_t line() const { return _line; }

private:
    std::size_t _line;
};

struct CsvRecord {
    std::size_t line = 0; // where the record begins; a quoted line break makes it span more
    std::vector<std::string> fields;
};

struct CsvTable {
    std::vector<std::string> header;
    std::vector<CsvRecord> records; // blank lines are left out
};

// Far above any address or description; a field past it is a broken quote or not a directory.
inline constexpr std::size_t kMaxCsvFieldBytes = 64 * 1024;

// Throws CsvError. Records may have another number of fields than the header: that is for the
// caller to report with the table's other problems.
CsvTable readCsv(std::string_view text, std::size_t maxFieldBytes = kMaxCsvFieldBytes);

// The byte offset of the first invalid UTF-8 sequence, or npos when the text is valid UTF-8.
std::size_t firstInvalidUtf8(std::string_view text);

// One field as CSV writes it: quoted when it holds a comma, a quote or a line break.
std::string csvField(std::string_view value);
// A whole record, ended with CRLF as RFC 4180 writes it.
std::string csvLine(const std::vector<std::string> &fields);

} // namespace nestara::server::directory
