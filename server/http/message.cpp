/*
 * Looks up header fields and query parameters and decodes request targets. decodeTarget() cuts the
 * raw target at its delimiters first and decodes each piece afterwards, so an escaped & or = stays
 * data. Header names compare without case, parameter names exactly; both lookups are linear and
 * give the first match.
 */
#include "server/http/message.h"

#include <algorithm>

namespace nestara::server {

namespace {

char lower(char c)
{
    // ASCII letters only, whatever the locale; other bytes pass unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: in a%4 the escape starts at 1, and 1 + 2
            // reaches the size of 3.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // %2F gives 2 * 16 + 15 = 47, a slash; the output is not decoded again, so %2541 ends
            // as %41.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(plusIsSpace && c == '+' ? ' ' : c);
        }
    }
    return out;
}

} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The size test comes first, as std::equal would otherwise read past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string_view> Headers::find(std::string_view name) const
{
    const auto it = std::find_if(_fields.begin(), _fields.end(),
                                 [name](const auto &field) { return equalsIgnoringCase(field.first, name); });
    if (it == _fields.end())
        return std::nullopt;
    // A view into the stored field, valid only until the headers change or go.
    return std::string_view(it->second);
}

std::size_t Headers::count(std::string_view name) const
{
    return static_cast<std::size_t>(std::count_if(
        _fields.begin(), _fields.end(), [name](const auto &field) { return equalsIgnoringCase(field.first, name); }));
}

std::optional<std::string> HttpRequest::param(std::string_view name) const
{
    const auto it = std::find_if(query.begin(), query.end(), [name](const auto &pair) { return pair.first == name; });
    if (it == query.end())
        return std::nullopt;
    return it->second;
}

std::optional<DecodedTarget> decodeTarget(std::string_view target)
{
    const auto mark = target.find('?');
    DecodedTarget decoded;
    auto path = percentDecoded(target.substr(0, mark), false);
    if (!path)
        return std::nullopt;
    decoded.path = std::move(*path);
    if (mark == std::string_view::npos)
        return decoded;
    std::string_view rest = target.substr(mark + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty())
            continue;
        // Splits at the first =, so a=b=c gives a and b=c, while a bare name gives an empty value.
        const auto equals = pair.find('=');
        auto key = percentDecoded(pair.substr(0, equals), true);
        auto value = percentDecoded(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
        if (!key || !value)
            return std::nullopt;
        decoded.query.emplace_back(std::move(*key), std::move(*value));
    }
    return decoded;
}

} // namespace nestara::server
