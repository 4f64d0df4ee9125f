/*
 * Walks through JSON text in place with one moving pointer, so a caller can read or skip values
 * without building a tree. Each reading step starts at the current position, checks the syntax it
 * passes and leaves the pointer just behind it. Errors go through fail, which throws, so no step
 * carries on after one. Views returned to the caller point either into the input, which must
 * outlive the cursor, or into the scratch buffer that the next escaped text overwrites.
 */
#include "src/core/json_cursor.h"

#include <charconv>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <system_error>

#include "src/core/json.h"
#include "src/core/json_output.h"

namespace tavora {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a code point up to 0x10FFFF that is not a surrogate; decodeEscaped ensures both. The
// euro sign, 0x20AC, takes the three-byte case and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

JsonCursor::JsonCursor(std::string_view text)
    : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size())
{
    // Skips a byte order mark. m_begin stays in front of it, so the positions in error messages
    // count from the real start of the input.
    if (text.starts_with("\xEF\xBB\xBF"))
        m_p += 3;
}

void JsonCursor::fail(const char* what) const
{
    throw JsonParseError("invalid JSON at byte " + std::to_string(m_p - m_begin) + ": " + what);
}

void JsonCursor::skipBlankRun()
{
#if defined(__SSE2__)
    // Indented text has long runs of spaces; compact text never gets here with more than one.
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i ret = _mm_set1_epi8('\r');
    const __m128i tab = _mm_set1_epi8('\t');
    // A full 16 bytes must remain, or the load would read past the end. The plain loop below
    // handles the tail, and all of it where SSE2 is not available.
    while (m_end - m_p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
        const __m128i blank = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_cmpeq_epi8(chunk, newline)),
            _mm_or_si128(_mm_cmpeq_epi8(chunk, ret), _mm_cmpeq_epi8(chunk, tab)));
        // Bit i is set when byte i is not blank. The mask removes the upper 16 bits that the
        // inversion sets, without which `other` would never be 0. Five spaces before a brace make
        // bit 5 the lowest, and the pointer moves by 5.
        const unsigned other = ~unsigned(_mm_movemask_epi8(blank)) & 0xFFFFu;
        if (other != 0) {
            m_p += __builtin_ctz(other);
            return;
        }
        m_p += 16;
    }
#endif
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
}

// `start` is the first byte after the opening quote. Plain stretches are copied whole and escapes
// one at a time until the closing quote, which is consumed. The result is a view of m_scratch,
// valid until the next call clears it.
std::string_view JsonCursor::decodeEscaped(const char* start)
{
    m_scratch.clear();
    m_p = start;
    for (;;) {
        const char* stop = findJsonEscape(m_p, m_end);
        m_scratch.append(m_p, std::size_t(stop - m_p));
        m_p = stop;
        if (m_p == m_end)
            fail("unterminated text");
        if (*m_p == '"') {
            ++m_p;
            return m_scratch;
        }
        if (*m_p != '\\')
            fail("a control character in a text");
        if (m_end - m_p < 2)
            fail("unterminated text");
        const char kind = m_p[1];
        m_p += 2;
        switch (kind) {
        case '"':
        case '\\':
        case '/':
            m_scratch += kind;
            break;
        case 'b':
            m_scratch += '\b';
            break;
        case 'f':
            m_scratch += '\f';
            break;
        case 'n':
            m_scratch += '\n';
            break;
        case 'r':
            m_scratch += '\r';
            break;
        case 't':
            m_scratch += '\t';
            break;
        case 'u': {
            // Reads four hex digits and moves past them. It serves both halves of a surrogate
            // pair.
            const auto unit = [this]() -> char32_t {
                if (m_end - m_p < 4)
                    fail("a short unicode escape");
                char32_t value = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexValue(m_p[i]);
                    if (digit < 0)
                        fail("a bad unicode escape");
                    value = value * 16 + char32_t(digit);
                }
                m_p += 4;
                return value;
            };
            char32_t code = unit();
            // UTF-8 has no form for half a pair, so a low half may only follow a high one.
            if (code >= 0xDC00 && code <= 0xDFFF)
                fail("a lone low surrogate");
            if (code >= 0xD800 && code <= 0xDBFF) {
                if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                    fail("a lone high surrogate");
                m_p += 2;
                const char32_t low = unit();
                if (low < 0xDC00 || low > 0xDFFF)
                    fail("a lone high surrogate");
                // Each half carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(m_scratch, code);
            break;
        }
        default:
            fail("an unknown escape");
        }
    }
}

// Moves past one number and returns true when it has neither a fraction nor an exponent. It
// converts nothing, so range checks are left to the callers.
bool JsonCursor::scanNumber()
{
    if (peek() != Type::number)
        fail("expected a number");
    const bool negative = *m_p == '-';
    if (negative)
        ++m_p;
    if (m_p == m_end || !isDigit(*m_p))
        fail("a minus without digits");
    // Nothing may follow a leading zero directly: for 012 the scan stops after the 0, and the
    // remaining digits are refused as trailing text by finish.
    if (*m_p == '0')
        ++m_p;
    else
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    bool whole = true;
    if (m_p < m_end && *m_p == '.') {
        whole = false;
        ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            fail("a point without digits after it");
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        whole = false;
        ++m_p;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            fail("an exponent without digits");
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    return whole;
}

JsonNumber JsonCursor::number()
{
    skipBlanks();
    const char* start = m_p;
    const bool whole = scanNumber();
    const bool negative = *start == '-';

    JsonNumber number;
    // Tries the narrowest kind first: 9223372036854775807 is an integer, 9223372036854775808 an
    // unsigned one, and 18446744073709551616 falls through to a real. The first return leaves
    // `kind` alone and so relies on its default being integer.
    if (whole) {
        if (std::from_chars(start, m_p, number.integer).ec == std::errc())
            return number;
        if (!negative && std::from_chars(start, m_p, number.unsignedInteger).ec == std::errc()) {
            number.kind = JsonNumber::Kind::unsignedInteger;
            return number;
        }
    }
    number.kind = JsonNumber::Kind::real;
    // Out of range gives infinity or zero with strtod, which std::from_chars leaves open.
    if (std::from_chars(start, m_p, number.real).ec != std::errc())
        fail("a number out of range");
    return number;
}

bool JsonCursor::boolean()
{
    // Has to run before `rest` is taken, since it moves the pointer over blanks.
    const char c = ahead();
    const std::string_view rest(m_p, std::size_t(m_end - m_p));
    if (c == 't' && rest.starts_with("true")) {
        m_p += 4;
        return true;
    }
    if (c == 'f' && rest.starts_with("false")) {
        m_p += 5;
        return false;
    }
    fail("expected true or false");
}

void JsonCursor::null()
{
    ahead();
    if (!std::string_view(m_p, std::size_t(m_end - m_p)).starts_with("null"))
        fail("expected null");
    m_p += 4;
}

// Recurses through containers and checks the same syntax as a real read, so a skipped value is
// still known to be well formed.
void JsonCursor::skipValue()
{
    switch (peek()) {
    case Type::object: {
        enterObject();
        std::string_view key;
        while (nextKey(key))
            skipValue();
        break;
    }
    case Type::array:
        enterArray();
        while (nextItem())
            skipValue();
        break;
    case Type::string:
        string();
        break;
    case Type::number: {
        const char* start = m_p;
        scanNumber();
        // Only an exponent or some 300 digits can leave a double's range.
        const std::string_view digits(start, std::size_t(m_p - start));
        // Up to 299 characters without an exponent stay far inside the range, so the costly
        // conversion is left out for them. The others must fail here just as they would in
        // number().
        if (digits.size() >= 300 || digits.find_first_of("eE") != std::string_view::npos) {
            double real = 0;
            if (std::from_chars(start, m_p, real).ec != std::errc())
                fail("a number out of range");
        }
        break;
    }
    case Type::boolean:
        boolean();
        break;
    case Type::null:
        null();
        break;
    }
}

std::string_view JsonCursor::skip()
{
    // Blanks are passed before `start` is taken, so the returned view holds exactly the source
    // text of the value.
    skipBlanks();
    const char* start = m_p;
    skipValue();
    return {start, std::size_t(m_p - start)};
}

void JsonCursor::finish()
{
    // To be called once the top value has been read; blanks may follow it, anything else is an
    // error.
    skipBlanks();
    if (m_p != m_end)
        fail("text after the document");
}

} // namespace tavora
