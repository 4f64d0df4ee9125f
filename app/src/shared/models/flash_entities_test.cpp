/*
 * Exercises how the library records are read from JSON, written back, copied and searched, and how
 * the ordered containers under them behave. Most tests run a table of small cases: JSON text goes
 * through parsed() into a record's reader, and the resulting field, or the thrown JsonTypeError,
 * is compared with the case. Writers are checked by their exact text or key order, so moving,
 * renaming or reformatting a key breaks a test. Round trips compare whole records with their
 * defaulted equality, which also notices a field that was added but not stored. The tests share no
 * state, so they can run in any order.
 */
#include "src/shared/models/flash_entities.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavora {
namespace {

// The view borrows the bytes of `text` and passes their length explicitly, so no terminating zero
// is needed. The text has to stay alive until parsing returns, which string literals and the
// temporary of a dumpJson call in the same expression both do.
Json parsed(std::string_view text)
{
    return parseJson(QByteArrayView(text.data(), qsizetype(text.size())));
}

// Collects the keys in the order in which the object iterates, without sorting, so comparing the
// result with a vector checks the order of writing as well as the presence of each key.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// Leaves out the last argument of fromParts, which other tests set to true for UTC. The result is
// therefore a local time, written without a trailing "Z", and the expected text is the same in
// whatever time zone the tests run.
Timestamp localMay1At0930()
{
    return Timestamp::fromParts(2024, 5, 1, 9, 30);
}

// ---- sets

TEST(FlashSetJson, EmptyObjectReadsDefaults)
{
    // A set has no required key, not even its id, so an empty object is valid input here. A card
    // without an id is refused.
    const FlashSet set = FlashSet::fromJson(Json::object());
    // This default belongs to the reader alone: a FlashSet built in code starts with an empty
    // name.
    EXPECT_EQ(set.name, "Set");
    EXPECT_EQ(set.emoji, QStringLiteral("📚"));
    EXPECT_EQ(set.color, 0xFF5E8BFFu);
    EXPECT_EQ(set.origin, "user");
    EXPECT_EQ(set.context, "");
    EXPECT_TRUE(set.cards.isEmpty());
    EXPECT_FALSE(set.isShared || set.isPublic || set.showInLanguageApp || set.isActiveSharer);
    EXPECT_EQ(set.sortOrder, 0);
    // Tests whether the optionals hold something, not what they hold. A reader that stored an
    // empty text for a missing key would fail here.
    EXPECT_FALSE(set.iconAsset || set.folderId || set.averageGoodMs || set.sharedMode ||
                 set.sharedBy || set.sharedAt || set.originSharedId || set.updatedAt ||
                 set.subject || set.lang);
    EXPECT_TRUE(isUuidText(set.id));
    EXPECT_NE(FlashSet::fromJson(Json::object()).id, set.id); // a new id on every read
}

TEST(FlashSetJson, WritesEveryAlwaysKeyWithNullsAndSkipsUnsetOptionalOnes)
{
    // The id is given because it would otherwise be a fresh UUID and the expected text could not
    // be fixed. Members left out of the braces take their defaults from the struct.
    FlashSet set{.id = "s1", .name = "Spanish"};
    // The colour is written as an unsigned decimal: 0xFF5E8BFF is 4284386303. Unset members such
    // as iconAsset appear as null, while updatedAt, subject and lang have no key at all until they
    // are set.
    EXPECT_EQ(dumpJson(set.toJson()),
              R"({"id":"s1","name":"Spanish","context":"","color":4284386303,"emoji":"📚",)"
              R"("iconAsset":null,"folderId":null,"averageGoodMs":null,"cards":[],)"
              R"("isShared":false,"sharedMode":null,"sharedBy":null,"sharedAt":null,)"
              R"("originSharedId":null,"isPublic":false,"sortOrder":0,"tags":[],)"
              R"("origin":"user","showInLanguageApp":false})");

    set.updatedAt = localMay1At0930();
    set.subject = "languages";
    set.lang = "es";
    set.isActiveSharer = true; // memory only
    // The optional keys take fixed places among the others instead of being appended: updatedAt
    // before tags, subject before origin, lang after it. isActiveSharer is true at this point and
    // still must not show up.
    const std::vector<std::string> expected = {"id",         "name",
                                               "context",    "color",
                                               "emoji",      "iconAsset",
                                               "folderId",   "averageGoodMs",
                                               "cards",      "isShared",
                                               "sharedMode", "sharedBy",
                                               "sharedAt",   "originSharedId",
                                               "isPublic",   "sortOrder",
                                               "updatedAt",  "tags",
                                               "subject",    "origin",
                                               "lang",       "showInLanguageApp"};
    EXPECT_EQ(keysOf(set.toJson()), expected);
}

// The reader keeps the value modulo 2^32. For example, -10580993 + 4294967296 = 4284386303, and
// 73003863039 - 16 * 4294967296 gives the same number, which is 0xFF5E8BFF. Null takes the
// default, which happens to be that colour too. 16711680 keeps its zero alpha byte, so no opacity
// is filled in.
TEST(FlashSetJson, ReadsColoursByTheirLow32Bits)
{
    struct Case {
        const char* json;
        std::uint32_t color;
    };
    const std::vector<Case> cases = {
        {R"({"color":4284386303})", 0xFF5E8BFF},
        {R"({"color":-10580993})", 0xFF5E8BFF}, // the same word written signed
        {R"({"color":73003863039})", 0xFF5E8BFF},
        {R"({"color":null})", 0xFF5E8BFF},
        {R"({"color":16711680})", 0x00FF0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlashSet::fromJson(parsed(c.json)).color, c.color) << c.json;
}

// Only "updatedAt" and "status" forgive bad values; every other mistyped value fails the read.
TEST(RecordJson, MistypedValuesFailTheRead)
{
    struct Case {
        const char* json;
        // The two record kinds need different minimal objects: a card case carries an id so that
        // the member under test is the sole reason for a failure, while a set case can do without
        // one.
        bool card; // read as a card, else as a set
        bool fails;
    };
    // Integers and doubles are not interchangeable in both directions: averageGoodMs takes the
    // integer 12, but sortOrder, color and reviewInterval refuse 2.0 or 3.0. Forgiveness covers
    // text alone, so "updatedAt":"yesterday" reads as none while "updatedAt":12 throws, and
    // "status":"GOOD" passes while "status":5 throws. One bad element, such as a card without an
    // id, fails the whole set.
    const std::vector<Case> cases = {
        {R"({"sortOrder":2.0})", false, true},
        {R"({"sortOrder":"2"})", false, true},
        {R"({"name":5})", false, true},
        {R"({"isShared":"true"})", false, true},
        {R"({"color":2.0})", false, true},
        {R"({"averageGoodMs":"12"})", false, true},
        {R"({"cards":[1]})", false, true},
        {R"({"cards":{}})", false, true},
        {R"({"tags":["a",1]})", false, true},
        {R"({"sharedAt":"yesterday"})", false, true},
        {R"({"sharedAt":"2024-05-01T09:30:00Z"})", false, false},
        {R"({"updatedAt":"yesterday"})", false, false},
        {R"({"updatedAt":12})", false, true},
        {R"({"averageGoodMs":12})", false, false},
        {R"({"cards":[{"question":"no id"}]})", false, true},
        {R"({"id":"c"})", true, false},
        {R"({})", true, true},
        {R"({"id":null})", true, true},
        {R"({"id":7})", true, true},
        {R"({"id":"c","reviewInterval":"3"})", true, true},
        {R"({"id":"c","reviewInterval":3.0})", true, true},
        {R"({"id":"c","status":5})", true, true},
        {R"({"id":"c","status":"GOOD"})", true, false},
        {R"({"id":"c","nextReviewDate":"soon"})", true, true},
        {R"({"id":"c","updatedAt":"soon"})", true, false},
        {R"({"id":"c","options":["a",null]})", true, true},
        {R"({"id":"c","savedHints":[1]})", true, true},
        {R"({"id":"c","attachments":["x"]})", true, true},
        {R"({"id":"c","table":[]})", true, true},
        {R"({"id":"c","isFlagged":1})", true, true},
        {R"({"id":"c","aiVerdict":false})", true, true},
    };
    for (const Case& c : cases) {
        const Json json = parsed(c.json);
        // Wraps the choice of reader so that both expectations below can run the same call. The
        // record is dropped, since what counts here is whether reading throws.
        const auto read = [&] {
            if (c.card)
                FlashCard::fromJson(json);
            else
                FlashSet::fromJson(json);
        };
        if (c.fails)
            EXPECT_THROW(read(), JsonTypeError) << c.json;
        else
            EXPECT_NO_THROW(read()) << c.json;
    }
    // The top-level value must itself be an object: an empty array is refused although an empty
    // object reads as a set of defaults.
    EXPECT_THROW(FlashSet::fromJson(Json::array()), JsonTypeError);
}

TEST(FlashCardJson, ReadsStatusByExactName)
{
    struct Case {
        const char* json;
        CardStatus status;
    };
    // Names are matched with their case, so "GOOD" is as unknown as "excellent". Unknown text,
    // null and a missing key all end as neutral without an error, which means an unknown status is
    // lost when the card is written again.
    const std::vector<Case> cases = {
        {R"({"id":"c","status":"good"})", CardStatus::good},
        {R"({"id":"c","status":"bad"})", CardStatus::bad},
        {R"({"id":"c","status":"average"})", CardStatus::average},
        {R"({"id":"c","status":"GOOD"})", CardStatus::neutral},
        {R"({"id":"c","status":"excellent"})", CardStatus::neutral},
        {R"({"id":"c","status":null})", CardStatus::neutral},
        {R"({"id":"c"})", CardStatus::neutral},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlashCard::fromJson(parsed(c.json)).status, c.status) << c.json;
}

TEST(FlashCardJson, LenientUpdatedAtButStrictReviewDate)
{
    // An unreadable updatedAt costs just that field: the rest of the card is still built, with
    // question and answer at their empty defaults.
    const FlashCard card = FlashCard::fromJson(parsed(R"({"id":"c","updatedAt":"Tuesday"})"));
    EXPECT_EQ(card.updatedAt, std::nullopt);
    EXPECT_EQ(card.question, "");
    EXPECT_EQ(card.answer, "");

    // Covers both notations. The fraction .000250 is 0 milliseconds and 250 microseconds, and the
    // "Z" makes the time UTC. The second text has a space in place of the "T", no seconds and no
    // zone, and is read as local time.
    const FlashCard timed =
        FlashCard::fromJson(parsed(R"({"id":"c","nextReviewDate":"2024-05-01T09:30:00.000250Z",)"
                                   R"("updatedAt":"2024-05-01 09:30"})"));
    EXPECT_EQ(timed.nextReviewDate, Timestamp::fromParts(2024, 5, 1, 9, 30, 0, 0, 250, true));
    EXPECT_EQ(timed.updatedAt, localMay1At0930());
}

TEST(FlashCardJson, WritesTimesAndOnlyTheOptionalKeysThatAreSet)
{
    FlashCard card{.id = "c", .question = "q", .answer = "a"};
    // Unlike a set, a card leaves out its unset optional members instead of writing null.
    // savedHints follows the same rule when the list is empty, whereas attachments and options are
    // written as empty arrays.
    EXPECT_EQ(dumpJson(card.toJson()),
              R"({"id":"c","question":"q","answer":"a","status":"neutral","attachments":[],)"
              R"("options":[],"reviewInterval":0,"isFlagged":false})");

    card.updatedAt = localMay1At0930();
    card.nextReviewDate = Timestamp::fromParts(2024, 5, 1, 9, 30, 0, 0, 250, true);
    card.table = FlashTable{.rows = 1, .cols = 1};
    card.status = CardStatus::average;
    card.aiVerdict = "false";
    card.aiVerdictNote = "note";
    card.savedHints = {"hint"};
    card.mnemonicImageUrl = "https://example.com/m.png";
    const Json json = card.toJson();
    const std::vector<std::string> expected = {
        "id",        "question",  "answer",         "status",         "attachments",
        "options",   "table",     "nextReviewDate", "reviewInterval", "updatedAt",
        "isFlagged", "aiVerdict", "aiVerdictNote",  "savedHints",     "mnemonicImageUrl"};
    EXPECT_EQ(keysOf(json), expected);
    // A time with no microseconds gets three fractional digits, and the one with 250 microseconds
    // below gets six, so the finer part survives the round trip.
    EXPECT_EQ(json["updatedAt"], "2024-05-01T09:30:00.000");
    EXPECT_EQ(json["nextReviewDate"], "2024-05-01T09:30:00.000250Z");
    EXPECT_EQ(json["status"], "average");
    // Compares the whole card, so the table, both times and the texts must come back unchanged,
    // including whether each time is local or UTC.
    EXPECT_EQ(FlashCard::fromJson(json), card);
}

// ---- card operations

TEST(FlashSet, AddCardPutsTheNewCardFirst)
{
    FlashSet set{.name = "S"};
    set.cards = {FlashCard{.id = "A"}, FlashCard{.id = "B"}};
    const CardAttachment picture{.path = "/tmp/p.png", .side = AttachmentSide::question};
    // Given in UTC on purpose: the card's stamp is expected in local time, so addCard has to
    // convert it.
    const Timestamp now = Timestamp::fromParts(2024, 5, 1, 7, 30, 0, 0, 0, true);

    const FlashCard added = set.addCard("q", "a", {picture}, {"x"}, now);

    // Stops the test when the count is wrong, because the lines below index into the list.
    ASSERT_EQ(set.cards.size(), 3);
    // The returned card is a separate copy that equals the one at the front. Changing it later
    // would not change the set.
    EXPECT_EQ(set.cards[0], added);
    EXPECT_EQ(set.cards[1].id, "A");
    EXPECT_EQ(set.cards[2].id, "B");
    EXPECT_TRUE(isUuidText(added.id));
    EXPECT_EQ(added.question, "q");
    EXPECT_EQ(added.answer, "a");
    EXPECT_EQ(added.attachments, QList<CardAttachment>{picture});
    EXPECT_EQ(added.options, QStringList{"x"});
    EXPECT_EQ(added.status, CardStatus::neutral);
    EXPECT_FALSE(added.table || added.nextReviewDate || added.isFlagged);
    EXPECT_EQ(added.updatedAt, now.toLocal()); // stamped as a local time
    EXPECT_EQ(set.updatedAt, std::nullopt);

    // Compared by address: the result points at the element inside the set's own list, so edits
    // made through it reach the set.
    EXPECT_EQ(set.findCard(u"B"), &set.cards[2]);
    EXPECT_EQ(set.findCard(u"missing"), nullptr);
    // std::as_const selects the const overload, which a non-const set would otherwise never reach.
    EXPECT_EQ(std::as_const(set).findCard(u"missing"), nullptr);
}

TEST(FlashCard, BuildChoiceList)
{
    struct Case {
        QString answer;
        QStringList options;
        QStringList choices;
    };
    // In the first case the answer trims to "A", then " B  " gives "B", the option "A" repeats the
    // answer, "" is blank and the last "B" is a repeat, which leaves A, B. Trimming therefore has
    // to come before the comparison. The second case has an answer but no options and gives
    // nothing; the third has an option, but a blank one, so nothing is left either.
    const std::vector<Case> cases = {
        {"  A ", {" B  ", "A", "", "B"}, {"A", "B"}},
        {"A", {}, {}},
        {"", {"   "}, {}},
        {"", {"B"}, {"B"}},
        {"a", {"A"}, {"a", "A"}}, // repeats compare case-sensitively
    };
    for (const Case& c : cases) {
        const FlashCard card{.id = "c", .answer = c.answer, .options = c.options};
        EXPECT_EQ(card.buildChoiceList(), c.choices) << c.answer.toStdString();
    }
}

TEST(FlashCard, CopyWithKeepsReplacesAndClears)
{
    const FlashCard card{
        .id = "c",
        .question = "q",
        .answer = "a",
        .table = FlashTable{.rows = 2, .cols = 3},
        .nextReviewDate = localMay1At0930(),
        .aiVerdict = "false",
        .aiVerdictNote = "note",
        .savedHints = {"h"},
        .mnemonicImageUrl = "https://example.com/m.png",
    };

    // An empty Changes has no optional set and no Clearable given, so every field falls through to
    // the card's own value.
    EXPECT_EQ(card.copyWith({}), card);

    // Shows the three states of a Clearable. std::nullopt makes one that is given but holds
    // nothing, so applyTo returns none; the text makes one that is given and holds the new value;
    // the omitted member is default-constructed, not given, and returns the current value.
    const FlashCard changed = card.copyWith({
        .question = "q2",
        .status = CardStatus::good,
        .reviewInterval = 4,
        .aiVerdict = std::nullopt,      // explicitly none: cleared
        .aiVerdictNote = "better note", // replaced
    });                                 // mnemonicImageUrl left out: kept
    EXPECT_EQ(changed.id, "c");
    EXPECT_EQ(changed.question, "q2");
    EXPECT_EQ(changed.answer, "a");
    EXPECT_EQ(changed.status, CardStatus::good);
    EXPECT_EQ(changed.reviewInterval, 4);
    EXPECT_EQ(changed.aiVerdict, std::nullopt);
    EXPECT_EQ(changed.aiVerdictNote, QString("better note"));
    EXPECT_EQ(changed.mnemonicImageUrl, card.mnemonicImageUrl);
    EXPECT_EQ(changed.table, card.table);

    // A none table or review date keeps the card's: they cannot be removed this way.
    const FlashCard kept = card.copyWith({.table = std::nullopt, .nextReviewDate = std::nullopt});
    EXPECT_EQ(kept.table, card.table);
    EXPECT_EQ(kept.nextReviewDate, card.nextReviewDate);

    // An optional handed through clears when empty and replaces when set.
    const std::optional<QString> none;
    // The empty optional goes through the constructor that takes std::optional<T>, which marks the
    // field as given. Callers passing on an optional must therefore mean "clear" when it is empty,
    // not "keep".
    EXPECT_EQ(card.copyWith({.mnemonicImageUrl = none}).mnemonicImageUrl, std::nullopt);
    // An empty list is still a given value: the optional holds it, so it replaces the card's
    // hints. This is how a list is emptied, as opposed to leaving the member out.
    EXPECT_EQ(card.copyWith({.savedHints = QStringList{}}).savedHints, QStringList{});
}

// ---- attachments

TEST(CardAttachmentJson, ReadsLooseFlagsAndSizes)
{
    struct Case {
        const char* json;
        bool isUploaded;
        std::optional<std::int64_t> byteSize;
    };
    // These members never fail the read; what cannot be used becomes false or none. The flag takes
    // a JSON true or the text "true" in any letter case, but not 1, "yes" or text with a trailing
    // space. Sizes take an integer or its text with one optional sign, so "+7" is 7 while "+-7"
    // and " 12" give none. A number with a fraction part is refused even when it is whole, as in
    // 2048.0, and negative sizes are let through.
    const std::vector<Case> cases = {
        {R"({"path":"p","isUploaded":true,"byteSize":2048})", true, 2048},
        {R"({"path":"p","isUploaded":"TRUE","byteSize":"2048"})", true, 2048},
        {R"({"path":"p","isUploaded":"True","byteSize":"-5"})", true, -5},
        {R"({"path":"p","isUploaded":"yes","byteSize":2048.5})", false, std::nullopt},
        {R"({"path":"p","isUploaded":1,"byteSize":"many"})", false, std::nullopt},
        {R"({"path":"p","isUploaded":false,"byteSize":2048.0})", false, std::nullopt},
        {R"({"path":"p","isUploaded":"true ","byteSize":" 12"})", false, std::nullopt},
        {R"({"path":"p","byteSize":true})", false, std::nullopt},
        {R"({"path":"p","byteSize":"+7"})", false, 7},
        {R"({"path":"p","byteSize":"+-7"})", false, std::nullopt},
        {R"({"path":"p"})", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const CardAttachment a = CardAttachment::fromMap(parsed(c.json));
        EXPECT_EQ(a.isUploaded, c.isUploaded) << c.json;
        EXPECT_EQ(a.byteSize, c.byteSize) << c.json;
    }
    EXPECT_EQ(CardAttachment::fromMap(parsed(R"({"path":"p","durationMs":"1500"})")).durationMs,
              1500);
}

TEST(CardAttachmentJson, TypeAndSideFallBackAndPathIsRequired)
{
    const CardAttachment bare = CardAttachment::fromMap(parsed(R"({"path":"p"})"));
    EXPECT_EQ(bare.type, AttachmentType::image);
    EXPECT_EQ(bare.side, AttachmentSide::answer);

    // Unknown names fall back to image and answer rather than failing, so an attachment with a
    // type this enum does not have can still be loaded. The names are not kept, and writing the
    // attachment again stores the fallbacks.
    const CardAttachment odd =
        CardAttachment::fromMap(parsed(R"({"path":"p","type":"video","side":"back"})"));
    EXPECT_EQ(odd.type, AttachmentType::image);
    EXPECT_EQ(odd.side, AttachmentSide::answer);

    const CardAttachment named = CardAttachment::fromMap(
        parsed(R"({"path":"p","type":"diagram","side":"both","lastFetchedAt":"never"})"));
    EXPECT_EQ(named.type, AttachmentType::diagram);
    EXPECT_EQ(named.side, AttachmentSide::both);
    EXPECT_EQ(named.lastFetchedAt, std::nullopt);

    // The fallbacks above apply to text alone. A type, label or time of another JSON kind throws,
    // as does a path that is missing, null or a number. The last entry is a bare JSON string in
    // place of the object.
    for (const char* json :
         {R"({})", R"({"path":null})", R"({"path":3})", R"({"path":"p","type":1})",
          R"({"path":"p","label":false})", R"({"path":"p","lastFetchedAt":5})", R"("p")"}) {
        EXPECT_THROW(CardAttachment::fromMap(parsed(json)), JsonTypeError) << json;
    }
}

TEST(CardAttachmentJson, WritesOnlyTheKeysThatAreSet)
{
    // type, side and isUploaded are written even when they equal their defaults; the optional
    // members are left out, not written as null.
    const CardAttachment bare{.path = "/tmp/a.m4a", .type = AttachmentType::audio};
    EXPECT_EQ(dumpJson(bare.toMap()),
              R"({"path":"/tmp/a.m4a","type":"audio","side":"answer","isUploaded":false})");

    // Each text and number has its own value, so a reader that took one member from another's key
    // would break the equality at the end.
    const CardAttachment full{
        .path = "k",
        .type = AttachmentType::document,
        .label = "l",
        .side = AttachmentSide::question,
        .storageKey = "sk",
        .mimeType = "application/pdf",
        .byteSize = 3,
        .checksum = "ab",
        .isUploaded = true,
        .lastFetchedAt = localMay1At0930(),
        .blurHash = "bh",
        .durationMs = 9,
    };
    const std::vector<std::string> expected = {
        "path",     "type",     "label",      "side",          "storageKey", "mimeType",
        "byteSize", "checksum", "isUploaded", "lastFetchedAt", "blurHash",   "durationMs"};
    EXPECT_EQ(keysOf(full.toMap()), expected);
    EXPECT_EQ(CardAttachment::fromMap(full.toMap()), full);
}

TEST(CardAttachment, CopyWithReplacesOnlyWhatIsGiven)
{
    const CardAttachment a{.path = "/tmp/a.png", .label = "a.png", .storageKey = "old"};
    // Path and storage key are separate members and are both given here; replacing one does not
    // update the other. The label stays "a.png", so the readable name survives the change of path.
    const CardAttachment b =
        a.copyWith({.path = "u/s/c/a.png", .storageKey = "u/s/c/a.png", .isUploaded = true});
    EXPECT_EQ(b.path, "u/s/c/a.png");
    EXPECT_EQ(b.storageKey, QString("u/s/c/a.png"));
    EXPECT_TRUE(b.isUploaded);
    EXPECT_EQ(b.label, a.label);
    EXPECT_EQ(b.side, a.side);
    EXPECT_EQ(a.copyWith({}), a);
}

TEST(CardAttachment, Filename)
{
    struct Case {
        QString path;
        std::optional<QString> label;
        QString filename;
    };
    // Both "/" and "\" separate segments, whatever platform runs the test. Inline data has to be
    // recognised before the path is split: "data:image/png;base64,AAAA" contains a slash and would
    // otherwise yield "png;base64,AAAA". The label is used just when no segment is available, so
    // "clip.m4a" wins over "label", while "/tmp/dir/" has an empty last segment and takes "named".
    const std::vector<Case> cases = {
        {R"(C:\Users\me\photo.jpg)", std::nullopt, "photo.jpg"},
        {"/tmp/dir/clip.m4a", QString("label"), "clip.m4a"},
        {"plain.txt", std::nullopt, "plain.txt"},
        {"data:image/png;base64,AAAA", QString("drawing.png"), "drawing.png"},
        {"data:image/png;base64,AAAA", std::nullopt, "attachment"},
        {"/tmp/dir/", QString("named"), "named"},
        {"/tmp/dir/", std::nullopt, "attachment"},
        {"", std::nullopt, "attachment"},
    };
    for (const Case& c : cases) {
        const CardAttachment a{.path = c.path, .label = c.label};
        EXPECT_EQ(a.filename(), c.filename) << c.path.toStdString();
    }
}

// ---- tables

TEST(FlashTableJson, RowsAndColsAreRequiredAndTheRestDefaults)
{
    EXPECT_THROW(FlashTable::fromJson(parsed(R"({"rows":2})")), JsonTypeError);
    EXPECT_THROW(FlashTable::fromJson(parsed(R"({"cols":2})")), JsonTypeError);
    // The dimensions must be JSON integers; 2.0 is refused although its value is whole.
    EXPECT_THROW(FlashTable::fromJson(parsed(R"({"rows":2.0,"cols":2})")), JsonTypeError);

    const FlashTable table = FlashTable::fromJson(parsed(R"({"rows":2,"cols":3})"));
    // The extra parentheses keep the preprocessor from splitting the braced initializer at its
    // comma into a further macro argument.
    EXPECT_EQ(table, (FlashTable{.rows = 2, .cols = 3}));
    EXPECT_EQ(table.zoomLevel, 1.0);
    EXPECT_TRUE(table.cells.isEmpty() && table.cellStyles.isEmpty() &&
                table.permanentlyVisibleRows.isEmpty());
}

TEST(FlashTableJson, StrictAndLooseMembers)
{
    // The permanently visible rows and columns skip elements they cannot use: from the six
    // entries, 1 and "2" stay, the second 1 is a repeat, and "two", 2.5 and null are dropped.
    // visibleRows also folds its repeat but keeps the order 2, 0. Column widths lose the key
    // "wide", which is no integer, and the null value, leaving columns 0 and 2. Cell styles that
    // are not objects are dropped.
    const FlashTable table = FlashTable::fromJson(parsed(R"({"rows":3,"cols":3,
        "permanentlyVisibleRows":[1,"2","two",1,2.5,null],
        "permanentlyVisibleCols":["0"],
        "visibleRows":[2,0,2],
        "columnWidths":{"0":120,"wide":80,"1":null,"2":33.5},
        "cellStyles":{"0,0":{"bold":true},"0,1":"bold","0,2":null},
        "zoomLevel":2})"));
    EXPECT_EQ(table.permanentlyVisibleRows, (OrderedSet<std::int64_t>{1, 2}));
    EXPECT_EQ(table.permanentlyVisibleCols, (OrderedSet<std::int64_t>{0}));
    EXPECT_EQ(table.visibleRows.items(), (QList<std::int64_t>{2, 0}));
    ASSERT_EQ(table.columnWidths.size(), 2);
    EXPECT_EQ(table.columnWidths.value(0), 120.0);
    EXPECT_EQ(table.columnWidths.value(2), 33.5);
    // Checked with ASSERT because the next line dereferences what find returns.
    ASSERT_EQ(table.cellStyles.size(), 1);
    EXPECT_EQ(*table.cellStyles.find("0,0"), parsed(R"({"bold":true})"));
    EXPECT_EQ(table.zoomLevel, 2.0);

    // The limits of that tolerance. visibleRows refuses the text "1" that permanentlyVisibleRows
    // would convert, and a width must be a number or null. A value is checked even if its key is
    // unusable: rowHeights throws for true under "x". The loose lists forgive their elements but
    // not a container of the wrong kind, such as an object in place of the array.
    for (const char* json : {
             R"({"rows":1,"cols":1,"visibleRows":["1"]})",
             R"({"rows":1,"cols":1,"visibleCols":[1.5]})",
             R"({"rows":1,"cols":1,"columnWidths":{"0":"120"}})",
             R"({"rows":1,"cols":1,"rowHeights":{"x":true}})",
             R"({"rows":1,"cols":1,"cells":{"0,0":1}})",
             R"({"rows":1,"cols":1,"boldCells":[0]})",
             R"({"rows":1,"cols":1,"permanentlyVisibleRows":{"0":1}})",
             R"({"rows":1,"cols":1,"cellStyles":[]})",
             R"({"rows":1,"cols":1,"zoomLevel":"1"})",
         }) {
        EXPECT_THROW(FlashTable::fromJson(parsed(json)), JsonTypeError) << json;
    }
}

TEST(FlashTable, CellLookups)
{
    FlashTable table{.rows = 3, .cols = 3};
    table.cells.insert("2,0", "two");
    table.permanentlyVisibleRows.insert(1);
    table.permanentlyVisibleCols.insert(2);
    table.permanentlyVisibleCells.insert("0,0");

    EXPECT_EQ(table.getCellValue(2, 0), "two");
    // The mirrored position of the filled cell: it must come back empty, which would fail if row
    // and column were swapped in the key.
    EXPECT_EQ(table.getCellValue(0, 2), "");
    EXPECT_TRUE(table.isCellPermanentlyVisible(1, 0)); // whole row, cell key not listed
    EXPECT_TRUE(table.isCellPermanentlyVisible(0, 2)); // whole column
    EXPECT_TRUE(table.isCellPermanentlyVisible(0, 0));
    // Visibility is the union of the three sets, and one match is enough. Here row 2, column 1 and
    // the key "2,1" are all unlisted.
    EXPECT_FALSE(table.isCellPermanentlyVisible(2, 1));
}

TEST(FlashTableJson, WritesAllKeysAndReadsBackTheSameTable)
{
    FlashTable table{.rows = 12, .cols = 2, .zoomLevel = 1.5};
    table.cells.insert("10,0", "ten");
    table.cells.insert("2,1", "two"); // insertion order, not key order
    table.visibleRows.insert(3);
    table.visibleCols.insert(0);
    table.boldCells.insert("10,0");
    table.italicCells.insert("2,1");
    table.columnWidths.insert(1, 120);
    table.rowHeights.insert(10, 44.25);
    table.cellStyles.insert("10,0", CellStyle{.bold = true}.toJson());
    table.permanentlyVisibleCells.insert("2,1");
    table.permanentlyVisibleRows.insert(0);
    table.permanentlyVisibleCols.insert(1);

    // Integer map keys become text, since JSON object keys are strings, and sizes are written as
    // doubles: the inserted 120 appears as 120.0. The cell style is the object that
    // CellStyle::toJson produced, with its alignment as an index.
    EXPECT_EQ(dumpJson(table.toJson()),
              R"({"rows":12,"cols":2,"cells":{"10,0":"ten","2,1":"two"},"visibleRows":[3],)"
              R"("visibleCols":[0],"boldCells":["10,0"],"italicCells":["2,1"],)"
              R"("columnWidths":{"1":120.0},"rowHeights":{"10":44.25},)"
              R"("cellStyles":{"10,0":{"bold":true,"italic":false,"underline":false,)"
              R"("fontSize":13.0,"textColor":null,"backgroundColor":null,"alignment":0}},)"
              R"("zoomLevel":1.5,"permanentlyVisibleCells":["2,1"],)"
              R"("permanentlyVisibleRows":[0],"permanentlyVisibleCols":[1]})");
    // Goes through text rather than comparing the Json tree directly, so the formatting of numbers
    // and integer keys has to survive parsing as well.
    EXPECT_EQ(FlashTable::fromJson(parsed(dumpJson(table.toJson()))), table);
    // An empty table still writes all its keys, in contrast to cards and attachments, which omit
    // what is unset.
    EXPECT_EQ(dumpJson(FlashTable{.rows = 0, .cols = 0}.toJson()),
              R"({"rows":0,"cols":0,"cells":{},"visibleRows":[],"visibleCols":[],)"
              R"("boldCells":[],"italicCells":[],"columnWidths":{},"rowHeights":{},)"
              R"("cellStyles":{},"zoomLevel":1.0,"permanentlyVisibleCells":[],)"
              R"("permanentlyVisibleRows":[],"permanentlyVisibleCols":[]})");
}

TEST(CellStyleJson, ReadsDefaultsAndFallsBackToPlain)
{
    EXPECT_EQ(CellStyle::fromJson(Json::object()), CellStyle{});

    // -65536 + 4294967296 = 4294901760, which is 0xFFFF0000, and the unsigned form is what gets
    // written back. The integer 16 is accepted as a font size and returns as 16.0. Alignment 2
    // counts from zero through left, right, center, so reordering CellAlignment would change the
    // meaning of stored styles.
    const CellStyle style = CellStyle::fromJson(parsed(
        R"({"bold":true,"fontSize":16,"textColor":-65536,"backgroundColor":null,"alignment":2})"));
    EXPECT_TRUE(style.bold);
    EXPECT_EQ(style.fontSize, 16.0);
    EXPECT_EQ(style.textColor, 0xFFFF0000u);
    EXPECT_EQ(style.backgroundColor, std::nullopt);
    EXPECT_EQ(style.alignment, CellAlignment::center);
    EXPECT_EQ(dumpJson(style.toJson()),
              R"({"bold":true,"italic":false,"underline":false,"fontSize":16.0,)"
              R"("textColor":4294901760,"backgroundColor":null,"alignment":2})");

    // 6 is one past the last alignment index, 5, and -1 is one before the first; 1.0 is refused
    // because the index must be an integer. Each text goes through both readers, to show that they
    // differ in how they report the same failure.
    for (const char* json : {R"({"alignment":6})", R"({"alignment":-1})", R"({"alignment":1.0})",
                             R"({"bold":"yes"})", R"({"fontSize":"big"})", R"([])"}) {
        EXPECT_THROW(CellStyle::fromJson(parsed(json)), JsonTypeError) << json;
        EXPECT_EQ(CellStyle::fromJsonOrPlain(parsed(json)), CellStyle{}) << json;
    }
}

// ---- containers

TEST(LinkedContainers, KeepInsertionOrderThroughReplaceAndRemove)
{
    // Removing "b" moves "c" from position 2 to position 1, so the key index has to be adjusted
    // along with the entries or the lookup of "c" would go wrong. Inserting an existing key
    // changes the value in place, which is why "a" stays first with 10, while the reinserted "b"
    // counts as new and goes last.
    OrderedMap<QString, int> map;
    map.insert("a", 1);
    map.insert("b", 2);
    map.insert("c", 3);
    map.insert("a", 10); // keeps its place
    EXPECT_TRUE(map.remove("b"));
    EXPECT_FALSE(map.remove("b"));
    map.insert("b", 20);          // back at the end
    EXPECT_EQ(map.value("c"), 3); // found through the index after the shift
    EXPECT_EQ(map.value("missing", -1), -1);
    const QList<std::pair<QString, int>> expected = {{"a", 10}, {"c", 3}, {"b", 20}};
    EXPECT_EQ(map.entries(), expected);

    // The second "x" in the list is ignored, so the set starts as x, y. insert and remove report
    // whether they changed anything. Removing "x" and adding it again moves it behind "y".
    OrderedSet<QString> set{"x", "y", "x"};
    EXPECT_FALSE(set.insert("y"));
    EXPECT_TRUE(set.remove("x"));
    EXPECT_TRUE(set.insert("x"));
    EXPECT_EQ(set.items(), (QList<QString>{"y", "x"}));
    // The tables' defaulted equality uses this comparison too, so two tables with the same visible
    // rows in a different order are not equal.
    EXPECT_NE(set, (OrderedSet<QString>{"x", "y"})); // order counts
}

} // namespace
} // namespace tavora
