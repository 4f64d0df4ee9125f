#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/json.h"
#include "src/core/json_cursor.h"
#include "src/core/json_output.h"
#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

// Limits on what a stored document may make the reader build; beyond them the whole decode
// fails (tables are clamped instead, see TableContent).
struct DecodeLimits {
    static constexpr int kMaxPages = 10'000;
    static constexpr int kMaxBlocksPerPage = 100'000;
    static constexpr int kMaxListEntries = 1'000'000; // nodes, spans, points, cells, ...
    static constexpr int kMaxEmbeddedDepth = 64; // nesting of SmartArt / mind-map / study-site JSON
};

// What a kind writes its content with: the document's JSON writer and the forms the format
// gives numbers, colours and lists.
class BlockWriter {
public:
    void raw(std::string_view text) { m_out.raw(text); }
    void raw(char c) { m_out.raw(c); }
    void string(QStringView text) { m_out.string(text); }
    void integer(std::int64_t value) { m_out.integer(value); }
    void boolean(bool value) { m_out.boolean(value); }
    void null() { m_out.null(); }

    // The format has no form for NaN or infinity; a stray one must not make the save fail
    // or turn a required number into null.
    void real(double value, double fallback = 0.0);
    void optionalReal(const std::optional<double>& value);
    void color(Argb value);
    void optionalColor(const std::optional<Argb>& value);
    void optionalText(const std::optional<QString>& value);
    void textList(const QStringList& list);
    // [x0,y0,x1,y1,...]
    void flatPoints(const std::vector<Point>& points);
    void embedded(const Json& value);
    // Opens the content object: {"kind":"<kind>","id":<id>
    void head(const char* kind, const BlockContent& content);

    // An upper bound of what `text` takes written, for size hints.
    static std::size_t textSize(const QString& text);

protected:
    explicit BlockWriter(std::size_t blockSize) : m_out(blockSize) {}

    JsonOutput m_out;
};

// What a kind reads its content with: the cursor over the stored text and typed values, where
// null counts as missing everywhere. Type errors throw and fail the whole decode.
class BlockReader {
public:
    using Type = JsonCursor::Type;

    // A scalar whose meaning is known only after the rest of its object has been read.
    struct Pending {
        Type type = Type::null;
        JsonNumber number;
        QString text;
        bool boolean = false;
        bool present = false;
    };

    JsonCursor& cursor() { return m_c; }

    bool takeNull();
    void requireObject(std::string_view key);
    void countEntry(std::size_t count, std::size_t limit, std::string_view what);
    std::optional<QString> text(std::string_view key);
    QString text(std::string_view key, const QString& fallback);
    // A text compared, never kept: as UTF-8, empty when missing.
    std::string shortText(std::string_view key);
    std::optional<double> real(std::string_view key);
    double real(std::string_view key, double fallback) { return real(key).value_or(fallback); }
    // Integers strictly: 2.0 is a type error.
    std::optional<std::int64_t> integer(std::string_view key);
    std::optional<Argb> color(std::string_view key);
    Argb color(std::string_view key, Argb fallback) { return color(key).value_or(fallback); }
    // Any number, its fraction dropped.
    std::optional<Argb> colorViaReal(std::string_view key);
    bool boolean(std::string_view key, bool fallback);
    // Opens a list; false for a missing list (null).
    bool list(std::string_view key);
    bool object(std::string_view key);
    QStringList textList(std::string_view key);
    // Entries of any type, each as its text.
    QStringList anyTextList(std::string_view key);
    std::vector<Point> flatPoints(std::string_view key);
    // The value ahead parsed on its own, for parts the model keeps as JSON.
    Json embedded(std::string_view key);
    Pending pending();
    // Enumerations: any value that is not a known name gives the first.
    QString enumName();
    // The content's own id, required unless `fallback` is given.
    QString contentId(const std::optional<QString>& id, const QString* fallback = nullptr);
    // The whole content object as JSON, the rest of it read: for kinds stored as one object
    // that their own parser reads.
    Json wholeContent();
    // The same text unparsed, as it stands in the document: for a kind that keeps what it
    // cannot read.
    std::string_view rawContent();

    [[noreturn]] static void typeError(std::string_view key, const char* what);
    static double toDouble(const JsonNumber& n);
    // A real cut to a whole number within the range of std::int64_t.
    static std::int64_t truncateReal(double value);
    static QString fromUtf8(std::string_view text);

protected:
    explicit BlockReader(std::string_view text) : m_text(text), m_c(text) {}

    std::string_view m_text;
    JsonCursor m_c;
    // Where the content object being read starts in m_text.
    std::size_t m_contentStart = 0;
};

} // namespace tavora::notes
