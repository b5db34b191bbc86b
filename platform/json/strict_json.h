#pragma once

// Strict readers over ordered_json: a key is either present with the expected type or the read
// throws DecodeError. No reader ever supplies a default.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json {

using Json = nlohmann::ordered_json;

// A reply that does not have the shape a decoder requires.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whole values.
const Json &requireObject(const Json &value);
const Json &requireArray(const Json &value);

// Members of an object. `requireX` fails on absent, null and wrong type; `nullableX` accepts null
// but not absence; `optionalX` accepts both absence and null.
const Json &requireMember(const Json &object, std::string_view key);

std::int64_t requireInt(const Json &object, std::string_view key);
double requireDouble(const Json &object, std::string_view key); // integers widen to double
std::string requireString(const Json &object, std::string_view key);
bool requireBool(const Json &object, std::string_view key);
const Json &requireObjectMember(const Json &object, std::string_view key);
const Json &requireArrayMember(const Json &object, std::string_view key);

std::optional<std::int64_t> nullableInt(const Json &object, std::string_view key);
std::optional<double> nullableDouble(const Json &object, std::string_view key);
std::optional<std::string> nullableString(const Json &object, std::string_view key);
std::optional<bool> nullableBool(const Json &object, std::string_view key);

std::optional<std::int64_t> optionalInt(const Json &object, std::string_view key);
std::optional<double> optionalDouble(const Json &object, std::string_view key);
std::optional<std::string> optionalString(const Json &object, std::string_view key);
std::optional<bool> optionalBool(const Json &object, std::string_view key);

// Elements of an array member that must all be of one scalar type.
std::vector<std::string> requireStringList(const Json &object, std::string_view key);
std::vector<std::int64_t> requireIntList(const Json &object, std::string_view key);

// Decodes a JSON array element by element; any non-array value or non-object element fails,
// and one failing element fails the whole list.
template <typename T, typename FromJson>
std::vector<T> listOf(const Json &data, FromJson &&fromJson)
{
    const Json &array = requireArray(data);
    std::vector<T> result;
    result.reserve(array.size());
    for (const Json &element : array)
        result.push_back(fromJson(requireObject(element)));
    return result;
}

} // namespace platform::json
