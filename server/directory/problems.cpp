/*
 * Collects errors and notes in the order they are reported and formats each one as a single line
 * of text.
 */
#include "server/directory/problems.h"

namespace nestara::server::directory {

std::string Problem::describe() const
{
    std::string where = file;
    if (line > 0)
        where += ':' + std::to_string(line);
    if (!field.empty())
        where += ": " + field;
    return where + ": " + text;
}

void Problems::error(std::string file, std::size_t line, std::string field, std::string text)
{
    _all.push_back(Problem{Problem::Kind::Error, std::move(file), line, std::move(field), std::move(text)});
    // Kept in step with the Error entries, so hasErrors() needs no scan.
    ++_errors;
}

void Problems::note(std::string file, std::size_t line, std::string field, std::string text)
{
    _all.push_back(Problem{Problem::Kind::Note, std::move(file), line, std::move(field), std::move(text)});
}

} // namespace nestara::server::directory
