#pragma once

// Reads what a client sent, refusing anything of the wrong shape with a 4xx ApiError whose detail
// names the field in Persian. Never guesses a default for a required value.

#include "server/api/json_codec.h"
#include "server/http/message.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nestara::server {

struct Field {
    std::string_view key;
    std::string_view label; // Persian name used in messages
};

// Whether a text is one line (a name, a title) or may hold several (a description, a story).
enum class Lines { One, Many };

class JsonBody {
public:
    // Fails with 400 unless the text is a JSON object.
    static JsonBody parse(const std::string &text);

    bool has(std::string_view key) const;
    std::string text(Field field, std::size_t maxLength, Lines lines = Lines::One) const;
    // Absent and null both give none.
    std::optional<std::string> optionalText(Field field, std::size_t maxLength, Lines lines = Lines::One) const;
    // Text without surrounding blanks that must not be empty.
    std::string filledText(Field field, std::size_t maxLength, Lines lines = Lines::One) const;
    std::string choice(Field field, const std::vector<std::string_view> &allowed) const;
    std::int64_t integer(Field field, std::int64_t min, std::int64_t max) const;
    // Absent and null both give none.
    std::optional<std::int64_t> nullableInteger(Field field, std::int64_t min, std::int64_t max) const;
    // Absent gives none; present it must be text or null (an explicit "clear").
    std::optional<std::optional<std::string>> optionalChoice(Field field,
                                                             const std::vector<std::string_view> &allowed) const;
    bool boolean(Field field) const;
    std::vector<std::string> textList(Field field, std::size_t maxItems, std::size_t maxLength) const;

private:
    explicit JsonBody(Json json) : _json(std::move(json)) {}
    const Json &required(Field field) const;

    Json _json;
};

class QueryParams {
public:
    explicit QueryParams(const HttpRequest &request) : _request(request) {}

    std::optional<std::int64_t> integer(Field field, std::int64_t min, std::int64_t max) const;
    std::optional<std::string> text(Field field, std::size_t maxLength) const;
    std::optional<bool> boolean(Field field) const;

private:
    std::optional<std::string> raw(std::string_view key) const;
    const HttpRequest &_request;
};

std::string trimmed(std::string_view text);

} // namespace nestara::server
