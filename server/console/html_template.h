#pragma once

// The review console's pages are made from templates whose only way to insert a value escapes it.
// A value is text (escaped: markup characters become entities, and characters that would reorder
// or hide what follows them become U+FFFD), a number, a flag or a list for a section, or Html:
// what another template made, which is the one kind of markup inserted as it is.
//
// Syntax: {{name}} inserts a value; {{#name}}...{{/name}} repeats for each item of a list (or
// shows once for a true flag); {{^name}}...{{/name}} shows for a false flag or an empty list.
// Inside a list's section, names are looked up in the item first, then outwards. A name the data
// lacks is an error, never an empty string.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nestara::server {

class Template;

// Markup a template made, or several joined.
class Html {
public:
    Html() = default;
    const std::string &text() const { return _text; }
    Html &append(const Html &more)
    {
        _text += more._text;
        return *this;
    }

private:
    friend class Template;
    explicit Html(std::string text) : _text(std::move(text)) {}
    std::string _text;
};

class TemplateData {
public:
    using List = std::vector<TemplateData>;
    using Value = std::variant<std::string, Html, bool, List>;

    TemplateData &set(const std::string &name, std::string text);
    TemplateData &set(const std::string &name, const char *text) { return set(name, std::string(text)); }
    TemplateData &set(const std::string &name, std::int64_t number) { return set(name, std::to_string(number)); }
    TemplateData &set(const std::string &name, Html markup);
    TemplateData &set(const std::string &name, bool flag);
    TemplateData &set(const std::string &name, List items);
    const Value *find(std::string_view name) const;

private:
    std::map<std::string, Value, std::less<>> _values;
};

class Template {
public:
    // Throws std::invalid_argument when the source is malformed (an unclosed or mismatched section).
    explicit Template(std::string_view source);
    ~Template();
    Template(Template &&) noexcept;

    // Throws std::logic_error when the data lacks a name the template uses, or gives a section's
    // value where text goes.
    Html render(const TemplateData &data) const;

    struct Node;

private:
    std::vector<Node> _nodes;
};

// Text made safe for an element's content or a quoted attribute's value.
std::string escapeHtml(std::string_view text);

} // namespace nestara::server
