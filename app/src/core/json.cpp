/*
 * Parses JSON text into an ordered tree, reads typed values from it and writes it back as text.
 * parseJson checks the UTF-8, lets TreeReader build the tree from a JsonCursor and, when the
 * cursor refuses, falls back to nlohmann's parser with onParsed as callback. The typed readers,
 * except looseString, go through lookup, which treats a missing key and null alike, and then check
 * the type themselves. dumpJson hands the tree to the recursive write, which uses formatReal for
 * reals. Nothing is kept between calls.
 */
#include "src/core/json.h"

#include "src/core/json_cursor.h"
#include "src/core/json_output.h"
#include "src/core/text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tavora {

namespace {

// Deeper input is refused so that the recursive writer and readers stay on a small stack.
constexpr int kMaxDepth = 512;

std::string quotedKey(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

[[noreturn]] void throwWrongType(std::string_view key, const char* expected)
{
    throw JsonTypeError(quotedKey(key) + " must be " + expected);
}

// The value at `key`, or nullptr when it is missing or null.
const Json* lookup(const Json& obj, std::string_view key)
{
    // Checked before find, so that a wrong container is reported as a type error and not mistaken
    // for a missing key.
    if (!obj.is_object())
        throw JsonTypeError("cannot read " + quotedKey(key) + ": expected an object, found " +
                            obj.type_name());
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

void newline(std::string& out, int indent, int level)
{
    out += '\n';
    out.append(std::size_t(indent) * std::size_t(level), ' ');
}

// Appends to one shared string instead of returning pieces. `level` is the depth of the value
// itself: members go one level deeper, and the closing bracket returns to `level`. A negative
// indent means compact output, so newline is called only when `pretty` holds.
void write(std::string& out, const Json& value, int indent, int level)
{
    const bool pretty = indent >= 0;
    switch (value.type()) {
    case Json::value_t::null:
        out += "null";
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        break;
    case Json::value_t::number_float: {
        const double real = value.get<double>();
        // formatReal spells NaN and infinities as words that JSON does not have, so they are
        // replaced before it is called.
        out += std::isfinite(real) ? formatReal(real) : "null";
        break;
    }
    case Json::value_t::string:
        appendJsonString(out, value.get_ref<const std::string&>());
        break;
    case Json::value_t::object: {
        // Without this case pretty output would put a line break between the two brackets.
        if (value.empty()) {
            out += "{}";
            break;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            if (pretty)
                newline(out, indent, level + 1);
            appendJsonString(out, key);
            out += pretty ? ": " : ":";
            write(out, item, indent, level + 1);
        }
        if (pretty)
            newline(out, indent, level);
        out += '}';
        break;
    }
    case Json::value_t::array: {
        if (value.empty()) {
            out += "[]";
            break;
        }
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ',';
            first = false;
            if (pretty)
                newline(out, indent, level + 1);
            write(out, item, indent, level + 1);
        }
        if (pretty)
            newline(out, indent, level);
        out += ']';
        break;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        throw JsonTypeError(std::string("a ") + value.type_name() +
                            " value cannot be written as JSON text");
    }
}

// Drops nlohmann's "[json.exception.parse_error.101] " prefix.
std::string plainMessage(const char* what)
{
    std::string text = what;
    if (text.starts_with("[json.exception.")) {
        const auto end = text.find("] ");
        if (end != std::string::npos)
            text.erase(0, end + 2);
    }
    return text;
}

// Parser callback: refuses deep nesting and keeps one integer kind (nlohmann reads every
// non-negative integer as unsigned).
bool onParsed(int depth, Json::parse_event_t event, Json& parsed)
{
    // The outermost container starts at depth 0, so 512 nested levels pass and the 513th is
    // refused. The exception is not a Json::exception and therefore leaves parseJson with its own
    // message.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxDepth) {
        throw JsonParseError("JSON text is nested more than " + std::to_string(kMaxDepth) +
                             " levels deep");
    }
    // The value is changed in place before the parser stores it. Numbers above the signed maximum
    // stay unsigned: 9223372036854775807 becomes signed, 9223372036854775808 does not.
    if (event == Json::parse_event_t::value && parsed.is_number_unsigned()) {
        const auto u = parsed.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            parsed = std::int64_t(u);
    }
    return true;
}

} // namespace

std::optional<QString> optString(const Json& obj, std::string_view key)
{
    const Json* value = lookup(obj, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throwWrongType(key, "a string");
    return toQString(*value);
}

QString readString(const Json& obj, std::string_view key, const QString& def)
{
    // Only a missing key or null gives `def`; an empty string in the object is a value and is
    // returned as such.
    return optString(obj, key).value_or(def);
}

std::optional<QString> looseString(const Json& obj, std::string_view key)
{
    // Avoids lookup, which throws when `obj` is not an object.
    if (!obj.is_object())
        return std::nullopt;
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return std::nullopt;
    return toQString(*it);
}

std::optional<std::int64_t> optInt(const Json& obj, std::string_view key)
{
    const Json* value = lookup(obj, key);
    if (!value)
        return std::nullopt;
    // Must come before the is_number_integer test, which is also true for unsigned values. Trees
    // built in code can hold small unsigned numbers, so those are converted, and only values that
    // would turn negative are refused.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            throwWrongType(key, "a 64-bit integer");
        return std::int64_t(u);
    }
    if (!value->is_number_integer())
        throwWrongType(key, "an integer");
    return value->get<std::int64_t>();
}

std::int64_t readInt(const Json& obj, std::string_view key, std::int64_t def)
{
    return optInt(obj, key).value_or(def);
}

std::optional<double> optReal(const Json& obj, std::string_view key)
{
    const Json* value = lookup(obj, key);
    if (!value)
        return std::nullopt;
    // Accepts integers too. Those beyond 2^53 may be rounded, since a double cannot hold them all.
    if (!value->is_number())
        throwWrongType(key, "a number");
    return value->get<double>();
}

double readReal(const Json& obj, std::string_view key, double def)
{
    return optReal(obj, key).value_or(def);
}

std::optional<bool> optBool(const Json& obj, std::string_view key)
{
    const Json* value = lookup(obj, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throwWrongType(key, "a boolean");
    return value->get<bool>();
}

bool readBool(const Json& obj, std::string_view key, bool def)
{
    return optBool(obj, key).value_or(def);
}

const Json* optObject(const Json& obj, std::string_view key)
{
    const Json* value = lookup(obj, key);
    if (value && !value->is_object())
        throwWrongType(key, "an object");
    // The pointer refers into `obj`, so it is valid only while that tree lives and is not changed.
    return value;
}

const Json* optArray(const Json& obj, std::string_view key)
{
    const Json* value = lookup(obj, key);
    if (value && !value->is_array())
        throwWrongType(key, "an array");
    return value;
}

QStringList readStringList(const Json& obj, std::string_view key)
{
    QStringList list;
    const Json* value = lookup(obj, key);
    if (!value)
        return list;
    if (!value->is_array())
        throwWrongType(key, "an array of strings");
    list.reserve(qsizetype(value->size()));
    for (const auto& item : *value) {
        // One element of another type, null included, refuses the whole list, so a caller never
        // gets a shortened one.
        if (!item.is_string())
            throwWrongType(key, "an array of strings");
        list.append(toQString(item));
    }
    return list;
}

std::optional<std::uint32_t> optColor(const Json& obj, std::string_view key)
{
    const Json* value = lookup(obj, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_unsigned())
        return std::uint32_t(value->get<std::uint64_t>() & 0xFFFFFFFFu);
    if (!value->is_number_integer())
        throwWrongType(key, "an integer");
    // Going through uint64_t keeps the two's complement bits: -16777216 and 4278190080 both give
    // 0xFF000000. Higher bits are dropped without an error.
    return std::uint32_t(std::uint64_t(value->get<std::int64_t>()) & 0xFFFFFFFFu);
}

Json toJson(const QString& text)
{
    return Json(text.toStdString());
}

QString toQString(const Json& stringValue)
{
    if (!stringValue.is_string())
        throw JsonTypeError(std::string("expected a string, found ") + stringValue.type_name());
    const auto& bytes = stringValue.get_ref<const std::string&>();
    // The explicit length keeps text after an embedded NUL character.
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::string formatReal(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    // Zero has no leading digit to place, and its sign has to be kept, so it is answered before
    // the digit work.
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";

    // Shortest round-trip digits, as "d.ddde+xx".
    char buffer[64];
    // The sign is left out here and put back when `out` is started, so the digits can be cut and
    // padded without regard to it.
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), std::fabs(value),
                                      std::chars_format::scientific);
    const std::string_view text(buffer, std::size_t(result.ptr - buffer));
    const auto e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    std::string_view expText = text.substr(e + 1);
    const bool negativeExp = expText.front() == '-';
    // std::from_chars does not accept a leading plus, so the sign is read and removed by hand.
    if (expText.front() == '-' || expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    if (negativeExp)
        exponent = -exponent;

    // value = 0.d1..dk * 10^n
    const int k = int(digits.size());
    // n is the place of the decimal point counted from the first digit. 1200 is 1.2e+03, so the
    // digits are "12", k is 2 and n is 4.
    const int n = exponent + 1;
    std::string out = value < 0 ? "-" : "";
    // All digits lie before the point: "12" with n = 4 gets two zeros and gives "1200.0". The
    // limit of 21 makes 1e20 the last power of ten written out.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(std::size_t(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        // Here the point falls inside the digits: 12.5 has "125" and n = 2.
        out += digits.substr(0, std::size_t(n));
        out += '.';
        out += digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // Small fractions get -n zeros after the point: 0.005 has "5" and n = -2, which gives
        // "0.005".
        out += "0.";
        out.append(std::size_t(-n), '0');
        out += digits;
    } else {
        // Everything else takes an exponent, which is n - 1 as only one digit stands before the
        // point. 1.5e-7 has n = -6 and just misses the case above.
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

std::string dumpJson(const Json& value, int indent)
{
    std::string out;
    write(out, value, indent, 0);
    return out;
}

namespace {

// Builds the tree of the value ahead, typed as nlohmann's parser with onParsed types it. A key
// given twice keeps its first place and takes the last value, as that parser does.
class TreeReader {
public:
    explicit TreeReader(JsonCursor& in) : m_in(in) {}

    void read(Json& out) { read(out, 0); }

private:
    using Member = std::pair<std::string, Json>;

    void read(Json& out, std::size_t depth)
    {
        switch (m_in.peek()) {
        case JsonCursor::Type::object:
            readObject(out, depth);
            break;
        case JsonCursor::Type::array: {
            out = Json::array();
            auto& items = out.get_ref<Json::array_t&>();
            m_in.enterArray();
            // The child is read straight into its slot. The reference stays valid because no
            // sibling is added until that read returns.
            while (m_in.nextItem())
                read(items.emplace_back(), depth + 1);
            break;
        }
        case JsonCursor::Type::string:
            out = std::string(m_in.string());
            break;
        case JsonCursor::Type::number: {
            const JsonNumber number = m_in.number();
            switch (number.kind) {
            case JsonNumber::Kind::integer:
                out = number.integer;
                break;
            case JsonNumber::Kind::unsignedInteger:
                out = number.unsignedInteger;
                break;
            case JsonNumber::Kind::real:
                out = number.real;
                break;
            }
            break;
        }
        case JsonCursor::Type::boolean:
            out = m_in.boolean();
            break;
        case JsonCursor::Type::null:
            m_in.null();
            out = nullptr;
            break;
        }
    }

    // The members are gathered in a list kept per depth, then moved into an object of the
    // right size at once: its keys are const, so a growing object would copy every key.
    void readObject(Json& out, std::size_t depth)
    {
        // Grows the outer vector only when a new depth is reached. Later objects at the same depth
        // reuse the list and its memory.
        if (m_members.size() <= depth)
            m_members.resize(depth + 1);
        m_in.enterObject();
        std::string_view key;
        while (m_in.nextKey(key)) {
            // Fetched anew for each member, because reading a nested value can resize m_members
            // and move the lists.
            std::vector<Member>& members = m_members[depth];
            Json* slot = nullptr;
            // A repeated key reuses its slot, and read then replaces the old value without
            // merging: {"a":1,"b":2,"a":3} becomes a = 3, b = 2. The search is linear, so very
            // wide objects cost quadratic time.
            for (Member& member : members) {
                if (member.first == key) {
                    slot = &member.second;
                    break;
                }
            }
            if (!slot)
                slot = &members.emplace_back(std::string(key), nullptr).second;
            // Deeper objects use lists further down; this one stays where it is.
            read(*slot, depth + 1);
        }
        std::vector<Member>& members = m_members[depth];
        out = Json::object();
        // Appending through the underlying container skips the search for an equal key that
        // ordered_map does on insertion. That is correct only because the loop above has already
        // merged duplicates.
        auto& object = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
        object.reserve(members.size());
        for (Member& member : members)
            object.emplace_back(std::move(member.first), std::move(member.second));
        // The moved-from members must go, or the next object at this depth would inherit them.
        // After an exception they remain, so a reader serves one parse only; parseJson makes a new
        // one each time.
        members.clear();
    }

    JsonCursor& m_in;
    std::vector<std::vector<Member>> m_members; // by depth
};

} // namespace

Json parseJson(QByteArrayView bytes)
{
    // Has to come first: the cursor copies the bytes of a text as they are and does not check
    // their encoding.
    if (!isValidUtf8(bytes))
        throw JsonParseError("JSON text is not valid UTF-8");
    // The cursor reads well-formed text several times faster than nlohmann's parser; what it
    // refuses (errors, numbers beyond a double's range) nlohmann's parser reads again and
    // answers as it always has.
    try {
        JsonCursor in(std::string_view(bytes.data(), std::size_t(bytes.size())));
        Json tree;
        TreeReader(in).read(tree);
        // Reading stops after the first complete value, so this call is what refuses trailing text
        // such as a second document.
        in.finish();
        return tree;
    } catch (const JsonParseError&) {
    }
    try {
        // The last two arguments make the parser throw on errors and refuse comments.
        return Json::parse(bytes.begin(), bytes.end(), Json::parser_callback_t(onParsed), true,
                           false);
    } catch (const Json::exception& e) {
        throw JsonParseError("invalid JSON: " + plainMessage(e.what()));
    }
}

std::optional<Json> tryParseJson(QByteArrayView bytes)
{
    try {
        return parseJson(bytes);
    } catch (const JsonParseError&) {
        // Empty means failure only; the text `null` gives an optional that holds a null value.
        // Other exceptions, such as running out of memory, pass through.
        return std::nullopt;
    }
}

} // namespace tavora
