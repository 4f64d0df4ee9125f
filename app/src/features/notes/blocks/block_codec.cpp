/*
 * Writes block contents as JSON text and reads them back through a forward-only cursor. The writer
 * sends each value straight to the output, so callers supply the separators between fields. The
 * reader's typed methods each consume one value: most treat null as absent and throw an error
 * naming the key when the type is wrong. List readers limit their entries while reading, before a
 * long list can build up. Some values are instead cut out as raw JSON and parsed separately.
 */
#include "src/features/notes/blocks/block_codec.h"

#include <cmath>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

// ---- writing

std::size_t BlockWriter::textSize(const QString& text)
{
    // UTF-8 takes at most 3 bytes per UTF-16 unit outside escapes.
    return std::size_t(text.size()) * 3 + 8;
}

// JSON has no form for NaN or infinity, so such a value is replaced by the fallback. The fallback
// itself is not checked and must be finite.
void BlockWriter::real(double value, double fallback)
{
    m_out.real(std::isfinite(value) ? value : fallback);
}

// A value that is not finite is written as null, so it reads back as absent.
void BlockWriter::optionalReal(const std::optional<double>& value)
{
    if (value && std::isfinite(*value))
        m_out.real(*value);
    else
        m_out.null();
}

void BlockWriter::color(Argb value)
{
    m_out.integer(std::int64_t(value));
}

void BlockWriter::optionalColor(const std::optional<Argb>& value)
{
    if (value)
        color(*value);
    else
        m_out.null();
}

void BlockWriter::optionalText(const std::optional<QString>& value)
{
    if (value)
        m_out.string(*value);
    else
        m_out.null();
}

void BlockWriter::textList(const QStringList& list)
{
    m_out.raw('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            m_out.raw(',');
        m_out.string(list[i]);
    }
    m_out.raw(']');
}

// Writes the coordinates without grouping: (1, 2) and (3, 4) become four numbers in one array.
// Readers must pair them up again by position.
void BlockWriter::flatPoints(const std::vector<Point>& points)
{
    m_out.raw('[');
    bool first = true;
    for (const Point& p : points) {
        if (!first)
            m_out.raw(',');
        first = false;
        real(p.x);
        m_out.raw(',');
        real(p.y);
    }
    m_out.raw(']');
}

// The dumped text is already JSON, so it goes out unquoted; writing it as a string would turn the
// value into text.
void BlockWriter::embedded(const Json& value)
{
    m_out.raw(dumpJson(value));
}

// Leaves the object open after the id, so the caller adds its fields, each with a leading comma,
// and the closing brace. The kind is written without escaping and must not contain quotes or
// backslashes.
void BlockWriter::head(const char* kind, const BlockContent& content)
{
    m_out.raw(R"({"kind":")");
    m_out.raw(kind);
    m_out.raw(R"(","id":)");
    m_out.string(content.id());
}

// ---- reading

QString BlockReader::fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Always throws, which is why integer() and contentId() can end with this call and return nothing
// after it.
void BlockReader::typeError(std::string_view key, const char* what)
{
    throw JsonTypeError("\"" + std::string(key) + "\" must be " + what);
}

// Whole numbers beyond 2^53 may be rounded, as a double cannot hold them all.
double BlockReader::toDouble(const JsonNumber& n)
{
    switch (n.kind) {
    case JsonNumber::Kind::integer:
        return double(n.integer);
    case JsonNumber::Kind::unsignedInteger:
        return double(n.unsignedInteger);
    case JsonNumber::Kind::real:
        return n.real;
    }
    return 0;
}

// A real cut to a whole number within the range of std::int64_t.
std::int64_t BlockReader::truncateReal(double value)
{
    // Just under 2^63, about 9.223e18, so the clamped value fits the integer type; converting a
    // larger one would be undefined.
    constexpr double kLimit = 9.2e18;
    return std::int64_t(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

// Consumes the value only when it is null. Otherwise the cursor stays put and the caller can still
// check the type and read it.
bool BlockReader::takeNull()
{
    if (m_c.peek() != Type::null)
        return false;
    m_c.null();
    return true;
}
void BlockReader::requireObject(std::string_view key)
{
    if (m_c.peek() != Type::object)
        typeError(key, "an object");
}
void BlockReader::countEntry(std::size_t count, std::size_t limit, std::string_view what)
{
    // The count is of entries already taken, so this must run before the next is stored. With a
    // limit of 3, counts 0 to 2 pass and 3 throws.
    if (count >= limit)
        throw std::runtime_error("too many entries in \"" + std::string(what) + "\"");
}
std::optional<QString> BlockReader::text(std::string_view key)
{
    if (takeNull())
        return std::nullopt;
    if (m_c.peek() != Type::string)
        typeError(key, "a text");
    return fromUtf8(m_c.string());
}
QString BlockReader::text(std::string_view key, const QString& fallback)
{
    std::optional<QString> value = text(key);
    // Only null leads to the fallback; an empty text is a value and is kept.
    return value ? *value : fallback;
}
std::string BlockReader::shortText(std::string_view key)
{
    if (takeNull())
        return {};
    if (m_c.peek() != Type::string)
        typeError(key, "a text");
    return std::string(m_c.string());
}
std::optional<double> BlockReader::real(std::string_view key)
{
    if (takeNull())
        return std::nullopt;
    if (m_c.peek() != Type::number)
        typeError(key, "a number");
    return toDouble(m_c.number());
}
std::optional<std::int64_t> BlockReader::integer(std::string_view key)
{
    if (takeNull())
        return std::nullopt;
    if (m_c.peek() != Type::number)
        typeError(key, "an integer");
    const JsonNumber n = m_c.number();
    if (n.kind == JsonNumber::Kind::integer)
        return n.integer;
    if (n.kind == JsonNumber::Kind::unsignedInteger)
        return std::int64_t(n.unsignedInteger);
    // A number held as a real is refused even if it has no fraction; colorViaReal() is the way to
    // accept one for a color.
    typeError(key, "an integer");
}
std::optional<Argb> BlockReader::color(std::string_view key)
{
    std::optional<std::int64_t> value = integer(key);
    if (!value)
        return std::nullopt;
    // Keeps the low 32 bits, so a negative number works too: -1 and 4294967295 both give
    // 0xFFFFFFFF.
    return Argb(std::uint64_t(*value) & 0xFFFFFFFFu);
}
std::optional<Argb> BlockReader::colorViaReal(std::string_view key)
{
    std::optional<double> value = real(key);
    if (!value)
        return std::nullopt;
    // The fraction is cut off before the low 32 bits are taken, so 255.9 gives 255.
    return Argb(std::uint64_t(truncateReal(*value)) & 0xFFFFFFFFu);
}
bool BlockReader::boolean(std::string_view key, bool fallback)
{
    if (takeNull())
        return fallback;
    if (m_c.peek() != Type::boolean)
        typeError(key, "a bool");
    return m_c.boolean();
}
// True means the cursor is now inside the array, and the caller must take its items until
// nextItem() returns false. After false the null is already consumed and there is nothing to walk.
bool BlockReader::list(std::string_view key)
{
    if (takeNull())
        return false;
    if (m_c.peek() != Type::array)
        typeError(key, "a list");
    m_c.enterArray();
    return true;
}
bool BlockReader::object(std::string_view key)
{
    if (takeNull())
        return false;
    requireObject(key);
    m_c.enterObject();
    return true;
}
QStringList BlockReader::textList(std::string_view key)
{
    QStringList out;
    if (!list(key))
        return out;
    while (m_c.nextItem()) {
        countEntry(std::size_t(out.size()), DecodeLimits::kMaxListEntries, key);
        if (m_c.peek() != Type::string)
            typeError(key, "a list of texts");
        out.append(fromUtf8(m_c.string()));
    }
    return out;
}
QStringList BlockReader::anyTextList(std::string_view key)
{
    QStringList out;
    if (!list(key))
        return out;
    while (m_c.nextItem()) {
        countEntry(std::size_t(out.size()), DecodeLimits::kMaxListEntries, key);
        // An item that is not a text is kept as its raw JSON instead of failing the list: ["a", 5]
        // gives "a" and "5".
        out.append(m_c.peek() == Type::string ? fromUtf8(m_c.string()) : fromUtf8(m_c.skip()));
    }
    return out;
}
std::vector<Point> BlockReader::flatPoints(std::string_view key)
{
    std::vector<Point> points;
    if (!list(key))
        return points;
    double x = 0;
    bool haveX = false;
    std::size_t count = 0;
    while (m_c.nextItem()) {
        // The limit is doubled because two numbers make one point.
        countEntry(count++, std::size_t(DecodeLimits::kMaxListEntries) * 2, key);
        if (m_c.peek() != Type::number)
            typeError(key, "a list of numbers");
        const double value = toDouble(m_c.number());
        if (haveX)
            points.push_back({x, value});
        else
            x = value;
        // Switches between x and y. A last number without a partner adds no point, so [1, 2, 3]
        // gives only (1, 2).
        haveX = !haveX;
    }
    return points;
}
Json BlockReader::embedded(std::string_view key)
{
    // Takes the value's raw text, moving the cursor past it. Null gets no special treatment here
    // and is parsed like any other value.
    const std::string_view raw = m_c.skip();
    try {
        return parseJson(QByteArrayView(raw.data(), qsizetype(raw.size())));
    } catch (const JsonParseError& e) {
        // Parse errors are rethrown with the key in front, since the separate parse knows nothing
        // of where its text came from.
        throw std::runtime_error("\"" + std::string(key) + "\": " + e.what());
    }
}
// Takes a value before its expected type is known and leaves the check to the caller. Texts,
// numbers and bools are kept; for an array or object only the type is recorded and the contents
// are skipped. Null counts as not present.
BlockReader::Pending BlockReader::pending()
{
    Pending p;
    p.present = true;
    p.type = m_c.peek();
    switch (p.type) {
    case Type::string:
        p.text = fromUtf8(m_c.string());
        break;
    case Type::number:
        p.number = m_c.number();
        break;
    case Type::boolean:
        p.boolean = m_c.boolean();
        break;
    case Type::null:
        m_c.null();
        p.present = false;
        break;
    default:
        m_c.skip();
        break;
    }
    return p;
}
// An id that was read wins, even an empty one. Without an id or a fallback this throws.
QString BlockReader::contentId(const std::optional<QString>& id, const QString* fallback)
{
    if (id)
        return *id;
    if (fallback)
        return *fallback;
    typeError("id", "a text");
}
QString BlockReader::enumName()
{
    if (m_c.peek() == Type::string)
        return fromUtf8(m_c.string());
    // The value must still be consumed, or the cursor would stay on it. The empty name then leaves
    // the choice of a default to the caller.
    m_c.skip();
    return QString();
}

Json BlockReader::wholeContent()
{
    const std::string_view raw = rawContent();
    return parseJson(QByteArrayView(raw.data(), qsizetype(raw.size())));
}

// Skips the remaining keys so that the cursor's offset marks the end, then cuts the source text
// from the content's start. Keys read earlier are therefore included. The cursor must be between
// entries of the content object itself, not inside a nested value. The result is a view into the
// source text and must not outlive it.
std::string_view BlockReader::rawContent()
{
    std::string_view key;
    while (m_c.nextKey(key))
        m_c.skip();
    return m_text.substr(m_contentStart, m_c.offset() - m_contentStart);
}

} // namespace tavora::notes
