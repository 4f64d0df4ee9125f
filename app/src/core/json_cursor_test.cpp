/*
 * Checks JsonCursor against the tree parser by running the same texts through both. readDocument
 * rebuilds a tree from cursor calls and skips passes over the whole document; both turn a
 * JsonParseError into a plain "no", so acceptance can be compared directly with tryParseJson's
 * result. Where both sides accept a text, the trees are compared through dumpJson. The later tests
 * drive the cursor by hand to pin down number kinds, range limits, the raw text from skip and the
 * handling of decoded texts.
 */
#include "src/core/json_cursor.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "src/core/json.h"

namespace tavora {
namespace {

// The value ahead as a tree, read through the cursor alone.
Json readValue(JsonCursor& in)
{
    // peek consumes only blanks, so the call made in each case still finds its value ahead. The
    // recursion is bounded by the cursor, which throws once containers nest too deeply.
    switch (in.peek()) {
    case JsonCursor::Type::object: {
        Json object = Json::object();
        in.enterObject();
        std::string_view key;
        while (in.nextKey(key)) {
            // The key is a view that the next text or key read may overwrite, and readValue below
            // can read many of them, so it is copied first. A repeated key assigns again and the
            // last value wins: {"a":1,"a":2} ends with a = 2.
            const std::string name(key);
            object[name] = readValue(in);
        }
        return object;
    }
    case JsonCursor::Type::array: {
        Json array = Json::array();
        in.enterArray();
        // nextItem only steps to the item; readValue must consume it before the next call, or the
        // cursor would look for a comma at the start of the value.
        while (in.nextItem())
            array.push_back(readValue(in));
        return array;
    }
    case JsonCursor::Type::string:
        return Json(std::string(in.string()));
    case JsonCursor::Type::number: {
        const JsonNumber number = in.number();
        // The kind says which one of the three fields holds the number; the other two keep their
        // defaults.
        switch (number.kind) {
        case JsonNumber::Kind::integer:
            return Json(number.integer);
        case JsonNumber::Kind::unsignedInteger:
            return Json(number.unsignedInteger);
        case JsonNumber::Kind::real:
            return Json(number.real);
        }
        break;
    }
    case JsonCursor::Type::boolean:
        return Json(in.boolean());
    case JsonCursor::Type::null:
        in.null();
        return Json();
    }
    return Json();
}

std::optional<Json> readDocument(const std::string& text)
{
    try {
        JsonCursor in(text);
        Json document = readValue(in);
        // Without this, text after the first value would go unnoticed: "{}x" would count as a
        // document because readValue stops after the brace.
        in.finish();
        return document;
    } catch (const JsonParseError&) {
        // Only parse errors mean a refused text; another exception would still reach the test
        // runner.
        return std::nullopt;
    }
}

bool skips(const std::string& text)
{
    try {
        JsonCursor in(text);
        // The returned raw text is not needed here, only whether skip and finish get through
        // without throwing.
        in.skip();
        in.finish();
        return true;
    } catch (const JsonParseError&) {
        return false;
    }
}

// Wraps inner in depth copies of open and close, so nested(2, "[", "", "]") gives "[[]]".
std::string nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// Valid UTF-8 texts, valid JSON or not: the cursor takes exactly what parseJson takes, and
// reads the same values from it (types of numbers included).
TEST(JsonCursor, TakesWhatParseJsonTakesAndReadsTheSame)
{
    // Texts with a NUL byte are built with an explicit length, since a plain literal would end at
    // that byte. The nested ones sit at the depth limit: open() throws when 512 containers are
    // already open, so 512 brackets pass and 513 do not. Objects and arrays share that one
    // counter: 511 arrays around {"a":[]} make 513 levels and are refused.
    const std::vector<std::string> texts = {
        "",
        " ",
        "{}",
        "[]",
        "\"a\"",
        "0",
        "-0",
        "null",
        "true",
        "false",
        " {} ",
        "\t\n\r[]",
        "\xEF\xBB\xBF{}",
        "\xEF\xBB\xBF",
        " \xEF\xBB\xBF{}",
        "\xEF\xBB{}",
        "{}\xEF\xBB\xBF",
        "{} {}",
        "{}x",
        "{,}",
        "{\"a\"}",
        "{\"a\":}",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "{\"a\":1 \"b\":2}",
        "{\"a\":1,,\"b\":2}",
        "{1:2}",
        "{a:1}",
        "{'a':1}",
        "[1,]",
        "[,1]",
        "[1 2]",
        "[1,,2]",
        "[",
        "]",
        "[]]",
        "[[]",
        "{\"a\":[1,{\"b\":null}],\"c\":\"d\"}",
        "{\"a\":1,\"a\":2}",
        "{\"\":0}",
        "tru",
        "truee",
        "True",
        "nul",
        "nulll",
        "fals",
        "NaN",
        "Infinity",
        "-Infinity",
        "01",
        "-01",
        "00",
        "1.",
        ".5",
        "-",
        "-a",
        "+1",
        "1e",
        "1e+",
        "1E-",
        "1.5e3",
        "1E+2",
        "2e-3",
        "-0.0",
        "0.1e1",
        "1.0",
        "0x10",
        "1_000",
        "123456789012345678901234567890",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
        "\"\\u0041\\u00e9\\u4E2D\\uD83D\\uDE00\"",
        "\"\\u0000\"",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\u12g4\"",
        "\"\\uD83D\"",
        "\"\\uD83D\\u0041\"",
        "\"\\uD83Dx\"",
        "\"\\uDE00\"",
        "\"\\uD83D\\uD83D\\uDE00\"",
        "\"a\tb\"",
        "\"a\nb\"",
        std::string("\"a\0b\"", 5),
        std::string("[1,\0]", 5),
        "\"\x7F\"",
        "\"\xC3\xBC\"",
        "[\xC3\xBC]",
        "\"abc",
        "\"abc\\",
        "\"abc\\\"",
        "/* c */{}",
        "{}//",
        "[1]\n",
        "{\"long\":\"" + std::string(40, 'x') + "\\n" + std::string(40, 'y') + "\"}",
        "\"" + std::string(33, 'z') + "\t\"",
        nested(512, "[", "", "]"),
        nested(513, "[", "", "]"),
        nested(512, "{\"a\":", "1", "}"),
        nested(513, "{\"a\":", "1", "}"),
        nested(511, "[", "{\"a\":[]}", "]"),
        nested(511, "[", "{\"a\":[[]]}", "]"),
    };
    for (const std::string& text : texts) {
        // The length is passed explicitly so that embedded NUL bytes reach parseJson too.
        const std::optional<Json> expected =
            tryParseJson(QByteArrayView(text.data(), qsizetype(text.size())));
        const std::optional<Json> read = readDocument(text);
        // Reading and skipping take different paths through the cursor, so each is held to
        // parseJson's verdict on its own.
        EXPECT_EQ(read.has_value(), expected.has_value()) << text;
        EXPECT_EQ(skips(text), expected.has_value()) << text;
        if (read && expected) {
            EXPECT_EQ(dumpJson(*read), dumpJson(*expected)) << text;
            // Numbers of different types can print alike, so the type is compared as well. This
            // looks at the outermost value only, which is why the number texts above stand alone.
            EXPECT_EQ(read->type(), expected->type()) << text;
        }
    }
}

// Texts and blank runs are scanned 16 bytes at a time: put every kind of stop at each place
// around the block edges, and let texts end at the very end of the buffer.
TEST(JsonCursor, ScansAcrossBlockEdgesAsParseJsonDoes)
{
    std::vector<std::string> texts;
    // Scanning starts after the opening quote. With n = 15 the closing quote is byte 16 of the
    // first block; with n = 16 it is the first byte after it. Going up to 40 moves the stop
    // through two full blocks and into a third.
    for (std::size_t n = 0; n <= 40; ++n) {
        const std::string run(n, 'a');
        texts.push_back("\"" + run + "\"");           // the closing quote is the last byte
        texts.push_back("\"" + run);                  // unterminated at the end
        texts.push_back("\"" + run + "\\");          // a backslash as the last byte
        // A second run after the escape checks that decoding picks up plain text again at the
        // right place.
        texts.push_back("\"" + run + "\\n" + run + "\"");
        texts.push_back("\"" + run + "\\u00e9\"");
        texts.push_back("\"" + run + "\\uD83D\\uDE00" + run + "\"");
        // Raw control characters must be refused wherever they stand; 0x1F below is the highest of
        // them.
        texts.push_back("\"" + run + "\x01" + run + "\"");
        texts.push_back("\"" + run + "\x1F\"");
        // Bytes from 0x80 up and 0x7F are ordinary text. A signed comparison would see 0xC3 as
        // negative and take it for a control character.
        texts.push_back("\"" + run + "\xC3\xBC\x7F" + run + "\"");
        texts.push_back("[" + std::string(n, ' ') + "1" + std::string(n, '\n') + "]");
        texts.push_back(std::string(n, '\t') + "{\"k\"" + std::string(n, '\r') + ":" +
                        std::string(n, ' ') + "true}" + std::string(n, ' '));
        // 0x0B and NUL are below the space character, so they leave the quick path of skipBlanks,
        // yet they are not JSON blanks and the text must be refused.
        texts.push_back("[" + std::string(n, ' ') + "\x0B1]");
        texts.push_back("[" + std::string(n, ' ') + std::string("\0", 1) + "]");
        // The text ends inside the blanks, so the search for a comma or bracket has to stop at the
        // end of the buffer.
        texts.push_back("[1" + std::string(n, ' '));
    }
    for (const std::string& text : texts) {
        const std::optional<Json> expected =
            tryParseJson(QByteArrayView(text.data(), qsizetype(text.size())));
        const std::optional<Json> read = readDocument(text);
        EXPECT_EQ(read.has_value(), expected.has_value()) << text;
        EXPECT_EQ(skips(text), expected.has_value()) << text;
        if (read && expected) {
            EXPECT_EQ(dumpJson(*read), dumpJson(*expected)) << text;
        }
    }
}

TEST(JsonCursor, NumbersKeepParseJsonsKinds)
{
    struct Case {
        const char* text;
        JsonNumber::Kind kind;
    };
    // Each limit is paired with its neighbour: 2^63 - 1 is still signed, 2^63 is unsigned, 2^64 -
    // 1 is the last unsigned one and 2^64 is real. Below -2^63 there is no unsigned step, so the
    // number goes straight to real. "2.0" and "2e0" are real although their value is whole.
    const std::vector<Case> cases = {
        {"0", JsonNumber::Kind::integer},
        {"-0", JsonNumber::Kind::integer},
        {"9223372036854775807", JsonNumber::Kind::integer},
        {"-9223372036854775808", JsonNumber::Kind::integer},
        {"9223372036854775808", JsonNumber::Kind::unsignedInteger},
        {"18446744073709551615", JsonNumber::Kind::unsignedInteger},
        {"18446744073709551616", JsonNumber::Kind::real},
        {"-9223372036854775809", JsonNumber::Kind::real},
        {"2.0", JsonNumber::Kind::real},
        {"2e0", JsonNumber::Kind::real},
    };
    for (const Case& c : cases) {
        JsonCursor in(c.text);
        // Compared as ints, a mismatch prints two plain numbers.
        EXPECT_EQ(int(in.number().kind), int(c.kind)) << c.text;
    }
}

// parseJson makes them infinite or zero; the cursor refuses them rather than guess.
TEST(JsonCursor, RefusesNumbersBeyondADoublesRange)
{
    // The long forms leave the range without an exponent: a 1 with 400 zeros is 1e400, and 400
    // zeros after the point followed by a 1 is 1e-401.
    const std::vector<std::string> outside = {"1e400", "-1e400", "1e-400", "1" + std::string(400, '0'),
                                              "0." + std::string(400, '0') + "1"};
    for (const std::string& text : outside) {
        JsonCursor in(text);
        EXPECT_THROW(in.number(), JsonParseError) << text;
        // The brackets make skip meet the number inside a container, and it has to refuse it there
        // as number() does.
        EXPECT_FALSE(skips("[" + text + "]")) << text;
    }
    // Passing over a number converts it only where it could leave the range: these are fine.
    const std::vector<std::string> inside = {"1e308", "-2.5E-300", "1" + std::string(299, '0'),
                                             "1" + std::string(300, '0'),
                                             "0." + std::string(290, '0') + "1"};
    for (const std::string& text : inside) {
        JsonCursor in(text);
        EXPECT_NO_THROW(in.number()) << text;
        EXPECT_TRUE(skips("[" + text + "]")) << text;
    }
}

TEST(JsonCursor, SkipGivesTheRawTextOfTheValue)
{
    // The blanks inside the first value belong to its raw text, but the one before the comma does
    // not. The escape stays as backslash and n, since skip decodes nothing.
    const std::string text = "{\"a\": [1, {\"b\": \"c\\n\"}] , \"d\":2}";
    JsonCursor in(text);
    in.enterObject();
    std::string_view key;
    // A failed assert ends the test here, as the reads below make sense only when a key was found.
    ASSERT_TRUE(in.nextKey(key));
    EXPECT_EQ(key, "a");
    EXPECT_EQ(in.skip(), "[1, {\"b\": \"c\\n\"}]");
    ASSERT_TRUE(in.nextKey(key));
    EXPECT_EQ(key, "d");
    EXPECT_EQ(in.number().integer, 2);
    // nextKey must run until it returns false, because that call consumes the closing brace;
    // finish would otherwise meet the brace and throw.
    EXPECT_FALSE(in.nextKey(key));
    in.finish();
}

TEST(JsonCursor, ADecodedKeyOrTextLastsUntilTheNextOne)
{
    const std::string text = "[\"\\u0061b\",\"plain\"]";
    JsonCursor in(text);
    in.enterArray();
    ASSERT_TRUE(in.nextItem());
    // The first text holds an escape and has to be decoded, so it is copied before the next read
    // may replace it. "plain" has no escape, and string() returns it as a view straight into the
    // input.
    const std::string first(in.string());
    ASSERT_TRUE(in.nextItem());
    EXPECT_EQ(first, "ab");
    EXPECT_EQ(in.string(), "plain");
    EXPECT_FALSE(in.nextItem());
}

} // namespace
} // namespace tavora
