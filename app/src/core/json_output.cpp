/*
 * Writes JSON text into a chain of blocks. A writer asks room for the most bytes its value could
 * take, fills them in through the returned pointer, then adds to m_used what it really wrote. When
 * the current block is too small, room cuts it to its used length and moves it to m_full, so
 * written bytes are not copied again until take joins the pieces. Both text encoders escape
 * through writeEscape, and the search for characters to escape, findJsonEscape, also serves
 * JsonCursor.
 */
#include "src/core/json_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "src/core/json.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavora {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The escape of an ASCII character that JSON text cannot hold as it is.
char* writeEscape(char* out, unsigned char c)
{
    *out++ = '\\';
    // Writes 2 or 6 bytes and returns the position after them; 6 is the figure on which the
    // callers base their room.
    switch (c) {
    case '"':
        *out++ = '"';
        break;
    case '\\':
        *out++ = '\\';
        break;
    case '\b':
        *out++ = 'b';
        break;
    case '\t':
        *out++ = 't';
        break;
    case '\n':
        *out++ = 'n';
        break;
    case '\f':
        *out++ = 'f';
        break;
    case '\r':
        *out++ = 'r';
        break;
    default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = kHex[c >> 4];
        *out++ = kHex[c & 0xF];
    }
    return out;
}

// Takes a 16-bit unit so that the same test serves UTF-16 units and UTF-8 bytes.
constexpr bool needsEscape(char16_t c)
{
    return c < 0x20 || c == u'"' || c == u'\\';
}

// Escaped UTF-8 of UTF-8 text; `out` has room for 6 bytes per input byte.
char* escapeUtf8(char* out, const char* p, const char* end)
{
    for (;;) {
        // Plain runs are copied whole and only the character that stops the search is handled
        // singly. UTF-8 bytes from 0x80 up never stop it, so multi-byte characters pass through
        // unchanged.
        const char* special = findJsonEscape(p, end);
        std::char_traits<char>::copy(out, p, std::size_t(special - p));
        out += special - p;
        if (special == end)
            return out;
        out = writeEscape(out, static_cast<unsigned char>(*special));
        p = special + 1;
    }
}

// Escaped UTF-8 of UTF-16 text, with QString::toUtf8's "?" for a lone surrogate; `out` has
// room for 6 bytes per input unit.
char* escapeUtf16(char* out, const char16_t* p, const char16_t* end)
{
#if defined(__SSE2__)
    // A unit is ASCII when none of its upper nine bits is set.
    const __m128i highBits = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
#endif
    while (p < end) {
#if defined(__SSE2__)
        // Eight ASCII units that need no escape at a time: the bulk of any text here.
        while (end - p >= 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, highBits), zero);
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi16(units, space), _mm_cmpeq_epi16(units, quote)),
                _mm_cmpeq_epi16(units, backslash));
            const __m128i plain = _mm_andnot_si128(special, ascii);
            const int mask = _mm_movemask_epi8(plain);
            // Stores 8 bytes before knowing how many are good. Those after the plain ones are
            // overwritten by what follows or lie beyond the final length, which is why the caller
            // must leave spare room.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
            if (mask == 0xFFFF) {
                p += 8;
                out += 8;
                continue;
            }
            // The mask has two bits per unit, so the first zero bit divided by two counts the
            // plain units in front. If the fourth unit is a quote, bits 6 and 7 are zero and 6 / 2
            // = 3 units are kept.
            const int clean = __builtin_ctz(unsigned(~mask)) / 2;
            p += clean;
            out += clean;
            break;
        }
        // The block loop may have used up the text exactly; reading *p would then go past the end.
        if (p == end)
            break;
#endif
        const char16_t c = *p++;
        if (c < 0x80) {
            if (needsEscape(c))
                out = writeEscape(out, static_cast<unsigned char>(c));
            else
                *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A high surrogate counts only with a low one right after it. Otherwise just this unit
            // becomes "?", and the next one is looked at afresh, as it may start a valid pair.
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F
                // 98 80.
                const char32_t code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (*p++ - 0xDC00);
                *out++ = char(0xF0 | (code >> 18));
                *out++ = char(0x80 | ((code >> 12) & 0x3F));
                *out++ = char(0x80 | ((code >> 6) & 0x3F));
                *out++ = char(0x80 | (code & 0x3F));
            } else {
                *out++ = '?';
            }
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

const char* findJsonEscape(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
            _mm_cmpeq_epi8(_mm_max_epu8(chunk, lastControl), lastControl));
        if (const int mask = _mm_movemask_epi8(special))
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    // Handles the last bytes, fewer than 16, or the whole range without SSE2.
    while (p < end && !needsEscape(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

JsonOutput::JsonOutput(std::size_t blockSize) : m_blockSize(std::max<std::size_t>(blockSize, 1))
{
}

// The pointer is good only until the next call, which may move the block away. m_used is left
// alone: the caller adds what it wrote.
char* JsonOutput::room(std::size_t count)
{
    if (m_block.size() - m_used < count) {
        if (m_used > 0) {
            // Drops the spare room, so each stored piece holds written bytes only.
            m_block.resize(m_used);
            m_full.push_back(std::move(m_block));
            m_fullSize += m_used;
        }
        m_block = std::string();
        // A request larger than the block size gets a block of its own size, so a single value is
        // never split between pieces.
        m_block.resize(std::max(m_blockSize, count));
        m_used = 0;
    }
    return m_block.data() + m_used;
}

void JsonOutput::raw(std::string_view text)
{
    char* out = room(text.size());
    std::char_traits<char>::copy(out, text.data(), text.size());
    m_used += text.size();
}

void JsonOutput::raw(char c)
{
    *room(1) = c;
    ++m_used;
}

void JsonOutput::string(QStringView text)
{
    // 16 spare bytes: the vector loops store a whole chunk before they look at it.
    char* const start = room(std::size_t(text.size()) * 6 + 2 + 16);
    char* out = start;
    *out++ = '"';
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    out = escapeUtf16(out, units, units + text.size());
    *out++ = '"';
    m_used += std::size_t(out - start);
}

void JsonOutput::string(std::string_view utf8)
{
    char* const start = room(utf8.size() * 6 + 2);
    char* out = start;
    *out++ = '"';
    out = escapeUtf8(out, utf8.data(), utf8.data() + utf8.size());
    *out++ = '"';
    m_used += std::size_t(out - start);
}

void JsonOutput::integer(std::int64_t value)
{
    // The longest value is -9223372036854775808, with 19 digits and a sign.
    constexpr std::size_t kMaxDigits = 20;
    char* const start = room(kMaxDigits);
    m_used += std::size_t(std::to_chars(start, start + kMaxDigits, value).ptr - start);
}

void JsonOutput::real(double value)
{
    // JSON has no notation for NaN or the infinities.
    raw(std::isfinite(value) ? formatReal(value) : std::string("null"));
}

void JsonOutput::boolean(bool value)
{
    raw(value ? std::string_view("true") : std::string_view("false"));
}

void JsonOutput::null()
{
    raw(std::string_view("null"));
}

void JsonOutput::time(const Timestamp& time, LocalZoneCache& zone)
{
    char* const start = room(Timestamp::kMaxIsoText + 2);
    start[0] = '"';
    // The text is written between the quotes without escaping; its length is known only
    // afterwards, so the closing quote comes last.
    const int length = time.writeIsoText(start + 1, zone);
    start[length + 1] = '"';
    m_used += std::size_t(length) + 2;
}

std::vector<std::string> JsonOutput::takePieces()
{
    std::vector<std::string> pieces = std::exchange(m_full, {});
    // An unused block is not handed out, so an output with nothing written gives no pieces at all.
    if (m_used > 0) {
        m_block.resize(m_used);
        pieces.push_back(std::move(m_block));
    }
    m_block = std::string();
    m_used = 0;
    m_fullSize = 0;
    return pieces;
}

std::string JsonOutput::take()
{
    std::string text;
    // Must come before takePieces, which sets the size back to zero.
    text.reserve(size());
    for (const std::string& piece : takePieces())
        text += piece;
    return text;
}

void appendJsonString(std::string& out, std::string_view utf8)
{
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    // Makes room for a text without escapes; escapes may still make the string grow. Since this
    // can move the buffer of out, utf8 must not point into it.
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    for (;;) {
        const char* special = findJsonEscape(p, end);
        out.append(p, std::size_t(special - p));
        if (special == end)
            break;
        char escape[6];
        out.append(escape,
                   std::size_t(writeEscape(escape, static_cast<unsigned char>(*special)) - escape));
        p = special + 1;
    }
    out += '"';
}

} // namespace tavora
