/*
 * Holds the direct JSON text functions to the results of the tree functions in LibraryRows. Most
 * samples go through both paths and only the outcomes are compared, so a change in the tree
 * functions moves the expected results with it. For reading, a row is reduced to either a card row
 * or an error kind, and both must agree. For writing, the text has to equal the dumped tree
 * exactly. The remaining tests cover whole answers: which are refused, and which rows contribute a
 * time.
 */
#include "src/shared/data/library_rows_text.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "src/core/json.h"
#include "tests/support/test_support.h"

namespace tavora::test {
namespace rows_text {
namespace {

const QString kUser = QStringLiteral("u-1");
const QString kDeck = QStringLiteral("d-1");

// The date is the day summer time begins in much of Europe, so a local hour can lie beside or
// inside the skipped one, depending on the zone of the machine running the test.
Timestamp at(int hour, bool utc, int micro = 0)
{
    return Timestamp::fromParts(2024, 3, 31, hour, 15, 0, 500, micro, utc);
}

// Each call starts with an empty output and a new zone cache, so nothing left over from an earlier
// card can affect the compared text.
std::string written(const FlashCard& card, const Timestamp& now, bool withStatus)
{
    JsonOutput out;
    LocalZoneCache zone;
    library_rows_text::writeCardRow(out, kDeck, card, kUser, now, withStatus, zone);
    return out.take();
}

// What the tree readers make of one row; the error's kind when they refuse it.
struct Read {
    std::optional<LibraryRows::CardRow> row;
    // Empty when the row was read, otherwise "type" or "parse". An exception of another kind is
    // not caught by either reader, so it fails the test instead of passing as agreement.
    std::string error;
};

Read byTree(const QByteArray& row)
{
    try {
        return {LibraryRows::cardRowFromSupabase(parseJson(row)), {}};
    } catch (const JsonTypeError&) {
        return {std::nullopt, "type"};
    } catch (const JsonParseError&) {
        return {std::nullopt, "parse"};
    }
}

// cardRows accepts only a list, so the row is wrapped in brackets; a sample's own leading or
// trailing spaces then stand inside the list.
Read byText(const QByteArray& row)
{
    try {
        const QList<LibraryRows::CardRow> rows = library_rows_text::cardRows("[" + row + "]");
        EXPECT_EQ(rows.size(), 1);
        // value(0) yields a default row when the list is empty, so a wrong count is reported by
        // the check above and not by an out-of-range access.
        return {rows.value(0), {}};
    } catch (const JsonTypeError&) {
        return {std::nullopt, "type"};
    } catch (const JsonParseError&) {
        return {std::nullopt, "parse"};
    }
}

TEST(LibraryRowsTextTest, CardRowTextIsTheTreeRowAsDumped)
{
    FlashCard plain;
    plain.id = QStringLiteral("c-1");
    plain.question =
        QStringLiteral("What is \"osmosis\"?\n\tA\\B </script> \u00e9\u6f22 \U0001F600");
    // Five characters over the limit, so a cut that is off by even one shows up.
    plain.answer = QString(10005, u'a'); // cut to 10,000
    plain.updatedAt = at(1, false);      // local, the night the clocks go forward

    FlashCard scheduled = plain;
    // A lone high surrogate has no valid UTF-8 form, so both writers must put the same thing in
    // its place.
    scheduled.answer = QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate");
    scheduled.options = {QStringLiteral("one"), QString(), QStringLiteral("\u00fc\"")};
    scheduled.nextReviewDate = at(23, true, 7);
    scheduled.reviewInterval = 12;
    scheduled.status = CardStatus::good;
    scheduled.updatedAt = std::nullopt; // takes `now`

    // Covers the nested parts: a table of two cells with only the second filled, and attachments
    // of which a diagram keeps its JSON text in `path`. The third attachment is a diagram whose
    // text does not parse.
    FlashCard rich = plain;
    FlashTable table;
    table.rows = 1;
    table.cols = 2;
    table.cells.insert(FlashTable::cellKey(0, 1), QStringLiteral("y\u00e9"));
    rich.table = table;
    CardAttachment diagram;
    diagram.type = AttachmentType::diagram;
    diagram.path = QStringLiteral(R"({"nodes":[1,2.5,"t"]})");
    diagram.label = QStringLiteral("flow");
    CardAttachment notJson = diagram;
    notJson.path = QStringLiteral("not json");
    CardAttachment image;
    image.path = QStringLiteral("/tmp/a.png");
    rich.attachments = {image, diagram, notJson};
    rich.status = CardStatus::bad;

    const Timestamp now = at(12, false, 3);
    for (const FlashCard& card : {plain, scheduled, rich}) {
        SCOPED_TRACE(card.answer.left(20).toStdString());
        Json row = LibraryRows::cardRow(kDeck, card, kUser, now);
        EXPECT_EQ(written(card, now, true), dumpJson(row));
        // Erasing comes after the first comparison because the same tree serves both: first whole,
        // then without its status.
        row.erase("status");
        EXPECT_EQ(written(card, now, false), dumpJson(row));
    }
}

TEST(LibraryRowsTextTest, CardRowsReadAsTheTreeReaderReadsThem)
{
    // Several samples repeat a key, such as "prompt" in c7 and "id" in t13. The direct reader
    // meets both values in turn while a tree holds one per key, so the two must settle on the same
    // one. The number in t7 is 2^64 - 1, which no signed 64-bit integer can hold.
    const char* const rows[] = {
        // Plain rows as the backend answers them, and their variations.
        R"({"id":"c1","user_id":"u","deck_id":"d","prompt":"Q \u00e9 \"x\"","answer":"A",)"
        R"("options":["a","b"],"table_data":null,"diagram_data":[],"srs_next_due":)"
        R"("2024-05-01T10:00:00.123456+00:00","review_interval":3,"status":"good",)"
        R"("srs_last_review":null,"updated_at":"2024-04-30T08:00:00Z","metadata":null,)"
        R"("audio_url":null,"sort_order":4,"deleted":false})",
        R"({"id":"c2"})",
        R"( {"id":"c3","prompt":null,"answer":null,"options":null,"status":null,)"
        R"("updated_at":null,"review_interval":null,"srs_next_due":null} )",
        R"({"id":"c4","status":"nonsense","srs_next_due":"not a time","updated_at":"soon"})",
        R"({"id":"c5","srs_next_due":12,"audio_url":"  https://a/b.m4a  ","diagram_data":"x"})",
        R"({"id":"c6","diagram_data":{"a":1},"audio_url":7,"extra":{"deep":[1,{"x":null}]}})",
        R"({"id":"c7","updated_at":"2024-01-01","updated_at":null,"prompt":"one","prompt":"two"})",
        R"({"id":"c8","review_interval":-4,"srs_next_due":"2024-10-27T02:30:00"})",
        // Rows the direct reading leaves to the tree reader.
        R"({"id":"t1","table_data":{"rows":1,"cols":1,"cells":{"0,0":"x"}}})",
        R"({"id":"t2","table_data":"broken"})",
        R"({"id":"t3","diagram_data":[{"data":{"n":1},"label":"l","side":"question"},5]})",
        R"({"id":"t4","metadata":{"ai_verdict":"ok","saved_hints":["h"]}})",
        R"({"id":"t5","options":["a",3,"c"],"prompt":"after"})",
        R"({"id":"t6","review_interval":2.0})",
        R"({"id":"t7","review_interval":18446744073709551615})",
        R"({"id":"t8","prompt":5})",
        R"({"id":"t9","status":true})",
        R"({"id":"t10","updated_at":7})",
        R"({"id":"t11","metadata":[]})",
        R"({"id":"t12","options":"a"})",
        R"({"id":"t13","prompt":"x","id":"t13b"})",
        R"({"id":5})",
        R"({"prompt":"no id"})",
        R"({"id":null})",
        R"(["not","a","row"])",
        R"("text")",
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        const Read tree = byTree(QByteArray(text));
        const Read direct = byText(QByteArray(text));
        EXPECT_EQ(direct.error, tree.error);
        // Has to be an ASSERT: the lines below dereference direct.row after testing only tree.row.
        ASSERT_EQ(direct.row.has_value(), tree.row.has_value());
        if (tree.row) {
            EXPECT_EQ(direct.row->card, tree.row->card);
            EXPECT_EQ(direct.row->audioUrl, tree.row->audioUrl);
            EXPECT_EQ(direct.row->diagrams, tree.row->diagrams);
        }
    }
}

TEST(LibraryRowsTextTest, AnswersThatAreNoListOfRowsAreRefused)
{
    // `parseError` separates broken text from valid JSON of the wrong shape, such as `{}`. The
    // \x01 case puts a raw control character in a string, which JSON forbids; in the last one \xC3
    // announces a two-byte character but \x28 cannot continue it.
    const struct {
        const char* text;
        bool parseError;
    } cases[] = {
        {"{}", false},
        {"null", false},
        {"[{\"id\":\"c1\"}", true},
        {"[{\"id\":\"c1\"},]", true},
        {"[{\"id\":\"c1\"}] x", true},
        {"[{\"id\":\"c\x01\"}]", true},
        {"[{\"id\":\"\xC3\x28\"}]", true}, // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The unary plus turns each lambda into a plain function pointer; without it the two would
        // have different types and could not share one braced list.
        for (const auto& read : {
                 +[](QByteArrayView text) { library_rows_text::cardRows(text); },
                 +[](QByteArrayView text) { library_rows_text::rowTimes(text); },
             }) {
            if (c.parseError)
                EXPECT_THROW(read(QByteArray(c.text)), JsonParseError);
            else
                EXPECT_THROW(read(QByteArray(c.text)), std::runtime_error);
        }
    }
    EXPECT_TRUE(library_rows_text::cardRows("[]").isEmpty());
    EXPECT_TRUE(library_rows_text::rowTimes(" [ ] ").isEmpty());
}

TEST(LibraryRowsTextTest, RowTimesTakeRowsWithBothTextsAndTheLastOfOneId)
{
    // Three entries should remain: "a" with its June time, "b" whose time names no zone, and one
    // for the last row, which gives its id twice. The others lack a text id or a time that parses.
    const QByteArray text = R"([
        {"id":"a","updated_at":"2024-05-01T10:00:00.5+00:00"},
        {"id":"b","updated_at":"2024-05-01T12:00:00"},
        {"id":"c","updated_at":null},
        {"id":"d","updated_at":"never"},
        {"id":7,"updated_at":"2024-05-01T10:00:00Z"},
        {"updated_at":"2024-05-01T10:00:00Z","x":[1,2]},
        "stray",
        {"id":"a","updated_at":"2024-06-01T00:00:00Z"},
        {"updated_at":"2024-05-01T10:00:00Z","id":"e","id":"f"}
    ])";
    QHash<QString, Timestamp> expected;
    for (const Json& row : parseJson(text)) {
        const auto id = looseString(row, "id");
        const auto time = looseString(row, "updated_at");
        // The time is parsed only when it is present, and insert overwrites, so the later row of
        // "a" replaces the earlier one.
        if (const auto parsed = time ? Timestamp::parse(*time) : std::nullopt; id && parsed)
            expected.insert(*id, *parsed);
    }
    // Pins the count, so the comparison below cannot succeed merely because both sides came out
    // empty.
    EXPECT_EQ(expected.size(), 3);
    EXPECT_EQ(library_rows_text::rowTimes(text), expected);
}

} // namespace
} // namespace rows_text
} // namespace tavora::test
