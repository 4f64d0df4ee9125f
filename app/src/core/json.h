#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavora {

// Ordered: several stored and sent formats fix their key order.
using Json = nlohmann::ordered_json;

// A value of the wrong JSON type, e.g. `"sortOrder" must be an integer`.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text that is not valid UTF-8 or not valid JSON.
class JsonParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Typed readers of one key of an object. A missing key or null gives the default (or empty);
// a value of another type throws JsonTypeError, as does an `obj` that is not an object.
std::optional<QString> optString(const Json& obj, std::string_view key);
QString readString(const Json& obj, std::string_view key, const QString& def = {});
// Integer JSON values only: 2.0 is a real and the wrong type.
std::optional<std::int64_t> optInt(const Json& obj, std::string_view key);
std::int64_t readInt(const Json& obj, std::string_view key, std::int64_t def = 0);
// Any number, as a double.
std::optional<double> optReal(const Json& obj, std::string_view key);
double readReal(const Json& obj, std::string_view key, double def = 0.0);
std::optional<bool> optBool(const Json& obj, std::string_view key);
bool readBool(const Json& obj, std::string_view key, bool def = false);
// The text under `key` of a row or message from the wire, or none: a missing key, null, a
// value of another type and an `obj` that is no object all read as none, never as an error.
std::optional<QString> looseString(const Json& obj, std::string_view key);
// Pointers into `obj`; nullptr when missing or null.
const Json* optObject(const Json& obj, std::string_view key);
const Json* optArray(const Json& obj, std::string_view key);
// An array of strings; missing or null gives an empty list.
QStringList readStringList(const Json& obj, std::string_view key);
// An ARGB colour stored as an integer; only its low 32 bits count (signed values written by
// other clients come out right).
std::optional<std::uint32_t> optColor(const Json& obj, std::string_view key);

Json toJson(const QString& text);
QString toQString(const Json& stringValue); // throws JsonTypeError unless a string

// The text of a real number in stored files: JavaScript's number-to-string, except that a
// whole real keeps ".0" so that it reads back as a real ("1.0", "1e+21", "1.5e-7").
std::string formatReal(double value);

// Compact when indent < 0, else pretty with `indent` spaces per level and `"key": value`.
// Non-ASCII text is written raw as UTF-8; NaN and infinities, which JSON cannot hold, as null.
std::string dumpJson(const Json& value, int indent = -1);

// Strict: the bytes must be valid UTF-8 and one complete JSON text. Integers that fit
// std::int64_t come out as signed integers, whatever their sign.
Json parseJson(QByteArrayView bytes); // throws JsonParseError
std::optional<Json> tryParseJson(QByteArrayView bytes);

} // namespace tavora
