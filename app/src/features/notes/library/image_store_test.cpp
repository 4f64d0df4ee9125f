/*
 * Exercises the image store and the app settings against real files in a temporary directory made
 * anew for each test. The fixture builds the store over a documents folder in that directory with
 * a clock that stands still, and a derived fixture adds a settings object over the same clock and
 * folder. The tests write through the public calls, then read back through the same object or
 * straight from the disk, so that both the returned paths and the bytes are checked. Log output is
 * captured where a read must stay silent or must report a certain failure.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app_settings.h"
#include "image_store.h"
#include "src/core/clock.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

class ImageStoreTest : public ::testing::Test {
protected:
    // The members are built before this runs, so the store exists even when the directory could
    // not be made; the fatal assertion then keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Puts the file beside the documents folder, not in it, so that it stands for a file the
    // library does not own. The open check is an EXPECT because gtest's fatal assertions need a
    // function returning void. The bytes are flushed when the QFile closes on return.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The order of these members matters: docs takes its path from dir, and store is built from
    // clock and docs. Destruction runs backwards, so the directory goes last.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock; // never moves: ids made one after another would clash
    ImageStore store{clock, docs};
};

TEST_F(ImageStoreTest, ReferencesThatAreNoLocalFilesReadAsNothing)
{
    LogCapture log;
    EXPECT_EQ(store.readBytes(QString()), std::nullopt);
    EXPECT_EQ(store.readBytes(QStringLiteral("https://example.com/a.png")), std::nullopt);
    EXPECT_EQ(store.readBytes(QStringLiteral("http://example.com/a.png")), std::nullopt);
    // Null and remote references are ordinary input, so nothing may have been logged up to here;
    // the blob read that follows does log.
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(store.readBytes(QStringLiteral("blob:abc")), std::nullopt);
    EXPECT_TRUE(log.has(QStringLiteral("[ImageStore] blob read failed: Web persistence backend is "
                                       "not available on this platform")));
    EXPECT_EQ(ImageStore::blobId(QStringLiteral("blob:abc")), QStringLiteral("abc"));
    EXPECT_EQ(store.readBytes(dir.path() + QStringLiteral("/missing.png")), std::nullopt);
    EXPECT_EQ(store.readBytes(write(QStringLiteral("x.png"), "png")), QByteArray("png"));
}

TEST_F(ImageStoreTest, StoredBytesGetFilesOfTheirOwnInTheLibrary)
{
    const QString first = store.storeBytes("one", QStringLiteral("jpg"));
    const QString second = store.storeBytes("two", QStringLiteral("jpg"));
    // Both calls share the extension and the clock time, so a name made from these alone would let
    // the second image replace the first.
    EXPECT_NE(first, second);
    EXPECT_EQ(store.readBytes(first), QByteArray("one"));
    EXPECT_EQ(store.readBytes(second), QByteArray("two"));
    for (const QString& path : {first, second}) {
        EXPECT_EQ(QFileInfo(path).path(),
                  docs + QStringLiteral("/pages_documents/imported_assets"));
        EXPECT_TRUE(path.endsWith(QStringLiteral(".jpg")));
    }
    // An extension cannot lead elsewhere.
    const QString odd = store.storeBytes("x", QStringLiteral("/../../x"));
    EXPECT_EQ(QFileInfo(odd).path(), store.assetsDir());
    EXPECT_TRUE(odd.endsWith(QStringLiteral(".x")));
}

TEST_F(ImageStoreTest, ImportedNamesAreCleanedBehindTheImageId)
{
    const QString path = store.storeImportedAsset("bytes", QStringLiteral("my photo (1).png"));
    EXPECT_EQ(QFileInfo(path).path(), store.assetsDir());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("img-")));
    // The space and both parentheses each turn into an underscore while the dot stays: "my photo
    // (1).png" ends up as "my_photo__1_.png" behind the id.
    EXPECT_TRUE(path.endsWith(QStringLiteral("_my_photo__1_.png")));
    EXPECT_EQ(store.readBytes(path), QByteArray("bytes"));
    const QString escaping = store.storeImportedAsset("b", QStringLiteral("../../../etc/passwd"));
    // QFileInfo::path() gives the part before the last slash, so a slash surviving from the name
    // would make this comparison fail.
    EXPECT_EQ(QFileInfo(escaping).path(), store.assetsDir());
    EXPECT_NE(store.storeImportedAsset("c", QStringLiteral("a.png")),
              store.storeImportedAsset("d", QStringLiteral("a.png")));
}

TEST_F(ImageStoreTest, PickedFilesAreCopiedIntoTheLibrary)
{
    const QString picked = write(QStringLiteral("holiday.png"), "picked");
    // Without bytes the content has to come from the path, and the picked file's own name is kept
    // at the end of the new one.
    const auto kept = store.storePicked(std::nullopt, QStringLiteral("png"), picked);
    ASSERT_TRUE(kept);
    EXPECT_NE(*kept, picked);
    EXPECT_EQ(QFileInfo(*kept).path(), store.assetsDir());
    EXPECT_TRUE(kept->endsWith(QStringLiteral("_holiday.png")));
    // The note keeps its image when the picked file goes away.
    QFile::remove(picked);
    EXPECT_EQ(store.readBytes(*kept), QByteArray("picked"));

    const auto fromBytes = store.storePicked(QByteArray("raw"), QStringLiteral("gif"), QString());
    ASSERT_TRUE(fromBytes);
    EXPECT_EQ(QFileInfo(*fromBytes).path(), store.assetsDir());
    EXPECT_EQ(store.readBytes(*fromBytes), QByteArray("raw"));
    // Two ways of having nothing to store: neither bytes nor a path, and a path whose file was
    // removed above.
    EXPECT_EQ(store.storePicked(std::nullopt, QStringLiteral("png"), QString()), std::nullopt);
    EXPECT_EQ(store.storePicked(std::nullopt, QStringLiteral("png"), picked), std::nullopt);
}

class AppSettingsTest : public ImageStoreTest {
protected:
    QString file() const { return docs + QStringLiteral("/app_settings.json"); }
    AppSettings settings{clock, docs};
};

TEST_F(AppSettingsTest, OnlyBooleansAreSettings)
{
    EXPECT_EQ(settings.getBool(QStringLiteral("showBlockHandles")), std::nullopt);
    EXPECT_TRUE(settings.setBool(QStringLiteral("showBlockHandles"), false));
    EXPECT_TRUE(settings.setBool(QStringLiteral("appTutorialShown"), true));
    // An empty optional does not equal false, so this also tells a setting switched off from one
    // never set.
    EXPECT_EQ(settings.getBool(QStringLiteral("showBlockHandles")), false);
    EXPECT_EQ(settings.getBool(QStringLiteral("appTutorialShown")), true);
    // The exact bytes pin down compact output in the order of setting: sorted keys would put
    // appTutorialShown first.
    EXPECT_EQ(contentOf(file()),
              QByteArray("{\"showBlockHandles\":false,\"appTutorialShown\":true}"));

    // Rewrites the file behind the settings object, which must then answer from the new content
    // and not from the true it stored a moment ago. Neither the text "yes" nor the number 1 may be
    // converted to a boolean.
    QFile out(file());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write("{\"floatKbTipShown\":\"yes\",\"appTutorialShown\":1}");
    out.close();
    EXPECT_EQ(settings.getBool(QStringLiteral("floatKbTipShown")), std::nullopt);
    EXPECT_EQ(settings.getBool(QStringLiteral("appTutorialShown")), std::nullopt);
}

TEST_F(AppSettingsTest, ACorruptFileReadsAsNoSettingsAndIsKeptAside)
{
    // Opening a QFile for writing creates no missing parent folders, so the folder has to be there
    // first.
    QDir().mkpath(docs);
    QFile out(file());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("{\"showBlockHandles\":tr");
    out.close();

    LogCapture log;
    EXPECT_EQ(settings.getBool(QStringLiteral("showBlockHandles")), std::nullopt);
    EXPECT_TRUE(log.hasStart(QStringLiteral("[Settings] read error: ")));
    EXPECT_TRUE(settings.setBool(QStringLiteral("floatKbTipShown"), true));
    // Only the new key is there: nothing is salvaged from the broken text.
    EXPECT_EQ(contentOf(file()), QByteArray("{\"floatKbTipShown\":true}"));
    const QStringList kept =
        QDir(docs).entryList({QStringLiteral("app_settings.json.unreadable-*")}, QDir::Files);
    // Fatal, because the next line indexes the list. One read and one write together must leave a
    // single copy, with its bytes unchanged.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(contentOf(docs + u'/' + kept[0]), QByteArray("{\"showBlockHandles\":tr"));
}

} // namespace
} // namespace tavora::notes
