#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavora {

// The first quote, backslash or control character in [p, end), or end (json_output.h).
const char* findJsonEscape(const char* p, const char* end);

// A number as parseJson types it: integers that fit std::int64_t are signed, larger ones up to
// 2^64 - 1 unsigned, everything else (fractions, exponents, larger integers) real.
struct JsonNumber {
    enum class Kind { integer, unsignedInteger, real };

    Kind kind = Kind::integer;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double real = 0.0;
};

// Reads JSON text value by value, with no tree: the grammar and the nesting limit of
// parseJson, for text already known to be valid UTF-8 (isValidUtf8). Anything else throws
// JsonParseError, and so do numbers beyond a double's range (parseJson makes them infinite or
// zero). Meant for large documents of a known shape, read straight into records.
class JsonCursor {
public:
    enum class Type { object, array, string, number, boolean, null };

    // A leading byte-order mark is skipped, as parseJson skips it.
    explicit JsonCursor(std::string_view text);

    // The type of the value ahead (blanks skipped); throws when no value starts there.
    Type peek()
    {
        switch (ahead()) {
        case '{':
            return Type::object;
        case '[':
            return Type::array;
        case '"':
            return Type::string;
        case 't':
        case 'f':
            return Type::boolean;
        case 'n':
            return Type::null;
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return Type::number;
        default:
            fail("no value starts here");
        }
    }

    // Objects: enterObject(), then nextKey() until it returns false at the closing brace; after
    // each key, read or skip its value.
    void enterObject()
    {
        if (ahead() != '{')
            fail("expected an object");
        open();
    }
    bool nextKey(std::string_view& key)
    {
        char c = ahead();
        bool& first = m_first[std::size_t(m_depth)];
        if (c == '}') {
            close();
            return false;
        }
        if (!first) {
            if (c != ',')
                fail("expected a comma or a closing brace");
            ++m_p;
            c = ahead();
        }
        first = false;
        if (c != '"')
            fail("expected a key");
        key = string();
        expect(':');
        return true;
    }
    // Arrays: enterArray(), then nextItem() until it returns false; read or skip each item.
    void enterArray()
    {
        if (ahead() != '[')
            fail("expected an array");
        open();
    }
    bool nextItem()
    {
        const char c = ahead();
        bool& first = m_first[std::size_t(m_depth)];
        if (c == ']') {
            close();
            return false;
        }
        // After a comma a value must follow: "[1,]" fails when the bracket is read as one.
        if (!first) {
            if (c != ',')
                fail("expected a comma or a closing bracket");
            ++m_p;
        }
        first = false;
        return true;
    }

    // The value ahead, which must be of that type. Texts are decoded; a text stays valid until
    // the next call that reads a text or a key.
    std::string_view string()
    {
        if (ahead() != '"')
            fail("expected a text");
        const char* start = ++m_p;
        const char* stop = findJsonEscape(start, m_end);
        if (stop < m_end && *stop == '"') {
            m_p = stop + 1;
            return {start, std::size_t(stop - start)};
        }
        return decodeEscaped(start);
    }
    JsonNumber number();
    bool boolean();
    void null();
    // Any value, checked and passed over; returns its raw text.
    std::string_view skip();

    // Only blanks may follow the document.
    void finish();
    // How far the text has been read, in bytes from its start.
    std::size_t offset() const { return std::size_t(m_p - m_begin); }

    [[noreturn]] void fail(const char* what) const;

private:
    // Inline, and the blank loop out of line: compact text has no blank before most tokens,
    // and calls inside a shared library are not inlined across its exported functions.
    void skipBlanks()
    {
        if (m_p < m_end && static_cast<unsigned char>(*m_p) > ' ')
            return;
        skipBlankRun();
    }
    char ahead()
    {
        skipBlanks();
        if (m_p == m_end)
            fail("unexpected end of text");
        return *m_p;
    }
    void skipBlankRun();
    void expect(char c)
    {
        if (ahead() != c)
            fail("unexpected character");
        ++m_p;
    }
    void open()
    {
        if (m_depth >= kMaxDepth)
            fail("nested too deeply");
        ++m_p;
        m_first[std::size_t(++m_depth)] = true;
    }
    void close()
    {
        ++m_p;
        --m_depth;
    }
    std::string_view decodeEscaped(const char* start);
    // Checks the number ahead and passes over it; true when it has neither a fraction nor an
    // exponent. Converts nothing.
    bool scanNumber();
    void skipValue();

    static constexpr int kMaxDepth = 512;

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    int m_depth = 0;
    std::array<bool, kMaxDepth + 1> m_first{}; // per open container: nothing read from it yet
    std::string m_scratch;                     // decoded texts with escapes
};

} // namespace tavora
