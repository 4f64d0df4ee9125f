/*
 * Tests the digest functions against fixed results, and UUID text both as generated and as
 * hand-written good and bad shapes.
 */
#include "src/core/ids.h"

#include <QSet>
#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(Ids, Sha256OfKnownInputs)
{
    struct Case {
        QByteArray input;
        QString hex;
    };
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(sha256Hex(c.input), c.hex);
        // Comparing raw bytes as well shows that sha256 returns the digest itself and not its hex
        // text.
        EXPECT_EQ(sha256(c.input), QByteArray::fromHex(c.hex.toLatin1()));
    }
}

TEST(Ids, NewUuidsAreLowerCaseDistinctVersion4)
{
    // A set drops duplicates, so a single repeated id would leave fewer than 200 entries at the
    // end.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = newUuidV4();
        ASSERT_EQ(id.size(), 36);
        EXPECT_TRUE(isUuidText(id)) << id.toStdString();
        EXPECT_EQ(id, id.toLower());
        // Index 14 opens the third group (8 + 1 + 4 + 1) and index 19 the fourth, five characters
        // later.
        EXPECT_EQ(id[14], u'4');                                                  // version
        EXPECT_TRUE(QStringLiteral("89ab").contains(id[19])) << id.toStdString(); // variant
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(Ids, UuidTextShape)
{
    struct Case {
        QString text;
        bool valid;
    };
    // The bad shapes each break one rule: braces, no dashes, one digit too few or too many, a
    // wrong separator, a letter past f, and no text.
    const std::vector<Case> cases = {
        {"1b4e28ba-2fa1-41d2-883f-0016d3cca427", true},
        {"1B4E28BA-2FA1-41D2-883F-0016D3CCA427", true},
        {"{1b4e28ba-2fa1-41d2-883f-0016d3cca427}", false},
        {"1b4e28ba2fa141d2883f0016d3cca427", false},
        {"1b4e28ba-2fa1-41d2-883f-0016d3cca42", false},
        {"1b4e28ba-2fa1-41d2-883f-0016d3cca4277", false},
        {"1b4e28ba-2fa1-41d2-883f_0016d3cca427", false},
        {"1b4e28ba-2fa1-41d2-883f-0016d3cca42g", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUuidText(c.text), c.valid) << c.text.toStdString();
}

} // namespace
} // namespace tavora
