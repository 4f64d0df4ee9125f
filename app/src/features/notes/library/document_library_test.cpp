/*
 * Checks the document library against real files in a temporary folder, with a clock that moves
 * only when a test advances it. The fixture holds two libraries over one documents folder and one
 * file hub, so a test can write through one window, read through the other and compare both with
 * the bytes on disk. Tests about overlap start several tasks before awaiting the first of them.
 * The tests without the fixture check previews, the parsing of entries and the shapes of ids, and
 * need no files.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "document_library.h"
#include "src/core/clock.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;
using std::chrono::seconds;
using Folder = DocumentLibrary::Folder;

// No folder id means the root library. An empty id is a different value: it shares the root's
// directory but is recorded in the entry as an empty id.
const Folder kRoot = std::nullopt;

// Equal texts give equal bytes, so a test can compare a file's content with a second call using
// the same text.
QByteArray doc(const QString& text)
{
    return QByteArray::fromStdString(
        dumpJson(Json{{"version", 5}, {"pages", Json::array({Json{{"title", toJson(text)}}})}}));
}

// Writes past the library, as a crash or another program would. A failed ASSERT leaves only this
// helper, so the calling test goes on after it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Keeps the order of the entries, so comparing the result also checks which document is listed
// first.
QStringList idsOf(const QList<DocumentMeta>& entries)
{
    QStringList ids;
    for (const DocumentMeta& meta : entries)
        ids << meta.id;
    return ids;
}

QStringList namesOf(const QList<DocumentMeta>& entries)
{
    QStringList names;
    for (const DocumentMeta& meta : entries)
        names << meta.name;
    return names;
}

// Every file below `root`, relative to it.
QStringList filesBelow(const QString& root)
{
    QStringList found;
    // Hidden files are included so that a stray one is noticed as well.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    // Directory iteration promises no order; sorting makes two snapshots comparable.
    found.sort();
    return found;
}

// Two windows of one program: two libraries over one documents folder and one file thread.
class DocumentLibraryTest : public ::testing::Test {
protected:
    // The members are built before this runs, so both libraries are constructed while `docs` does
    // not exist yet.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(docs));
    }

    QString libraryDir(const Folder& folder = kRoot) const
    {
        // An empty folder id adds only a slash, which still names the root's directory.
        return docs + QStringLiteral("/pages_documents") + (folder ? u'/' + *folder : QString());
    }
    QString docFile(const QString& id, const Folder& folder = kRoot) const
    {
        return libraryDir(folder) + u'/' + id + QStringLiteral(".json");
    }
    Json indexJson(const Folder& folder = kRoot) const
    {
        return parseJson(contentOf(libraryDir(folder) + QStringLiteral("/index.json")));
    }

    // The order of these members matters. `docs` is built from `dir`, and the libraries take the
    // hub, the clock and `docs`. Destruction runs backwards, so the libraries go before the hub
    // they use, and the temporary folder is removed last.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary first{hub, clock, docs, nullptr};
    DocumentLibrary second{hub, clock, docs, nullptr};
};

TEST_F(DocumentLibraryTest, EachOperationWorksInTheFolderItNamesWhateverTheContext)
{
    EXPECT_TRUE(await(first.list(kRoot)).isEmpty());
    // SetUp made only `docs`; by the end of the first listing the library's own directory has to
    // be there as well.
    EXPECT_TRUE(QFileInfo(libraryDir()).isDir());

    // One window's context names a folder; the other window's saves still go where they say.
    first.setFolderContext(QStringLiteral("f1"));
    const DocumentMeta inFolder = await(first.createEncoded(QStringLiteral("f1"), "Lab", doc("a")));
    const DocumentMeta atRoot = await(second.createEncoded(kRoot, "Lecture", doc("b")));
    EXPECT_EQ(first.folderContext(), QStringLiteral("f1"));
    EXPECT_EQ(second.folderContext(), std::nullopt);

    EXPECT_EQ(idsOf(await(second.list(QStringLiteral("f1")))), QStringList{inFolder.id});
    // `first` still has f1 as its context here, yet it lists the root because the call names the
    // root.
    EXPECT_EQ(idsOf(await(first.list(kRoot))), QStringList{atRoot.id});
    EXPECT_EQ(inFolder.folderId, QStringLiteral("f1"));
    EXPECT_EQ(atRoot.folderId, std::nullopt);
    EXPECT_EQ(contentOf(docFile(inFolder.id, QStringLiteral("f1"))), doc("a"));
    EXPECT_EQ(contentOf(docFile(atRoot.id)), doc("b"));
    // No call to setCurrent was made: creating the document was enough to make it current in its
    // folder.
    EXPECT_EQ(await(first.currentId(QStringLiteral("f1"))), inFolder.id);

    // The index keeps its keys and their order.
    const Json index = indexJson(QStringLiteral("f1"));
    EXPECT_EQ(index["current"], toJson(inFolder.id));
    // Collected in the order the JSON holds them, so a key that moved fails the comparison just as
    // a lost one does.
    QStringList keys;
    for (auto it = index["documents"][0].begin(); it != index["documents"][0].end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{"id", "name", "updatedAt", "folderId", "nameManuallySet",
                                 "preview", "icon"}));
    // Holds because the clock has not been advanced since the document was created.
    EXPECT_EQ(index["documents"][0]["updatedAt"], toJson(clock.now().toIsoText()));

    // The empty folder id is the root's directory on disk but is recorded as given.
    const DocumentMeta emptyFolder = await(first.createEncoded(QString(), "Loose", doc("c")));
    EXPECT_EQ(emptyFolder.folderId, QString());
    EXPECT_TRUE(QFileInfo::exists(docFile(emptyFolder.id)));
}

TEST_F(DocumentLibraryTest, OverlappingOperationsOfTwoWindowsLoseNoEntry)
{
    // The clock does not move: ids must still differ.
    std::vector<QCoro::Task<DocumentMeta>> creating;
    // The windows take turns, so `made` holds A0, B0, A1, B1 and so on: even positions come from
    // `first`, odd ones from `second`.
    for (int i = 0; i < 8; ++i) {
        creating.push_back(first.createEncoded(kRoot, QStringLiteral("A%1").arg(i), doc("a")));
        creating.push_back(second.createEncoded(kRoot, QStringLiteral("B%1").arg(i), doc("b")));
    }
    QStringList made;
    for (auto& task : creating)
        made << await(std::move(task)).id;
    // A set drops duplicates, so a size of 16 proves that no id was given out twice.
    EXPECT_EQ(QSet<QString>(made.begin(), made.end()).size(), 16);

    // Saves, renames and icons of both windows, all started before any ends.
    std::vector<QCoro::Task<>> changing;
    for (int i = 0; i < 16; ++i) {
        // Each document is changed by the window that did not create it: number 0 came from
        // `first` and is changed by `second`, number 1 the other way round.
        DocumentLibrary& window = i % 2 ? first : second;
        // A second between the saves gives the last document the latest time, which the check of
        // the first listed entry relies on.
        clock.advance(seconds(1));
        changing.push_back(
            window.saveEncoded(kRoot, made[i], doc("edit"), QStringLiteral("p%1").arg(i)));
        changing.push_back(window.rename(kRoot, made[i], QStringLiteral("N%1").arg(i)));
        // The save, the rename and the icon of one document each change its entry in the same
        // index. If one of them wrote back an older copy of the index, another's change would be
        // lost.
        changing.push_back(window.setIcon(kRoot, made[i], QStringLiteral("i%1").arg(i)));
    }
    for (auto& task : changing)
        await(std::move(task));

    const QList<DocumentMeta> entries = await(second.list(kRoot));
    ASSERT_EQ(entries.size(), 16);
    for (const DocumentMeta& meta : entries) {
        // The list is ordered by time, not by creation, so the number is found again through the
        // id. Document 3, for example, must end with N3, p3 and i3 together.
        const int i = int(made.indexOf(meta.id));
        EXPECT_EQ(meta.name, QStringLiteral("N%1").arg(i));
        EXPECT_EQ(meta.preview, QStringLiteral("p%1").arg(i));
        EXPECT_EQ(meta.icon, QStringLiteral("i%1").arg(i));
        // A rename counts as typed by the user unless its last argument says otherwise.
        EXPECT_TRUE(meta.nameManuallySet);
    }
    EXPECT_EQ(entries.first().id, made.last()); // saved last, so newest
}

TEST_F(DocumentLibraryTest, RenameDeleteAndCurrentFollowTheIndex)
{
    const QString a = await(first.createEncoded(kRoot, "A", doc("a"))).id;
    // The documents are made a second apart, so newest first can only mean c, b, a.
    clock.advance(seconds(1));
    const QString b = await(first.createEncoded(kRoot, "B", doc("b"))).id;
    clock.advance(seconds(1));
    const QString c = await(first.createEncoded(kRoot, "C", doc("c"))).id;
    EXPECT_EQ(idsOf(await(first.list(kRoot))), (QStringList{c, b, a}));

    // A save moves the document to the front.
    clock.advance(seconds(1));
    await(first.saveEncoded(kRoot, a, doc("a2"), QStringLiteral("a2")));
    EXPECT_EQ(idsOf(await(first.list(kRoot))), (QStringList{a, c, b}));
    EXPECT_EQ(contentOf(docFile(a)), doc("a2"));

    // An automatic name never replaces one the user typed.
    await(first.rename(kRoot, b, QStringLiteral("Typed")));
    await(first.rename(kRoot, b, QStringLiteral("From title"), false));
    await(first.rename(kRoot, c, QStringLiteral("From title"), false));
    // The order is still a, c, b, so renaming does not count as a change that moves a document to
    // the front. The name given at creation does not count as typed, which is why c takes the
    // automatic name while b keeps its own.
    EXPECT_EQ(namesOf(await(first.list(kRoot))), (QStringList{"A", "From title", "Typed"}));
    // The window's note index follows at once, before the next read of the rows.
    QStringList indexed;
    for (const NoteRef& ref : first.globalIndex())
        indexed << ref.id + u'=' + ref.name;
    // Both sides are sorted because only the content of the note index is checked here, not its
    // order.
    indexed.sort();
    QStringList expected{a + "=A", b + "=Typed", c + "=From title"};
    expected.sort();
    EXPECT_EQ(indexed, expected);

    // Makes b current although it is the oldest in the list, so the removals below can tell the
    // current document from the newest one. Each removal returns the id that is current
    // afterwards.
    await(first.setCurrent(kRoot, b));
    EXPECT_EQ(await(first.remove(kRoot, c)), b); // not current: unchanged
    EXPECT_EQ(await(first.remove(kRoot, b)), a); // current: the newest left
    EXPECT_FALSE(QFileInfo::exists(docFile(b)));
    EXPECT_EQ(await(first.remove(kRoot, a)), std::nullopt);
    EXPECT_TRUE(indexJson()["current"].is_null());
    EXPECT_TRUE(indexJson()["documents"].empty());
    EXPECT_TRUE(first.globalIndex().isEmpty());
}

TEST_F(DocumentLibraryTest, HostileIdsNeverLeaveTheLibrary)
{
    const QString known = await(first.createEncoded(kRoot, "Known", doc("k"))).id;
    writeFile(dir.path() + QStringLiteral("/outside.json"), doc("outside"));
    // Taken over the whole temporary folder, not just the library, so a file written one or two
    // levels above it would show up too.
    const QStringList before = filesBelow(dir.path());

    LogCapture log;
    for (const QString& hostile :
         {QStringLiteral("../outside"), QStringLiteral("../../outside"), QStringLiteral("/etc/x"),
          QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("x.json"),
          QStringLiteral("a\\b"), QString(), QString(200, u'a')}) {
        SCOPED_TRACE(hostile.toStdString());
        log.clear();
        // Saving under a refused id ends normally and writes nothing; the refusal shows only in
        // the log.
        await(first.saveEncoded(kRoot, hostile, doc("evil"), QString()));
        EXPECT_EQ(await(first.loadEncoded(kRoot, hostile)), std::nullopt);
        await(first.rename(kRoot, hostile, QStringLiteral("x")));
        await(first.setIcon(kRoot, hostile, QStringLiteral("x")));
        // Nothing is removed, so the answer is the document that was current all along.
        EXPECT_EQ(await(first.remove(kRoot, hostile)), known);
        EXPECT_TRUE(log.hasStart(QStringLiteral("[Library] refused id: ")));
        if (hostile.isEmpty())
            continue; // the empty folder id is the root library
        // The same text is now used as a folder id. Listing gives nothing and saving ends quietly,
        // but creating has to throw, because its caller waits for an entry that cannot be made.
        const Folder folder = hostile;
        EXPECT_TRUE(await(first.list(folder)).isEmpty());
        await(first.saveEncoded(folder, known, doc("evil"), QString()));
        EXPECT_THROW(await(first.createEncoded(folder, "x", doc("evil"))), std::exception);
    }
    EXPECT_EQ(filesBelow(dir.path()), before);
    EXPECT_EQ(contentOf(dir.path() + QStringLiteral("/outside.json")), doc("outside"));
    EXPECT_EQ(idsOf(await(first.list(kRoot))), QStringList{known});
}

TEST_F(DocumentLibraryTest, AnIndexBrokenByACrashIsKeptAsideAndRebuilt)
{
    const QString a = await(first.createEncoded(kRoot, "A", doc("a"))).id;
    const QString b = await(first.createEncoded(kRoot, "B", doc("b"))).id;
    // A crash in the middle of a write: a leftover temporary file and a cut-off index.
    const QString index = libraryDir() + QStringLiteral("/index.json");
    const QByteArray whole = contentOf(index);
    writeFile(index + QStringLiteral(".tmp"), whole.left(10));
    // Half of the index lacks its closing brackets, so it cannot be parsed as JSON.
    writeFile(index, whole.left(whole.size() / 2));

    // Listens to `second`, because the window whose read meets the broken index is the one that
    // reports it.
    QSignalSpy kept(&second, &DocumentLibrary::unreadableFileKept);
    LogCapture log;
    const QList<DocumentMeta> entries = await(second.list(kRoot));
    const QStringList ids = idsOf(entries);
    // Compared as sets, since the order of the rebuilt entries is not what is tested here.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{a, b}));
    // Names are stored only in the index, so a rebuild from the document files finds the ids but
    // not A and B.
    EXPECT_EQ(namesOf(entries), (QStringList{"Untitled", "Untitled"}));
    EXPECT_TRUE(log.hasStart(QStringLiteral("[Library] index read error: ")));
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = kept[0][0].toString();
    EXPECT_TRUE(keptPath.startsWith(index + QStringLiteral(".unreadable-")));
    EXPECT_EQ(contentOf(keptPath), whole.left(whole.size() / 2));

    // The rebuilt index is whole again: further writes keep every entry.
    const QString c = await(first.createEncoded(kRoot, "C", doc("c"))).id;
    // Two rebuilt entries and the new one: had the rebuilt index not been written properly, a or b
    // would be lost here.
    EXPECT_EQ(await(first.list(kRoot)).size(), 3);
    EXPECT_TRUE(idsOf(await(first.list(kRoot))).contains(c));
    EXPECT_EQ(kept.size(), 1);
}

TEST_F(DocumentLibraryTest, AnUnreadableDocumentIsKeptAsideNotOverwritten)
{
    const QString id = await(first.createEncoded(kRoot, "A", doc("a"))).id;
    // JSON that stops in the middle of a key, as an interrupted write would leave it.
    writeFile(docFile(id), "{\"version\":5,\"pa");
    QSignalSpy kept(&first, &DocumentLibrary::unreadableFileKept);

    // Reading alone moves the file aside, so the document's own path is free before anything is
    // saved.
    EXPECT_EQ(await(first.loadEncoded(kRoot, id)), std::nullopt);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(contentOf(kept[0][0].toString()), QByteArray("{\"version\":5,\"pa"));

    await(first.saveEncoded(kRoot, id, doc("new"), QString()));
    EXPECT_EQ(contentOf(docFile(id)), doc("new"));
    // The later save must leave the copy that was set aside as it was.
    EXPECT_EQ(contentOf(kept[0][0].toString()), QByteArray("{\"version\":5,\"pa"));

    // Saved over without being opened first: still kept.
    writeFile(docFile(id), "\xff\xfe not text");
    // `second` never loaded this document, so the save itself has to look at the old bytes before
    // it replaces them.
    await(second.saveEncoded(kRoot, id, doc("newer"), QString()));
    EXPECT_EQ(contentOf(docFile(id)), doc("newer"));
    const QStringList aside =
        QDir(libraryDir())
            .entryList({id + QStringLiteral(".json.unreadable-*")}, QDir::Files, QDir::Name);
    // Two files although the clock has not moved in this test: the second copy must get a name of
    // its own and not replace the first.
    ASSERT_EQ(aside.size(), 2);
    EXPECT_EQ(contentOf(libraryDir() + u'/' + aside[1]), QByteArray("\xff\xfe not text"));
}

TEST_F(DocumentLibraryTest, AnUnwritableFolderFailsLoudlyAndLeavesTheOthersAlone)
{
    const QString id = await(first.createEncoded(kRoot, "A", doc("a"))).id;
    // A file where the folder's directory should be: nothing can be created below it.
    writeFile(libraryDir(QStringLiteral("f2")), "not a directory");

    // Creating throws, as there is no entry to return. The save below meets the same obstacle but
    // only logs it, so code that must know whether a save worked cannot rely on an exception.
    EXPECT_THROW(await(first.createEncoded(QStringLiteral("f2"), "B", doc("b"))), std::exception);
    LogCapture log;
    await(first.saveEncoded(QStringLiteral("f2"), id, doc("b"), QString()));
    EXPECT_TRUE(log.hasStart(QStringLiteral("[Library] save error: ")));
    EXPECT_EQ(await(first.loadEncoded(QStringLiteral("f2"), id)), std::nullopt);
    // The file in the way is neither removed nor replaced by a directory.
    EXPECT_EQ(contentOf(libraryDir(QStringLiteral("f2"))), QByteArray("not a directory"));
    EXPECT_EQ(idsOf(await(first.list(kRoot))), QStringList{id});
}

TEST_F(DocumentLibraryTest, SavingADocumentWithoutAnEntryLeavesTheIndexAlone)
{
    const QString id = await(first.createEncoded(kRoot, "A", doc("a"))).id;
    const QByteArray index = contentOf(libraryDir() + QStringLiteral("/index.json"));
    // The id has a storable shape but no entry in the index. The content is written all the same,
    // and the index has to stay identical byte for byte.
    await(first.saveEncoded(kRoot, QStringLiteral("doc-1-1001"), doc("x"), QStringLiteral("x")));
    EXPECT_EQ(contentOf(docFile(QStringLiteral("doc-1-1001"))), doc("x"));
    EXPECT_EQ(contentOf(libraryDir() + QStringLiteral("/index.json")), index);
    EXPECT_EQ(idsOf(await(first.list(kRoot))), QStringList{id});
}

TEST_F(DocumentLibraryTest, TheLegacyWorkspaceGoesIntoTheRootLibraryOnce)
{
    writeFile(docs + QStringLiteral("/pages_studio_workspace.json"), doc("legacy"));
    int seeded = 0;
    // Counts its calls, so the test can tell a library started from the seed from one that took
    // the old workspace.
    const auto seed = [&seeded] {
        ++seeded;
        return doc("seed");
    };
    const auto readable = [](const QByteArray& bytes) { return bytes == doc("legacy"); };

    // The old workspace file is already there, yet a folder other than the root starts from the
    // seed and leaves the file for the root.
    await(first.ensureInitialisedEncoded(QStringLiteral("f1"), seed, readable));
    const QList<DocumentMeta> inFolder = await(first.list(QStringLiteral("f1")));
    ASSERT_EQ(inFolder.size(), 1);
    EXPECT_EQ(contentOf(docFile(inFolder[0].id, QStringLiteral("f1"))), doc("seed"));

    await(first.ensureInitialisedEncoded(kRoot, seed, readable));
    const QList<DocumentMeta> atRoot = await(first.list(kRoot));
    ASSERT_EQ(atRoot.size(), 1);
    EXPECT_EQ(atRoot[0].name, QStringLiteral("My document"));
    EXPECT_EQ(await(first.currentId(kRoot)), atRoot[0].id);
    EXPECT_EQ(contentOf(docFile(atRoot[0].id)), doc("legacy"));
    // The one call came from f1; the root took the old workspace and did not need the seed.
    EXPECT_EQ(seeded, 1);

    // A library that is not empty is left alone.
    const QByteArray index = contentOf(libraryDir() + QStringLiteral("/index.json"));
    // Called through the other window, so the library has to be found filled on disk and not only
    // in the memory of `first`.
    await(second.ensureInitialisedEncoded(kRoot, seed, readable));
    EXPECT_EQ(contentOf(libraryDir() + QStringLiteral("/index.json")), index);

    // Emptied later, the root library starts from the seed, not the old workspace again.
    await(first.remove(kRoot, atRoot[0].id));
    await(second.ensureInitialisedEncoded(kRoot, seed, readable));
    const QList<DocumentMeta> again = await(first.list(kRoot));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(contentOf(docFile(again[0].id)), doc("seed"));
    // The old file is still there unchanged, so its absence is not what kept it from being taken a
    // second time.
    EXPECT_EQ(contentOf(docs + QStringLiteral("/pages_studio_workspace.json")), doc("legacy"));
}

TEST_F(DocumentLibraryTest, FoldersAreCountedOnceFromDiskAndIgnoreOtherDirectories)
{
    await(first.createEncoded(QStringLiteral("f1"), "A", doc("a")));
    await(first.createEncoded(QStringLiteral("f1"), "B", doc("b")));
    await(first.createEncoded(QStringLiteral("f2"), "C", doc("c")));
    await(first.createEncoded(kRoot, "D", doc("d")));
    QDir().mkpath(libraryDir(QStringLiteral("imported_assets")));
    // This directory holds a JSON file but no index. Neither it nor the empty directory above may
    // appear among the counts.
    writeFile(libraryDir(QStringLiteral("broken")) + QStringLiteral("/x.json"), doc("x"));

    // Asked of the window that created nothing, so the numbers cannot come from what it did
    // itself. The document in the root belongs to no folder and is not counted.
    const QHash<QString, int> counts = await(second.countDocumentsByFolder());
    EXPECT_EQ(counts, (QHash<QString, int>{{"f1", 2}, {"f2", 1}}));
}

// One page whose blocks are text blocks with these texts (a table for an empty optional).
DocumentPages pagesWith(const std::vector<std::optional<QString>>& texts)
{
    std::vector<BlockNode> nodes;
    int n = 0;
    for (const auto& text : texts) {
        // Ids follow the position of the block, so the same texts give the same ids: b0 with
        // b0-data, then b1 with b1-data.
        const QString id = QStringLiteral("b%1").arg(n++);
        if (text)
            nodes.emplace_back(id,
                               std::make_unique<TextContent>(id + QStringLiteral("-data"), *text));
        else
            nodes.emplace_back(id,
                               std::make_unique<TableContent>(id + QStringLiteral("-data"), 2, 2));
    }
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("p1"), QStringLiteral("Page"), std::move(nodes));
    return pages;
}

// Passes over blocks that hold no text and does not trim, so a test can see that spaces survive
// storage although the preview drops them.
QStringList textsOf(const DocumentPages& pages)
{
    QStringList texts;
    for (const DocumentPageData& page : pages)
        for (const BlockNode& node : page.nodes)
            if (const TextContent* text = TextContent::of(node))
                texts << text->plainText();
    return texts;
}

TEST(DocumentPreviewTest, TakesTheTrimmedTextsOfTheFirstPage)
{
    const QString long300(300, u'x');
    // Blank texts and tables add no empty line. A text of 300 passes the limit at once and is cut
    // to 240. In the last case 239 is still below the limit, so the line break and "zz" make 242,
    // and the cut leaves 239 letters and the line break.
    const struct {
        std::vector<std::optional<QString>> texts;
        QString preview;
    } cases[] = {
        {{QStringLiteral("Hello"), QStringLiteral("  World  ")}, QStringLiteral("Hello\nWorld")},
        {{std::nullopt, std::nullopt}, QString()},
        {{QStringLiteral("   "), QStringLiteral("A"), std::nullopt, QStringLiteral("B")},
         QStringLiteral("A\nB")},
        {{long300, QStringLiteral("never read")}, QString(240, u'x')},
        {{QString(239, u'y'), QStringLiteral("zz"), QStringLiteral("not read")},
         QString(239, u'y') + u'\n'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentLibrary::previewOf(pagesWith(c.texts)), c.preview);
    // With no page at all there is no first page to read, and the preview is empty.
    EXPECT_EQ(DocumentLibrary::previewOf({}), QString());
    // Characters are whole: an emoji is never cut in half.
    const QString emoji = QString(239, u'a') + QStringLiteral("😀😀");
    EXPECT_EQ(DocumentLibrary::previewOf(pagesWith({emoji})),
              QString(239, u'a') + QStringLiteral("😀"));
}

TEST_F(DocumentLibraryTest, PagesRoundTripThroughTheLibrary)
{
    // A made document (an import) lists its text before its first save, in every window.
    const DocumentMeta made = await(first.create(
        kRoot, QStringLiteral("Notes"), pagesWith({QStringLiteral(" one "), std::nullopt})));
    EXPECT_EQ(made.preview, QStringLiteral("one"));
    EXPECT_EQ(await(second.list(kRoot)).first().preview, QStringLiteral("one"));
    const auto loaded = await(second.load(kRoot, made.id));
    ASSERT_TRUE(loaded);
    // The spaces around the text are still there; only the preview was trimmed.
    EXPECT_EQ(textsOf(*loaded), QStringList{" one "});

    clock.advance(seconds(1));
    await(
        second.save(kRoot, made.id, pagesWith({QStringLiteral(" two "), QStringLiteral("three")})));
    // Written by one window and read by the other, so the text has passed through the file.
    EXPECT_EQ(textsOf(*await(first.load(kRoot, made.id))), (QStringList{" two ", "three"}));
    EXPECT_EQ(await(first.list(kRoot)).first().preview, QStringLiteral("two\nthree"));

    // JSON that is no document is kept aside, not handed on nor overwritten.
    writeFile(docFile(made.id), "{\"pages\":\"not a list\"}");
    QSignalSpy kept(&first, &DocumentLibrary::unreadableFileKept);
    EXPECT_EQ(await(first.load(kRoot, made.id)), std::nullopt);
    // Reported once, although loading may read again after the file was set aside.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(contentOf(kept[0][0].toString()), QByteArray("{\"pages\":\"not a list\"}"));
}

TEST_F(DocumentLibraryTest, TheLegacyWorkspaceIsTakenOnlyWhenItDecodes)
{
    const auto seed = [] { return pagesWith({QStringLiteral("seed")}); };
    // This file decodes to no pages, so the root library starts from the seed.
    writeFile(docs + QStringLiteral("/pages_studio_workspace.json"), "{\"pages\":[]}");
    await(first.ensureInitialised(kRoot, seed));
    const QString id = await(first.list(kRoot)).first().id;
    EXPECT_EQ(textsOf(*await(first.load(kRoot, id))), QStringList{"seed"});

    await(first.remove(kRoot, id));
    writeFile(docs + QStringLiteral("/pages_studio_workspace.json"),
              PersistenceService::encode(pagesWith({QStringLiteral("legacy")})));
    // The refused file did not count as taken. Once the library is empty again, a workspace that
    // does decode is still accepted.
    await(first.ensureInitialised(kRoot, seed));
    const QString migrated = await(first.list(kRoot)).first().id;
    EXPECT_EQ(textsOf(*await(first.load(kRoot, migrated))), QStringList{"legacy"});
}

TEST(DocumentMetaTest, ReadsDefaultsAndRefusesWrongTypes)
{
    const Timestamp now = Timestamp::fromParts(2024, 5, 1, 9, 0);
    // A null name is treated like a missing one, and a missing time becomes the `now` passed in.
    const DocumentMeta bare =
        DocumentMeta::fromJson(Json{{"id", "doc-1-1001"}, {"name", nullptr}}, now);
    EXPECT_EQ(bare.name, QStringLiteral("Untitled"));
    EXPECT_EQ(bare.updatedAt, now);
    EXPECT_EQ(bare.folderId, std::nullopt);
    EXPECT_FALSE(bare.nameManuallySet);

    const DocumentMeta zoned = DocumentMeta::fromJson(
        Json{{"id", "x"}, {"updatedAt", "2024-05-01T10:00:00.000+02:00"}}, now);
    // 10:00 at two hours ahead of UTC is 08:00 UTC, so the offset has to be applied and not
    // dropped.
    EXPECT_TRUE(
        zoned.updatedAt.isAtSameMomentAs(Timestamp::fromParts(2024, 5, 1, 8, 0, 0, 0, 0, true)));
    // A time that cannot be read also falls back to `now` and does not throw.
    EXPECT_TRUE(DocumentMeta::fromJson(Json{{"id", "x"}, {"updatedAt", "soon"}}, now).updatedAt ==
                now);

    // Without an id there is no document to speak of, and a flag of the wrong type is not
    // converted: both throw.
    EXPECT_THROW(DocumentMeta::fromJson(Json{{"name", "no id"}}, now), JsonTypeError);
    EXPECT_THROW(DocumentMeta::fromJson(Json{{"id", "x"}, {"nameManuallySet", "yes"}}, now),
                 JsonTypeError);

    // Rows spell their keys with underscores, unlike the index, so they have a reader of their
    // own; its result is optional and must be tested before use.
    const auto row = DocumentMeta::fromRow(Json{{"id", "n1"},
                                                {"name", "Lab"},
                                                {"updated_at", "2024-05-01T07:00:00+00:00"},
                                                {"folder_id", "f1"},
                                                {"name_manually_set", true},
                                                {"preview", nullptr}},
                                           now);
    ASSERT_TRUE(row);
    // The time is written back in the index's own form: +00:00 becomes milliseconds followed by Z.
    EXPECT_EQ(row->toJson()["updatedAt"], "2024-05-01T07:00:00.000Z");
    EXPECT_EQ(row->folderId, QStringLiteral("f1"));
    EXPECT_TRUE(row->nameManuallySet);
    EXPECT_EQ(row->preview, QString());
}

TEST(DocumentMetaTest, OnlyTheIdShapesTheAppMakesAreStorable)
{
    for (const char* good :
         {"doc-1734000000000000-1456", "0f8fad5b-d9cb-469f-a165-70867728950e", "f1", "new_folder"})
        EXPECT_TRUE(isStorableId(QString::fromLatin1(good))) << good;
    // Separators, blanks and dots are refused anywhere in an id, so `x.json` fails as well as
    // `..`. The accented letter is read as UTF-8; as Latin-1 its two bytes would become two other
    // characters.
    for (const char* bad : {"", ".", "..", "../x", "/etc", "a/b", "a\\b", "x.json", "a b", "é"})
        EXPECT_FALSE(isStorableId(QString::fromUtf8(bad))) << bad;
}

} // namespace
} // namespace tavora::notes

namespace tavora::notes {
namespace {

TEST_F(DocumentLibraryTest, AMovedDocumentLeavesOneFolderForTheOther)
{
    const Folder f1 = QStringLiteral("f1");
    const Folder f2 = QStringLiteral("f2");
    const DocumentMeta kept = await(first.createEncoded(f1, "Kept", doc("k")));
    // The second makes `moving` newer than `kept`, and the one further down makes `there` newer
    // than `moving`. The order expected in f2 depends on it.
    clock.advance(seconds(1));
    const DocumentMeta moving = await(first.createEncoded(f1, "Lecture", doc("a")));
    await(first.setIcon(f1, moving.id, QStringLiteral("📘")));
    // Ids are unique per folder only: a later one here.
    clock.advance(seconds(1));
    const DocumentMeta there = await(first.createEncoded(f2, "There", doc("t")));
    // Attached after the documents are made, so only the signals of the move are counted.
    QSignalSpy changed(&first, &DocumentLibrary::documentsChanged);

    EXPECT_TRUE(await(first.move(f1, moving.id, f2)));
    // Both folders are announced; the file and its entry (name, icon, time) went along.
    ASSERT_EQ(changed.size(), 2);
    // The folder the document left is announced first, the one it reached second.
    EXPECT_EQ(changed[0][0].value<std::optional<QString>>(), f1);
    EXPECT_EQ(changed[1][0].value<std::optional<QString>>(), f2);
    EXPECT_FALSE(QFileInfo::exists(docFile(moving.id, f1)));
    EXPECT_EQ(contentOf(docFile(moving.id, f2)), doc("a"));
    EXPECT_EQ(idsOf(await(second.list(f1))), QStringList{kept.id});
    const QList<DocumentMeta> inF2 = await(second.list(f2));
    ASSERT_EQ(idsOf(inF2), (QStringList{there.id, moving.id}));
    EXPECT_EQ(inF2[1].name, QStringLiteral("Lecture"));
    EXPECT_EQ(inF2[1].icon, QStringLiteral("📘"));
    EXPECT_EQ(inF2[1].folderId, f2);
    // A move is not an edit: the time stays, so the document is listed behind the newer one
    // already in f2.
    EXPECT_EQ(inF2[1].updatedAt, moving.updatedAt);
    // The folder it left no longer opens it.
    EXPECT_EQ(await(first.currentId(f1)), kept.id);
    EXPECT_EQ(await(first.countDocumentsByFolder()), (QHash<QString, int>{{"f1", 1}, {"f2", 2}}));

    // Moving what the folder does not hold changes nothing.
    EXPECT_FALSE(await(first.move(f1, moving.id, f2)));
    // f2 does hold this document, but source and target are the same folder, so there is nothing
    // to move.
    EXPECT_FALSE(await(first.move(f2, moving.id, f2)));
    EXPECT_EQ(idsOf(await(second.list(f2))), (QStringList{there.id, moving.id}));
}

TEST_F(DocumentLibraryTest, AMoveNeverOverwritesNorLeavesTheLibrary)
{
    const Folder f1 = QStringLiteral("f1");
    const Folder f2 = QStringLiteral("f2");
    const DocumentMeta made = await(first.createEncoded(f1, "Lecture", doc("a")));
    // The target already holds a file of that id: refused, both copies stay.
    writeFile(docFile(made.id, f2), doc("other"));
    // A taken target is an error, whereas a document the folder does not hold merely gives false.
    EXPECT_FALSE(await(errorOf(first.move(f1, made.id, f2))).isEmpty());
    EXPECT_EQ(contentOf(docFile(made.id, f1)), doc("a"));
    EXPECT_EQ(contentOf(docFile(made.id, f2)), doc("other"));
    EXPECT_EQ(idsOf(await(first.list(f1))), QStringList{made.id});

    LogCapture log;
    for (const QString& hostile : {QStringLiteral("../f1"), QStringLiteral("/etc"), QString(".")})
        EXPECT_FALSE(await(errorOf(first.move(f1, made.id, hostile))).isEmpty());
    // Here the document's id is the refused part, while both folder ids are fine.
    EXPECT_FALSE(await(errorOf(first.move(f1, QStringLiteral("../x"), f2))).isEmpty());
    EXPECT_EQ(idsOf(await(first.list(f1))), QStringList{made.id});
    // Joined to the library's path, "/etc" would name a directory inside it, so this makes sure
    // none was created there.
    EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("/pages_documents/etc")));
}

} // namespace
} // namespace tavora::notes

namespace tavora::notes {
namespace {

TEST_F(DocumentLibraryTest, ADeletionOrAMoveReachesEveryWindowAndNoLateSaveWritesItBack)
{
    const DocumentMeta gone = await(first.createEncoded(kRoot, "Gone", doc("g")));
    // The spies listen to `second` while `first` makes the changes, so a signal counts only if it
    // reached the other window.
    QSignalSpy removed(&second, &DocumentLibrary::documentRemoved);
    QSignalSpy renamed(&second, &DocumentLibrary::documentRenamed);
    await(first.rename(kRoot, gone.id, QStringLiteral("Going")));
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed[0][2].toString(), QStringLiteral("Going"));

    // The other window's save is asked for while the deletion is still on the file thread.
    auto removing = first.remove(kRoot, gone.id);
    auto saving = second.saveEncoded(kRoot, gone.id, doc("late"), QStringLiteral("late"));
    await(std::move(removing));
    await(std::move(saving));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toString(), gone.id);
    EXPECT_FALSE(QFileInfo::exists(docFile(gone.id)));
    EXPECT_TRUE(await(second.list(kRoot)).isEmpty());

    // A document moved to another folder has left this one the same way.
    const Folder f1 = QStringLiteral("f1");
    const DocumentMeta moving = await(first.createEncoded(kRoot, "Moving", doc("m")));
    auto moved = first.move(kRoot, moving.id, f1);
    auto late = second.saveEncoded(kRoot, moving.id, doc("late"), QStringLiteral("late"));
    EXPECT_TRUE(await(std::move(moved)));
    await(std::move(late));
    // One signal for the deletion and one for the move: to the folder it leaves, a moved document
    // is a removed one.
    ASSERT_EQ(removed.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(docFile(moving.id)));
    // Still the content from before the move, so the late save to the root did not follow the
    // document into f1 either.
    EXPECT_EQ(contentOf(docFile(moving.id, f1)), doc("m"));
    // Where it went, it is saved as usual.
    await(second.saveEncoded(f1, moving.id, doc("there"), QStringLiteral("there")));
    // Having left the root does not block the id elsewhere: what is gone is the document in that
    // folder, not the id as such.
    EXPECT_EQ(contentOf(docFile(moving.id, f1)), doc("there"));
}

} // namespace
} // namespace tavora::notes
