#pragma once

// What a check of a directory package found, each as "file:line: field: problem" so an operator
// can go straight to it. Errors stop an import; notes only inform.

#include <cstddef>
#include <string>
#include <vector>

namespace nestara::server::directory {

struct Problem {
    enum class Kind { Error, Note };
    Kind kind = Kind::Error;
    std::string file;
    std::size_t line = 0; // 0: the file as a whole
    std::string field;    // empty: the record or file as a whole
    std::string text;

    std::string describe() const;
};

class Problems {
public:
    void error(std::string file, std::size_t line, std::string field, std::string text);
    void note(std::string file, std::size_t line, std::string field, std::string text);

    bool hasErrors() const { return _errors > 0; }
    std::size_t errorCount() const { return _errors; }
    const std::vector<Problem> &all() const { return _all; }

private:
    std::vector<Problem> _all;
    std::size_t _errors = 0;
};

} // namespace nestara::server::directory
