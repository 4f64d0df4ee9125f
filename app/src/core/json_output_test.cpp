/*
 * Holds JsonOutput to dumpJson's output, byte for byte. Texts go through three writers, the UTF-16
 * and UTF-8 overloads of string and appendJsonString, and have to come out the same from each.
 * Other values are written one after another and compared with a dumped array. The last test uses
 * tiny blocks to check that splitting the output into pieces loses nothing and that the object can
 * be used again after it is emptied.
 */
#include "src/core/json_output.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

#include "src/core/json.h"

namespace tavora {
namespace {

std::string written(const QString& text)
{
    JsonOutput out;
    out.string(text);
    return out.take();
}

std::string writtenUtf8(const std::string& text)
{
    JsonOutput out;
    // The explicit string_view selects the UTF-8 overload.
    out.string(std::string_view(text));
    return out.take();
}

// Builds a string from raw UTF-16 units, which allows lone surrogates. QString copies them, so the
// list need not outlive the call.
QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar*>(list.begin()), qsizetype(list.size()));
}

// Texts around every case of the escaping and the UTF-8 encoding, at every offset from the
// start of a vector chunk.
std::vector<QString> trickyTexts()
{
    // In {D83D, D83D, DE00} the first unit is alone and becomes "?", while the other two form a
    // pair. {D800, DC00} and {DBFF, DFFF} are the lowest and highest pairs, U+10000 and U+10FFFF.
    // 0x0080, 0x07FF and 0x0800 lie where the encoding changes between one, two and three bytes.
    std::vector<QString> texts = {QString(),
                                  QStringLiteral("plain"),
                                  QStringLiteral("quote \" and backslash \\"),
                                  QStringLiteral("Straße, 中文, 📚 and 🙂"),
                                  QStringLiteral("\x7F del"),
                                  units({0xD83D}),
                                  units({0xDE00}),
                                  units({u'a', 0xD83D}),
                                  units({0xDE00, u'a'}),
                                  units({0xD83D, 0xD83D, 0xDE00}),
                                  units({0xD83D, u'x', 0xDE00}),
                                  units({0xDBFF, 0xDFFF}),
                                  units({0xD800, 0xDC00}),
                                  units({0xFFFF, 0xFFFE, 0x0800, 0x07FF, 0x0080})};
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    texts.push_back(controls);
    const QString specials[] = {QStringLiteral("\""),   QStringLiteral("\\"), QStringLiteral("\n"),
                                QString(QChar(0x01)),   QStringLiteral("é"),  QStringLiteral("中"),
                                QStringLiteral("🙂"), units({0xD83D})};
    for (const QString& special : specials) {
        // With 7 letters in front, the special character is the last of the first eight units;
        // with 8 it starts the second block. Going to 19 also crosses the 16-byte edge of the
        // UTF-8 scan.
        for (int at = 0; at < 20; ++at)
            texts.push_back(QString(at, u'a') + special + QString(20 - at, u'b'));
    }
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> any(0, 0xFFFF);
    for (int n = 0; n < 200; ++n) {
        QString text;
        // Lengths run from 0 to 63 in steps of 7, so most do not fill whole blocks of eight.
        const int length = pick(rng) * 7;
        // About seven in ten units are letters from a to j; the rest are arbitrary units,
        // surrogates included.
        for (int i = 0; i < length; ++i)
            text += pick(rng) < 7 ? QChar(u'a' + pick(rng)) : QChar(char16_t(any(rng)));
        texts.push_back(text);
    }
    return texts;
}

TEST(JsonOutput, WritesTextsAsDumpJsonDoes)
{
    for (const QString& text : trickyTexts()) {
        const std::string expected = dumpJson(toJson(text));
        EXPECT_EQ(written(text), expected) << expected;
        // toStdString has already turned lone surrogates into "?", so the UTF-8 writers are
        // expected to match the same text.
        EXPECT_EQ(writtenUtf8(text.toStdString()), expected) << expected;
        // The leading x shows that the function appends and keeps what was there.
        std::string appended = "x";
        appendJsonString(appended, text.toStdString());
        EXPECT_EQ(appended, "x" + expected);
    }
}

TEST(JsonOutput, WritesOtherValuesAsDumpJsonDoes)
{
    JsonOutput out;
    Json array = Json::array();
    // Adds the comma and records the expected value, so it has to be called before the value
    // itself is written. The comma depends on out being non-empty, which is why the brackets are
    // added only at the end.
    const auto add = [&](const Json& value) {
        if (out.size() > 0)
            out.raw(',');
        array.push_back(value);
    };
    for (const std::int64_t n :
         {std::int64_t(0), std::int64_t(-1), std::int64_t(4294967295),
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        add(n);
        out.integer(n);
    }
    for (const double d : {0.0, -0.0, 1.0, 0.1, 1e21, 1.5e-7, -123.456}) {
        add(d);
        out.real(d);
    }
    // NaN and infinity must both appear as null.
    for (const double d : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        add(Json(d));
        out.real(d);
    }
    add(true);
    out.boolean(true);
    add(false);
    out.boolean(false);
    add(Json());
    out.null();
    LocalZoneCache zone;
    for (const Timestamp& time :
         {Timestamp::fromMicrosecondsSinceEpoch(1'714'550'400'123'456, false),
          Timestamp::fromMicrosecondsSinceEpoch(1'714'550'400'123'000, true),
          Timestamp::fromMicrosecondsSinceEpoch(-62'167'219'200'000'001, true)}) {
        add(toJson(time.toIsoText()));
        out.time(time, zone);
    }
    EXPECT_EQ("[" + out.take() + "]", dumpJson(array));
}

TEST(JsonOutput, KeepsLongTextInBlocks)
{
    JsonOutput out(64);
    std::string expected = "[";
    out.raw('[');
    // Each ü is two bytes, but room is asked for 6 per unit plus 18. At i = 8 that is 66, more
    // than a block of 64, so a block of 66 is made. The text uses 18 bytes and the comma one; i =
    // 9 then asks for 72 with 47 left, so the block is cut to 19 bytes and put aside.
    for (int i = 0; i < 100; ++i) {
        const QString text(i, u'ü');
        if (i > 0) {
            out.raw(',');
            expected += ',';
        }
        out.string(text);
        expected += dumpJson(toJson(text));
    }
    out.raw(']');
    expected += ']';
    // Read before takePieces, which resets the count.
    EXPECT_EQ(out.size(), expected.size());
    const std::vector<std::string> pieces = out.takePieces();
    EXPECT_GT(pieces.size(), 10u);
    std::string joined;
    for (const std::string& piece : pieces)
        joined += piece;
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(out.size(), 0u);
    // Writing again must start a new block, with nothing left over from the text already taken.
    out.raw("x");
    EXPECT_EQ(out.take(), "x");
}

} // namespace
} // namespace tavora
