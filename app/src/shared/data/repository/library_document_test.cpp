/*
 * Pins down what LibraryDocument accepts and what it writes. A table of small documents goes
 * through parse, each with the kind it must give and, where it loads, a rendering of the records
 * as text; unless ids are made up on each read, the records must also equal what the tree reader
 * makes of the same bytes. A second group builds a large random library and compares the encoder
 * with the JSON tree byte for byte. The rest checks which forms the quick reader takes alone,
 * which it leaves to the tree reader, and that parse can start over from the file.
 */
#include "src/shared/data/repository/library_document.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

#include "src/core/text.h"
#include "src/shared/data/repository/library_file_reader.h"
#include "src/shared/data/storage/flash_storage.h"
#include "src/shared/data/storage/flash_storage_io.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using Kind = LibraryDocument::Loaded::Kind;

// What the file store hands over for these bytes.
FlashReadResult readOf(const QByteArray& bytes)
{
    // No path is set, so a result made here suits input that parse can finish from the bytes in
    // hand. A case in which bytes are given back midway needs a real file, as in
    // StartsOverFromTheFileAfterHandingBytesBack.
    FlashReadResult read;
    read.status = FlashReadResult::Status::Read;
    // Worked out from the bytes and not assumed, because parse turns away text that is not UTF-8
    // before either reader sees it. The cases with overlong forms or encoded surrogates depend on
    // this.
    read.isUtf8 = isValidUtf8(bytes);
    read.bytes = bytes;
    return read;
}

// Gives depth opening brackets and as many closing ones, so a depth of 2 is [[]]. The innermost
// array is empty and counts as a level.
QString nestedArrays(int depth)
{
    return QString(depth, u'[') + QString(depth, u']');
}

// The value hangs under a key the document does not know, so a reader has to step over it and
// still check its syntax. The outer object is a level of its own: a value 511 deep makes a
// document 512 deep.
QByteArray withUnknown(const QString& value)
{
    return (QStringLiteral("{\"x\":") + value + QStringLiteral(",\"sets\":[]}")).toUtf8();
}

// One card in one set; `card` is the card object's text.
QByteArray oneCard(const char* card)
{
    // The set around the card has a fixed id, so no id is made up on reading and the two readers'
    // records can be compared. A missing id inside the card is then the card's own matter.
    return QByteArray("{\"sets\":[{\"id\":\"s\",\"cards\":[") + card + "]}]}";
}

// The set's text is taken whole, without an id being added, so that a case can leave the id out. A
// set that loads without one gets a new id on each read and needs newIds in its case.
QByteArray oneSet(const char* set)
{
    return QByteArray("{\"sets\":[") + set + "]}";
}

// As with sets, an id has to be part of the text if the case is to have the same records on every
// read.
QByteArray oneFolder(const char* folder)
{
    return QByteArray("{\"folders\":[") + folder + "]}";
}

using Probe = std::function<QString(const LibraryRecords&)>;

// Expects at least one set, as do the helpers below for a card or an attachment. Probes may use
// them because the test stops on an unexpected kind before it calls a probe.
const FlashSet& set0(const LibraryRecords& r)
{
    return r.sets.at(0);
}

const FlashCard& card0(const LibraryRecords& r)
{
    return r.sets.at(0).cards.at(0);
}

const CardAttachment& attachment0(const LibraryRecords& r)
{
    return card0(r).attachments.at(0);
}

QString num(std::int64_t n)
{
    return QString::number(n);
}

// Seventeen significant digits tell any two different doubles apart, so a value that is off by the
// last bit shows up in the text. The price is that 0.1 is rendered as 0.10000000000000001.
QString real(double d)
{
    return QString::number(d, 'g', 17);
}

QString flag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString textOr(const std::optional<QString>& text)
{
    return text ? QStringLiteral("<") + *text + u'>' : QStringLiteral("none");
}

// The text shows the kind of time as well as the instant: a UTC time ends in Z and a local one
// does not, so a reader that lost the difference would fail the comparison.
QString timeOr(const std::optional<Timestamp>& time)
{
    return time ? time->toIsoText() : QStringLiteral("none");
}

// The ids come out in the order the set holds them, so the expected texts check order as well as
// content.
QString idsOf(const OrderedSet<QString>& ids)
{
    return ids.items().join(u',');
}

// One row of the table: the input, the kind parse must give, and for loaded documents a text that
// sums up the records. The members with defaults come last, so a corrupt or stale row can end
// after its kind.
struct Case {
    // Becomes part of the test's name with everything but letters and digits turned into
    // underscores. Two names that differ in punctuation alone would therefore clash, and
    // GoogleTest wants the names of one suite to be unique.
    const char* name;
    // A plain literal ends at its first NUL when it is turned into a QByteArray. The case with a
    // NUL between tokens therefore gives its length, 12: ten bytes up to the closing bracket, the
    // NUL and the brace.
    QByteArray bytes;
    Kind kind;
    Probe probe = {};      // loaded only: a rendering of what was read
    QString expected = {}; // what the probe gives
    bool newIds = false;   // records without an id get a new one on every read
};

// What the reader refuses, tolerates and makes of odd but valid input. The file is written by
// the App alone, so these are the only rules older and newer versions must agree on.
std::vector<Case> strictnessCases()
{
    // These three probes serve many rows. Counting sets is the usual choice where acceptance is
    // the point and the content is not: such a document mostly has no sets and gives "0".
    const auto setName = [](const LibraryRecords& r) { return set0(r).name; };
    const auto question = [](const LibraryRecords& r) { return card0(r).question; };
    const auto setCount = [](const LibraryRecords& r) { return num(r.sets.size()); };
    // The kinds are those of parse as a whole, so a form that the quick reader refuses and the
    // tree reader accepts counts as loaded. Neighbouring rows often sit on either side of a limit:
    // 511 nested arrays inside the document object make 512 levels and load, one more makes 513
    // and is corrupt.
    return {
        // Syntax.
        {"an empty file", "", Kind::corrupt},
        {"blanks only", " \n\t\r ", Kind::corrupt},
        {"an empty object", "{}", Kind::loaded, setCount, "0"},
        {"blanks around the document", " \r\n\t{} \n", Kind::loaded, setCount, "0"},
        {"a byte-order mark", "\xEF\xBB\xBF{\"sets\":[]}", Kind::loaded, setCount, "0"},
        {"a byte-order mark after a blank", " \xEF\xBB\xBF{}", Kind::corrupt},
        {"half a byte-order mark", "\xEF\xBB{}", Kind::corrupt},
        {"an array as the document", "[]", Kind::corrupt},
        {"a string as the document", "\"sets\"", Kind::corrupt},
        {"null as the document", "null", Kind::corrupt},
        {"text after the document", "{} x", Kind::corrupt},
        {"a second document", "{}{}", Kind::corrupt},
        {"a trailing comma in an object", "{\"sets\":[],}", Kind::corrupt},
        {"a trailing comma in an array", "{\"sets\":[{\"id\":\"s\"},]}", Kind::corrupt},
        {"a missing comma", "{\"sets\":[] \"folders\":[]}", Kind::corrupt},
        {"a missing colon", "{\"sets\" []}", Kind::corrupt},
        {"a key without quotes", "{sets:[]}", Kind::corrupt},
        {"single quotes", "{'sets':[]}", Kind::corrupt},
        {"a comment", "{\"sets\":[]} // note", Kind::corrupt},
        {"a block comment", "{/* note */\"sets\":[]}", Kind::corrupt},
        {"a cut-off document", "{\"sets\":[", Kind::corrupt},
        {"a cut-off string", "{\"sets\":[{\"id\":\"s", Kind::corrupt},
        {"a non-string key", "{1:[]}", Kind::corrupt},
        {"a cut literal", "{\"x\":tru,\"sets\":[]}", Kind::corrupt},
        {"a literal in capitals", "{\"x\":True}", Kind::corrupt},
        {"a literal running on", "{\"x\":nulll}", Kind::corrupt},
        {"NaN", "{\"x\":NaN}", Kind::corrupt},
        {"Infinity", "{\"x\":-Infinity}", Kind::corrupt},
        {"a leading zero", "{\"x\":01}", Kind::corrupt},
        {"a negative leading zero", "{\"x\":-01}", Kind::corrupt},
        {"a bare minus", "{\"x\":-}", Kind::corrupt},
        {"a plus sign", "{\"x\":+1}", Kind::corrupt},
        {"a point without digits after", "{\"x\":1.}", Kind::corrupt},
        {"a point without digits before", "{\"x\":.5}", Kind::corrupt},
        {"an exponent without digits", "{\"x\":1e}", Kind::corrupt},
        {"an exponent sign without digits", "{\"x\":1e+}", Kind::corrupt},
        {"a hexadecimal number", "{\"x\":0x10}", Kind::corrupt},
        {"numbers of every valid form", "{\"x\":[0,-0,1.5,-0.0,1e5,1E+5,2e-3,10.25E2]}",
         Kind::loaded, setCount, "0"},
        {"a raw tab in a string", "{\"sets\":[{\"id\":\"a\tb\"}]}", Kind::corrupt},
        {"a raw newline in a key", "{\"a\nb\":1}", Kind::corrupt},
        {"a raw DEL in a string", "{\"sets\":[{\"id\":\"s\",\"name\":\"a\x7F\"}]}", Kind::loaded,
         setName, QStringLiteral("a\x7F")},
        {"an unknown escape", "{\"sets\":[{\"id\":\"\\x41\"}]}", Kind::corrupt},
        {"an escaped quote mark cut short", "{\"sets\":[{\"id\":\"\\", Kind::corrupt},
        {"a short unicode escape", "{\"sets\":[{\"id\":\"\\u00e\"}]}", Kind::corrupt},
        {"a unicode escape with a non-hex digit", "{\"sets\":[{\"id\":\"\\u00g1\"}]}",
         Kind::corrupt},
        {"a lone high surrogate", "{\"sets\":[{\"id\":\"\\ud83d\"}]}", Kind::corrupt},
        {"a high surrogate before text", "{\"sets\":[{\"id\":\"\\ud83dx\"}]}", Kind::corrupt},
        {"two high surrogates", "{\"sets\":[{\"id\":\"\\ud83d\\ud83d\"}]}", Kind::corrupt},
        {"a lone low surrogate", "{\"sets\":[{\"id\":\"\\ude00\"}]}", Kind::corrupt},
        {"every escape", "{\"sets\":[{\"id\":\"s\",\"name\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}]}",
         Kind::loaded, setName, QStringLiteral("\"\\/\b\f\n\r\t")},
        {"unicode escapes", "{\"sets\":[{\"id\":\"s\",\"name\":\"\\u00FC\\u4e2d\\ud83d\\ude00\"}]}",
         Kind::loaded, setName, QStringLiteral("ü中😀")},
        {"an escaped NUL", "{\"sets\":[{\"id\":\"s\",\"name\":\"a\\u0000b\"}]}", Kind::loaded,
         setName, QString::fromUtf16(u"a\0b", 3)},
        {"an escaped key", "{\"s\\u0065ts\":[{\"id\":\"s\",\"n\\u0061me\":\"N\"}]}", Kind::loaded,
         setName, "N"},
        {"raw UTF-8 text",
         "{\"sets\":[{\"id\":\"s\",\"name\":\"Stra\xC3\x9F"
         "e \xF0\x9F\x93\x9A\"}]}",
         Kind::loaded, setName, QStringLiteral("Straße 📚")},
        {"invalid UTF-8 in a string", "{\"sets\":[{\"id\":\"\xC3\x28\"}]}", Kind::corrupt},
        {"an overlong UTF-8 form", "{\"sets\":[{\"id\":\"\xC0\xAF\"}]}", Kind::corrupt},
        {"an encoded surrogate", "{\"sets\":[{\"id\":\"\xED\xA0\x80\"}]}", Kind::corrupt},
        {"UTF-8 cut off at the end", "{\"sets\":[]}\xE2\x82", Kind::corrupt},
        {"invalid UTF-8 in an unknown key", "{\"x\xFF\":1}", Kind::corrupt},
        {"non-ASCII outside strings", "{\"x\":\xC3\xBC}", Kind::corrupt},
        {"a NUL byte between tokens", QByteArray("{\"sets\":[]\0}", 12), Kind::corrupt},
        {"512 levels of nesting", withUnknown(nestedArrays(511)), Kind::loaded, setCount, "0"},
        {"513 levels of nesting", withUnknown(nestedArrays(512)), Kind::corrupt},
        {"deep objects",
         withUnknown(QStringLiteral("{\"a\":").repeated(511) + u'1' + QString(511, u'}')),
         Kind::loaded, setCount, "0"},
        {"too deep objects",
         withUnknown(QStringLiteral("{\"a\":").repeated(512) + u'1' + QString(512, u'}')),
         Kind::corrupt},

        // The document's members.
        {"unknown members everywhere",
         "{\"v\":2,\"sets\":[{\"id\":\"s\",\"x\":{\"y\":[1,{}]},\"cards\":[{\"id\":\"c\",\"z\":"
         "null,\"attachments\":[{\"path\":\"p\",\"w\":[]}]}]}],\"folders\":[{\"id\":\"f\","
         "\"q\":true}],\"\":1}",
         Kind::loaded,
         [](const LibraryRecords& r) { return attachment0(r).path + r.folders[0].id; }, "pf"},
        {"a repeated member: the last one counts",
         "{\"sets\":[{\"id\":\"s\",\"name\":5,\"name\":\"B\"}]}", Kind::loaded, setName, "B"},
        {"a repeated document member: the last one counts",
         "{\"sets\":[{\"id\":\"a\"}],\"sets\":[{\"id\":\"b\"},{\"id\":\"c\"}]}", Kind::loaded,
         [](const LibraryRecords& r) { return r.sets[0].id + r.sets[1].id; }, "bc"},
        {"a repeated document member: the first one is not read", "{\"sets\":7,\"sets\":[]}",
         Kind::loaded, setCount, "0"},
        {"a user id of the wrong type", "{\"userId\":5,\"sets\":[]}", Kind::corrupt},
        {"a null user id", "{\"userId\":null,\"sets\":[]}", Kind::loaded, setCount, "0"},
        {"the current user's file", "{\"userId\":\"me\",\"sets\":[{\"id\":\"s\"}]}", Kind::loaded,
         setCount, "1"},
        {"another user's file", "{\"userId\":\"other\",\"sets\":[]}", Kind::stale},
        {"another user's file with unreadable records", "{\"sets\":5,\"userId\":\"other\"}",
         Kind::stale},
        {"another user's file that is no JSON", "{\"userId\":\"other\",\"sets\":[}", Kind::corrupt},
        {"sets that are no list", "{\"sets\":{}}", Kind::corrupt},
        {"null sets", "{\"sets\":null,\"folders\":null}", Kind::loaded, setCount, "0"},
        {"a set that is no object", "{\"sets\":[5]}", Kind::corrupt},
        {"a null set", "{\"sets\":[null]}", Kind::corrupt},
        {"folders that are no list", "{\"folders\":\"f\"}", Kind::corrupt},
        {"a folder that is no object", "{\"folders\":[[]]}", Kind::corrupt},
        {"queues",
         "{\"pendingCardDeletes\":[\"a\",\"b\",\"a\"],\"pendingDeckDeletes\":[\"d\"],"
         "\"syncedDeckIds\":[],\"pendingFlagChanges\":{\"c\":true,\"d\":false}}",
         Kind::loaded,
         [](const LibraryRecords& r) {
             // An entry ends with a blank, so the expected text does too. The repeated "a" among
             // the card deletes appears once, and the empty syncedDeckIds leaves nothing between
             // its two bars, which gives "a,b|d||c=true d=false ".
             QString flags;
             for (const auto& [id, value] : r.pendingFlagChanges)
                 flags += id + u'=' + flag(value) + u' ';
             return idsOf(r.pendingCardDeletes) + u'|' + idsOf(r.pendingDeckDeletes) + u'|' +
                    idsOf(r.syncedDeckIds) + u'|' + flags;
         },
         "a,b|d||c=true d=false "},
        {"a repeated flag change", "{\"pendingFlagChanges\":{\"c\":1,\"d\":true,\"c\":false}}",
         Kind::loaded,
         [](const LibraryRecords& r) {
             // The number 1 would be refused as the value of a flag change, but it belongs to the
             // first "c", and the last one counts. The result is c=false, listed once, and no
             // error.
             QString flags;
             for (const auto& [id, value] : r.pendingFlagChanges)
                 flags += id + u'=' + flag(value) + u' ';
             return flags;
         },
         "c=false d=true "},
        {"a flag change that is no boolean", "{\"pendingFlagChanges\":{\"c\":null}}",
         Kind::corrupt},
        {"flag changes that are no object", "{\"pendingFlagChanges\":[]}", Kind::corrupt},
        {"a queued id that is no text", "{\"pendingCardDeletes\":[1]}", Kind::corrupt},
        {"a queue that is no list", "{\"syncedDeckIds\":\"s\"}", Kind::corrupt},
        {"a null queued id", "{\"pendingDeckDeletes\":[null]}", Kind::corrupt},

        // Sets.
        {"a set's defaults", oneSet("{}"), Kind::loaded,
         [](const LibraryRecords& r) {
             // The id is made up on reading, so the probe can check its length alone: 36
             // characters, as many as a UUID written with hyphens. For the same reason the row
             // sets newIds, which leaves out the comparison with a second reading.
             const FlashSet& s = set0(r);
             return num(s.id.size()) + u'|' + s.name + u'|' + s.context + u'|' + num(s.color) +
                    u'|' + s.emoji + u'|' + s.origin + u'|' + num(s.sortOrder) + u'|' +
                    textOr(s.folderId) + u'|' + flag(s.isShared) + u'|' +
                    (s.averageGoodMs ? real(*s.averageGoodMs) : QStringLiteral("none"));
         },
         QStringLiteral("36|Set||%1|📚|user|0|none|false|none").arg(kDefaultLibraryColor), true},
        {"a set's nulls read as defaults",
         oneSet("{\"id\":\"s\",\"name\":null,\"emoji\":null,\"color\":null,\"cards\":null,"
                "\"tags\":null,\"origin\":null,\"isPublic\":null,\"sortOrder\":null}"),
         Kind::loaded,
         [](const LibraryRecords& r) {
             // A null has to give the same values as a missing member. The parts run together
             // without separators: name "Set", the emoji, origin "user", sort order 0, isPublic
             // false and no cards.
             const FlashSet& s = set0(r);
             return s.name + s.emoji + s.origin + num(s.sortOrder) + flag(s.isPublic) +
                    num(s.cards.size());
         },
         "Set📚user0false0"},
        {"a set's fields",
         oneSet("{\"id\":\"s\",\"name\":\"N\",\"context\":\"C\",\"color\":-1,\"emoji\":\"E\","
                "\"iconAsset\":\"I\",\"folderId\":\"F\",\"averageGoodMs\":12,\"isShared\":true,"
                "\"sharedMode\":\"M\",\"sharedBy\":\"B\",\"sharedAt\":\"2024-05-01T10:00:00Z\","
                "\"originSharedId\":\"O\",\"isPublic\":true,\"sortOrder\":-3,"
                "\"updatedAt\":\"2024-05-02T11:00:00.123456\",\"tags\":[\"a\",\"b\"],"
                "\"subject\":\"S\",\"origin\":\"ai\",\"lang\":\"de\",\"showInLanguageApp\":true}"),
         Kind::loaded,
         [](const LibraryRecords& r) {
             // The colour -1 keeps its low 32 bits and becomes 4294967295, while the sort order -3
             // is kept as it is. The whole number 12 is accepted for averageGoodMs, which holds a
             // double. sharedAt ends in Z and stays UTC; updatedAt has no zone, so it stays local
             // and keeps its six decimals.
             const FlashSet& s = set0(r);
             return QStringList{s.name,
                                s.context,
                                num(s.color),
                                s.emoji,
                                textOr(s.iconAsset),
                                textOr(s.folderId),
                                real(s.averageGoodMs.value_or(-1)),
                                flag(s.isShared),
                                textOr(s.sharedMode),
                                textOr(s.sharedBy),
                                timeOr(s.sharedAt),
                                textOr(s.originSharedId),
                                flag(s.isPublic),
                                num(s.sortOrder),
                                timeOr(s.updatedAt),
                                s.tags.join(u'+'),
                                textOr(s.subject),
                                s.origin,
                                textOr(s.lang),
                                flag(s.showInLanguageApp)}
                 .join(u'|');
         },
         "N|C|4294967295|E|<I>|<F>|12|true|<M>|<B>|2024-05-01T10:00:00.000Z|<O>|true|-3|"
         "2024-05-02T11:00:00.123456|a+b|<S>|ai|<de>|true"},
        {"a set id that is no text", oneSet("{\"id\":1}"), Kind::corrupt},
        {"a set name that is no text", oneSet("{\"name\":[]}"), Kind::corrupt},
        {"a flag that is text", oneSet("{\"isPublic\":\"true\"}"), Kind::corrupt},
        {"a flag that is a number", oneSet("{\"isShared\":1}"), Kind::corrupt},
        {"a real sort order", oneSet("{\"sortOrder\":2.0}"), Kind::corrupt},
        {"a sort order as text", oneSet("{\"sortOrder\":\"2\"}"), Kind::corrupt},
        {"the largest sort order", oneSet("{\"id\":\"s\",\"sortOrder\":9223372036854775807}"),
         Kind::loaded, [](const LibraryRecords& r) { return num(set0(r).sortOrder); },
         "9223372036854775807"},
        {"the smallest sort order", oneSet("{\"id\":\"s\",\"sortOrder\":-9223372036854775808}"),
         Kind::loaded, [](const LibraryRecords& r) { return num(set0(r).sortOrder); },
         "-9223372036854775808"},
        {"a sort order above 64 bits", oneSet("{\"sortOrder\":9223372036854775808}"),
         Kind::corrupt},
        {"a sort order below 64 bits", oneSet("{\"sortOrder\":-9223372036854775809}"),
         Kind::corrupt},
        {"a colour above 32 bits", oneSet("{\"id\":\"s\",\"color\":18446744073709551615}"),
         Kind::loaded, [](const LibraryRecords& r) { return num(set0(r).color); }, "4294967295"},
        {"a negative colour", oneSet("{\"id\":\"s\",\"color\":-16777216}"), Kind::loaded,
         [](const LibraryRecords& r) { return num(set0(r).color); }, "4278190080"},
        {"a colour beyond 64 bits", oneSet("{\"color\":18446744073709551616}"), Kind::corrupt},
        {"a real colour", oneSet("{\"color\":1.5}"), Kind::corrupt},
        {"a colour as text", oneSet("{\"color\":\"red\"}"), Kind::corrupt},
        {"real and whole speeds",
         "{\"sets\":[{\"id\":\"1\",\"averageGoodMs\":1.5},{\"id\":\"2\",\"averageGoodMs\":-2},"
         "{\"id\":\"4\",\"averageGoodMs\":"
         "18446744073709551616},{\"id\":\"5\",\"averageGoodMs\":4.9e-324},{\"id\":\"6\","
         "\"averageGoodMs\":1e-400},{\"id\":\"7\",\"averageGoodMs\":0.1}]}",
         Kind::loaded,
         [](const LibraryRecords& r) {
             // Reading through the optional needs a speed in each set, which the row provides. The
             // value 18446744073709551616 is 2 to the 64th, too large for an integer, and is read
             // as a double. 4.9e-324 is the smallest double above zero and survives, 1e-400 is
             // smaller still and becomes 0, while -1e400 in the next row is out of range and
             // refused.
             QStringList speeds;
             for (const FlashSet& s : r.sets)
                 speeds += real(*s.averageGoodMs);
             return speeds.join(u' ');
         },
         "1.5 -2 1.8446744073709552e+19 4.9406564584124654e-324 0 0.10000000000000001"},
        {"a speed beyond a double's range", oneSet("{\"id\":\"s\",\"averageGoodMs\":-1e400}"),
         Kind::corrupt},
        {"a speed as text", oneSet("{\"averageGoodMs\":\"1\"}"), Kind::corrupt},
        {"a tag that is no text", oneSet("{\"tags\":[\"a\",1]}"), Kind::corrupt},
        {"a null tag", oneSet("{\"tags\":[null]}"), Kind::corrupt},
        {"tags that are no list", oneSet("{\"tags\":\"a\"}"), Kind::corrupt},
        {"a strict time that is no time", oneSet("{\"sharedAt\":\"yesterday\"}"), Kind::corrupt},
        {"a strict time that is no text", oneSet("{\"sharedAt\":5}"), Kind::corrupt},
        {"a lenient time that is no time", oneSet("{\"id\":\"s\",\"updatedAt\":\"soon\"}"),
         Kind::loaded, [](const LibraryRecords& r) { return timeOr(set0(r).updatedAt); }, "none"},
        {"a lenient time that is no text", oneSet("{\"updatedAt\":{}}"), Kind::corrupt},
        {"times in other forms",
         "{\"sets\":[{\"id\":\"1\",\"updatedAt\":\"2024-05-01\"},{\"id\":\"2\",\"updatedAt\":"
         "\"2024-05-01 09:30\"},{\"id\":\"3\",\"updatedAt\":\"20240501T093000,5+02:00\"},"
         "{\"id\":\"4\",\"updatedAt\":\"2024-05-01T09:30:00.1234567z\"},{\"id\":\"5\","
         "\"updatedAt\":\"+012024-05-01T24:00\"},{\"id\":\"6\",\"updatedAt\":\"2024-02-30\"},"
         "{\"id\":\"7\",\"updatedAt\":\"2024-03-31T02:30:00\"},{\"id\":\"8\",\"updatedAt\":"
         "\"2024-10-27T02:30:00\"},{\"id\":\"9\",\"updatedAt\":\"2024-05-01T09:30:00\\u002e5\"}]}",
         Kind::loaded,
         [](const LibraryRecords& r) {
             // 09:30:00,5 at +02:00 becomes 07:30:00.500Z, a seventh decimal is dropped, 24:00
             // becomes midnight of the next day, and 30 February is no time. 02:30 on 31 March
             // 2024 falls into the hour that central European clocks skip and gives 03:00, so the
             // expected text depends on the local time zone. The last time has its point written
             // as an escape, which must be resolved before the time is read.
             QStringList times;
             for (const FlashSet& s : r.sets)
                 times += timeOr(s.updatedAt);
             return times.join(u' ');
         },
         "2024-05-01T00:00:00.000 2024-05-01T09:30:00.000 2024-05-01T07:30:00.500Z "
         "2024-05-01T09:30:00.123456Z +012024-05-02T00:00:00.000 none 2024-03-31T03:00:00.000 "
         "2024-10-27T02:30:00.000 2024-05-01T09:30:00.500"},
        {"repeated set ids keep the first place and the last set",
         "{\"sets\":[{\"id\":\"a\",\"name\":\"1\"},{\"id\":\"b\"},{\"id\":\"a\",\"name\":\"2\"}]}",
         Kind::loaded,
         [](const LibraryRecords& r) { return r.sets[0].id + r.sets[0].name + r.sets[1].id; },
         "a2b"},

        // Cards.
        {"a card's defaults", oneCard("{\"id\":\"c\"}"), Kind::loaded,
         [](const LibraryRecords& r) {
             // The row gives an id because a card, unlike a set or a folder, is refused without
             // one. The other members fall back to empty texts, the status neutral, an interval of
             // 0, no flag, no time and no table.
             const FlashCard& c = card0(r);
             return c.id + u'|' + c.question + u'|' + c.answer + u'|' + cardStatusName(c.status) +
                    u'|' + num(c.reviewInterval) + u'|' + flag(c.isFlagged) + u'|' +
                    timeOr(c.updatedAt) + u'|' + flag(c.table.has_value());
         },
         "c|||neutral|0|false|none|false"},
        {"a card's fields",
         oneCard("{\"id\":\"c\",\"question\":\"Q\",\"answer\":\"A\",\"status\":\"good\","
                 "\"options\":[\"o1\",\"o2\"],\"nextReviewDate\":\"2024-06-01T08:00:00.000\","
                 "\"reviewInterval\":-5,\"updatedAt\":\"2024-05-01T10:00:00.000001Z\","
                 "\"isFlagged\":true,\"aiVerdict\":\"V\",\"aiVerdictNote\":\"N\","
                 "\"savedHints\":[\"h\"],\"mnemonicImageUrl\":\"U\"}"),
         Kind::loaded,
         [](const LibraryRecords& r) {
             // The interval -5 comes back unchanged, so reading sets no lower limit. A time that
             // ends on a whole millisecond is shown with three decimals, and one with a single
             // microsecond as .000001.
             const FlashCard& c = card0(r);
             return QStringList{c.question,
                                c.answer,
                                cardStatusName(c.status),
                                c.options.join(u'+'),
                                timeOr(c.nextReviewDate),
                                num(c.reviewInterval),
                                timeOr(c.updatedAt),
                                flag(c.isFlagged),
                                textOr(c.aiVerdict),
                                textOr(c.aiVerdictNote),
                                c.savedHints.join(u'+'),
                                textOr(c.mnemonicImageUrl)}
                 .join(u'|');
         },
         "Q|A|good|o1+o2|2024-06-01T08:00:00.000|-5|2024-05-01T10:00:00.000001Z|true|<V>|<N>|h|"
         "<U>"},
        {"a card without an id", oneCard("{\"question\":\"Q\"}"), Kind::corrupt},
        {"a card with a null id", oneCard("{\"id\":null}"), Kind::corrupt},
        {"a card that is no object", oneCard("\"c\""), Kind::corrupt},
        {"cards that are no list", oneSet("{\"cards\":{}}"), Kind::corrupt},
        {"a question that is no text", oneCard("{\"id\":\"c\",\"question\":5}"), Kind::corrupt},
        {"a null question", oneCard("{\"id\":\"c\",\"question\":null}"), Kind::loaded, question,
         ""},
        {"a repeated question: the first value is not read",
         oneCard("{\"id\":\"c\",\"question\":5,\"question\":\"Q\"}"), Kind::loaded, question, "Q"},
        {"an unknown status", oneCard("{\"id\":\"c\",\"status\":\"mastered\"}"), Kind::loaded,
         [](const LibraryRecords& r) { return QString(cardStatusName(card0(r).status)); },
         "neutral"},
        {"a status that is no text", oneCard("{\"id\":\"c\",\"status\":1}"), Kind::corrupt},
        {"a real interval", oneCard("{\"id\":\"c\",\"reviewInterval\":2.0}"), Kind::corrupt},
        {"an interval as text", oneCard("{\"id\":\"c\",\"reviewInterval\":\"2\"}"), Kind::corrupt},
        {"a review date that is no time", oneCard("{\"id\":\"c\",\"nextReviewDate\":\"\"}"),
         Kind::corrupt},
        {"an option that is no text", oneCard("{\"id\":\"c\",\"options\":[true]}"), Kind::corrupt},
        {"a hint that is no text", oneCard("{\"id\":\"c\",\"savedHints\":[{}]}"), Kind::corrupt},
        {"a flag as text", oneCard("{\"id\":\"c\",\"isFlagged\":\"true\"}"), Kind::corrupt},
        {"a table",
         oneCard("{\"id\":\"c\",\"table\":{\"rows\":2,\"cols\":1,\"cells\":{\"0,0\":"
                 "\"x\",\"0,0\":\"y\"},\"columnWidths\":{\"0\":5,\"01\":6,\"a\":1},"
                 "\"cellStyles\":{\"0,0\":{\"bold\":true},\"1,0\":3},"
                 "\"permanentlyVisibleRows\":[\"1\",\"x\",2.5,3]}}"),
         Kind::loaded,
         [](const LibraryRecords& r) {
             const FlashTable& t = *card0(r).table;
             // The expected "21y5212" reads: 2 rows, 1 column, the cell text y, a first column
             // width of 5, then the sizes 2, 1 and 2. The cell "0,0" is given twice and the last
             // text wins. Two of three widths, one of two styles and two of four visible rows are
             // kept; the odd entries are dropped without refusing the table.
             return num(t.rows) + num(t.cols) + t.getCellValue(0, 0) +
                    real(t.columnWidths.value(0)) + num(t.columnWidths.size()) +
                    num(t.cellStyles.size()) + num(t.permanentlyVisibleRows.size());
         },
         "21y5212"},
        {"a table without a size", oneCard("{\"id\":\"c\",\"table\":{\"rows\":2}}"), Kind::corrupt},
        {"a table that is no object", oneCard("{\"id\":\"c\",\"table\":[]}"), Kind::corrupt},
        {"a table cell that is no text",
         oneCard("{\"id\":\"c\",\"table\":{\"rows\":1,\"cols\":1,\"cells\":{\"0,0\":1}}}"),
         Kind::corrupt},
        {"a null table", oneCard("{\"id\":\"c\",\"table\":null}"), Kind::loaded,
         [](const LibraryRecords& r) { return flag(card0(r).table.has_value()); }, "false"},

        // Attachments.
        {"an attachment's fields",
         oneCard("{\"id\":\"c\",\"attachments\":[{\"path\":\"a/b.jpg\",\"type\":\"audio\","
                 "\"label\":\"L\",\"side\":\"both\",\"storageKey\":\"K\",\"mimeType\":\"M\","
                 "\"byteSize\":12,\"checksum\":\"X\",\"isUploaded\":true,"
                 "\"lastFetchedAt\":\"2024-05-01T10:00:00.000Z\",\"blurHash\":\"B\","
                 "\"durationMs\":7}]}"),
         Kind::loaded,
         [](const LibraryRecords& r) {
             // The sizes use -1 for an absent value, so the 12 and the 7 show that both numbers
             // were read. The texts that may be absent go through textOr, which puts them in angle
             // brackets.
             const CardAttachment& a = attachment0(r);
             return QStringList{a.path,
                                attachmentTypeName(a.type),
                                textOr(a.label),
                                attachmentSideName(a.side),
                                textOr(a.storageKey),
                                textOr(a.mimeType),
                                num(a.byteSize.value_or(-1)),
                                textOr(a.checksum),
                                flag(a.isUploaded),
                                timeOr(a.lastFetchedAt),
                                textOr(a.blurHash),
                                num(a.durationMs.value_or(-1))}
                 .join(u'|');
         },
         "a/b.jpg|audio|<L>|both|<K>|<M>|12|<X>|true|2024-05-01T10:00:00.000Z|<B>|7"},
        {"an attachment's lenient fields",
         "{\"sets\":[{\"id\":\"s\",\"cards\":[{\"id\":\"c\",\"attachments\":["
         "{\"path\":\"\",\"type\":\"video\",\"side\":\"left\",\"byteSize\":\"123\","
         "\"isUploaded\":\"TRUE\",\"lastFetchedAt\":\"later\",\"durationMs\":\"+4\"},"
         "{\"path\":\"p\",\"byteSize\":\"12x\",\"isUploaded\":1,\"durationMs\":1.5},"
         "{\"path\":\"p\",\"byteSize\":\" 1\",\"isUploaded\":\"yes\",\"durationMs\":"
         "9223372036854775808},{\"path\":\"p\",\"byteSize\":\"-7\",\"durationMs\":[]}]}]}]}",
         Kind::loaded,
         [](const LibraryRecords& r) {
             // Attachments forgive what sets and cards refuse. In the first one "123" counts as
             // 123, "TRUE" as true and "+4" as 4, while an unknown type or side falls back to
             // image and answer. "12x", " 1", 1.5 and a number above 64 bits give no value, shown
             // as -1, and 1 or "yes" is not true. "-7" is read as a real -7.
             QStringList all;
             for (const CardAttachment& a : card0(r).attachments)
                 all += QStringList{attachmentTypeName(a.type),   attachmentSideName(a.side),
                                    num(a.byteSize.value_or(-1)), flag(a.isUploaded),
                                    timeOr(a.lastFetchedAt),      num(a.durationMs.value_or(-1))}
                            .join(u',');
             return all.join(u'|');
         },
         "image,answer,123,true,none,4|image,answer,-1,false,none,-1|"
         "image,answer,-1,false,none,-1|image,answer,-7,false,none,-1"},
        {"an attachment without a path", oneCard("{\"id\":\"c\",\"attachments\":[{}]}"),
         Kind::corrupt},
        {"an attachment that is no object", oneCard("{\"id\":\"c\",\"attachments\":[\"p\"]}"),
         Kind::corrupt},
        {"attachments that are no list", oneCard("{\"id\":\"c\",\"attachments\":{}}"),
         Kind::corrupt},
        {"an attachment type that is no text",
         oneCard("{\"id\":\"c\",\"attachments\":[{\"path\":\"p\",\"type\":1}]}"), Kind::corrupt},
        {"an attachment time that is no text",
         oneCard("{\"id\":\"c\",\"attachments\":[{\"path\":\"p\",\"lastFetchedAt\":1}]}"),
         Kind::corrupt},

        // Folders.
        {"a folder's defaults", oneFolder("{}"), Kind::loaded,
         [](const LibraryRecords& r) {
             // As with the set's defaults, the made-up id is checked by its length of 36 and
             // newIds keeps out the second reading. The default colour is filled in from the
             // constant, so changing it does not break the row.
             const FlashFolder& f = r.folders[0];
             return num(f.id.size()) + u'|' + f.name + u'|' + f.subtitle + u'|' + num(f.color) +
                    u'|' + textOr(f.icon) + u'|' + num(f.sortOrder) + u'|' + textOr(f.parentId) +
                    u'|' + flag(f.isCaptureInbox);
         },
         QStringLiteral("36|Folder||%1|none|0|none|false").arg(kDefaultLibraryColor), true},
        {"a folder's fields",
         oneFolder("{\"id\":\"f\",\"name\":\"N\",\"subtitle\":\"S\",\"color\":5,\"icon\":\"I\","
                   "\"iconFontFamily\":\"old\",\"setIds\":[\"a\",\"b\",\"a\"],\"files\":[{\"id\":"
                   "\"d\",\"name\":\"n\",\"path\":\"p\",\"type\":\"image\",\"sizeBytes\":3,"
                   "\"isUploaded\":true}],\"sortOrder\":2,\"parentId\":\"P\",\"updatedAt\":"
                   "\"2024-05-01T10:00:00.000\",\"isCaptureInbox\":true}"),
         Kind::loaded,
         [](const LibraryRecords& r) {
             // The set ids a, b, a come back as a,b. When both icon members are given, "icon" wins
             // over the old "iconFontFamily". The stored file is rendered as one run, so
             // "dnpimage3true" stands for id, name, path, type, size and the uploaded flag.
             const FlashFolder& f = r.folders[0];
             const StoredFile& d = f.files.at(0);
             return QStringList{f.name,
                                f.subtitle,
                                num(f.color),
                                textOr(f.icon),
                                idsOf(f.setIds),
                                d.id + d.name + d.path + attachmentTypeName(d.type) +
                                    num(*d.sizeBytes) + flag(d.isUploaded),
                                num(f.sortOrder),
                                textOr(f.parentId),
                                timeOr(f.updatedAt),
                                flag(f.isCaptureInbox)}
                 .join(u'|');
         },
         "N|S|5|<I>|a,b|dnpimage3true|2|<P>|2024-05-01T10:00:00.000|true"},
        {"a folder icon of another type",
         oneFolder("{\"id\":\"f\",\"icon\":1,\"iconFontFamily\":\"old\"}"), Kind::loaded,
         [](const LibraryRecords& r) { return textOr(r.folders[0].icon); }, "none"},
        {"the old icon member",
         oneFolder("{\"id\":\"f\",\"icon\":null,\"iconFontFamily\":\"old\"}"), Kind::loaded,
         [](const LibraryRecords& r) { return textOr(r.folders[0].icon); }, "<old>"},
        {"an old icon member of another type", oneFolder("{\"id\":\"f\",\"iconFontFamily\":2}"),
         Kind::loaded, [](const LibraryRecords& r) { return textOr(r.folders[0].icon); }, "none"},
        {"a stored file size as text", oneFolder("{\"files\":[{\"sizeBytes\":\"3\"}]}"),
         Kind::corrupt},
        {"a stored file flag as text", oneFolder("{\"files\":[{\"isUploaded\":\"true\"}]}"),
         Kind::corrupt},
        {"a stored file that is no object", oneFolder("{\"files\":[1]}"), Kind::corrupt},
        {"a folder's set id that is no text", oneFolder("{\"setIds\":[1]}"), Kind::corrupt},
        {"sets join their folders, whatever the order",
         "{\"sets\":[{\"id\":\"s1\",\"folderId\":\"f\"},{\"id\":\"s2\",\"folderId\":\"g\"},"
         "{\"id\":\"s1\",\"folderId\":\"g\"},{\"id\":\"s3\",\"folderId\":\"none\"}],"
         "\"folders\":[{\"id\":\"f\",\"setIds\":[\"old\"]},{\"id\":\"g\"},{\"id\":\"f\","
         "\"setIds\":[\"new\"]}]}",
         Kind::loaded,
         [](const LibraryRecords& r) {
             // The sets come first in the text and still find their folders. The second f replaces
             // the first, so "old" is gone and "new" stays, but f keeps its place and there are
             // two folders. s1 joins f at its first appearance and g at its second, after s2,
             // which gives "new,s1" and "s2,s1". The folder of s3 does not exist, so s3 joins
             // none.
             return num(r.folders.size()) + u'|' + idsOf(r.folders[0].setIds) + u'|' +
                    idsOf(r.folders[1].setIds);
         },
         "2|new,s1|s2,s1"},
    };
}

// Holds no state of its own; it ties the table's rows to the test body below.
class LibraryDocumentStrictness : public ::testing::TestWithParam<Case> {};

// Reads a row as the user "me". A file that names "other" is therefore stale, while one that names
// "me" or nobody is loaded.
TEST_P(LibraryDocumentStrictness, ReadsAsBefore)
{
    const Case& c = GetParam();
    const LibraryDocument::Loaded loaded =
        LibraryDocument::parse(readOf(c.bytes), QStringLiteral("me"));
    // An assertion and not an expectation, because the probes below index into lists that are
    // empty after a failed read. The reader's error is added to the message, so a wrongly refused
    // row shows its reason.
    ASSERT_EQ(int(loaded.kind), int(c.kind)) << loaded.error.toStdString();
    if (c.kind == Kind::corrupt) {
        EXPECT_FALSE(loaded.error.isEmpty());
    }
    if (c.kind == Kind::stale) {
        // The rows with a foreign file name "other", and that id must reach the caller even though
        // the records do not.
        EXPECT_EQ(loaded.storedUserId, QStringLiteral("other"));
    }
    // An empty std::function counts as false, so rows without a probe check the kind and, for
    // corrupt ones, the error text.
    if (c.probe) {
        EXPECT_EQ(c.probe(loaded.records), c.expected);
    }
    // The parsed document's reader agrees on every record.
    if (c.kind == Kind::loaded && !c.newIds) {
        // parse may have used the quick reader, so this holds its result against the tree reader's
        // on the same bytes. Rows with made-up ids are left out because two readings would differ
        // in them.
        EXPECT_TRUE(loaded.records == LibraryDocument::fromJson(parseJson(c.bytes)));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, LibraryDocumentStrictness, ::testing::ValuesIn(strictnessCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, so "a set's fields" becomes "a_set_s_fields".
                             std::string name;
                             // The cast is needed because std::isalnum is undefined for negative
                             // values other than EOF, and a plain char above 127 can be negative.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// ---- The written text

QString trickyText(std::mt19937& rng)
{
    // The pieces are chosen for the writer's hard spots: quotes and backslashes, control
    // characters with and without a short escape, NUL, DEL, and texts of two, three and four bytes
    // a character in UTF-8. The halves 0xD83D and 0xDE00 are invalid alone, but if they are drawn
    // one after the other they form one emoji. The last piece is a long run that needs no escapes.
    static const QString pieces[] = {QStringLiteral("plain"),
                                     QStringLiteral("\"quoted\""),
                                     QStringLiteral("back\\slash"),
                                     QStringLiteral("line\nbreak\ttab\r\f\b"),
                                     QString(QChar(0x01)) + QChar(0x1F),
                                     QString(QChar(0)),
                                     QStringLiteral("\x7F"),
                                     QStringLiteral("Straße"),
                                     QStringLiteral("中文"),
                                     QStringLiteral("📚🙂🇪🇸"),
                                     QString(QChar(0xD83D)),
                                     QString(QChar(0xDE00)),
                                     QStringLiteral("/slash/"),
                                     QString(),
                                     QStringLiteral(" "),
                                     QString(70, u'x')};
    // Both bounds belong to the range, so a text has zero to four pieces and can be empty. That is
    // also why the largest index below is one less than the number of pieces.
    std::uniform_int_distribution<int> count(0, 4);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    QString text;
    for (int n = count(rng); n > 0; --n)
        text += pieces[pick(rng)];
    return text;
}

Timestamp trickyTime(std::mt19937& rng)
{
    // Microseconds since the start of 1970 in UTC. The values sit on both sides of the clock
    // changes and of the years with four digits, where the written form of a time changes.
    static const std::int64_t instants[] = {
        0,
        -1,
        1'711'846'800'000'000 - 1, // the last microsecond before clocks go forward
        1'711'846'800'000'000,     // 2024-03-31T03:00 CEST
        1'729'990'800'000'000 - 1, // the last microsecond of summer time
        1'729'990'800'000'000,     // 2024-10-27T02:00 CET, the second time round
        1'714'550'400'123'456,
        -62'167'219'200'000'001, // the last microsecond of the year -1
        253'402'300'800'000'000, // +010000-01-01
        1'700'000'000'000'000,
    };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(instants) - 1);
    std::uniform_int_distribution<std::int64_t> jitter(0, 1'000'000'000'000);
    // Half of the ten indexes are even, so about half of the times are UTC and the others local.
    // The local ones are what makes the clock changes matter.
    const bool utc = pick(rng) % 2 == 0;
    // About three times in ten a random part is added, at most a million million microseconds,
    // which is a little over eleven and a half days. The largest sum stays far inside 64 bits.
    const std::int64_t at = instants[pick(rng)] + (pick(rng) < 3 ? jitter(rng) : 0);
    return Timestamp::fromMicrosecondsSinceEpoch(at, utc);
}

// Every kind of record with every optional part, texts that need escapes or are not ASCII, and
// numbers at their limits; more sets than one slice of the parallel writer takes.
LibraryRecords trickyLibrary()
{
    // The fixed seed gives the same library on each run, so a failure can be repeated. The
    // standard does not say how the distributions turn the engine's numbers into results, so
    // another standard library may build other records; the tests compare two results with each
    // other and expect no fixed text.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> percent(0, 99);
    // Absent about half of the time. A text that is present can still be empty, and the two cases
    // must stay apart in the file.
    const auto maybeText = [&]() -> std::optional<QString> {
        if (percent(rng) < 50)
            return std::nullopt;
        return trickyText(rng);
    };
    const auto maybeTime = [&]() -> std::optional<Timestamp> {
        if (percent(rng) < 30)
            return std::nullopt;
        return trickyTime(rng);
    };
    // The values include the largest 32-bit number and both ends of the 64-bit range. Cast to a
    // 32-bit colour, -1 and the 64-bit maximum both become 4294967295, and the 64-bit minimum
    // becomes 0.
    static const std::int64_t numbers[] = {0,
                                           -1,
                                           1,
                                           4294967295,
                                           std::numeric_limits<std::int64_t>::max(),
                                           std::numeric_limits<std::int64_t>::min()};
    // -0.0 is equal to 0.0 but is written with its sign, and 1e21 and 1.5e-7 test when an exponent
    // is used. JSON has no number for NaN or infinity, so the two writers must agree on what they
    // put in their place.
    static const double reals[] = {0.0,
                                   -0.0,
                                   0.1,
                                   1234.5,
                                   1e21,
                                   1.5e-7,
                                   -3.0,
                                   1e300,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity()};
    const auto number = [&] { return numbers[std::size_t(percent(rng)) % std::size(numbers)]; };

    LibraryRecords library;
    for (int f = 0; f < 70; ++f) {
        FlashFolder folder;
        // The id gets tricky text too, so ids need escapes like other texts. It stays unique: none
        // of the pieces starts with a digit, so folder 1 with any tail cannot read like folder 10.
        // Readers merge repeated ids, and a clash would make the counts in the reading test fail.
        folder.id = QStringLiteral("folder-%1").arg(f) + trickyText(rng);
        folder.name = trickyText(rng);
        folder.subtitle = trickyText(rng);
        folder.color = std::uint32_t(number());
        folder.icon = maybeText();
        folder.sortOrder = number();
        folder.parentId = maybeText();
        folder.updatedAt = maybeTime();
        folder.isCaptureInbox = percent(rng) < 10;
        if (percent(rng) < 30) {
            StoredFile file;
            file.name = trickyText(rng);
            file.path = trickyText(rng);
            file.sizeBytes = number();
            file.checksum = maybeText();
            file.lastFetchedAt = maybeTime();
            folder.files.append(file);
        }
        library.folders.append(folder);
    }
    // With 70 folders, the index s % 70 below goes round more than twice: sets 5, 75 and 145 all
    // refer to folder 5.
    for (int s = 0; s < 150; ++s) {
        FlashSet set;
        set.id = QStringLiteral("set-%1").arg(s) + trickyText(rng);
        set.name = trickyText(rng);
        set.context = trickyText(rng);
        set.color = std::uint32_t(number());
        set.emoji = trickyText(rng);
        set.iconAsset = maybeText();
        // About six sets in ten point to a real folder. The others have no folder or a random text
        // that names none of the folders, which a reader has to accept.
        set.folderId = percent(rng) < 60 ? std::optional(library.folders[s % 70].id) : maybeText();
        // Most sets are listed by the folder they name, and about one in ten is not. The reader
        // adds those, so the records read back can differ from this library. The id is compared
        // because a random folderId must not put the set into the folder with the same index.
        if (set.folderId && percent(rng) < 90)
            if (FlashFolder* folder = &library.folders[s % 70]; folder->id == *set.folderId)
                folder->setIds.insert(set.id);
        if (percent(rng) < 50)
            set.averageGoodMs = reals[std::size_t(percent(rng)) % std::size(reals)];
        set.isShared = percent(rng) < 20;
        set.sharedMode = maybeText();
        set.sharedBy = maybeText();
        set.sharedAt = maybeTime();
        set.originSharedId = maybeText();
        set.isPublic = percent(rng) < 20;
        set.sortOrder = number();
        set.updatedAt = maybeTime();
        if (percent(rng) < 50)
            set.tags = {trickyText(rng), trickyText(rng)};
        set.subject = maybeText();
        set.origin = trickyText(rng);
        set.lang = maybeText();
        set.showInLanguageApp = percent(rng) < 20;
        // Gives zero to four cards, so sets without cards occur too.
        for (int c = percent(rng) % 5; c > 0; --c) {
            FlashCard card;
            // The counter at the end keeps the ids apart within a set and makes sure that none is
            // empty. Cards of different sets may share an id.
            card.id = trickyText(rng) + QString::number(c);
            card.question = trickyText(rng);
            card.answer = trickyText(rng);
            // The statuses are drawn by number, 0 to 3, as the attachment types and sides are
            // below. If one of these enums shrinks or grows, its divisor has to follow.
            card.status = CardStatus(percent(rng) % 4);
            for (int a = percent(rng) % 3; a > 0; --a) {
                CardAttachment attachment;
                attachment.path = trickyText(rng);
                attachment.type = AttachmentType(percent(rng) % 5);
                attachment.label = maybeText();
                attachment.side = AttachmentSide(percent(rng) % 3);
                attachment.storageKey = maybeText();
                attachment.mimeType = maybeText();
                if (percent(rng) < 50)
                    attachment.byteSize = number();
                attachment.checksum = maybeText();
                attachment.isUploaded = percent(rng) < 50;
                attachment.lastFetchedAt = maybeTime();
                attachment.blurHash = maybeText();
                if (percent(rng) < 50)
                    attachment.durationMs = number();
                card.attachments.append(attachment);
            }
            if (percent(rng) < 40)
                card.options = {trickyText(rng), trickyText(rng)};
            // Tables are rare, about 15 cards in 100, and small. The cell text and the cell style
            // use the same key "0,1", and the width 80.5 has a fraction that the two writers must
            // print alike.
            if (percent(rng) < 15) {
                FlashTable table;
                table.rows = 2;
                table.cols = 3;
                table.cells.insert(QStringLiteral("0,1"), trickyText(rng));
                table.columnWidths.insert(1, 80.5);
                table.cellStyles.insert(QStringLiteral("0,1"), CellStyle{.bold = true}.toJson());
                table.permanentlyVisibleRows.insert(1);
                card.table = table;
            }
            card.nextReviewDate = maybeTime();
            card.reviewInterval = number();
            card.updatedAt = maybeTime();
            card.isFlagged = percent(rng) < 30;
            card.aiVerdict = maybeText();
            card.aiVerdictNote = maybeText();
            if (percent(rng) < 30)
                card.savedHints = {trickyText(rng)};
            card.mnemonicImageUrl = maybeText();
            set.cards.append(card);
        }
        library.sets.append(set);
    }
    // The added x keeps the second id from being empty and from equalling "c1".
    // pendingFolderDeletes is left empty on purpose of coverage, since an empty queue must have no
    // member in either text.
    library.pendingCardDeletes = {QStringLiteral("c1"), trickyText(rng) + u'x'};
    library.pendingDeckDeletes = {QString::fromUtf8("d✓")};
    // This id is written as a member's key, so its quote mark checks that keys are escaped like
    // values.
    library.pendingFlagChanges.insert(QStringLiteral("c\"1"), true);
    library.pendingFlagChanges.insert(QStringLiteral("c2"), false);
    library.syncedDeckIds = {QStringLiteral("set-1")};
    return library;
}

// The text the document's tree gives, as saves wrote it before.
std::string treeText(const std::optional<QString>& userId, const LibraryRecords& records)
{
    // The reference for the byte comparison: it goes through the complete JSON tree and uses none
    // of the encoder's parallel list writing.
    return dumpJson(LibraryDocument::toJson(userId, records));
}

// The encoder writes folders and sets through their own text functions, while the tree goes
// through their toJson. A field added to one of them and not to the other shows up here, provided
// that trickyLibrary fills it.
TEST(LibraryDocumentText, IsWrittenByteForByteAsTheDocumentsTreeWritesIt)
{
    const LibraryRecords library = trickyLibrary();
    // Without a user id the member is left out altogether. The other id holds a quote mark and a
    // letter outside ASCII, so it has to be escaped and encoded correctly as well.
    for (const std::optional<QString>& userId :
         {std::optional<QString>(), std::optional(QString::fromUtf8("user \"ü\""))}) {
        const QByteArray written = LibraryDocument::encode(userId, library).joined();
        const std::string expected = treeText(userId, library);
        // The sizes are compared first because they print as two short numbers. The contents are
        // then compared inside EXPECT_TRUE, which keeps a failure from printing the whole library
        // twice.
        ASSERT_EQ(written.size(), qsizetype(expected.size()));
        EXPECT_TRUE(written == QByteArray::fromStdString(expected));
        // The same text when the writer's thread encodes it alone.
        EXPECT_TRUE(LibraryDocument::encode(userId, library, false).joined() == written);
    }
    LibraryRecords empty;
    // An empty library still has the members "folders" and "sets", each an empty list, and no
    // queue.
    EXPECT_EQ(LibraryDocument::encode(std::nullopt, empty).joined().toStdString(),
              treeText(std::nullopt, empty));
}

// The file as written reads without the tree, into what the tree reader makes of it.
TEST(LibraryDocumentText, ReadsBackWithoutATreeAsTheTreeReaderReadsIt)
{
    const LibraryRecords library = trickyLibrary();
    const QByteArray written = LibraryDocument::encode(QStringLiteral("me"), library).joined();
    // Called directly and without a callback for finished bytes, so the text stays whole. The
    // quick reader throws on a form it does not take, which would fail the test here, whereas
    // parse would quietly turn to the tree reader.
    const LibraryFileContent content =
        readLibraryText(std::string_view(written.constData(), std::size_t(written.size())));
    EXPECT_EQ(content.userId, QStringLiteral("me"));
    // The comparison is with the tree reader and not with the library that was written. Lone
    // surrogates and NaN have no exact form in the file, and sets missing from their folder's list
    // are added on reading, so the records need not equal the original.
    EXPECT_TRUE(content.records == LibraryDocument::fromJson(parseJson(written)));

    const LibraryDocument::Loaded loaded =
        LibraryDocument::parse(readOf(written), QStringLiteral("me"));
    ASSERT_EQ(int(loaded.kind), int(Kind::loaded)) << loaded.error.toStdString();
    EXPECT_TRUE(loaded.records == content.records);
    // The counts can be held against the original because its folder and set ids are unique; a
    // repeated id would have been merged.
    EXPECT_EQ(loaded.records.folders.size(), library.folders.size());
    EXPECT_EQ(loaded.records.sets.size(), library.sets.size());
}

// Older files without the tree too: members missing or null, unknown ones, blanks, escapes.
TEST(LibraryDocumentText, ReadsOlderFormsWithoutATree)
{
    // The texts cover a byte-order mark with blanks between the tokens, null or missing members,
    // unknown members with nested values, an "icon" of another type, and escapes in keys as well
    // as in values. The sets and folders carry ids, because the quick reader leaves those without
    // one to the tree.
    const std::vector<QByteArray> texts = {
        "{}",
        "\xEF\xBB\xBF { \"folders\" : [ ] , \"sets\" : null }\n",
        "{\"userId\":null,\"version\":3,\"sets\":[{\"id\":\"s\",\"name\":null,\"cards\":[{\"id\":"
        "\"c\",\"question\":null,\"status\":null,\"attachments\":[{\"path\":\"p\",\"type\":null,"
        "\"side\":\"both\",\"extra\":{\"a\":[1,2.5,true]}}],\"table\":null,\"options\":null}],"
        "\"tags\":null,\"emoji\":null,\"updatedAt\":\"not a time\"}],\"folders\":[{\"id\":\"f\","
        "\"icon\":7,\"iconFontFamily\":\"old\",\"setIds\":[\"s\"],\"files\":null}]}",
        "{\"s\\u0065ts\":[{\"id\":\"\\u00fc\\ud83d\\ude00\",\"name\":\"a\\\"b\\\\c\\/\\n\"}]}",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const LibraryFileContent content =
            readLibraryText(std::string_view(text.constData(), std::size_t(text.size())));
        // The direct call above must not throw, and its records must match the tree reader's,
        // defaults for the null members included.
        EXPECT_TRUE(content.records == LibraryDocument::fromJson(parseJson(text)));
    }
}

// Each of these reads, but only the tree reader knows how: the reader without one refuses.
TEST(LibraryDocumentText, LeavesRareFormsToTheTreeReader)
{
    // The forms are repeated members, sets and folders without an id, a number too small for a
    // double, and attachment values of a type that needs converting. Some of them also appear in
    // the table above, where parse hides which reader did the work.
    const std::vector<QByteArray> texts = {
        "{\"sets\":[],\"sets\":[]}",
        "{\"sets\":[{\"id\":\"s\",\"name\":\"a\",\"name\":\"b\"}]}",
        "{\"sets\":[{\"name\":\"no id\"}]}",
        "{\"folders\":[{\"name\":\"no id\"}]}",
        "{\"sets\":[{\"id\":\"s\",\"averageGoodMs\":1e-400}]}",
        "{\"sets\":[{\"id\":\"s\",\"cards\":[{\"id\":\"c\",\"attachments\":[{\"path\":\"p\","
        "\"durationMs\":1.5}]}]}]}",
        "{\"sets\":[{\"id\":\"s\",\"cards\":[{\"id\":\"c\",\"attachments\":[{\"path\":\"p\","
        "\"byteSize\":\"12\",\"isUploaded\":\"true\"}]}]}]}",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_ANY_THROW(
            readLibraryText(std::string_view(text.constData(), std::size_t(text.size()))));
        // The second half of the rule: what the quick reader refuses must still load through
        // parse. No current user is given, so the ownership check cannot turn the file stale.
        EXPECT_EQ(int(LibraryDocument::parse(readOf(text), std::nullopt).kind), int(Kind::loaded));
    }
}

// A reader that has to start over after it handed bytes back reads the file again.
TEST(LibraryDocumentText, StartsOverFromTheFileAfterHandingBytesBack)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/flash_store.json");
    // Sixty names of this length put about six million bytes before the last set. That is enough
    // for the quick reader to hand bytes back before it meets the repeated name; with a short text
    // it would fail while the bytes were still whole, and the other branch would be tested.
    const QByteArray longName(100'000, 'n');
    QByteArray text = "{\"sets\":[";
    for (int i = 0; i < 60; ++i)
        text += "{\"id\":\"s" + QByteArray::number(i) + "\",\"name\":\"" + longName + "\"},";
    // Only the tree reader knows what to make of the last set.
    text += "{\"id\":\"last\",\"name\":\"a\",\"name\":\"b\"}]}";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes what QFile still buffers, so the read below sees the whole text.
    file.close();

    // Read from the disk, unlike the results of readOf, because parse needs the path to read the
    // file a second time.
    const FlashReadResult read = readFlashFile(path);
    const LibraryDocument::Loaded loaded = LibraryDocument::parse(read, std::nullopt);
    // Makes sure that the test took the way it is about. If the reader handed bytes back later or
    // not at all, the checks below could pass without the file being read again.
    EXPECT_TRUE(read.isReleased());
    ASSERT_EQ(int(loaded.kind), int(Kind::loaded)) << loaded.error.toStdString();
    // Sixty sets from the loop and the last one. The assertion also guards first and last below,
    // which must not be called on an empty list.
    ASSERT_EQ(loaded.records.sets.size(), 61);
    // The first name lies at the front of the text, among the bytes read earliest, so its full
    // length shows that the second reading began at the start of the file.
    EXPECT_EQ(loaded.records.sets.first().name, QString::fromLatin1(longName));
    // Of the two names the last counts, which is the tree reader's rule and shows that its records
    // were the ones returned.
    EXPECT_EQ(loaded.records.sets.last().name, QStringLiteral("b"));
}

} // namespace
} // namespace tavora
