#include "src/shared/data/library_rows_text.h"

#include <QUtf8StringView>
#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "src/core/json.h"
#include "src/core/json_cursor.h"
#include "src/core/text.h"

namespace tavora::library_rows_text {

namespace {

std::string_view viewOf(QByteArrayView text)
{
    return {text.data(), std::size_t(text.size())};
}

// A cursor over an answer's rows, with the checks selectRows makes of the whole answer.
class RowsCursor {
public:
    explicit RowsCursor(QByteArrayView text) : m_text(viewOf(text)), m_in(m_text)
    {
        if (!isValidUtf8(text))
            throw JsonParseError("JSON text is not valid UTF-8");
        if (m_in.peek() != JsonCursor::Type::array)
            throw std::runtime_error("the backend answered no list of rows");
        m_in.enterArray();
    }

    JsonCursor& in() { return m_in; }
    std::string_view text() const { return m_text; }

    QString string()
    {
        const std::string_view bytes = m_in.string();
        return fromValidUtf8(bytes);
    }

    // Consumes a null ahead.
    bool null()
    {
        if (m_in.peek() != JsonCursor::Type::null)
            return false;
        m_in.null();
        return true;
    }

    bool isString() { return m_in.peek() == JsonCursor::Type::string; }

private:
    std::string_view m_text;
    JsonCursor m_in;
};

// Reads card rows directly. Each member's reading consumes its value whole and says whether the
// row stays plain; once it is not, the rest is passed over and the tree reader reads the row.
class CardRowReader {
public:
    explicit CardRowReader(RowsCursor& rows) : m_rows(rows), m_in(rows.in()) {}

    LibraryRows::CardRow next()
    {
        const std::size_t start = m_in.offset();
        LibraryRows::CardRow row;
        const bool plain = m_in.peek() == JsonCursor::Type::object && read(row);
        if (plain)
            return row;
        if (m_in.offset() == start)
            m_in.skip();
        const std::string_view raw = m_rows.text().substr(start, m_in.offset() - start);
        return LibraryRows::cardRowFromSupabase(
            parseJson(QByteArrayView(raw.data(), qsizetype(raw.size()))));
    }

private:
    bool read(LibraryRows::CardRow& row)
    {
        FlashCard& card = row.card;
        card.isFlagged = false;
        bool plain = true;
        bool hasId = false;
        std::string_view key;
        m_in.enterObject();
        while (m_in.nextKey(key)) {
            if (!plain)
                m_in.skip();
            else if (key == "id")
                plain = hasId = readText(card.id, false);
            else if (key == "prompt")
                plain = readText(card.question, true);
            else if (key == "answer")
                plain = readText(card.answer, true);
            else if (key == "status")
                plain = readStatus(card.status);
            else if (key == "updated_at")
                plain = readTime(card.updatedAt);
            else if (key == "srs_next_due")
                card.nextReviewDate = looseTime();
            else if (key == "audio_url")
                row.audioUrl = looseText().trimmed();
            else if (key == "options")
                plain = readTexts(card.options);
            else if (key == "review_interval")
                plain = readInteger(card.reviewInterval);
            else if (key == "diagram_data")
                plain = noDiagrams();
            else if (key == "table_data" || key == "metadata")
                plain = onlyNull();
            else
                m_in.skip();
        }
        return plain && hasId;
    }

    // Passes over the value ahead; false, for the callers to return.
    bool refuse()
    {
        m_in.skip();
        return false;
    }

    bool readText(QString& out, bool nullIsEmpty)
    {
        if (nullIsEmpty && m_rows.null()) {
            out.clear();
            return true;
        }
        if (!m_rows.isString())
            return refuse();
        out = m_rows.string();
        return true;
    }

    bool readStatus(CardStatus& out)
    {
        if (m_rows.null()) {
            out = CardStatus::neutral;
            return true;
        }
        if (!m_rows.isString())
            return refuse();
        out = cardStatusFromName(QUtf8StringView(m_in.string())).value_or(CardStatus::neutral);
        return true;
    }

    bool readTime(std::optional<Timestamp>& out)
    {
        if (m_rows.null()) {
            out = std::nullopt;
            return true;
        }
        if (!m_rows.isString())
            return refuse();
        out = Timestamp::parse(m_in.string(), m_zone);
        return true;
    }

    // Anything but a text reads as none.
    std::optional<Timestamp> looseTime()
    {
        if (m_rows.isString())
            return Timestamp::parse(m_in.string(), m_zone);
        m_in.skip();
        return std::nullopt;
    }

    QString looseText()
    {
        if (m_rows.isString())
            return m_rows.string();
        m_in.skip();
        return {};
    }

    bool readTexts(QStringList& out)
    {
        out.clear();
        if (m_rows.null())
            return true;
        if (m_in.peek() != JsonCursor::Type::array)
            return refuse();
        m_in.enterArray();
        bool texts = true;
        while (m_in.nextItem()) {
            if (texts && m_rows.isString())
                out.append(m_rows.string());
            else
                texts = refuse();
        }
        return texts;
    }

    bool readInteger(std::int64_t& out)
    {
        if (m_rows.null()) {
            out = 0;
            return true;
        }
        if (m_in.peek() != JsonCursor::Type::number)
            return refuse();
        const JsonNumber number = m_in.number();
        out = number.integer;
        return number.kind == JsonNumber::Kind::integer;
    }

    // Diagrams are only read from an array, and an empty one holds none.
    bool noDiagrams()
    {
        if (m_in.peek() != JsonCursor::Type::array) {
            m_in.skip();
            return true;
        }
        return m_in.skip() == "[]";
    }

    bool onlyNull() { return m_rows.null() || refuse(); }

    RowsCursor& m_rows;
    JsonCursor& m_in;
    LocalZoneCache m_zone;
};

} // namespace

QList<LibraryRows::CardRow> cardRows(QByteArrayView text)
{
    RowsCursor rows(text);
    CardRowReader reader(rows);
    QList<LibraryRows::CardRow> read;
    while (rows.in().nextItem())
        read.append(reader.next());
    rows.in().finish();
    return read;
}

QHash<QString, Timestamp> rowTimes(QByteArrayView text)
{
    RowsCursor rows(text);
    JsonCursor& in = rows.in();
    LocalZoneCache zone;
    QHash<QString, Timestamp> times;
    while (in.nextItem()) {
        if (in.peek() != JsonCursor::Type::object) {
            in.skip();
            continue;
        }
        std::optional<QString> id;
        std::optional<Timestamp> time;
        std::string_view key;
        in.enterObject();
        while (in.nextKey(key)) {
            if (key == "id") {
                id = rows.isString() ? std::optional(rows.string()) : (in.skip(), std::nullopt);
            } else if (key == "updated_at") {
                time = rows.isString() ? Timestamp::parse(in.string(), zone)
                                       : (in.skip(), std::nullopt);
            } else {
                in.skip();
            }
        }
        if (id && time)
            times.insert(*id, *time);
    }
    in.finish();
    return times;
}

void writeCardRow(JsonOutput& out, const QString& deckId, const FlashCard& card,
                  const QString& userId, const Timestamp& now, bool withStatus,
                  LocalZoneCache& zone)
{
    const auto time = [&](const Timestamp& at) { out.time(at.toUtc(), zone); };
    out.raw(R"({"id":)");
    out.string(card.id);
    out.raw(R"(,"user_id":)");
    out.string(userId);
    out.raw(R"(,"deck_id":)");
    out.string(deckId);
    out.raw(R"(,"prompt":)");
    out.string(QStringView(card.question).left(LibraryRows::kMaxCardTextLength));
    out.raw(R"(,"answer":)");
    out.string(QStringView(card.answer).left(LibraryRows::kMaxCardTextLength));
    out.raw(R"(,"options":[)");
    for (qsizetype i = 0; i < card.options.size(); ++i) {
        if (i > 0)
            out.raw(',');
        out.string(card.options[i]);
    }
    out.raw(R"(],"table_data":)");
    if (card.table)
        out.raw(dumpJson(card.table->toJson()));
    else
        out.null();
    out.raw(R"(,"diagram_data":)");
    const bool diagrams =
        std::any_of(card.attachments.cbegin(), card.attachments.cend(),
                    [](const CardAttachment& a) { return a.type == AttachmentType::diagram; });
    out.raw(diagrams ? dumpJson(LibraryRows::serializeDiagrams(card.attachments)) : "[]");
    out.raw(R"(,"srs_next_due":)");
    if (card.nextReviewDate)
        time(*card.nextReviewDate);
    else
        out.null();
    out.raw(R"(,"review_interval":)");
    out.integer(card.reviewInterval);
    if (withStatus) {
        out.raw(R"(,"status":)");
        const QLatin1String status = cardStatusName(card.status);
        out.string(std::string_view(status.data(), std::size_t(status.size())));
    }
    out.raw(R"(,"srs_last_review":)");
    if (card.nextReviewDate)
        time(now);
    else
        out.null();
    out.raw(R"(,"updated_at":)");
    time(card.updatedAt.value_or(now));
    out.raw('}');
}

} // namespace tavora::library_rows_text
