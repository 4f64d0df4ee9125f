#pragma once

// Field helpers shared by the records' JSON readers and writers.

#include <optional>
#include <string>
#include <string_view>

#include "src/core/json.h"
#include "src/core/timestamp.h"

namespace tavora::entity_json {

inline void requireObject(const Json& value, const char* what)
{
    if (!value.is_object())
        throw JsonTypeError(std::string(what) + " must be an object, found " + value.type_name());
}

// Missing and null read alike; `obj` is known to be an object.
inline const Json* field(const Json& obj, std::string_view key)
{
    const auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

// Keys are unique by construction, so fields are appended without ordered_map's key search.
inline Json::object_t& fieldsOf(Json& object, std::size_t capacity)
{
    auto& fields = object.get_ref<Json::object_t&>();
    fields.reserve(capacity);
    return fields;
}

inline Json textOrNull(const std::optional<QString>& text)
{
    return text ? toJson(*text) : Json();
}

inline Json timeJson(const Timestamp& time)
{
    return toJson(time.toIsoText());
}

} // namespace tavora::entity_json
