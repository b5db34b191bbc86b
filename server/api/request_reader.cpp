/*
 * Takes single values out of a JSON body or a query string and returns them only once they have
 * passed their checks. JsonBody::parse comes first and answers 400 for a body it cannot use as an
 * object; the getters then look up one key each and pass the value to the checked helpers. Those
 * helpers, and the QueryParams getters, end in invalid, which throws a 422 naming the field. The
 * first failed check ends the reading, so a client hears of one problem at a time.
 */
#include "server/api/request_reader.h"

#include "server/api/api_error.h"
#include "server/domain/persian_text.h"
#include "server/domain/text_checks.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace nestara::server {

namespace {

std::string quoted(Field field)
{
    return "«" + std::string(field.label) + "»";
}

// The problem must read as the rest of a sentence that begins with the quoted label. Being
// noreturn, it lets callers use the value after a check without an else, and lets a function that
// returns a value end with this call.
[[noreturn]] void invalid(Field field, const std::string &problem)
{
    throw ApiError(422, quoted(field) + " " + problem);
}

// The largest 64-bit value as max means there is no upper bound, so the sentence then gives just
// the minimum instead of a meaningless 19-digit limit. With 1 and 30 it names both ends.
std::string rangeText(std::int64_t min, std::int64_t max)
{
    std::string text = "باید عددی صحیح";
    if (max == std::numeric_limits<std::int64_t>::max())
        text += " و حداقل " + toPersianDigits(std::to_string(min));
    else
        text += " بین " + toPersianDigits(std::to_string(min)) + " و " + toPersianDigits(std::to_string(max));
    return text + " باشد.";
}

std::int64_t checkedInteger(const Json &value, Field field, std::int64_t min, std::int64_t max)
{
    // Only JSON integers count: 2.0 is a real number, and a value beyond 64 bits is out of range.
    if (!value.is_number_integer())
        invalid(field, rangeText(min, max));
    // The parser stores non-negative integers as unsigned, and one above the signed range would
    // turn negative in the conversion below. With max 100, 9223372036854775808 is refused here,
    // before it is converted; -5 is stored as signed, skips this test and meets the range check.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
        invalid(field, rangeText(min, max));
    const auto number = value.get<std::int64_t>();
    if (number < min || number > max)
        invalid(field, rangeText(min, max));
    return number;
}

// Persian writes at most a vowel sign and a shadda or two over a letter; more is text drawn far
// beyond its line.
constexpr std::size_t kMaxMarksPerCharacter = 4;

// The checks that body text and query text share. A text of exactly maxLength, as utf8Length
// counts it, passes.
void checkTextContent(Field field, const std::string &text, std::size_t maxLength)
{
    if (utf8Length(text) > maxLength)
        invalid(field, "بیش از " + toPersianDigits(std::to_string(maxLength)) + " نویسه است.");
    if (hasControlCharacter(text))
        invalid(field, "نویسه‌های کنترلی نامجاز دارد.");
    if (hasStackedMarks(text, kMaxMarksPerCharacter))
        invalid(field, "نشانه‌های روی‌هم بیش از حد دارد.");
}

// Returns the text unchanged: nothing is trimmed or replaced, and an empty string passes. Callers
// that need content must check for it, as filledText does.
std::string checkedText(const Json &value, Field field, std::size_t maxLength, Lines lines = Lines::One)
{
    if (!value.is_string())
        invalid(field, "باید متن باشد.");
    std::string text = value.get<std::string>();
    checkTextContent(field, text, maxLength);
    if (hasBidiControl(text))
        invalid(field, "نویسه‌های نامجاز کنترل جهت متن دارد.");
    if (lines == Lines::One && hasLineBreak(text))
        invalid(field, "باید یک خط باشد.");
    if (lines == Lines::One && hasNoncharacter(text))
        invalid(field, "نویسه‌های نامعتبر دارد.");
    return text;
}

// The match is exact, so case and surrounding blanks count. The type is tested first because
// get<std::string> throws the library's own exception on any other type, which would not name the
// field.
std::string checkedChoice(const Json &value, Field field, const std::vector<std::string_view> &allowed)
{
    if (!value.is_string() || std::find(allowed.begin(), allowed.end(), value.get<std::string>()) == allowed.end())
        invalid(field, "مقدار مجازی ندارد.");
    return value.get<std::string>();
}

} // namespace

// Strips just these four ASCII blanks. None of their bytes occurs inside a multi-byte UTF-8
// character, so no letter is cut; a text of blanks alone gives an empty string.
std::string trimmed(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

JsonBody JsonBody::parse(const std::string &text)
{
    // The parser keeps the last of two equal keys; a body that says two things of one field (which
    // a check and a store might read differently) is refused instead.
    std::vector<std::set<std::string>> keysOfOpenObjects;
    bool duplicateKey = false;
    // Keeps one set of keys per open object, the innermost last, so a key may recur at another
    // level: {"a":{"b":1},"b":2} passes and {"a":1,"a":2} does not. Returning true keeps every
    // parsed value; false would drop it from the result.
    const auto noteKeys = [&](int, Json::parse_event_t event, Json &parsed) {
        if (event == Json::parse_event_t::object_start)
            keysOfOpenObjects.emplace_back();
        else if (event == Json::parse_event_t::object_end)
            keysOfOpenObjects.pop_back();
        else if (event == Json::parse_event_t::key && !keysOfOpenObjects.back().insert(parsed.get<std::string>()).second)
            duplicateKey = true;
        return true;
    };
    // The false turns off the parser's exceptions; a syntax error gives a discarded value instead.
    // That is tested first, since the duplicate flag may come from a half-read body.
    Json json = Json::parse(text, noteKeys, false);
    if (json.is_discarded())
        throw ApiError(400, messages::kMalformedJson);
    if (duplicateKey)
        throw ApiError(400, messages::kDuplicateKey);
    if (!json.is_object())
        throw ApiError(400, messages::kNotAnObject);
    return JsonBody(std::move(json));
}

// True for a key whose value is null too, whereas required treats null as missing.
bool JsonBody::has(std::string_view key) const
{
    return _json.contains(key);
}

// The reference points into this body and is valid only as long as the body is.
const Json &JsonBody::required(Field field) const
{
    const auto it = _json.find(field.key);
    if (it == _json.end() || it->is_null())
        invalid(field, "الزامی است.");
    return *it;
}

std::string JsonBody::text(Field field, std::size_t maxLength, Lines lines) const
{
    return checkedText(required(field), field, maxLength, lines);
}

// An empty string is a value here, not an absence, and a present value gets the same checks as a
// required one.
std::optional<std::string> JsonBody::optionalText(Field field, std::size_t maxLength, Lines lines) const
{
    const auto it = _json.find(field.key);
    if (it == _json.end() || it->is_null())
        return std::nullopt;
    return checkedText(*it, field, maxLength, lines);
}

// The length is checked before trimming, so surrounding blanks count: with a limit of 5, two
// spaces and "Sara" make 6 and are refused, though 4 would remain.
std::string JsonBody::filledText(Field field, std::size_t maxLength, Lines lines) const
{
    // A name of only a zero-width non-joiner, spaces or blank symbols would be stored as an
    // empty-looking one.
    std::string value = trimInvisible(text(field, maxLength, lines));
    if (!hasVisibleCharacter(value))
        invalid(field, "نباید خالی باشد.");
    return value;
}

std::string JsonBody::choice(Field field, const std::vector<std::string_view> &allowed) const
{
    return checkedChoice(required(field), field, allowed);
}

std::int64_t JsonBody::integer(Field field, std::int64_t min, std::int64_t max) const
{
    return checkedInteger(required(field), field, min, max);
}

std::optional<std::int64_t> JsonBody::nullableInteger(Field field, std::int64_t min, std::int64_t max) const
{
    const auto it = _json.find(field.key);
    if (it == _json.end() || it->is_null())
        return std::nullopt;
    return checkedInteger(*it, field, min, max);
}

// Three outcomes: an absent key gives an empty outer optional, null gives a filled outer one with
// an empty inner one, and an allowed text fills both. Callers must test the outer one first.
std::optional<std::optional<std::string>> JsonBody::optionalChoice(Field field,
                                                                   const std::vector<std::string_view> &allowed) const
{
    const auto it = _json.find(field.key);
    if (it == _json.end())
        return std::nullopt;
    // Returning std::nullopt here would empty the outer optional and make an explicit clear look
    // like an absent key.
    if (it->is_null())
        return std::optional<std::string>();
    return std::optional<std::string>(checkedChoice(*it, field, allowed));
}

bool JsonBody::boolean(Field field) const
{
    const Json &value = required(field);
    if (!value.is_boolean())
        invalid(field, "باید true یا false باشد.");
    return value.get<bool>();
}

// An empty list passes, order and repeated items are kept, and one bad element refuses the whole
// list. maxLength applies to each element, which must be a single line.
std::vector<std::string> JsonBody::textList(Field field, std::size_t maxItems, std::size_t maxLength) const
{
    const Json &value = required(field);
    if (!value.is_array())
        invalid(field, "باید فهرستی از متن‌ها باشد.");
    if (value.size() > maxItems)
        invalid(field, "بیش از " + toPersianDigits(std::to_string(maxItems)) + " مورد دارد.");
    std::vector<std::string> items;
    for (const Json &element : value) {
        if (!element.is_string())
            invalid(field, "باید فهرستی از متن‌ها باشد.");
        items.push_back(checkedText(element, field, maxLength));
    }
    return items;
}

std::optional<std::string> QueryParams::raw(std::string_view key) const
{
    return _request.param(key);
}

// An absent parameter gives none, but a present and empty one is refused.
std::optional<std::int64_t> QueryParams::integer(Field field, std::int64_t min, std::int64_t max) const
{
    const auto value = raw(field.key);
    if (!value)
        return std::nullopt;
    std::int64_t number = 0;
    const char *end = value->data() + value->size();
    const auto [ptr, error] = std::from_chars(value->data(), end, number);
    // from_chars stops at the first character that is not part of the number, so "12x" yields 12
    // with ptr short of the end and is refused. It takes no leading blank or plus sign, and a
    // number beyond 64 bits sets error.
    if (value->empty() || error != std::errc() || ptr != end || number < min || number > max)
        invalid(field, rangeText(min, max));
    return number;
}

// Unlike optionalText, an empty value is refused: a parameter that is present must say something.
std::optional<std::string> QueryParams::text(Field field, std::size_t maxLength) const
{
    const auto value = raw(field.key);
    if (!value)
        return std::nullopt;
    if (value->empty())
        invalid(field, "نباید خالی باشد.");
    checkTextContent(field, *value, maxLength);
    return value;
}

// Only these two lowercase words count; "1" or "TRUE" gets a 422 rather than being read as false.
std::optional<bool> QueryParams::boolean(Field field) const
{
    const auto value = raw(field.key);
    if (!value)
        return std::nullopt;
    if (*value == "true")
        return true;
    if (*value == "false")
        return false;
    invalid(field, "باید true یا false باشد.");
}

} // namespace nestara::server
