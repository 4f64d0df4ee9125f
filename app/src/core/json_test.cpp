/*
 * Exercises the JSON helpers from bytes to typed values and back. Text goes through parseJson or
 * tryParseJson into a Json value, the opt and read functions take members out of it, and dumpJson
 * and formatReal turn values into text again. For those typed readers a missing or null member
 * gives nothing or the caller's default, while a member of the wrong type throws JsonTypeError.
 * The table-driven tests hold one case per row, so a new case needs just a new row.
 */
#include "src/core/json.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tavora {
namespace {

// Parsed afresh on each call, so the tests share no state. The members are chosen as edges:
// "whole" has an integral value but is written as a real, "big" is the largest int64, and "tooBig"
// is the largest uint64. The first three colours share their low 32 bits: 4284386303 is
// 0xFF5E8BFF, -10580993 is that minus 2^32, and 73003863039 is that plus 2^36.
Json sample()
{
    return parseJson(R"({
        "title": "Deck",
        "sortOrder": 7,
        "big": 9223372036854775807,
        "negative": -12,
        "ratio": 0.5,
        "whole": 2.0,
        "numberText": "3",
        "flag": true,
        "nothing": null,
        "tags": ["a", "b"],
        "mixed": ["a", 1],
        "inner": {"x": 1},
        "color": 4284386303,
        "signedColor": -10580993,
        "wideColor": 73003863039,
        "tooBig": 18446744073709551615
    })");
}

TEST(JsonReaders, ValuesDefaultsAndTypeErrors)
{
    const Json obj = sample();

    EXPECT_EQ(optString(obj, "title"), QString("Deck"));
    EXPECT_EQ(optString(obj, "missing"), std::nullopt);
    // Null counts as absent, so it gives nothing here and the fallback in readString below, and it
    // is no type error.
    EXPECT_EQ(optString(obj, "nothing"), std::nullopt);
    EXPECT_EQ(readString(obj, "missing", "fallback"), "fallback");
    EXPECT_EQ(readString(obj, "nothing", "fallback"), "fallback");

    EXPECT_EQ(optInt(obj, "sortOrder"), 7);
    // The value must stay an integer on its whole way: a detour through double would round 2^63 -
    // 1 up to 2^63.
    EXPECT_EQ(optInt(obj, "big"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(optInt(obj, "negative"), -12);
    EXPECT_EQ(readInt(obj, "missing", 42), 42);
    EXPECT_EQ(readInt(obj, "nothing", 42), 42);

    EXPECT_EQ(optReal(obj, "ratio"), 0.5);
    EXPECT_EQ(optReal(obj, "sortOrder"), 7.0); // integers read as reals too
    EXPECT_EQ(optReal(obj, "whole"), 2.0);
    EXPECT_EQ(readReal(obj, "missing", 1.5), 1.5);

    EXPECT_EQ(optBool(obj, "flag"), true);
    EXPECT_EQ(readBool(obj, "missing", true), true);
    EXPECT_EQ(optBool(obj, "nothing"), std::nullopt);

    // ASSERT rather than EXPECT, because the next line dereferences the pointer and the test has
    // to stop here if it is null.
    ASSERT_NE(optObject(obj, "inner"), nullptr);
    EXPECT_EQ(readInt(*optObject(obj, "inner"), "x"), 1);
    EXPECT_EQ(optObject(obj, "missing"), nullptr);
    EXPECT_EQ(optObject(obj, "nothing"), nullptr);
    ASSERT_NE(optArray(obj, "tags"), nullptr);
    EXPECT_EQ(optArray(obj, "tags")->size(), 2u);
    EXPECT_EQ(optArray(obj, "nothing"), nullptr);

    EXPECT_EQ(readStringList(obj, "tags"), QStringList({"a", "b"}));
    EXPECT_TRUE(readStringList(obj, "missing").isEmpty());
    EXPECT_TRUE(readStringList(obj, "nothing").isEmpty());

    // A colour is the low 32 bits of the integer, so the unsigned, the negative and the over-wide
    // spelling all give 0xFF5E8BFF.
    EXPECT_EQ(optColor(obj, "color"), 0xFF5E8BFFu);
    EXPECT_EQ(optColor(obj, "signedColor"), 0xFF5E8BFFu);
    EXPECT_EQ(optColor(obj, "wideColor"), 0xFF5E8BFFu);
    // optInt refuses this same member as beyond 64 bits signed. optColor takes it, since just the
    // low 32 bits of 2^64 - 1 count, and those are all ones.
    EXPECT_EQ(optColor(obj, "tooBig"), 0xFFFFFFFFu);
    EXPECT_EQ(optColor(obj, "missing"), std::nullopt);

    // One read that has to throw. An empty message means that the exception type is checked but
    // its text is not.
    struct WrongType {
        const char* what;
        std::function<void()> read;
        std::string message;
    };
    // The messages quote the member's key, so changing their wording or the key's quotes breaks
    // these rows. The last rows pass a value that is no object at all, or a number to toQString,
    // and still expect JsonTypeError. The lambdas hold obj by reference, which is fine as long as
    // they run inside this test.
    const std::vector<WrongType> wrong = {
        {"string from int", [&] { optString(obj, "sortOrder"); },
         R"("sortOrder" must be a string)"},
        {"int from real 2.0", [&] { optInt(obj, "whole"); }, R"("whole" must be an integer)"},
        {"int from \"3\"", [&] { optInt(obj, "numberText"); },
         R"("numberText" must be an integer)"},
        {"int from bool", [&] { readInt(obj, "flag"); }, R"("flag" must be an integer)"},
        {"int beyond int64", [&] { optInt(obj, "tooBig"); },
         R"("tooBig" must be a 64-bit integer)"},
        {"real from string", [&] { optReal(obj, "numberText"); },
         R"("numberText" must be a number)"},
        {"bool from int", [&] { optBool(obj, "sortOrder"); }, R"("sortOrder" must be a boolean)"},
        {"object from array", [&] { optObject(obj, "tags"); }, R"("tags" must be an object)"},
        {"array from object", [&] { optArray(obj, "inner"); }, R"("inner" must be an array)"},
        {"list with a number", [&] { readStringList(obj, "mixed"); },
         R"("mixed" must be an array of strings)"},
        {"list from string", [&] { readStringList(obj, "title"); },
         R"("title" must be an array of strings)"},
        {"color from real", [&] { optColor(obj, "ratio"); }, R"("ratio" must be an integer)"},
        {"color from string", [&] { optColor(obj, "numberText"); },
         R"("numberText" must be an integer)"},
        {"reader on an array", [&] { optString(Json::array(), "title"); }, ""},
        {"reader on a string", [&] { readInt(Json("x"), "n"); }, ""},
        {"reader on null", [&] { optBool(Json(), "b"); }, ""},
        {"toQString of a number", [&] { toQString(Json(1)); }, ""},
    };
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            // Reached when the read returned normally. An exception of another type is not caught
            // below, so GoogleTest reports it as a failure of the test.
            ADD_FAILURE() << "no JsonTypeError";
        } catch (const JsonTypeError& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
    }
}

// Rows and messages from the wire: what is no text reads as none, where optString throws.
TEST(JsonReaders, LooseStringTakesOnlyTexts)
{
    const Json obj = sample();
    EXPECT_EQ(looseString(obj, "title"), QString("Deck"));
    EXPECT_EQ(looseString(obj, "numberText"), QString("3"));
    // Absent, null, integer, boolean, object and array members all read as none, with no exception
    // for the wrong types.
    for (const char* key : {"missing", "nothing", "sortOrder", "flag", "inner", "tags"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(looseString(obj, key), std::nullopt);
    }
    // A container of the wrong kind gives none as well, even an array that holds the key's own
    // text.
    for (const Json& notAnObject : {Json::array({"title"}), Json("title"), Json()})
        EXPECT_EQ(looseString(notAnObject, "title"), std::nullopt);
}

TEST(JsonConversions, QStringRoundTripsThroughUtf8)
{
    // Covers characters of two, three and four UTF-8 bytes. The four-byte one takes two UTF-16
    // units in a QString, so a conversion unit by unit would break it.
    const QString text = QString::fromUtf8("Grüße \xF0\x9F\x91\x8D \xE2\x80\xA8 end");
    const Json value = toJson(text);
    EXPECT_EQ(value.get<std::string>(), text.toStdString());
    EXPECT_EQ(toQString(value), text);
}

// The text has the fewest digits that read back as the same double. Plain notation runs from 1e-6
// up to but not including 1e21 in magnitude, and exponents are used outside it: 1.5e-6 gives
// 0.0000015, but 1e-7 stays 1e-7. A whole number in plain notation gets ".0" so that it parses as
// a real again, whereas 1e+21 needs none. Zero keeps its sign.
TEST(JsonFormatReal, JavaScriptTextWithWholeRealsKeepingPointZero)
{
    struct Case {
        double value;
        const char* text;
    };
    // Two rows show the limits of double. 9007199254740993 is 2^53 + 1, which has no double of its
    // own, so the literal already rounds to ...992. 12345678901234567890 needs 17 digits to be
    // told from its neighbours, and the remaining places are filled with zeros.
    const std::vector<Case> cases = {
        {1.0, "1.0"},
        {0.1, "0.1"},
        {100.0, "100.0"},
        {1234567.0, "1234567.0"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {1.5e300, "1.5e+300"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.000001, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {123.456, "123.456"},
        {0.30000000000000004, "0.30000000000000004"},
        {5e-324, "5e-324"},
        {-2.5, "-2.5"},
        {-1e21, "-1e+21"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {12345678901234567890.0, "12345678901234567000.0"},
        {9007199254740993.0, "9007199254740992.0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatReal(c.value), c.text) << "value " << c.value;
}

TEST(JsonDump, CompactAndPretty)
{
    // The keys are added out of alphabetical order on purpose for the first case: a Json type that
    // sorted its keys would put "a" before "z".
    Json obj = Json::object();
    obj["z"] = 1;
    obj["a"] = Json::array({1, 2});
    obj["m"] = Json::object();
    obj["e"] = Json::array();
    obj["r"] = 2.0;
    obj["u"] = std::numeric_limits<std::uint64_t>::max();
    obj["n"] = nullptr;
    obj["b"] = false;

    // An indent of -1 writes everything on one line. Zero still breaks lines but adds no spaces,
    // and a positive value is the number of spaces per level.
    struct Case {
        const char* what;
        Json value;
        int indent;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"keys keep their order", obj, -1,
         R"({"z":1,"a":[1,2],"m":{},"e":[],"r":2.0,"u":18446744073709551615,"n":null,"b":false})"},
        {"indent 2", obj, 2,
         "{\n  \"z\": 1,\n  \"a\": [\n    1,\n    2\n  ],\n  \"m\": {},\n  \"e\": [],\n"
         "  \"r\": 2.0,\n  \"u\": 18446744073709551615,\n  \"n\": null,\n  \"b\": false\n}"},
        {"indent 1 nested", Json::parse(R"({"a":{"b":[{"c":true}]}})"), 1,
         "{\n \"a\": {\n  \"b\": [\n   {\n    \"c\": true\n   }\n  ]\n }\n}"},
        {"indent 0", Json::array({1, Json::object()}), 0, "[\n1,\n{}\n]"},
        {"empty object pretty", Json::object(), 2, "{}"},
        {"empty array pretty", Json::array(), 1, "[]"},
        {"scalars", Json::array({-5, 0.1, 1e21, "x"}), -1, R"([-5,0.1,1e+21,"x"])"},
        {"not representable", Json::array({std::nan(""), HUGE_VAL, -HUGE_VAL}), -1,
         "[null,null,null]"},
        {"escapes", Json("q\" b\\ \b\f\n\r\t \x01\x1f\x7f /"), -1,
         "\"q\\\" b\\\\ \\b\\f\\n\\r\\t \\u0001\\u001f\x7f /\""},
        {"non-ASCII raw", Json("\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80"), -1,
         "\"\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80\""},
        {"escaped key", Json::object({{"a\"b", 1}}), -1, R"({"a\"b":1})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dumpJson(c.value, c.indent), c.text) << c.what;
}

TEST(JsonParse, RoundTripKeepsBytes)
{
    // Already laid out as dumpJson writes it with an indent of 1, which is what lets the test
    // compare the bytes. An escape or number in another spelling, such as 1E-7, would come back
    // changed.
    const QByteArray file = "{\n"
                            " \"version\": 3,\n"
                            " \"name\": \"Caf\xC3\xA9 \\\"deck\\\"\\n\",\n"
                            " \"zeta\": [\n"
                            "  1.5,\n"
                            "  -7,\n"
                            "  2.0,\n"
                            "  1e-7,\n"
                            "  9223372036854775807,\n"
                            "  18446744073709551615\n"
                            " ],\n"
                            " \"alpha\": {},\n"
                            " \"empty\": [],\n"
                            " \"ok\": true,\n"
                            " \"none\": null\n"
                            "}";
    const Json value = parseJson(file);
    EXPECT_EQ(dumpJson(value, 1), file.toStdString());
    EXPECT_TRUE(value["version"].is_number_integer());
    EXPECT_EQ(value["version"].type(), Json::value_t::number_integer); // signed, not unsigned
    EXPECT_EQ(value["zeta"][2].type(), Json::value_t::number_float);
    // The unsigned type is for integers above the int64 range, here 2^64 - 1.
    EXPECT_EQ(value["zeta"][5].type(), Json::value_t::number_unsigned);
}

// Thirty digits fit neither 64-bit integer type, so the value is kept as a double at the cost of
// its low digits. That holds while the double is finite: 1e400 is refused in RejectsBadInput.
TEST(JsonParse, HugeIntegersBecomeReals)
{
    const Json value = parseJson("[123456789012345678901234567890]");
    EXPECT_EQ(value[0].type(), Json::value_t::number_float);
}

TEST(JsonParse, RejectsBadInput)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The UTF-8 rows each break another rule: 0x28 cannot follow the lead byte 0xC3, C0 AF spells
    // a slash in two bytes instead of one, ED A0 80 encodes the surrogate U+D800, and E2 82 lacks
    // its third byte. The last row nests 100000 deep, far beyond the accepted depth.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"blank", "  \n"},
        {"truncated object", R"({"a": 1)"},
        {"truncated string", R"({"a": "b)"},
        {"trailing garbage", R"({"a": 1} x)"},
        {"two values", "1 2"},
        {"trailing comma", "[1,]"},
        {"comment", "[1] // no"},
        {"NaN literal", "[NaN]"},
        {"single quotes", "['a']"},
        {"invalid UTF-8 in a string", QByteArray("[\"\xC3\x28\"]")},
        {"overlong UTF-8", QByteArray("[\"\xC0\xAF\"]")},
        {"encoded surrogate", QByteArray("[\"\xED\xA0\x80\"]")},
        {"cut-off UTF-8", QByteArray("[\"\xE2\x82")},
        {"lone surrogate escape", R"(["\ud800"])"},
        {"raw control character", QByteArray("[\"a\x01\"]")},
        {"real beyond double", "[1e400]"},
        {"too deep", QByteArray(100000, '[') + QByteArray(100000, ']')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both entry points must agree on each input: parseJson throws and tryParseJson returns
        // nothing.
        EXPECT_THROW(parseJson(c.bytes), JsonParseError);
        EXPECT_EQ(tryParseJson(c.bytes), std::nullopt);
    }
    try {
        parseJson(R"({"a": )");
    } catch (const JsonParseError& e) {
        // The message uses its own wording and must not let the prefix of nlohmann's exceptions
        // through.
        EXPECT_NE(std::string(e.what()).find("invalid JSON"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("[json.exception"), std::string::npos) << e.what();
    }
}

// Uses nlohmann's parser as the reference for documents that both accept, among them repeated
// keys, empty keys, an escaped NUL in a key, and the integers on either side of the int64 limits.
TEST(JsonParse, ReadsAsNlohmannsParserDoes)
{
    const char* const documents[] = {
        R"({"b":1,"a":{"c":[true,false,null],"d":"x"},"b":2,"e":{"f":1,"f":[2]}})",
        R"([-0,0,-0.0,1E3,2.5e-3,-9223372036854775808,9223372036854775808,1e308])",
        R"({"":"","\u0000k":"\/\b\f\n\r\t\"\\","\ud83d\ude00":"\u00e9"})",
        " \t\r\n [ { } , [ ] , \"\" ] \n ",
        R"("alone")",
        "12",
        R"([[[[{"deep":[[[]]]}]]]])",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        const Json ours = parseJson(QByteArray(text));
        const Json theirs = Json::parse(text);
        // Equality alone is not enough, because nlohmann compares numbers across types and takes 1
        // and 1.0 as equal. The dumps below tell them apart.
        EXPECT_EQ(ours, theirs);
        EXPECT_EQ(dumpJson(ours), dumpJson(theirs)); // the same key order
    }
    // A key given twice keeps its first place and takes the last value.
    EXPECT_EQ(dumpJson(parseJson(R"({"a":1,"b":2,"a":{"x":3}})")), R"({"a":{"x":3},"b":2})");
    // 512 levels are read, one more is refused.
    EXPECT_TRUE(tryParseJson(QByteArray(512, '[') + QByteArray(512, ']')).has_value());
    EXPECT_FALSE(tryParseJson(QByteArray(513, '[') + QByteArray(513, ']')).has_value());
}

TEST(JsonParse, AcceptsBomAndNesting)
{
    // The three bytes EF BB BF are a UTF-8 byte order mark and are skipped before the document
    // starts.
    EXPECT_EQ(parseJson("\xEF\xBB\xBF{\"a\":1}"), Json::parse(R"({"a":1})"));
    const QByteArray deep = QByteArray(200, '[') + QByteArray(200, ']');
    EXPECT_TRUE(tryParseJson(deep).has_value());
    const Json text = parseJson(R"(["\u00e9\ud83d\ude00\u2028"])");
    EXPECT_EQ(dumpJson(text), "[\"\xC3\xA9\xF0\x9F\x98\x80\xE2\x80\xA8\"]");
}

} // namespace
} // namespace tavora
