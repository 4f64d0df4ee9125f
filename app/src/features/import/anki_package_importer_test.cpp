/*
 * Runs the importer on packages written to disk by each test and checks the cards, the stored
 * attachments or the message that comes out. A test writes `package`, then calls import() when it
 * expects cards or failure() when it expects a refusal; both use the fixture's repository and
 * temporary root. Many tests then look at leftInTemp(), since the importer has to remove its
 * folder after a success and after an error alike. Limits are lowered to a package's size, so no
 * test needs a huge file.
 */
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include "anki_package_fixture.h"
#include "anki_package_importer.h"
#include "src/shared/data/flash_repository_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

using import::AnkiCardData;
using import::AnkiImportLimits;

// `package` can be rewritten and imported again within one test, because the importer opens the
// file anew on each call.
class AnkiImportTest : public FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        package = dir.filePath(u"deck.apkg"_s);
    }

    // An import error is not caught here, so a test that expects one calls failure() instead.
    QList<AnkiCardData> import(const AnkiImportLimits& limits = {})
    {
        return await(import::importAnkiFile(package, repo(), tempRoot(), limits));
    }

    // The message the import failed with; empty when it succeeded.
    QString failure(const AnkiImportLimits& limits = {})
    {
        // The task is passed as a parameter and not captured: parameters move into the coroutine's
        // frame, while captures would stay in the lambda object.
        return await([](QCoro::Task<QList<AnkiCardData>> running) -> QCoro::Task<QString> {
            try {
                co_await std::move(running);
            } catch (const std::exception& error) {
                co_return QString::fromUtf8(error.what());
            }
            co_return QString();
        }(import::importAnkiFile(package, repo(), tempRoot(), limits)));
    }

    QString tempRoot() const { return paths.temp; }
    // The importer's folders are called "anki_" plus random characters, so one left behind shows
    // up in this listing.
    QStringList leftInTemp() const
    {
        return QDir(tempRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QString package;
};

TEST_F(AnkiImportTest, NotesBecomeCardsWithTheirMediaOnTheirSides)
{
    // Six notes give four cards. The note with a single field is skipped, and the one whose two
    // files are missing ends with neither text nor attachments and is dropped. The third field of
    // the first note is ignored.
    writeAnkiPackage(
        package,
        {.notes = {{u"Bonjour"_s, u"Hello"_s, u"extra"_s},
                   {u"only one field"_s},
                   {u"<b>der</b> Hund [sound:hund.mp3]"_s, u"the dog<br><img src=\"dog.png\">"_s},
                   {u"[sound:gone.mp3]"_s, u"<IMG SRC=\"unlisted.png\">"_s},
                   {u"Katze [sound:hund.mp3]"_s, u"cat"_s},
                   {u"two<div>lines</div>"_s, u"&amp;lt;"_s}},
         .media = {{u"hund.mp3"_s, "ID3 sound"}, {u"dog.png"_s, pngBytes()}}});
    const QList<AnkiCardData> cards = import();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[0].question, u"Bonjour"_s);
    EXPECT_EQ(cards[0].answer, u"Hello"_s);
    EXPECT_TRUE(cards[0].attachments.isEmpty());

    EXPECT_EQ(cards[1].question, u"der Hund"_s);
    EXPECT_EQ(cards[1].answer, u"the dog"_s);
    ASSERT_EQ(cards[1].attachments.size(), 2);
    // Question media are collected before answer media, so the sound is at index 0 and the picture
    // at index 1.
    EXPECT_EQ(cards[1].attachments[0].type, AttachmentType::audio);
    EXPECT_EQ(cards[1].attachments[0].side, AttachmentSide::question);
    // The label is the name written in the note, not the "media_0" style name used while
    // unpacking.
    EXPECT_EQ(cards[1].attachments[0].label, u"hund.mp3"_s);
    EXPECT_EQ(cards[1].attachments[1].type, AttachmentType::image);
    EXPECT_EQ(cards[1].attachments[1].side, AttachmentSide::answer);
    // The unpacked files are gone once the import returns, so an attachment has to point to a copy
    // in the app's own folder.
    for (const CardAttachment& attachment : cards[1].attachments) {
        EXPECT_TRUE(attachment.path.startsWith(paths.appSupport)) << attachment.path.toStdString();
        EXPECT_TRUE(QFileInfo::exists(attachment.path));
    }

    // A file used twice is stored twice.
    EXPECT_EQ(cards[2].question, u"Katze"_s);
    ASSERT_EQ(cards[2].attachments.size(), 1);
    // The archive entry is unpacked once and its file reused, but saveAttachment() runs for each
    // card, which gives each its own path.
    EXPECT_NE(cards[2].attachments[0].path, cards[1].attachments[0].path);
    EXPECT_EQ(cards[3].question, u"two\nlines"_s);
    EXPECT_EQ(cards[3].answer, u"&lt;"_s);
    EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(u", "_s).toStdString();
}

TEST_F(AnkiImportTest, MediaTheArchiveLacksOnlyCostTheAttachment)
{
    // The list maps "cat.mp3" to entry "7", which the archive does not hold, so the name is found
    // but the file is not.
    writeAnkiPackage(package, {.notes = {{u"Katze [sound:cat.mp3]"_s, u"cat"_s}},
                               .mediaList = QByteArray(R"({"7": "cat.mp3"})")});
    QList<AnkiCardData> cards = import();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].question, u"Katze"_s);
    EXPECT_TRUE(cards[0].attachments.isEmpty());

    // No media list at all: the text still comes through.
    writeAnkiPackage(
        package, {.notes = {{u"Katze [sound:cat.mp3]"_s, u"cat"_s}}, .mediaList = QByteArray()});
    // Without a list the map is empty, and the lookup already ends at the name.
    cards = import();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_TRUE(cards[0].attachments.isEmpty());
}

TEST_F(AnkiImportTest, TheCollectionIsChosenByItsName)
{
    // The newer name wins over the older one.
    writeAnkiPackage(package, {.notes = {{u"old"_s, u"one"_s}},
                               .extraEntries = {{u"collection.anki21"_s,
                                                 ankiCollection({{u"new"_s, u"one"_s}})}}});
    // Both collections are in the archive, yet only one is read: a single card, from the newer
    // name.
    QList<AnkiCardData> cards = import();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].question, u"new"_s);

    writeAnkiPackage(package,
                     {.notes = {{u"q"_s, u"a"_s}}, .collectionEntry = u"collection.anki21"_s});
    EXPECT_EQ(import().size(), 1);
}

TEST_F(AnkiImportTest, PackagesThatCannotBeReadAreRefusedWithAMessage)
{
    const QString newer = u"This deck uses Anki's newer format. In Anki, re-export the deck with "
                          u"\"Support older Anki versions\" enabled, then try again."_s;
    struct Case {
        const char* what;
        AnkiPackageSpec spec;
        QString message;
    };
    // The placeholder holds a usable note, so looking for the older name first would import one
    // card instead of giving the message. The few bytes stored as "collection.anki21b" are not
    // unpacked; the entry's name is enough for the refusal.
    const QList<Case> cases = {
        {"only the compressed collection", {.collectionEntry = u"collection.anki21b"_s}, newer},
        // Newer exports also carry a placeholder under the older name.
        {"compressed collection beside a placeholder",
         {.notes = {{u"Please update to the latest Anki version"_s, u""_s}},
          .extraEntries = {{u"collection.anki21b"_s, "zstd"}}},
         newer},
        {"no collection",
         {.collectionEntry = QString()},
         u"No Anki database found inside the .apkg file."_s},
        {"a collection that is not a database",
         {.collectionEntry = QString(), .extraEntries = {{u"collection.anki2"_s, "garbage"}}},
         u"The Anki database inside the package is damaged or not a collection."_s},
        {"a media list that is not an object of names",
         {.notes = {{u"q"_s, u"a"_s}}, .mediaList = QByteArray("[1, 2]")},
         u"The package's media list is not valid."_s},
    };
    for (const Case& c : cases) {
        writeAnkiPackage(package, c.spec);
        EXPECT_EQ(failure(), c.message) << c.what;
        // The temporary folder is made before the package is opened, so even the earliest refusal
        // has one to remove.
        EXPECT_TRUE(leftInTemp().isEmpty()) << c.what;
    }

    // Truncating matters, as the file still holds the last case's valid archive.
    QFile notZip(package);
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly | QIODevice::Truncate));
    notZip.write("just text");
    notZip.close();
    EXPECT_EQ(failure(), u"The file is not a valid ZIP archive."_s);
    package = dir.filePath(u"absent.apkg"_s);
    EXPECT_EQ(failure(), u"The file could not be opened."_s);
}

TEST_F(AnkiImportTest, ACollectionWithoutARealNotesTableIsRefused)
{
    // A view named "notes" would run the stranger's query; it is refused before reading.
    QTemporaryDir work;
    const QString dbPath = work.filePath(u"c"_s);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath).constData(), &db), SQLITE_OK);
    execOrFail(db, "CREATE TABLE col (id integer primary key)");
    // The recursion has no end condition, so reading this view would go on producing rows. Each
    // row joins two fields with character 31, the separator the importer splits at, so they would
    // pass as ordinary notes.
    execOrFail(db, "CREATE VIEW notes AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                   "FROM r) SELECT 'a' || char(31) || 'b' AS flds FROM r");
    sqlite3_close(db);
    QFile file(dbPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // With the fixture's own collection left out, the name "collection.anki2" is free for this
    // database.
    writeAnkiPackage(package, {.collectionEntry = QString(),
                               .extraEntries = {{u"collection.anki2"_s, file.readAll()}}});
    EXPECT_EQ(failure(), u"The Anki database inside the package has no notes table."_s);
}

// Everything unpacked lands in the temporary folder: each part has its own budget there, and a
// refused import leaves nothing behind.
TEST_F(AnkiImportTest, ZipBombsAndHugeDecksStopWithAClearMessage)
{
    // Highly compressible: a few kilobytes in the archive, 1.5 MB of media unpacked, over two
    // files that each fit alone; the second note uses the first note's file again.
    const QByteArray clip(768 * 1024, 'z');
    const QList<QStringList> notes = {{u"q [sound:one.mp3]"_s, u"a"_s},
                                      {u"q [sound:one.mp3]"_s, u"b"_s},
                                      {u"q [sound:two.mp3]"_s, u"c"_s}};
    writeAnkiPackage(package,
                     {.notes = notes, .media = {{u"one.mp3"_s, clip}, {u"two.mp3"_s, clip}}});
    // Makes sure the package really is small while packed, so that the refusals below come from
    // the unpacked sizes.
    ASSERT_LT(QFileInfo(package).size(), 64 * 1024);
    // Measured on a collection with the same notes, so the database limits below follow the
    // fixture's real size.
    const qint64 databaseBytes = ankiCollection(notes).size();
    // Each case lowers one limit. For the media, the first clip takes 786,432 of 1,048,576 bytes
    // and leaves 262,144, so the second is refused on its declared size. Sizes in messages are
    // rounded up to whole megabytes, which is why half of a small database reads as 1 MB. The
    // package has four entries: the collection, two clips and the media list, so a cap of 2 stops
    // it at the first opening.
    const struct {
        const char* what;
        std::function<void(AnkiImportLimits&)> set;
        QString message;
    } cases[] = {
        {"media past their budget", [](AnkiImportLimits& l) { l.maxMediaBytes = 1024 * 1024; },
         u"The deck's media unpack to more than 1 MB and were not imported."_s},
        {"a database past its budget",
         [&](AnkiImportLimits& l) { l.maxDatabaseBytes = databaseBytes / 2; },
         u"The deck's database unpacks to more than 1 MB and was not imported."_s},
        {"a media list past its budget", [](AnkiImportLimits& l) { l.maxMediaListBytes = 8; },
         u"The package's media list is too large."_s},
        {"too many entries", [](AnkiImportLimits& l) { l.maxEntries = 2; },
         u"The archive holds more than 2 files and was not opened."_s},
    };
    for (const auto& c : cases) {
        // Fresh limits for each case, so a lowered value does not carry over to the next.
        AnkiImportLimits limits;
        c.set(limits);
        EXPECT_EQ(failure(limits), c.message) << c.what;
        EXPECT_TRUE(leftInTemp().isEmpty()) << c.what;
    }

    // Within the budgets the same deck imports: a file used twice is unpacked once.
    AnkiImportLimits enough;
    // Exactly two clips, 1,572,864 bytes. A part that fills its budget to the last byte is still
    // accepted, but unpacking "one.mp3" a second time would go past it.
    enough.maxMediaBytes = 2 * clip.size();
    enough.maxDatabaseBytes = databaseBytes * 2;
    const QList<AnkiCardData> cards = import(enough);
    ASSERT_EQ(cards.size(), 3);
    for (const AnkiCardData& card : cards)
        EXPECT_EQ(card.attachments.size(), 1);
    EXPECT_TRUE(leftInTemp().isEmpty());

    writeAnkiPackage(package, {.notes = {{u"1"_s, u"a"_s}, {u"2"_s, u"b"_s}, {u"3"_s, u"c"_s}}});
    AnkiImportLimits fewNotes;
    // One note fewer than the package holds; the message names the limit, not the number of notes
    // found.
    fewNotes.collection.maxNotes = 2;
    EXPECT_EQ(failure(fewNotes), u"The deck holds more than 2 notes and was not imported."_s);
    QList<QStringList> many;
    // Enough rows that reading them takes more work than the single block allowed below.
    for (int index = 0; index < 2000; ++index)
        many.append({QString::number(index), u"answer"_s});
    writeAnkiPackage(package, {.notes = many});
    // `maxNotes` keeps its default here, so the refusal comes from the work limit and not from the
    // number of notes.
    AnkiImportLimits littleWork;
    littleWork.collection.maxStepBlocks = 1;
    EXPECT_EQ(failure(littleWork),
              u"The Anki database inside the package took too long to read."_s);
}

TEST_F(AnkiImportTest, TwoImportsAtOnceKeepTheirOwnFolders)
{
    writeAnkiPackage(package,
                     {.notes = {{u"q [sound:s.mp3]"_s, u"a"_s}}, .media = {{u"s.mp3"_s, "sound"}}});
    // A QCoro task starts running when it is called, so the second import begins before the first
    // has been awaited.
    auto first = import::importAnkiFile(package, repo(), tempRoot());
    auto second = import::importAnkiFile(package, repo(), tempRoot());
    const QList<AnkiCardData> a = await(std::move(first));
    const QList<AnkiCardData> b = await(std::move(second));
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    // A file that cannot be copied is dropped without an error, so a count of 0 here would be the
    // sign that one import had removed the other's files.
    EXPECT_EQ(a[0].attachments.size(), 1);
    EXPECT_EQ(b[0].attachments.size(), 1);
    EXPECT_TRUE(leftInTemp().isEmpty());
}

} // namespace
} // namespace tavora::test
