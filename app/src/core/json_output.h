#pragma once

#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/timestamp.h"

namespace tavora {

// JSON text written value by value, with no tree in between, exactly as dumpJson writes it
// compact: the same escapes, UTF-8 without escapes for non-ASCII text, formatReal's numbers.
// Keys and punctuation are the caller's, handed in as ready text. The text is kept in blocks
// that are never copied to grow (a library file is tens of megabytes).
class JsonOutput {
public:
    static constexpr std::size_t kBlockSize = std::size_t(256) << 10;

    explicit JsonOutput(std::size_t blockSize = kBlockSize);

    // Text that needs no escaping: punctuation and quoted keys, e.g. `,"name":`.
    void raw(std::string_view text);
    void raw(char c);
    // A string value. UTF-16 text is encoded as QString::toUtf8 does (a lone surrogate
    // becomes "?").
    void string(QStringView text);
    void string(std::string_view utf8);
    void integer(std::int64_t value);
    void real(double value); // null when not finite
    void boolean(bool value);
    void null();
    // Timestamp::toIsoText's text as a string value.
    void time(const Timestamp& time, LocalZoneCache& zone);

    std::size_t size() const { return m_fullSize + m_used; }
    // The text written so far, in pieces or joined; the output is empty afterwards.
    std::vector<std::string> takePieces();
    std::string take();

private:
    // Room for at least `count` more bytes; returns where they go.
    char* room(std::size_t count);

    std::size_t m_blockSize;
    std::vector<std::string> m_full; // blocks written to their end
    std::size_t m_fullSize = 0;
    std::string m_block; // m_used bytes written, the rest is spare room
    std::size_t m_used = 0;
};

// Appends `utf8` as a JSON string literal to `out`, escaped as dumpJson escapes.
void appendJsonString(std::string& out, std::string_view utf8);

// The first byte in [p, end) that a JSON string cannot hold as it is: a quote mark, a
// backslash or a control character; `end` when there is none.
const char* findJsonEscape(const char* p, const char* end);

} // namespace tavora
