// Loading, saving and the library file's format.

#include <QSemaphore>
#include <cstdio>
#include <sys/stat.h>
#include <utility>

#include "src/shared/data/flash_repository_fixture.h"

using namespace std::chrono_literals;

namespace tavora::test {
namespace {

// Checks how the repository loads, seeds, saves and clears its library file, and which bytes end
// up on disk. A typical test puts a file in place, starts an engine, and compares the library in
// memory with the file, the log and the write counter. Loading has two stages: ensureInitialized
// delivers the library, and the comparison and rewriting of the file finish later, so the file is
// looked at after settling. Restart tests drop the engine and make another one on the same file.
// Tests that hold back or fail a write do it through the hub's renamer.
const QString kStaleOpener = QString::fromUtf8("🧹 Stale local cache (stored=");

// The expected document is built from the repository's own folder, so its generated id need not be
// known. It has no userId and therefore fits a signed-out start, and the repository must already
// hold a folder when this is called.
Json defaultLibraryDocument(const FlashRepository& repo)
{
    return Json{{"folders", Json::array({repo.folders().first()->toJson()})},
                {"sets", Json::array()}};
}

// A failing ASSERT in here leaves this helper but not the test that called it. The size check
// stands first because first() needs a folder to return.
void expectDefaultLibrary(const FlashRepository& repo)
{
    ASSERT_EQ(repo.folders().size(), 1);
    const auto folder = repo.folders().first();
    EXPECT_EQ(folder->name, QStringLiteral("My Library"));
    EXPECT_EQ(folder->subtitle, QStringLiteral("Personal collections"));
    EXPECT_EQ(folder->color, kDefaultLibraryColor);
    EXPECT_FALSE(folder->parentId.has_value());
    EXPECT_FALSE(folder->updatedAt.has_value());
    EXPECT_TRUE(folder->setIds.isEmpty());
    // The seeded mark tells a folder the repository made up from one it read, even when name and
    // colour agree. A library read from a file leaves this set empty.
    EXPECT_TRUE(repo.seededFolderIds().contains(folder->id));
    EXPECT_TRUE(repo.sets().isEmpty());
}

TEST_F(FlashRepositoryTest, WithoutAFileStartsWithTheDefaultLibraryAndWritesIt)
{
    // Connected before the start, so the signal for the first load is counted too.
    QSignalSpy notified(&repo(), &FlashRepository::changed);
    start();
    expectDefaultLibrary(repo());
    EXPECT_TRUE(repo().isInitialized());
    // The signal is delivered when the turn ends, so the count is right only after the waiting
    // events have run.
    drainEvents();
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(fileJson(), defaultLibraryDocument(repo()));
    // New contents go to a file beside the real one and are renamed over it. A leftover with this
    // ending would mean that the last step did not happen.
    EXPECT_FALSE(QFileInfo::exists(filePath() + QStringLiteral(".tmp")));
    EXPECT_TRUE(corruptCopies().isEmpty());
}

// Two ids that are both present and differ make the file another user's. With a null on either
// side the file is loaded, which is why four of the five cases keep the set.
TEST_F(FlashRepositoryTest, AFileOfAnotherUserIsDiscardedAndOneOfTheSameUserLoaded)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        std::optional<QString> current;
        bool loaded;
    };
    const std::vector<Case> cases = {
        {"another user signed in", QStringLiteral("user-a"), QStringLiteral("user-b"), false},
        // Work done signed out belongs to whoever signs in; the next push sends it.
        {"written signed out, now signed in", std::nullopt, QStringLiteral("user-b"), true},
        {"written for a user, nobody signed in", QStringLiteral("user-a"), std::nullopt, true},
        {"the same user", QStringLiteral("user-a"), QStringLiteral("user-a"), true},
        {"signed out both times", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = Json::object();
        // A signed-out file has no userId key at all, so the key is left out here instead of being
        // written as null.
        if (c.stored)
            document["userId"] = toJson(*c.stored);
        document["folders"] = Json::array();
        document["sets"] = Json::array({Json{{"id", "s1"}, {"name", "Kept"}}});
        writeFile(document);

        LogCapture log;
        auto window = makeEngine(QString::fromUtf8(c.name));
        // The load compares the stored id with the current user, so the user has to be in place
        // before ensureInitialized runs.
        window->backend->user = c.current;
        await(window->repo().ensureInitialized());
        // Waiting for the initialisation is enough to see the library, but the file may still be
        // waiting for its rewrite. The checks of fileJson and corruptCopies below need this second
        // wait.
        await(window->repo().settled());

        if (c.loaded) {
            EXPECT_EQ(setNames(window->repo()), QStringList{QStringLiteral("Kept")});
            // The stored document has no folders. An empty list therefore shows that loading a
            // file does not add the default folder.
            EXPECT_TRUE(window->repo().folders().isEmpty());
            EXPECT_FALSE(log.hasStart(kStaleOpener));
        } else {
            expectDefaultLibrary(window->repo());
            EXPECT_TRUE(log.has(kStaleOpener + c.stored.value_or(QStringLiteral("null")) +
                                QStringLiteral(", current=") + *c.current +
                                QString::fromUtf8(") — discarding")));
            // The backend holds that library: no copy is kept.
            EXPECT_TRUE(corruptCopies().isEmpty());
        }
        const Json written = fileJson();
        if (c.current) {
            // The first key is checked by position, because the written document has a fixed key
            // order with userId in front.
            EXPECT_EQ(written.begin().key(), "userId");
        }
        // The file takes the current user's id, not the stored one. A file of user-a opened while
        // nobody is signed in is written back without a userId, and value() then gives null on
        // both sides.
        EXPECT_EQ(written.value("userId", Json()), c.current ? toJson(*c.current) : Json());
    }
}

// One bad entry condemns the whole file: the readable rest is not loaded, and the original bytes
// move into a copy. Values that are merely odd are treated more gently, as the next test shows.
TEST_F(FlashRepositoryTest, AnUnreadableFileIsKeptAsACopyBeforeTheDefaultLibraryReplacesIt)
{
    // The truncated case cuts this text in half: 52 bytes become 26, which ends inside the key of
    // the set's id.
    const QByteArray valid = R"({"folders":[],"sets":[{"id":"s1","name":"Biology"}]})";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"not JSON", R"({"folders": [)"},
        {"truncated", valid.left(valid.size() / 2)},
        {"not UTF-8", "{\"folders\":[],\"sets\":[{\"name\":\"\xff\xfe\"}]}"},
        {"a list at the top", "[]"},
        {"a folder that is no object", R"({"folders":[1]})"},
        {"a huge real as sortOrder", R"({"sets":[{"name":"S","sortOrder":1e300}]})"},
        {"a card without id", R"({"sets":[{"name":"S","cards":[{"question":"q"}]}]})"},
        {"a flag change that is text", R"({"pendingFlagChanges":{"c1":"yes"}})"},
        {"a number as userId", R"({"userId":5,"folders":[],"sets":[]})"},
        {"a number in a queue", R"({"pendingCardDeletes":[1]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies left by the case before are removed, so that the count of one below belongs to
        // this case.
        for (const QString& copy : corruptCopies())
            QFile::remove(paths.appSupport + u'/' + copy);
        writeFile(c.bytes);

        LogCapture log;
        auto window = makeEngine(QString::fromUtf8(c.name));
        await(window->repo().ensureInitialized());
        await(window->repo().settled());

        expectDefaultLibrary(window->repo());
        const QStringList copies = corruptCopies();
        // Guards first() in the next step. Here the ASSERT stands in the test body itself, so a
        // failure also skips the remaining cases.
        ASSERT_EQ(copies.size(), 1);
        QFile copy(paths.appSupport + u'/' + copies.first());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // The copy must match byte for byte, including input that is not valid UTF-8 and could not
        // survive being decoded and encoded again.
        EXPECT_EQ(copy.readAll(), c.bytes);
        // Compared by its opening, since the reason in the brackets differs from case to case.
        EXPECT_TRUE(log.hasStart(
            QString::fromUtf8("⚠️ FlashRepository: the library file cannot be read (")));
        EXPECT_EQ(fileJson(), defaultLibraryDocument(window->repo()));
    }
}

// A wrong colour, status or time costs that one value and not the file. 8579353599 is above the
// largest unsigned 32-bit number, 4294967295, and -10580993 is below zero, so both colours become
// the default.
TEST_F(FlashRepositoryTest, ValuesTheReadersForgiveLoadAsTheirDefaults)
{
    writeFile(Json::parse(R"({
        "folders": [{"id": "f1", "name": "Huge colour", "color": 8579353599}],
        "sets": [{"id": "s1", "name": "Signed colour", "color": -10580993,
                  "updatedAt": "not a time",
                  "cards": [{"id": "c1", "status": "GOOD", "updatedAt": "soon"}]}]
    })"));
    start();
    ASSERT_EQ(repo().folders().size(), 1);
    EXPECT_EQ(repo().folders().first()->color, kDefaultLibraryColor);
    const auto set = repo().getSetById(QStringLiteral("s1"));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->color, kDefaultLibraryColor);
    EXPECT_FALSE(set->updatedAt.has_value());
    // Status names are matched with their case: GOOD in capitals is not good, and the card falls
    // back to neutral.
    EXPECT_EQ(set->cards.first().status, CardStatus::neutral);
    EXPECT_FALSE(set->cards.first().updatedAt.has_value());
    // Without a copy on disk it is certain that the file counted as readable and that the defaults
    // came from the single readers.
    EXPECT_TRUE(corruptCopies().isEmpty());
}

// For a repeated id the later entry wins the contents and the earlier one the position. The
// entries f1, f2, f1 give First again, Second, and s1, s2, s1 give In first again, Nowhere.
TEST_F(FlashRepositoryTest, LoadingKeepsFirstPositionsAndListsSetsInTheirFolders)
{
    writeFile(Json::parse(R"({
        "folders": [
            {"id": "f1", "name": "First", "setIds": ["old"]},
            {"id": "f2", "name": "Second"},
            {"id": "f1", "name": "First again", "setIds": ["ghost"]}
        ],
        "sets": [
            {"id": "s1", "name": "In first", "folderId": "f1"},
            {"id": "s2", "name": "Nowhere", "folderId": "missing"},
            {"id": "s1", "name": "In first again", "folderId": "f1"}
        ],
        "pendingCardDeletes": ["c1", "c1", "c2"],
        "pendingFlagChanges": {"c3": false}
    })"));
    start();
    EXPECT_EQ(folderNames(repo()),
              (QStringList{QStringLiteral("First again"), QStringLiteral("Second")}));
    // The id old disappears with the entry it came from. The id ghost stays although no such set
    // exists, and s1 is added behind it because the set names f1 as its folder.
    EXPECT_EQ(repo().getFolderById(QStringLiteral("f1"))->setIds.items(),
              (QStringList{QStringLiteral("ghost"), QStringLiteral("s1")}));
    EXPECT_EQ(setNames(repo()),
              (QStringList{QStringLiteral("In first again"), QStringLiteral("Nowhere")}));
    // A set whose folder is missing keeps the folder id it was stored with, and no other folder
    // lists it.
    EXPECT_EQ(repo().getSetById(QStringLiteral("s2"))->folderId, QStringLiteral("missing"));
    EXPECT_TRUE(repo().getFolderById(QStringLiteral("f2"))->setIds.isEmpty());
    EXPECT_EQ(repo().pendingCardDeletes().items(),
              (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
    // The fallback is true, so a change that was lost in loading would show up as a failure.
    EXPECT_EQ(repo().pendingFlagChanges().value(QStringLiteral("c3"), true), false);
    EXPECT_TRUE(repo().seededFolderIds().isEmpty());
}

// Folders and sets are written even when empty, while userId and the queues appear when they have
// something to say. The last case gives the keys in a jumbled order and expects the fixed one
// back.
TEST_F(FlashRepositoryTest, TheWrittenDocumentHasItsKeysInOrderAndOnlyWhenNeeded)
{
    struct Case {
        const char* name;
        QByteArray input;
        std::optional<QString> user;
        QByteArray written;
    };
    const std::vector<Case> cases = {
        {"empty object, signed out", "{}", std::nullopt, R"({"folders":[],"sets":[]})"},
        {"signed in, empty queues", R"({"userId":"u1"})", QStringLiteral("u1"),
         R"({"userId":"u1","folders":[],"sets":[]})"},
        {"signed in, every queue",
         R"({"pendingFlagChanges":{"c2":true},"syncedDeckIds":["s9"],"userId":"u1",)"
         R"("pendingDeckDeletes":["d1"],"pendingCardDeletes":["c1"]})",
         QStringLiteral("u1"),
         R"({"userId":"u1","folders":[],"sets":[],"pendingCardDeletes":["c1"],)"
         R"("pendingDeckDeletes":["d1"],"pendingFlagChanges":{"c2":true},)"
         R"("syncedDeckIds":["s9"]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.input);
        auto window = makeEngine(QString::fromUtf8(c.name));
        window->backend->user = c.user;
        await(window->repo().ensureInitialized());
        await(window->repo().settled());
        // Comparing bytes covers key order and spacing as well, which later starts rely on when
        // they decide whether the file can stay as it is.
        EXPECT_EQ(fileBytes(), c.written);
        EXPECT_TRUE(window->repo().folders().isEmpty()); // an empty document seeds nothing
    }
}

// The library is given nested folders, a table, an attachment, a flag, a review date, an average,
// a queued deletion and a changed order, so that a field lost in either direction changes the
// bytes.
TEST_F(FlashRepositoryTest, ALibraryBuiltThroughTheRepositorySurvivesARestartByteForByte)
{
    auto& r = start();
    // This reference belongs to the first engine. After the reset further down, the test goes
    // through repo() to reach the new one.
    const auto languages = r.createFolder({.name = QStringLiteral("Languages")});
    const auto spanish =
        r.createFolder({.name = QStringLiteral("Spanish"), .icon = QString::fromUtf8("🇪🇸")});
    r.moveFolder(spanish->id, languages->id);
    // Moves the clock by 1.5 milliseconds, so the stamps that follow differ from the folders' by a
    // fraction of a millisecond.
    clock().advance(1500us);
    const auto verbs = r.createSet(QStringLiteral("Verbs"), {.context = QStringLiteral("irregular"),
                                                             .folderId = spanish->id,
                                                             .subject = QStringLiteral("lang"),
                                                             .tags = {QStringLiteral("es")}});
    FlashTable table;
    table.rows = 2;
    table.cols = 2;
    table.cells.insert(QStringLiteral("0,0"), QStringLiteral("yo"));
    table.cells.insert(QStringLiteral("1,1"), QStringLiteral("soy"));
    table.columnWidths.insert(0, 120.0);
    table.zoomLevel = 1.25;
    CardAttachment picture;
    picture.path = paths.appSupport + QStringLiteral("/attachments/1.jpg");
    picture.type = AttachmentType::image;
    picture.side = AttachmentSide::question;
    picture.mimeType = QStringLiteral("image/jpeg");
    picture.byteSize = 2048;
    const FlashCard ser = r.addCardToSet(verbs->id, QStringLiteral("ser"), QStringLiteral("to be"),
                                         {picture}, {QStringLiteral("estar")}, table);
    r.addCardsToSet({{QStringLiteral("ir"), QStringLiteral("to go")},
                     {QStringLiteral("tener"), QString::fromUtf8("to have ✓")}},
                    verbs->id);
    r.toggleFlag(verbs->id, ser.id);
    r.updateCardStatus(verbs->id, ser.id, CardStatus::good);
    r.updateCardReview(verbs->id, ser.id, clock().now().addDays(3), 3);
    r.updateAverageGood(verbs->id, 1234.5);
    const auto loose = r.createSet(QStringLiteral("Loose"));
    const FlashCard gone = r.addCardToSet(loose->id, QStringLiteral("q"), QStringLiteral("a"));
    // Removing a card of an own set while signed out leaves its id in the deletion queue, which
    // puts a queue into the file too.
    r.removeCards(loose->id, {gone.id});
    r.reorderSets({loose->id, verbs->id});
    settle();
    const QByteArray before = fileBytes();
    ASSERT_FALSE(before.isEmpty());

    // The old engine has to be gone before its successor opens the same file. A plain assignment
    // would build the new one while the old one is still alive.
    engine.reset();
    engine = makeEngine(QStringLiteral("restarted"));
    start();
    EXPECT_EQ(fileBytes(), before);
    // A start that finds matching bytes writes nothing, so the comparison above could pass on an
    // untouched file. The explicit save makes the reloaded library go through the encoder.
    await(repo().save());
    settle();
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(setNames(repo()), (QStringList{QStringLiteral("Loose"), QStringLiteral("Verbs")}));
    // New cards go on top, so ser, the first card added, is the last in the list and carries the
    // table.
    EXPECT_EQ(repo().getSetById(verbs->id)->cards.last().table, table);
}

// The file's identity: a write replaces it by renaming a new file over it.
std::pair<ino_t, qint64> fileIdentity(const QString& path)
{
    struct stat info {};
    // A path that cannot be examined gives the pair 0 and -1.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {0, -1};
    // The time is joined into nanoseconds: 2 seconds and 5 nanoseconds give 2'000'000'005.
    // Together with the inode it shows a replaced file as well as one written in place.
    return {info.st_ino, qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

TEST_F(FlashRepositoryTest, AStartLeavesAFileAloneThatHoldsWhatItWouldWrite)
{
    auto& r = start();
    const auto set = r.createSet(QStringLiteral("Verbs"));
    r.addCardToSet(set->id, QStringLiteral("ser"), QString::fromUtf8("to be ✓"));
    settle();
    const QByteArray before = fileBytes();
    const auto identity = fileIdentity(filePath());
    // The counter goes on across engines, so the value from before the restart can be compared
    // with the one after it.
    const quint64 written = writes();

    engine.reset();
    engine = makeEngine(QStringLiteral("restarted"));
    start();
    EXPECT_EQ(writes(), written);
    // Equal bytes alone would not prove anything here, since rewriting the same document gives the
    // same bytes. Inode and time show that the file was not touched.
    EXPECT_EQ(fileIdentity(filePath()), identity);
    EXPECT_EQ(fileBytes(), before);

    // Only that first write is spared: a change is written as always.
    repo().updateSet(set->id, {.name = QStringLiteral("Irregular verbs")});
    settle();
    EXPECT_EQ(writes(), written + 1);
    EXPECT_NE(fileBytes(), before);
}

// The comparison at the start is about bytes, not meaning. Indented JSON holds the same library,
// yet it is replaced by the compact form with exactly one write.
TEST_F(FlashRepositoryTest, AStartRewritesAFileInAnotherForm)
{
    start();
    settle();
    // The same document with blanks: it reads the same, but is not what the App writes.
    const QByteArray compact = fileBytes();
    writeFile(QByteArray::fromStdString(dumpJson(parseJson(compact), 2)));
    const quint64 written = writes();

    engine.reset();
    engine = makeEngine(QStringLiteral("restarted"));
    start();
    EXPECT_EQ(writes(), written + 1);
    EXPECT_EQ(fileBytes(), compact);
}

TEST_F(FlashRepositoryTest, TheLibraryArrivesBeforeItsFileIsCheckedAndSettlingFinishesTheCheck)
{
    auto& first = start();
    first.createSet(QStringLiteral("Verbs"));
    settle();
    const QByteArray compact = fileBytes();
    const QByteArray spaced = QByteArray::fromStdString(dumpJson(parseJson(compact), 2));
    writeFile(spaced);
    const quint64 written = writes();

    engine.reset();
    engine = makeEngine(QStringLiteral("restarted"));
    // Waits for the library alone. The tests above count writes straight after start(), which
    // shows that start() also waits for the file check, and that would hide the state looked at
    // here.
    await(repo().ensureInitialized());
    EXPECT_EQ(repo().sets().size(), 1);
    // Between the two stages the library is usable while the file still has its old form. Code
    // that reads the file or ends the engine at this point has to settle first.
    EXPECT_TRUE(repo().hasPendingFileWork());
    EXPECT_EQ(fileBytes(), spaced);
    settle();
    EXPECT_FALSE(repo().hasPendingFileWork());
    EXPECT_EQ(writes(), written + 1);
    EXPECT_EQ(fileBytes(), compact);
}

TEST_F(FlashRepositoryTest, OverlappingInitialisationsShareOneLoad)
{
    // Both calls are made before either is awaited, so the second one meets a load that is still
    // running.
    auto first = repo().ensureInitialized();
    auto second = repo().ensureInitialized();
    await(std::move(first));
    await(std::move(second));
    settle();
    // Two loads would each seed a folder of their own and write twice.
    ASSERT_EQ(repo().folders().size(), 1);
    EXPECT_EQ(writes(), 1u);
    EXPECT_EQ(fileJson(), defaultLibraryDocument(repo()));
}

// A path that cannot be read is an error, unlike a file with bad contents, which is copied and
// replaced.
TEST_F(FlashRepositoryTest, AFileThatCannotBeReadFailsEveryWaitingInitialisation)
{
    ASSERT_TRUE(QDir().mkpath(filePath())); // a folder where the file should be
    auto first = repo().ensureInitialized();
    auto second = repo().ensureInitialized();
    EXPECT_TRUE(failsWith<std::runtime_error>(std::move(first)));
    // The second caller joined the first one's load and has to receive its exception too, instead
    // of waiting on or being told that all went well.
    EXPECT_TRUE(failsWith<std::runtime_error>(std::move(second)));
    EXPECT_FALSE(repo().isInitialized());
    // Nothing may be written after a failed read, or a default library could replace data that was
    // just out of reach for the moment.
    EXPECT_EQ(writes(), 0u);

    ASSERT_TRUE(QDir().rmdir(filePath()));
    // The failure is not remembered: the same repository loads again and, with the path now free,
    // seeds its default.
    start();
    expectDefaultLibrary(repo());
}

TEST_F(FlashRepositoryTest, SavesRequestedDuringAWriteCoalesceIntoOneMoreWrite)
{
    start();
    const quint64 before = writes();
    repo().createSet(QStringLiteral("one"));   // starts a write
    repo().createSet(QStringLiteral("two"));   // the three requests made while it runs ...
    repo().createSet(QStringLiteral("three")); // ... cause exactly one more write,
    repo().createSet(QStringLiteral("four"));  // holding the state as it is then
    settle();
    // The first request writes at once, and the other three share the next write, so four changes
    // make two writes.
    EXPECT_EQ(writes(), before + 2);
    QStringList written;
    const Json file = fileJson();
    for (const Json& set : file["sets"])
        written << toQString(set["name"]);
    // The last write must hold the state at the time it starts. Had it kept the state of an
    // earlier request, three or four would be missing from the file.
    EXPECT_EQ(written, setNames(repo()));
    EXPECT_EQ(written.size(), 4);
}

TEST_F(FlashRepositoryTest, ListenersSeeAChangeBeforeItsWriteFinishes)
{
    start();
    // Starts with no permits, so the renamer blocks until the release below. This works because
    // the rename runs on another thread; on this one runUntil could not go on.
    QSemaphore gate;
    hub().setRenamer([&gate](const QString& from, const QString& to) {
        gate.acquire();
        return std::rename(QFile::encodeName(from).constData(),
                           QFile::encodeName(to).constData()) == 0;
    });
    QObject listener;
    int notified = 0;
    bool sawSet = false;
    QByteArray fileSeen;
    QObject::connect(&repo(), &FlashRepository::changed, &listener, [&] {
        ++notified;
        sawSet = repo().sets().size() == 1;
        // The file is read inside the listener, since that is the moment the test is about. Later
        // the write may have finished.
        fileSeen = fileBytes();
    });
    repo().createSet(QStringLiteral("Fresh"));
    EXPECT_EQ(notified, 0); // told when the turn ends
    ASSERT_TRUE(runUntil([&] { return notified == 1; }));
    EXPECT_TRUE(sawSet);
    EXPECT_FALSE(fileSeen.contains("Fresh"));
    // Has to come before settle(), which would otherwise wait for a rename that waits for the
    // gate.
    gate.release();
    settle();
    // The renamer refers to the local semaphore, so it is taken out before the test ends, and
    // after settling so that no rename is still using it.
    hub().setRenamer(nullptr);
    EXPECT_TRUE(fileBytes().contains("\"name\":\"Fresh\""));
}

TEST_F(FlashRepositoryTest, ChangesRequestASyncUnlessTheyCameFromTheBackend)
{
    backend().user = QStringLiteral("u1");
    start();
    EXPECT_EQ(backend().syncRequests, 1); // the first sync after loading
    repo().createSet(QStringLiteral("A"));
    repo().saveAndNotify();
    // One sync after loading, one for createSet and one for saveAndNotify make three.
    // saveLocalOnly below tells the listeners but leaves the number alone, so data that came from
    // the backend does not start another round.
    EXPECT_EQ(backend().syncRequests, 3);
    drainEvents();
    QSignalSpy notified(&repo(), &FlashRepository::changed);
    repo().saveLocalOnly();
    EXPECT_EQ(backend().syncRequests, 3);
    drainEvents();
    EXPECT_EQ(notified.count(), 1);
    settle();
}

TEST_F(FlashRepositoryTest, AFailedWriteKeepsThePreviousFileAndTheNextSaveWritesEverything)
{
    start();
    repo().createSet(QStringLiteral("Saved"));
    settle();
    const QByteArray before = fileBytes();

    LogCapture log;
    // Failing the rename stops the write at its last step, when the new contents exist but the
    // library file is still the old one.
    hub().setRenamer([](const QString&, const QString&) { return false; });
    repo().createSet(QStringLiteral("Unsaved"));
    settle();
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(
        log.hasStart(QString::fromUtf8("❌ FlashRepository._save: failed to encode/write data: ")));
    // The failed write is not undone in memory. The set stays, and the next save takes it along
    // because it writes the whole library, not just the latest change.
    EXPECT_EQ(setNames(repo()), (QStringList{QStringLiteral("Saved"), QStringLiteral("Unsaved")}));

    hub().setRenamer(nullptr);
    repo().createSet(QStringLiteral("Later"));
    settle();
    QStringList written;
    const Json file = fileJson();
    for (const Json& set : file["sets"])
        written << toQString(set["name"]);
    EXPECT_EQ(written, (QStringList{QStringLiteral("Saved"), QStringLiteral("Unsaved"),
                                    QStringLiteral("Later")}));
    EXPECT_FALSE(QFileInfo::exists(filePath() + QStringLiteral(".tmp")));
}

TEST_F(FlashRepositoryTest, ClearingEmptiesEverythingAndTheNextStartReadsTheFileAgain)
{
    backend().user = QStringLiteral("u1");
    start();
    const auto set = repo().createSet(QStringLiteral("Mine"));
    repo().removeCards(set->id, {QStringLiteral("c1")});
    repo().toggleFlag(set->id, QStringLiteral("missing")); // nothing: no such card
    repo().replaceSharedSets(
        {FlashSet{.id = QStringLiteral("share-1"), .name = QStringLiteral("Theirs")}});
    settle();

    drainEvents();
    QSignalSpy notified(&repo(), &FlashRepository::changed);
    await(repo().clearLocalData());
    settle();
    drainEvents();
    EXPECT_TRUE(repo().folders().isEmpty());
    EXPECT_TRUE(repo().sets().isEmpty());
    EXPECT_TRUE(repo().sharedSets().isEmpty());
    EXPECT_TRUE(repo().pendingCardDeletes().isEmpty());
    // Clearing puts the repository back to uninitialised, which is what makes the next start read
    // the file instead of returning at once.
    EXPECT_FALSE(repo().isInitialized());
    EXPECT_EQ(notified.count(), 1);
    // The file is replaced by an empty document and not deleted. An empty document seeds nothing,
    // whereas a missing file would bring the default library back.
    EXPECT_EQ(fileBytes(), QByteArray(R"({"userId":"u1","folders":[],"sets":[]})"));

    writeFile(QByteArray(R"({"userId":"u1","folders":[{"id":"f9","name":"Back"}],"sets":[]})"));
    start();
    EXPECT_EQ(folderNames(repo()), QStringList{QStringLiteral("Back")});
}

// A start requests a sync when somebody is signed in, even offline; signed out, the number stays
// 0. An empty list of connections counts as offline, and a monitor that fails counts as online.
TEST_F(FlashRepositoryTest, ConnectivityAtStartSetsTheOnlineFlagAndStatus)
{
    struct Case {
        const char* name;
        QList<ConnectionKind> kinds;
        bool monitorFails;
        std::optional<QString> user;
        bool online;
        SyncStatus status;
        int syncRequests;
    };
    const std::vector<Case> cases = {
        {"online, signed in",
         {ConnectionKind::wifi},
         false,
         QStringLiteral("u1"),
         true,
         SyncStatus::idle,
         1},
        {"offline, signed in",
         {ConnectionKind::none},
         false,
         QStringLiteral("u1"),
         false,
         SyncStatus::offline,
         1},
        {"no connection at all", {}, false, std::nullopt, false, SyncStatus::offline, 0},
        {"monitor fails", {}, true, QStringLiteral("u1"), true, SyncStatus::idle, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto window = makeEngine(QString::fromUtf8(c.name));
        window->connectivity->kinds = c.kinds;
        window->connectivity->fail = c.monitorFails;
        window->backend->user = c.user;
        await(window->repo().ensureInitialized());
        await(window->repo().settled());
        EXPECT_EQ(window->repo().isOnline(), c.online);
        EXPECT_EQ(window->repo().syncStatus(), c.status);
        EXPECT_EQ(window->backend->syncRequests, c.syncRequests);
        EXPECT_EQ(log.has(QString::fromUtf8("⚠️ Connectivity init failed (non-fatal): "
                                            "no connectivity service")),
                  c.monitorFails);
    }
}

TEST_F(FlashRepositoryTest, ConnectivityChangesGoOfflineAtOnceAndSyncWhenBack)
{
    backend().user = QStringLiteral("u1");
    start();
    const int requests = backend().syncRequests;
    drainEvents();
    QSignalSpy notified(&repo(), &FlashRepository::changed);

    // A change from one working connection to another leaves the online state as it is, so it
    // causes neither a signal nor a sync.
    engine->connectivity->change({ConnectionKind::ethernet}); // another network, no gap
    EXPECT_EQ(backend().syncRequests, requests);
    drainEvents();
    EXPECT_EQ(notified.count(), 0);

    engine->connectivity->change({ConnectionKind::none});
    EXPECT_FALSE(repo().isOnline());
    EXPECT_EQ(repo().syncStatus(), SyncStatus::offline);
    drainEvents();
    engine->connectivity->change({});
    drainEvents();
    EXPECT_EQ(notified.count(), 2); // told again although already offline
    // The signal names the sync state alone, so listeners can tell it from a change of sets or
    // folders.
    EXPECT_EQ(notified.last().first().value<LibraryChange>(),
              LibraryChange::of(LibraryChange::syncState));

    // One real connection in the list is enough to be online, even with none beside it. Coming
    // back requests exactly one sync.
    engine->connectivity->change({ConnectionKind::mobile, ConnectionKind::none});
    EXPECT_TRUE(repo().isOnline());
    EXPECT_EQ(backend().syncRequests, requests + 1);
}

} // namespace
} // namespace tavora::test
