/*
 * Checks the key rules and the path join separately. The first test runs a table of keys through
 * objectKeyProblem and compares only whether a problem came back, not its wording. The second
 * calls objectPath directly, with keys the checker would refuse, so that the join is shown to hold
 * without it.
 */
#include "storage_keys.h"

#include <gtest/gtest.h>

namespace tavora::backend {
namespace {

// One row of the table; `name` is printed when the row fails, since the key itself may hold
// unprintable characters.
struct KeyCase {
    const char* name;
    QString key;
    bool accepted;
};

// `count` segments of `size` copies of `c`.
QString segments(int count, qsizetype size, QChar c)
{
    return QStringList(count, QString(size, c)).join(QLatin1Char('/'));
}

TEST(StorageKeysTest, KeysThatCouldLeaveTheirBucketAreRefused)
{
    // Five segments of 204 bytes and their slashes fill a key exactly.
    const QString longest = segments(5, 204, QLatin1Char('k'));
    // The limits are met from both sides. "longest" is 5 * 204 + 4 = 1024 bytes, and one more "k"
    // makes 1025 while its last segment, at 205 bytes, stays within 255, so the key limit alone
    // refuses it. "ü" takes two bytes: 5 * 102 * 2 + 4 is 1024 again, and the extra one makes 1026
    // bytes in only 515 characters. Change these numbers together with the constants in the
    // header.
    const QList<KeyCase> cases{
        {"plain", QStringLiteral("deck/card/front.png"), true},
        {"single file", QStringLiteral("file.txt"), true},
        {"dots inside a name", QStringLiteral("a/..b/c..d/.hidden"), true},
        {"spaces and unicode", QStringLiteral("a/b c/ü.png"), true},
        {"percent that decodes to nothing odd", QStringLiteral("a/100%25.png"), true},
        {"longest", longest, true},
        {"longest segment", QStringLiteral("a/") + QString(kMaxKeySegmentBytes, QLatin1Char('k')),
         true},
        {"empty", QString(), false},
        {"parent", QStringLiteral("../x"), false},
        {"parent in the middle", QStringLiteral("a/../../b"), false},
        {"current", QStringLiteral("a/./b"), false},
        {"trailing parent", QStringLiteral("a/.."), false},
        {"empty segment", QStringLiteral("a//b"), false},
        {"trailing slash", QStringLiteral("a/b/"), false},
        {"absolute", QStringLiteral("/etc/passwd"), false},
        {"backslash", QStringLiteral("a\\..\\b"), false},
        {"NUL", QStringLiteral("a/b") + QChar(0) + QStringLiteral("c"), false},
        {"newline", QStringLiteral("a/b\nc"), false},
        {"delete", QStringLiteral("a/b\x7f"), false},
        {"C1 control", QStringLiteral("a/b") + QChar(0x85), false},
        {"encoded parent", QStringLiteral("%2e%2e/x"), false},
        {"encoded parent upper case", QStringLiteral("a/%2E%2E/b"), false},
        {"encoded slash", QStringLiteral("a%2f..%2fb"), false},
        {"encoded backslash", QStringLiteral("a/%5c"), false},
        {"encoded NUL", QStringLiteral("a/%00"), false},
        {"too long", longest + QLatin1Char('k'), false},
        {"too long in UTF-8", segments(5, 102, QChar(0xfc)) + QChar(0xfc), false},
        {"segment too long", QString(kMaxKeySegmentBytes + 1, QLatin1Char('k')) + "/a", false},
        {"segment too long in UTF-8", QStringLiteral("a/") + QString(128, QChar(0xfc)), false},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure.
    for (const KeyCase& c : cases) {
        EXPECT_EQ(objectKeyProblem(c.key).isEmpty(), c.accepted) << c.name;
    }
}

TEST(StorageKeysTest, PathsStayBelowTheBucketFolder)
{
    const QString bucket = QStringLiteral("/data/storage/b");
    EXPECT_EQ(objectPath(bucket, QStringLiteral("d/c/f.png")),
              QStringLiteral("/data/storage/b/d/c/f.png"));
    EXPECT_EQ(objectPath(bucket + QLatin1Char('/'), QStringLiteral("f")),
              QStringLiteral("/data/storage/b/f"));
    // The checker refuses these first; the join still holds on its own.
    const QStringList escaping{QStringLiteral("../x"), QStringLiteral("a/../../x"),
                               QStringLiteral(".."), QStringLiteral("../b2/x"), QString()};
    // "../b2/x" is the case a bare prefix test would miss: it becomes "/data/storage/b2/x", which
    // starts with the bucket's path but not with that path and a slash. The empty key ends at the
    // bucket folder itself, which is no object.
    for (const QString& key : escaping) {
        EXPECT_TRUE(objectPath(bucket, key).isEmpty()) << key.toStdString();
    }
}

} // namespace
} // namespace tavora::backend
