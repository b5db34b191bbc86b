/*
 * Parses templates with {{name}}, {{#name}}, {{^name}} and {{/name}} tags into a tree of nodes and
 * renders that tree with named values. The constructor parses once, so a malformed template throws
 * before it is ever rendered; render() then walks the tree with a stack of data scopes, the
 * innermost searched first. Text values pass through escapeHtml() on their way out, while Html
 * values are written as they are.
 */
#include "server/console/html_template.h"

#include "server/domain/text_checks.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace nestara::server {

struct Template::Node {
    enum class Kind { Text, Value, Section, InvertedSection };
    Kind kind = Kind::Text;
    std::string text; // the text, or the value's or section's name
    // Filled for the two section kinds; text and value nodes leave it empty.
    std::vector<Node> children;
};

namespace {

using Node = Template::Node;
using Scopes = std::vector<const TemplateData *>;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Spaces are refused as well, so {{ name }} throws where {{name}} is accepted.
std::string checkedName(std::string_view name)
{
    if (name.empty() || !std::all_of(name.begin(), name.end(), isNameCharacter))
        throw std::invalid_argument("a template name of a-z, 0-9 and _ expected, got '" + std::string(name) + "'");
    return std::string(name);
}

// Parses from `pos` until the end, or until {{/closing}} when a section is open.
std::vector<Node> parseNodes(std::string_view source, std::size_t &pos, const std::string &closing)
{
    std::vector<Node> nodes;
    while (pos < source.size()) {
        // Anything before the next tag becomes one text node; without a further tag, that is the
        // rest of the source.
        const std::size_t open = source.find("{{", pos);
        if (open != pos) {
            const std::size_t end = open == std::string_view::npos ? source.size() : open;
            nodes.push_back(Node{Node::Kind::Text, std::string(source.substr(pos, end - pos)), {}});
            pos = end;
            continue;
        }
        const std::size_t close = source.find("}}", open + 2);
        if (close == std::string_view::npos)
            throw std::invalid_argument("a template tag is not closed");
        const std::string_view tag = source.substr(open + 2, close - open - 2);
        // Moved past the tag before the switch, so that a section's recursive call starts at its
        // content.
        pos = close + 2;
        if (tag.empty())
            throw std::invalid_argument("an empty template tag");
        switch (tag.front()) {
        case '/':
            // At the outermost level closing is empty, and checkedName() never returns an empty
            // name, so a stray closing tag throws here.
            if (checkedName(tag.substr(1)) != closing)
                throw std::invalid_argument("{{/" + std::string(tag.substr(1)) + "}} closes no open section");
            return nodes;
        case '#':
        case '^': {
            const std::string name = checkedName(tag.substr(1));
            Node section{tag.front() == '#' ? Node::Kind::Section : Node::Kind::InvertedSection, name, {}};
            // The call shares pos and returns with it just past the closing tag. "a{{#x}}b{{/x}}c"
            // gives text a, section x holding text b, then text c.
            section.children = parseNodes(source, pos, name);
            nodes.push_back(std::move(section));
            break;
        }
        default: nodes.push_back(Node{Node::Kind::Value, checkedName(tag), {}});
        }
    }
    if (!closing.empty())
        throw std::invalid_argument("the section " + closing + " is not closed");
    return nodes;
}

// Searches from the innermost scope outwards, so a list item's value hides an outer one of the
// same name. A missing name throws instead of leaving a silent gap in the page.
const TemplateData::Value &lookUp(const Scopes &scopes, const std::string &name)
{
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
        if (const TemplateData::Value *value = (*scope)->find(name))
            return *value;
    }
    throw std::logic_error("the template's data has no value named " + name);
}

// Text and markup are refused, even when empty: a section cannot ask whether a text is there, so
// the caller has to set a flag.
bool isShown(const TemplateData::Value &value)
{
    if (const bool *flag = std::get_if<bool>(&value))
        return *flag;
    if (const auto *list = std::get_if<TemplateData::List>(&value))
        return !list->empty();
    throw std::logic_error("a section needs a flag or a list");
}

void renderNodes(const std::vector<Node> &nodes, Scopes &scopes, std::string &out)
{
    for (const Node &node : nodes) {
        switch (node.kind) {
        case Node::Kind::Text: out += node.text; break;
        case Node::Kind::Value: {
            const TemplateData::Value &value = lookUp(scopes, node.text);
            // The value's type decides on escaping, not the tag: a std::string is escaped, Html is
            // taken as finished markup.
            if (const auto *text = std::get_if<std::string>(&value))
                out += escapeHtml(*text);
            else if (const auto *markup = std::get_if<Html>(&value))
                out += markup->text();
            else
                throw std::logic_error(node.text + " is a section's value, not text");
            break;
        }
        case Node::Kind::InvertedSection:
            if (!isShown(lookUp(scopes, node.text)))
                renderNodes(node.children, scopes, out);
            break;
        case Node::Kind::Section: {
            const TemplateData::Value &value = lookUp(scopes, node.text);
            if (const auto *list = std::get_if<TemplateData::List>(&value)) {
                // The children are rendered once per item, with the item as innermost scope; an
                // empty list writes nothing.
                for (const TemplateData &item : *list) {
                    scopes.push_back(&item);
                    renderNodes(node.children, scopes, out);
                    scopes.pop_back();
                }
            } else if (isShown(value)) {
                // A flag opens no scope, so names inside resolve as they do around the section.
                renderNodes(node.children, scopes, out);
            }
            break;
        }
        }
    }
}

// Characters that would act on the page rather than show: controls (but tab and line feed), and
// the bidirectional embeddings, overrides and isolates, which reorder what follows them.
bool isNeutralised(char32_t cp)
{
    // U+202E, which would turn the text after it around, is caught; the zero-width non-joiner
    // U+200C, which Persian spelling needs, lies outside these ranges and passes.
    return (cp < 0x20 && cp != '\t' && cp != '\n') || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

} // namespace

// Like the other overloads, replaces an earlier value of the same name, whatever its type, and
// returns the object so that calls can be chained.
TemplateData &TemplateData::set(const std::string &name, std::string text)
{
    _values.insert_or_assign(name, Value(std::move(text)));
    return *this;
}

TemplateData &TemplateData::set(const std::string &name, Html markup)
{
    _values.insert_or_assign(name, Value(std::move(markup)));
    return *this;
}

TemplateData &TemplateData::set(const std::string &name, bool flag)
{
    _values.insert_or_assign(name, Value(flag));
    return *this;
}

TemplateData &TemplateData::set(const std::string &name, List items)
{
    _values.insert_or_assign(name, Value(std::move(items)));
    return *this;
}

// A null result is what lets lookUp() go on to the next outer scope.
const TemplateData::Value *TemplateData::find(std::string_view name) const
{
    const auto it = _values.find(name);
    return it == _values.end() ? nullptr : &it->second;
}

Template::Template(std::string_view source)
{
    std::size_t pos = 0;
    _nodes = parseNodes(source, pos, {});
}

// Defined here because destroying or moving the nodes needs Node complete, which it is only in
// this file.
Template::~Template() = default;
Template::Template(Template &&) noexcept = default;

Html Template::render(const TemplateData &data) const
{
    std::string out;
    Scopes scopes{&data};
    renderNodes(_nodes, scopes, out);
    // Being Html, the result can be set as a value in another template without being escaped
    // twice.
    return Html(std::move(out));
}

// Works by code point. A byte that does not decode becomes one U+FFFD and the scan goes on at the
// next byte, so "a<" followed by the byte FF gives "a&lt;" and U+FFFD. Both quote characters are
// escaped too, so a value also fits inside a quoted attribute.
std::string escapeHtml(std::string_view text)
{
    std::string out;
    // Room for some growth through escaping; the string still grows if that is not enough.
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = decodeCodePoint(text.substr(i));
        const std::size_t length = decoded ? decoded->length : 1;
        if (!decoded || isNeutralised(decoded->codePoint)) {
            out += kReplacement;
        } else {
            switch (decoded->codePoint) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.append(text.substr(i, length));
            }
        }
        i += length;
    }
    return out;
}

} // namespace nestara::server
