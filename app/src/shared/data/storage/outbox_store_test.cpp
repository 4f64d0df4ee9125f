/*
 * Checks the outbox store against real files in a temporary folder: marks and their confirmations,
 * a restart, files that cannot be parsed, and claims. The tests reach the store through the hub by
 * path and wait for each task before going on, so a step sees the file work of the steps before
 * it. A second hub on the same path plays a restarted process, because it has to read its entries
 * from the file.
 */
#include "src/shared/data/storage/outbox_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using test::await;

class OutboxStoreTest : public ::testing::Test {
protected:
    // The fixture does not create the outbox folder, so the first mark has to make it.
    QString path() const { return m_dir.path() + QStringLiteral("/outbox/notes.json"); }
    OutboxStore& store() { return OutboxStore::of(m_hub, path()); }

    // Makes a merge that ignores the current entry and puts data in its place.
    static OutboxStore::Merge setting(Json data)
    {
        return [data](const std::optional<OutboxEntry>&) { return data; };
    }

    QStringList keysOf(const QString& user)
    {
        QStringList keys;
        for (const OutboxEntry& entry : await(store().pending(user)))
            keys << entry.key;
        return keys;
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, while the folder still exists.
    LibraryFileHub m_hub;
};

// An entry stays until the confirmation of its latest mark, per user, across a restart.
TEST_F(OutboxStoreTest, AnEntryStaysUntilItsLatestMarkIsConfirmed)
{
    EXPECT_TRUE(keysOf(QStringLiteral("ada")).isEmpty()); // no file yet
    const qint64 first = await(store().mark("n1", "ada", setting(Json{{"v", 1}})));
    await(store().mark("n2", "bob", setting(Json{{"v", 1}})));
    // This merge sees the entry as the first mark left it, so a second mark builds on the stored
    // data.
    const qint64 second =
        await(store().mark("n1", "ada", [](const std::optional<OutboxEntry>& current) {
            EXPECT_TRUE(current && current->data == Json({{"v", 1}}));
            return Json{{"v", 2}};
        }));
    EXPECT_GT(second, first);
    EXPECT_EQ(keysOf("ada"), QStringList{"n1"});
    EXPECT_EQ(keysOf("bob"), QStringList{"n2"});

    // The older mark's confirmation leaves the newer one.
    await(store().drop("n1", first));
    ASSERT_TRUE(await(store().find("n1")).has_value());
    EXPECT_EQ(await(store().find("n1"))->data, Json({{"v", 2}}));

    // Another process start reads the same entries, and numbers on from them.
    LibraryFileHub restarted;
    OutboxStore& again = OutboxStore::of(restarted, path());
    EXPECT_EQ(await(again.pending("ada")).size(), 1);
    // The new store has handed out no number itself, so a seq above second has to come from what
    // the file holds.
    EXPECT_GT(await(again.mark("n3", "ada", setting(Json::object()))), second);
    // Now the seq is that of the latest mark, so the entry goes; n3 goes because its settle
    // returns nothing.
    await(again.drop("n1", second));
    await(again.settle("n3", [](const OutboxEntry&) { return std::nullopt; }));
    EXPECT_TRUE(await(again.pending("ada")).isEmpty());
    EXPECT_EQ(await(again.pending("bob")).size(), 1);
}

// A file that cannot be understood is kept aside, never written over; its place starts empty.
TEST_F(OutboxStoreTest, AnUnreadableFileIsKeptAsideAndNotOverwritten)
{
    // A truncated object, valid JSON with an array at the top, and bytes that are not UTF-8.
    for (const QByteArray& bytes :
         {QByteArray("{\"entries\":[{\"key\":"), QByteArray("[1,2]"), QByteArray("\xff\xfe")}) {
        SCOPED_TRACE(bytes.toStdString());
        // Clears the last round's files, or the count of files set aside would grow past one.
        QDir(m_dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/outbox")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        await(store().mark("n1", "ada", setting(Json::object())));
        EXPECT_EQ(keysOf("ada"), QStringList{"n1"});
        const QStringList aside = QDir(m_dir.path() + QStringLiteral("/outbox"))
                                      .entryList({QStringLiteral("notes.json.unreadable-*")});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(m_dir.path() + QStringLiteral("/outbox/") + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
    }
}

// Claims are counted and shared by every user of the same file.
TEST_F(OutboxStoreTest, ClaimsAreCountedAndSharedPerFile)
{
    OutboxStore& one = store();
    // The same file spelled differently must give the same store, or claims would not be shared.
    OutboxStore& other =
        OutboxStore::of(m_hub, m_dir.path() + QStringLiteral("/outbox/../outbox/notes.json"));
    EXPECT_EQ(&one, &other);
    EXPECT_NE(&one, &OutboxStore::of(m_hub, m_dir.path() + QStringLiteral("/maps.json")));
    QStringList released;
    QObject::connect(&one, &OutboxStore::released, [&](const QString& key) { released << key; });
    one.claim("n1");
    other.claim("n1");
    one.release("n1");
    EXPECT_TRUE(one.isClaimed("n1"));
    other.release("n1");
    EXPECT_FALSE(one.isClaimed("n1"));
    EXPECT_EQ(released, QStringList{"n1"});
    one.release("n1"); // an extra release is nothing
    EXPECT_EQ(released, QStringList{"n1"});
}

} // namespace
} // namespace tavora
