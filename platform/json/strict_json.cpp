/*
 * Reads typed values out of parsed JSON and throws DecodeError where the shape does not fit.
 * Member readers look the key up through find, which tells an absent key from a null one; the
 * require, nullable and optional families differ in how they treat those two cases. The as...
 * converters then check the type, so a wrong type fails in all three families.
 */
#include "platform/json/strict_json.h"

namespace platform::json {
namespace {

// For key "age" and "integer" the text reads: member "age": expected integer. Being noreturn, it
// lets callers go on without a return value.
[[noreturn]] void fail(std::string_view key, std::string_view expected)
{
    throw DecodeError("member \"" + std::string(key) + "\": expected " + std::string(expected));
}

// nlohmann classifies 2 as an integer and 2.0 as a float, which is the distinction we need.
bool isInteger(const Json &v) { return v.is_number_integer(); }

// Returns null for an absent key, but a valid pointer for a key holding JSON null. The pointer
// refers into `object` and must not outlive it.
const Json *find(const Json &object, std::string_view key)
{
    if (!object.is_object())
        throw DecodeError("expected an object");
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::int64_t asInt(const Json &v, std::string_view key)
{
    if (!isInteger(v))
        fail(key, "integer");
    // Values above INT64_MAX are held as unsigned; 9223372036854775808 would turn negative in the
    // conversion below, so it is refused.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        fail(key, "integer in range");
    return v.get<std::int64_t>();
}

// Accepts integers as well, so 3 is read as 3.0; integers beyond 2^53 may be rounded.
double asDouble(const Json &v, std::string_view key)
{
    if (!v.is_number())
        fail(key, "number");
    return v.get<double>();
}

std::string asString(const Json &v, std::string_view key)
{
    if (!v.is_string())
        fail(key, "text");
    return v.get<std::string>();
}

bool asBool(const Json &v, std::string_view key)
{
    if (!v.is_boolean())
        fail(key, "boolean");
    return v.get<bool>();
}

template <typename T, typename Convert>
std::optional<T> nullable(const Json &object, std::string_view key, Convert convert)
{
    const Json *v = find(object, key);
    if (!v)
        fail(key, "present");
    if (v->is_null())
        return std::nullopt;
    return convert(*v, key);
}

// Absence and null both give an empty result, but a present value of the wrong type still throws
// through `convert`.
template <typename T, typename Convert>
std::optional<T> optional(const Json &object, std::string_view key, Convert convert)
{
    const Json *v = find(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    return convert(*v, key);
}

} // namespace

const Json &requireObject(const Json &value)
{
    if (!value.is_object())
        throw DecodeError("expected an object");
    return value;
}

const Json &requireArray(const Json &value)
{
    if (!value.is_array())
        throw DecodeError("expected an array");
    return value;
}

// The reference points into `object`, so the caller must keep that object alive; the object and
// array variants below pass the same reference on.
const Json &requireMember(const Json &object, std::string_view key)
{
    const Json *v = find(object, key);
    if (!v || v->is_null())
        fail(key, "present and not null");
    return *v;
}

std::int64_t requireInt(const Json &o, std::string_view k) { return asInt(requireMember(o, k), k); }
double requireDouble(const Json &o, std::string_view k) { return asDouble(requireMember(o, k), k); }
std::string requireString(const Json &o, std::string_view k) { return asString(requireMember(o, k), k); }
bool requireBool(const Json &o, std::string_view k) { return asBool(requireMember(o, k), k); }

const Json &requireObjectMember(const Json &o, std::string_view k)
{
    const Json &v = requireMember(o, k);
    if (!v.is_object())
        fail(k, "object");
    return v;
}

const Json &requireArrayMember(const Json &o, std::string_view k)
{
    const Json &v = requireMember(o, k);
    if (!v.is_array())
        fail(k, "array");
    return v;
}

std::optional<std::int64_t> nullableInt(const Json &o, std::string_view k) { return nullable<std::int64_t>(o, k, asInt); }
std::optional<double> nullableDouble(const Json &o, std::string_view k) { return nullable<double>(o, k, asDouble); }
std::optional<std::string> nullableString(const Json &o, std::string_view k) { return nullable<std::string>(o, k, asString); }
std::optional<bool> nullableBool(const Json &o, std::string_view k) { return nullable<bool>(o, k, asBool); }

std::optional<std::int64_t> optionalInt(const Json &o, std::string_view k) { return optional<std::int64_t>(o, k, asInt); }
std::optional<double> optionalDouble(const Json &o, std::string_view k) { return optional<double>(o, k, asDouble); }
std::optional<std::string> optionalString(const Json &o, std::string_view k) { return optional<std::string>(o, k, asString); }
std::optional<bool> optionalBool(const Json &o, std::string_view k) { return optional<bool>(o, k, asBool); }

// An empty array gives an empty list. A null or non-text element throws, and the error names the
// list's key, not the element's index.
std::vector<std::string> requireStringList(const Json &o, std::string_view k)
{
    std::vector<std::string> out;
    for (const Json &e : requireArrayMember(o, k))
        out.push_back(asString(e, k));
    return out;
}

std::vector<std::int64_t> requireIntList(const Json &o, std::string_view k)
{
    std::vector<std::int64_t> out;
    for (const Json &e : requireArrayMember(o, k))
        out.push_back(asInt(e, k));
    return out;
}

} // namespace platform::json
