/*
 * Exercises loading, display rules and user actions of a published item against in-memory
 * publications. The helpers at the top build a record, a note, folder or room file and a source
 * that answers from them. The load tests run a preview to its end and check which result it holds,
 * and the rule tests call free functions or read the flags before and after loading. The page
 * tests open a widget through a fixture whose services write down each call and answer from fields
 * that a test sets beforehand. Those fields are read at the time of the call, so a test can change
 * an answer between two clicks.
 */
#include "public_artifact_preview.h"
#include "src/core/zip_writer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

#include "public_artifact_preview_page.h"
#include "src/core/clock.h"
#include "src/features/notes/export/document_bundle.h"
#include "src/features/sites/viewer/study_site_view.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/snack_bar.h"
#include "tests/support/hostile_files.h"
#include "tests/support/test_support.h"

namespace tavora::search {
namespace {

using namespace tavora::test;

// A coroutine because of its co_return, so the failure does not leave the call itself: the task
// keeps the exception and rethrows it to whoever awaits it, as a failed network read would. The
// parameters are taken by value so that the coroutine frame owns them.
QCoro::Task<std::optional<Json>> fakeRecord(std::optional<Json> record, QString failure)
{
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    co_return record;
}

// The failure is tested first, then the size. A negative `maxBytes` means no cap, and a file of
// exactly `maxBytes` passes: 8 bytes under a cap of 8 are returned, 9 end in the 413 error.
QCoro::Task<QByteArray> fakeFile(QByteArray bytes, QString failure, qint64 maxBytes = -1)
{
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    if (maxBytes >= 0 && bytes.size() > maxBytes)
        throw BackendError(413, QStringLiteral("too_large"), QStringLiteral("too large"));
    co_return bytes;
}

// Two pages, which is the count the item and the "2 pages" label are tested against. The double
// space and the line break in the block's text are deliberate input for the flattening test. Only
// the first page can carry the study site, and its presence alone turns the outcome from a plain
// note into a site.
notes::DocumentPages notePages(bool withSite)
{
    std::vector<notes::BlockNode> nodes;
    nodes.emplace_back(QStringLiteral("b1"),
                       std::make_unique<notes::TextContent>(
                           QStringLiteral("c1"), QStringLiteral("Cells  divide\nby mitosis")));
    notes::DocumentPages pages;
    pages.emplace_back(QStringLiteral("p1"), QStringLiteral("Cell biology"), std::move(nodes));
    pages.emplace_back(QStringLiteral("p2"), QStringLiteral("Membranes"));
    if (withSite) {
        studysite::StudySiteConfig config;
        config.tagline = QStringLiteral("All about cells");
        pages.front().studySite = config;
    }
    return pages;
}

// Packs the pages through the app's own export code, so the tests read the format that it writes.
// The lookup passed in finds nothing for whatever it is asked, and the time is fixed so that the
// date can be compared.
QByteArray noteBundle(bool withSite)
{
    return notes::exporting::DocumentBundleService::buildBundle(
        notePages(withSite), QStringLiteral("Cells"),
        [](const QString&) { return std::optional<QByteArray>(); },
        Timestamp::fromParts(2026, 3, 1, 10, 0));
}

// The baseline that tests erase from or overwrite. Three values are matched elsewhere: `user_id`
// decides who counts as the publisher, `storage_path` becomes the end of the download address, and
// "pub-1" is the id expected when the publication is taken down.
Json noteRecord(const QString& name = QStringLiteral("Cells"))
{
    Json record = Json::object();
    record["id"] = "pub-1";
    record["user_id"] = "user-a";
    record["content_type"] = "note";
    record["name"] = toJson(name);
    record["storage_path"] = "user-a/note/n1/1-Cells.vidazurero";
    record["updated_at"] = "2026-02-01T08:30:00+00:00";
    return record;
}

// Both callbacks hold copies of the record and the file, so the source stays usable after the
// arguments are gone and can be called again. The id and the path they receive are ignored; the
// size cap is passed on to the fake file.
PublicationSource fakeSource(std::optional<Json> record, QByteArray file,
                             QString recordFailure = {}, QString fileFailure = {})
{
    PublicationSource source;
    source.fetchRecord = [record, recordFailure](QString) {
        return fakeRecord(record, recordFailure);
    };
    source.download = [file, fileFailure](QString, qint64 maxBytes) {
        return fakeFile(file, fileFailure, maxBytes);
    };
    // The refusals under test are the budget's: a busy machine must not reach the deadline first.
    source.readTime = std::chrono::minutes(10);
    return source;
}

// A room of nine exhibits.
QByteArray roomBundle()
{
    ZipWriter writer;
    writer.add(QStringLiteral("manifest.json"),
               R"({"format":"mirelroom","version":1,"id":"r1","title":"Museum",
                   "contentKind":"room","entrypoints":{"room":"room.json"}})");
    // The first exhibit is written by hand and the loop adds "Piece 0" to "Piece 7", each with its
    // leading comma, so the joined text is a valid JSON array.
    QByteArray exhibits = R"({"title":"Vase"})";
    for (int i = 0; i < 8; ++i)
        exhibits += QByteArrayLiteral(",{\"title\":\"Piece ") + QByteArray::number(i) + "\"}";
    writer.add(QStringLiteral("room.json"),
               QByteArrayLiteral(R"({"rooms":[{"exhibits":[)") + exhibits + "]}]}");
    return writer.finish();
}

// Blocks on the task while an event loop runs, so signals, timers and results coming back from a
// worker are handled before this returns. An exception that escaped from load() would surface here
// and fail the test.
void loadFully(PublicArtifactPreview& preview)
{
    QCoro::waitFor(preview.load());
}

// Each case checks the error and the four kinds of result together, so a load that sets two of
// them, or none, fails as surely as one that sets the wrong one.
TEST(PublicArtifactPreviewLoad, EndsInExactlyOneOutcome)
{
    Json noPath = noteRecord();
    noPath.erase("storage_path");
    Json emptyPath = noteRecord();
    emptyPath["storage_path"] = "";
    Json unnamed = noteRecord();
    unnamed.erase("name");
    Json folder = noteRecord();
    folder.erase("content_type");
    Json room = noteRecord();
    room["content_type"] = "room";
    Json mindmap = noteRecord();
    mindmap["content_type"] = "mindmap";
    mindmap["name"] = "Map";
    enum class Outcome { Error, Site, Item, Folder, Room };
    // `error` is compared only when the outcome is Error, `itemTitle` and `itemCount` only when it
    // is Item. An empty `itemCount` then means that no count could be given, as for the note that
    // cannot be read.
    struct Case {
        const char* name;
        std::optional<Json> record;
        QByteArray file;
        QString recordFailure;
        QString fileFailure;
        Outcome outcome;
        QString error;
        QString itemTitle;
        std::optional<qint64> itemCount;
    };
    const QByteArray siteBundle = noteBundle(true);
    const QByteArray plainBundle = noteBundle(false);
    // The two cases without a usable storage path still get a valid site bundle, so their error
    // can come only from the path. An unreadable note ends as an item titled "Untitled" without a
    // count, while a damaged folder ends as an error. A record without a content type is read as a
    // folder.
    const std::vector<Case> cases = {
        {"no record", std::nullopt, {}, {}, {}, Outcome::Error, kUnavailableText, {}, {}},
        {"record read throws", std::nullopt, {}, "offline", {}, Outcome::Error, "offline", {}, {}},
        {"no storage path", noPath, siteBundle, {}, {}, Outcome::Error, kMissingExportText, {}, {}},
        {"empty storage path",
         emptyPath,
         siteBundle,
         {},
         {},
         Outcome::Error,
         kMissingExportText,
         {},
         {}},
        {"download refused",
         noteRecord(),
         {},
         {},
         "Object not found",
         Outcome::Error,
         "Object not found",
         {},
         {}},
        {"note with a study site", noteRecord(), siteBundle, {}, {}, Outcome::Site, {}, {}, {}},
        {"note without a study site",
         noteRecord(),
         plainBundle,
         {},
         {},
         Outcome::Item,
         {},
         "Cells",
         2},
        {"unreadable note", unnamed, "not a zip", {}, {}, Outcome::Item, {}, "Untitled", {}},
        {"folder when the type is missing",
         folder,
         buildFolderBundle({}, QStringLiteral("Empty")),
         {},
         {},
         Outcome::Folder,
         {},
         {},
         {}},
        {"damaged folder",
         folder,
         "PK",
         {},
         {},
         Outcome::Error,
         "The file is not a valid ZIP archive.",
         {},
         {}},
        {"room", room, roomBundle(), {}, {}, Outcome::Room, {}, {}, {}},
        {"a folder bundle as a room",
         room,
         buildFolderBundle({}, QStringLiteral("x")),
         {},
         {},
         Outcome::Error,
         "This is not a supported Mirel room.",
         {},
         {}},
        {"mind map",
         mindmap,
         "VAZOVIRAZEVA 1.0\n---\nRoot\n  [right] Child\n",
         {},
         {},
         Outcome::Item,
         {},
         "Map",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublicArtifactPreview preview(QStringLiteral("pub-1"), {},
                                      fakeSource(c.record, c.file, c.recordFailure, c.fileFailure));
        // A new preview already counts as loading before load() is called, so a view built on it
        // can start with its loading state.
        EXPECT_TRUE(preview.loading());
        loadFully(preview);
        EXPECT_FALSE(preview.loading());
        EXPECT_EQ(preview.error().has_value(), c.outcome == Outcome::Error);
        EXPECT_EQ(preview.studySite().has_value(), c.outcome == Outcome::Site);
        EXPECT_EQ(preview.item().has_value(), c.outcome == Outcome::Item);
        EXPECT_EQ(preview.folder().has_value(), c.outcome == Outcome::Folder);
        EXPECT_EQ(preview.room().has_value(), c.outcome == Outcome::Room);
        // The downloaded bytes are kept for a study site alone, where the remix needs them; each
        // other outcome must leave them empty.
        EXPECT_EQ(preview.bundleBytes().isEmpty(), c.outcome != Outcome::Site);
        if (c.outcome == Outcome::Error) {
            EXPECT_EQ(preview.error().value_or(QString()), c.error);
        }
        if (c.outcome == Outcome::Item) {
            EXPECT_EQ(preview.item()->type, QString::fromUtf8(looseString(*c.record, "content_type")
                                                                  .value_or(QStringLiteral("note"))
                                                                  .toUtf8()));
            EXPECT_EQ(preview.item()->title, c.itemTitle);
            EXPECT_EQ(preview.item()->count, c.itemCount);
        }
    }
}

// Checks two separate things: the cap handed to the download, and the text shown when the download
// is refused. The text must be the one for the kind of item, not the "too large" carried by the
// error itself.
TEST(PublicArtifactPreviewLoad, DownloadIsCappedWhileItArrivesWithTheKindsMessage)
{
    Json room = noteRecord();
    room["content_type"] = "room";
    Json folder = noteRecord();
    folder["content_type"] = "folder";
    struct Case {
        const char* name;
        Json record;
        qint64 cap;
        QString message;
    };
    // A note has no limit of its own in this table: it shares the cap and the message of a folder,
    // while a room has its own pair.
    const std::vector<Case> cases = {
        {"room", room, kRoomBundleMaxBytes, kRoomTooLargeText},
        {"folder", folder, kFolderBundleMaxBytes, kFolderTooLargeText},
        {"note", noteRecord(), kFolderBundleMaxBytes, kFolderTooLargeText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 askedCap = -1;
        PublicationSource source = fakeSource(c.record, {});
        // The source refuses past the cap it is given, as the backend client does mid-download.
        source.download = [&askedCap](QString, qint64 maxBytes) {
            askedCap = maxBytes;
            // Sixteen bytes against a fixed limit of 8 trip the refusal in each case, so no file
            // of the real cap's size has to be built. The real cap is checked through `askedCap`.
            return fakeFile(QByteArray(16, 'x'), {}, 8);
        };
        PublicArtifactPreview preview(QStringLiteral("pub-1"), {}, std::move(source));
        loadFully(preview);
        EXPECT_EQ(askedCap, c.cap);
        EXPECT_EQ(preview.error().value_or(QString()), c.message);
        EXPECT_TRUE(preview.bundleBytes().isEmpty());
    }
}

// Published files made to cost far more than their size end the preview with the reader's
// message: read on a worker, while a timer of the window's thread keeps firing. Every note
// nested in a folder draws on the folder's one budget.
TEST(PublicArtifactPreviewLoad, HostileFilesEndWithAMessageWhileTheWindowAnswers)
{
    Json folder = noteRecord();
    folder["content_type"] = "folder";
    const QByteArray heavyNote = test::floodNoteBundle(150LL * 1024 * 1024, " ");
    // Each note is small, so none is refused by itself. Together 300 of them at 1 MB come to about
    // 300 MB, past the 200 MB named in the expected message, which shows that the sum is counted
    // across the nested notes.
    const QByteArray lightNote = test::floodNoteBundle(1024 * 1024, " ");
    const struct {
        const char* what;
        Json record;
        QByteArray file;
        QString error;
        bool readsLong; // for a while before it stops
    } cases[] = {
        {"a folder naming one heavy note 5,000 times", folder,
         test::nestedNotesFolder(heavyNote, 5'000, true),
         "The folder export lists the same file more than once.", false},
        {"a folder of 300 notes of 1 MB", folder, test::nestedNotesFolder(lightNote, 300, false),
         "The file unpacks to more than 200 MB and was not opened.", true},
        {"a note whose document inflates to 900 MB", noteRecord(),
         test::floodNoteBundle(900LL * 1024 * 1024),
         "A document in the file is larger than 32 MB and was not opened.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PublicArtifactPreview preview(QStringLiteral("pub-1"), {}, fakeSource(c.record, c.file));
        int ticks = 0;
        QTimer ticker;
        // Counts a tick only while a file is being read, so ticks before or after the reading
        // cannot satisfy the check. A tick can arrive only if this thread's event loop is running,
        // which is what shows that the window still answers.
        QObject::connect(&ticker, &QTimer::timeout, [&] { ticks += preview.reading() ? 1 : 0; });
        ticker.start(10);
        // The task is kept instead of awaited at once, so the test can look at it before the event
        // loop has run. It is moved into the wait below because a task cannot be copied.
        auto loading = preview.load();
        // A refusal on the declared sizes can be done on the worker before load() returns.
        if (c.readsLong) {
            EXPECT_FALSE(loading.isReady()); // the reading went to a worker
        }
        QCoro::waitFor(std::move(loading));
        if (c.readsLong) {
            EXPECT_GT(ticks, 0);
        }
        EXPECT_FALSE(preview.reading());
        EXPECT_EQ(preview.error().value_or(QString()), c.error);
        EXPECT_FALSE(preview.folder() || preview.item() || preview.studySite());
    }
}

// Cancel (the page's, or the page going away) stops the reading; loading ends with the message.
TEST(PublicArtifactPreviewLoad, ACancelledReadingEndsWithTheCancelledText)
{
    Json folder = noteRecord();
    folder["content_type"] = "folder";
    // The folder is valid and would load, so the error at the end can come only from the
    // cancellation.
    PublicArtifactPreview preview(QStringLiteral("pub-1"), {},
                                  fakeSource(folder, buildFolderBundle({}, QStringLiteral("F"))));
    // Cancels from inside the signal that reports the reading, on the same thread, so no timing is
    // involved: the first report of a running read stops it.
    QObject::connect(&preview, &PublicArtifactPreview::changed, [&] {
        if (preview.reading())
            preview.cancelReading();
    });
    loadFully(preview);
    EXPECT_FALSE(preview.loading());
    EXPECT_EQ(preview.error().value_or(QString()), kReadCancelledText);
    EXPECT_FALSE(preview.folder().has_value());
}

TEST(PublicArtifactPreviewLoad, StudySiteCarriesPagesDesignRevisionAndDate)
{
    PublicArtifactPreview preview(QStringLiteral("pub-1"), {},
                                  fakeSource(noteRecord(), noteBundle(true)));
    loadFully(preview);
    ASSERT_TRUE(preview.studySite());
    const PublishedStudySite& site = *preview.studySite();
    ASSERT_EQ(site.pages->size(), 2u);
    EXPECT_EQ(site.pages->at(0).title, QStringLiteral("Cell biology"));
    EXPECT_EQ(site.config.tagline, QStringLiteral("All about cells"));
    EXPECT_TRUE(site.revisionId.has_value());
    // The bundle's own time wins over the record's.
    ASSERT_TRUE(site.date);
    // The record says 2026-02-01 and the bundle 2026-03-01, so a date taken from the wrong one
    // shows up as a month's difference.
    EXPECT_EQ(site.date->date(), QDate(2026, 3, 1));
}

// The block holds two spaces and a line break between its words; the tile line must have single
// spaces in their place.
TEST(PublicArtifactPreviewLoad, NoteTileShowsItsFirstLinesFlattened)
{
    PublicArtifactPreview preview(QStringLiteral("pub-1"), {},
                                  fakeSource(noteRecord(), noteBundle(false)));
    loadFully(preview);
    ASSERT_TRUE(preview.item());
    EXPECT_TRUE(preview.item()->lines.contains(QStringLiteral("Cells divide by mitosis")));
}

// Watches each change while loading is still under way. Once the record is there the download must
// already be offered, even to a visitor who is not signed in, because it needs the record's path
// and not the file's contents.
TEST(PublicArtifactPreviewLoad, RecordShowsBeforeTheFileArrives)
{
    PublicArtifactPreview preview(QStringLiteral("pub-1"), QStringLiteral("Hint"),
                                  fakeSource(noteRecord(), noteBundle(false)));
    bool sawRecordWhileLoading = false;
    QObject::connect(&preview, &PublicArtifactPreview::changed, [&] {
        if (preview.loading() && preview.record())
            sawRecordWhileLoading = preview.actions(std::nullopt).download;
    });
    loadFully(preview);
    EXPECT_TRUE(sawRecordWhileLoading);
}

// The record's name comes first, then the hint, then the fixed text. A name made from an empty
// string is passed over just like a missing one, so a blank title is never the result in these
// cases.
TEST(PublicationRules, TitleFallsBackToTheHintThenAFixedText)
{
    Json unnamed = noteRecord();
    unnamed.erase("name");
    const struct {
        std::optional<Json> record;
        QString hint;
        QString title;
    } cases[] = {
        {noteRecord(QStringLiteral("Cells")), QStringLiteral("Hint"), QStringLiteral("Cells")},
        {noteRecord(QString()), QStringLiteral("Hint"), QStringLiteral("Hint")},
        {unnamed, QStringLiteral("Hint"), QStringLiteral("Hint")},
        {std::nullopt, QStringLiteral("Hint"), QStringLiteral("Hint")},
        {std::nullopt, QString(), QStringLiteral("Published study material")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(publicationTitle(c.record, c.hint), c.title);
}

// Chips come out in a fixed order whatever the order in the record. Numbers are cut, not rounded:
// 2.9 gives "2 decks" and 0.5 becomes 0 and drops out. Negative numbers, strings, null, a value as
// large as 1e300, the "total" key and a record part that is not an object give no chip.
TEST(PublicationRules, CountChipsKeepTheirOrderAndPlurals)
{
    const struct {
        const char* counts;
        QStringList chips;
    } cases[] = {
        {R"({"sets":1,"notes":0})", {"1 deck"}},
        {R"({"exhibits":3,"rooms":1,"mindmaps":2,"notes":1,"sets":4})",
         {"4 decks", "1 note", "2 mindmaps", "1 room", "3 exhibits"}},
        {R"({"sets":2.9,"notes":0.5,"total":7})", {"2 decks"}},
        {R"({"sets":-1,"notes":"3","mindmaps":null,"rooms":1e300})", {}},
        {R"([1,2])", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(publicationCountChips(parseJson(c.counts)), c.chips) << c.counts;
}

// An unknown type such as "pdf" is presented as a folder, and a record without a type is given the
// folder type.
TEST(PublicationRules, KindLinesByContentType)
{
    EXPECT_EQ(publicationKind(QStringLiteral("note")).line, QStringLiteral("Public note"));
    EXPECT_EQ(publicationKind(QStringLiteral("mindmap")).line, QStringLiteral("Public mindmap"));
    EXPECT_EQ(publicationKind(QStringLiteral("room")).line, QStringLiteral("Public learning room"));
    EXPECT_EQ(publicationKind(QStringLiteral("pdf")).line, QStringLiteral("Public folder"));
    EXPECT_EQ(publicationContentType(Json::object()), QStringLiteral("folder"));
}

TEST(PublicationRules, PreviewLinesAreDistinctCollapsedAndAtMostSix)
{
    // The title collapses to "One two", so the first text is dropped as a duplicate, and "note" is
    // not a key that is read. That leaves x=1, a^2, c, t and seventh, which makes exactly six
    // lines.
    const Json document = parseJson(R"({"pages":[
        {"title":"  One\n two ","nodes":[{"text":"One two"},{"code":"x=1"},{"note":"ignored"},
         {"latex":"a^2"},{"caption":"c"},{"title":"t"},{"text":"seventh"}]}]})");
    EXPECT_EQ(notePreviewLines(document),
              (QStringList{"One two", "x=1", "a^2", "c", "t", "seventh"}));
    // Builds 1,000 nested objects with one text at the bottom. The empty result shows that the
    // search gives up at some depth, which keeps a deeply nested file from using up the stack.
    Json deep = Json::object();
    Json* at = &deep;
    for (int i = 0; i < 1000; ++i)
        at = &((*at)["child"] = Json::object());
    (*at)["text"] = "buried";
    EXPECT_TRUE(notePreviewLines(deep).isEmpty());
}

// The file is just "PK", so the flags cannot depend on readable contents. The first flag is set
// for rooms, the second in each case, and the fourth only for a room whose `user_id` equals the
// signed-in user; signed out counts as not the owner.
TEST(PublicationRules, ActionsFollowTheRecordAndTheUser)
{
    Json room = noteRecord();
    room["content_type"] = "room";
    const struct {
        const char* name;
        Json record;
        std::optional<QString> user;
        PreviewActions shown;
    } cases[] = {
        {"a note", noteRecord(), QStringLiteral("user-b"), {false, true, false, false}},
        {"the owner's room", room, QStringLiteral("user-a"), {true, true, false, true}},
        {"another user's room", room, QStringLiteral("user-b"), {true, true, false, false}},
        {"a room signed out", room, std::nullopt, {true, true, false, false}},
    };
    for (const auto& c : cases) {
        PublicArtifactPreview preview(QStringLiteral("pub-1"), {}, fakeSource(c.record, "PK"));
        // Before loading there is no record, so not even the owner of a room is offered an action.
        EXPECT_EQ(preview.actions(c.user), PreviewActions{}) << c.name;
        loadFully(preview);
        EXPECT_EQ(preview.actions(c.user), c.shown) << c.name;
    }
    // The limit itself belongs to the wide layout: 679 is compact, 680 is not.
    EXPECT_TRUE(isCompactPreviewWidth(679));
    EXPECT_FALSE(isCompactPreviewWidth(680));
}

// ---- the page

class PreviewPageTest : public ::testing::Test {
protected:
    // Builds a page whose services record into the fixture, shows it and, unless told otherwise,
    // waits for the loading to end. The page is a child of `window`, which owns it, so a test may
    // open several and leave them. The width of 900 starts it in the wide layout. Showing the page
    // is what starts the loading.
    PublicArtifactPreviewPage* open(std::optional<Json> record, QByteArray file,
                                    bool untilLoaded = true)
    {
        PublicArtifactPreviewPage::Services services;
        services.source = fakeSource(std::move(record), std::move(file));
        services.fileUrl = [](const QString& path) {
            return QUrl(QStringLiteral("https://files.test/") + path);
        };
        // The address is noted before the answer is given, so attempts that fail are counted too;
        // the test of the browser fallback depends on that.
        services.openUrl = [this](const QUrl& url) {
            opened << url;
            return browserOpens;
        };
        services.unpublish = [this](QString id) {
            unpublished << id;
            return unpublishResult(unpublishFailure);
        };
        services.confirmMakePrivate = [this](QWidget*) { return answer(confirms); };
        services.signedInUserId = [this] { return user; };
        // An empty bundle is turned into an empty title, which the helper answers with no
        // document. A success message therefore shows that the page really handed over the
        // downloaded bytes.
        services.remix = [this](QByteArray bytes, QString title, std::shared_ptr<ReadControl>) {
            remixed << title;
            return remixResult(bytes.isEmpty() ? QString() : title, remixFailure);
        };
        auto* page = new PublicArtifactPreviewPage(
            QStringLiteral("pub-1"), QString(), [this] { ++closed; }, std::move(services), &window);
        page->resize(900, 700);
        window.resize(900, 700);
        window.show();
        page->show();
        if (untilLoaded) {
            EXPECT_TRUE(
                runUntil([page] { return !page->preview().loading(); }, std::chrono::seconds(60)));
        }
        return page;
    }

    // Covers the three ways a remix can end: it throws, it makes no document, or it returns one
    // named after the title. A static function with parameters by value keeps the running task
    // independent of the lambda that called it.
    static QCoro::Task<std::optional<notes::DocumentMeta>> remixResult(QString title,
                                                                       QString failure)
    {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        if (title.isEmpty())
            co_return std::nullopt;
        notes::DocumentMeta meta;
        meta.name = title;
        co_return meta;
    }

    static QCoro::Task<> unpublishResult(QString failure)
    {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        // The body awaits nothing, so this statement is what makes the function a coroutine and
        // turns the exception above into a failed task.
        co_return;
    }

    static QCoro::Task<bool> answer(bool yes) { co_return yes; }

    // Empty when no message is showing, which lets a test wait for a message by waiting for this
    // to become non-empty.
    QString snackText() const
    {
        return snacks->queue().current() ? snacks->queue().current()->message.text : QString();
    }

    QWidget window;
    FakeClock clock;
    // Uses `window` and `clock` in its initializer, so it has to stay declared after both. The
    // window owns it as its parent.
    SnackBarHost* snacks = new SnackBarHost(&window, clock);
    QList<QUrl> opened;
    bool browserOpens = true;
    QStringList remixed;
    QString remixFailure;
    int closed = 0;
    // None stands for a visitor who is signed out.
    std::optional<QString> user;
    bool confirms = true;
    QStringList unpublished;
    QString unpublishFailure;
};

// The page going away while its file is read stops the reading; nothing calls back into it.
TEST_F(PreviewPageTest, ClosingThePageWhileItReadsStopsTheReading)
{
    Json folder = noteRecord();
    folder["content_type"] = "folder";
    // Opened without waiting for the end of loading. The 300 nested notes keep the worker busy
    // long enough for the page to be caught in the middle of reading.
    PublicArtifactPreviewPage* page =
        open(folder, test::nestedNotesFolder(test::floodNoteBundle(1024 * 1024, " "), 300, false),
             false);
    ASSERT_TRUE(runUntil([&] { return page->preview().reading(); }));
    delete page;
    // An idle thread pool shows that the worker has ended and did not outlive the page for long.
    // Handling the pending events afterwards gives a late result the chance to arrive, which is
    // when a call into the deleted page would show.
    EXPECT_TRUE(runUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    drainEvents();
}

TEST_F(PreviewPageTest, StudySiteShowsTheViewerAndRemixes)
{
    auto* page = open(noteRecord(), noteBundle(true));
    ASSERT_NE(page->studySiteView(), nullptr);
    EXPECT_EQ(page->studySiteView()->model().pages().size(), 2);
    ASSERT_NE(page->action(QStringLiteral("Remix into Tavora")), nullptr);
    page->action(QStringLiteral("Remix into Tavora"))->click();
    EXPECT_TRUE(runUntil([this] { return !snackText().isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(remixed, QStringList{"Cells"});
    EXPECT_EQ(snackText(), QStringLiteral("Remixed into your Mirel Notes library."));
    // The page shows no change of its own: the outcome stays until it is dismissed.
    EXPECT_TRUE(snacks->queue().current()->message.persistent);

    // The first message has to go before the second click. Otherwise the wait below would end at
    // once on the old text.
    snacks->dismissCurrent();
    remixFailure = QStringLiteral("disk full");
    page->action(QStringLiteral("Remix into Tavora"))->click();
    EXPECT_TRUE(runUntil([this] { return !snackText().isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(snackText(), QStringLiteral("Could not remix this Study Site: disk full"));
}

TEST_F(PreviewPageTest, PlainNoteShowsHeaderTileAndNoticeWithoutRemix)
{
    Json record = noteRecord();
    // The "1 note" chip comes from these counts in the record, while "2 pages" comes from the
    // file, so the body has to combine both.
    record["item_counts"] = parseJson(R"({"total":1,"notes":1})");
    record["description"] = "Week one";
    auto* page = open(record, noteBundle(false));
    EXPECT_EQ(page->studySiteView(), nullptr);
    EXPECT_EQ(page->action(QStringLiteral("Remix into Tavora")), nullptr);
    const QStringList texts = page->bodyTexts();
    for (const char* shown : {"Public note", "Cells", "Week one", "1 note", "Preview", "2 pages"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown)))
            << shown << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("This is a read-only public preview.")).size() == 1);
}

// Each label must stay within 5,000 characters although the name has 200,000 and the description
// 300,000. The last check makes sure that the description was shortened and not left out.
TEST_F(PreviewPageTest, HugeTextsFromTheRecordAreCut)
{
    Json record = noteRecord(QString(200000, u'n'));
    record["description"] = toJson(QString(300000, u'd'));
    auto* page = open(record, noteBundle(false));
    const QStringList texts = page->bodyTexts();
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts)
        EXPECT_LE(text.size(), 5000);
    EXPECT_FALSE(texts.filter(QStringLiteral("ddddd")).isEmpty());
}

TEST_F(PreviewPageTest, UnavailableAndKindsNotYetPreviewed)
{
    auto* gone = open(std::nullopt, {});
    EXPECT_EQ(gone->unavailableMessage(), kUnavailableText);
    EXPECT_TRUE(gone->bodyTexts().contains(QStringLiteral("Publication unavailable")));
    EXPECT_EQ(gone->action(QStringLiteral("Download a copy")), nullptr);

    Json room = noteRecord();
    room["content_type"] = "room";
    auto* shown = open(room, roomBundle());
    EXPECT_TRUE(shown->bodyTexts().contains(QStringLiteral("Public learning room")));
    EXPECT_TRUE(shown->bodyTexts().contains(QStringLiteral("• Vase")));
    // The room has nine exhibits, so the list stops after eight and sums up the rest as one more.
    EXPECT_TRUE(shown->bodyTexts().contains(QStringLiteral("+ 1 more")));

    Json folder = noteRecord();
    folder["content_type"] = "folder";
    auto* empty = open(folder, buildFolderBundle({}, QStringLiteral("Empty")));
    EXPECT_TRUE(empty->bodyTexts().contains(
        QStringLiteral("No previewable items were found in this publication.")));
}

TEST_F(PreviewPageTest, BackDownloadAndCompactActions)
{
    auto* page = open(noteRecord(), noteBundle(false));
    page->backButton()->click();
    EXPECT_EQ(closed, 1);

    QAbstractButton* download = page->action(QStringLiteral("Download a copy"));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->text(), QStringLiteral("Download a copy"));
    download->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(),
              QUrl(QStringLiteral("https://files.test/user-a/note/n1/1-Cells.vidazurero")));
    // An address that opened needs no message; only the failed attempt after it reports something.
    EXPECT_TRUE(snackText().isEmpty());
    browserOpens = false;
    download->click();
    EXPECT_EQ(snackText(), QStringLiteral("Could not download this export."));

    page->resize(679, 700);
    EXPECT_TRUE(page->compact());
    // Looked up again after the resize because changing the layout replaces the text button with
    // an icon button, and the earlier pointer must not be used any more. The icon button is found
    // by the same label.
    ASSERT_NE(page->action(QStringLiteral("Download a copy")), nullptr);
    EXPECT_NE(qobject_cast<IconButton*>(page->action(QStringLiteral("Download a copy"))), nullptr);
    page->resize(680, 700);
    EXPECT_FALSE(page->compact());
    EXPECT_EQ(qobject_cast<IconButton*>(page->action(QStringLiteral("Download a copy"))), nullptr);
}

TEST_F(PreviewPageTest, RoomOpensInTheCompanionAppOrFallsBackToTheBrowser)
{
    Json room = noteRecord();
    room["content_type"] = "room";
    // The space and the "&" are there on purpose. The whole file address travels as one query
    // value, so an "&" that was not encoded would end the value after "Hall ".
    room["storage_path"] = "user-a/room/r1/1-Hall & more.zip";
    auto* page = open(room, "PK");
    QAbstractButton* companion = page->action(QStringLiteral("Open in Mindmap"));
    ASSERT_NE(companion, nullptr);
    companion->click();
    EXPECT_TRUE(runUntil([this] { return !opened.isEmpty(); }, std::chrono::seconds(60)));
    ASSERT_EQ(opened.size(), 1);
    const QUrl address = opened.first();
    EXPECT_EQ(address.scheme(), QStringLiteral("vazovirazeva"));
    EXPECT_EQ(address.host(), QStringLiteral("import-room"));
    EXPECT_EQ(QUrlQuery(address).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded),
              QStringLiteral("https://files.test/user-a/room/r1/1-Hall & more.zip"));

    browserOpens = false;
    companion->click();
    // The companion app did not open: the browser is tried, then the failure is told.
    EXPECT_TRUE(runUntil([this] { return opened.size() == 3; }, std::chrono::seconds(60)));
    EXPECT_EQ(opened.last().scheme(), QStringLiteral("https"));
    EXPECT_EQ(snackText(), QStringLiteral("Could not download this export."));
}

TEST_F(PreviewPageTest, OnlyTheRoomsPublisherMakesItPrivate)
{
    Json room = noteRecord();
    room["content_type"] = "room";
    user = QStringLiteral("user-b");
    EXPECT_EQ(open(room, "PK")->action(QStringLiteral("Room visibility")), nullptr);

    user = QStringLiteral("user-a");
    auto* page = open(room, "PK");
    ASSERT_NE(page->action(QStringLiteral("Room visibility")), nullptr);

    // Declining the confirmation must stop before the service is called, so the list of ids stays
    // empty.
    confirms = false;
    QCoro::waitFor(page->makePrivate());
    EXPECT_TRUE(unpublished.isEmpty());

    confirms = true;
    unpublishFailure = QStringLiteral("This publication is not owned by the signed-in user.");
    QCoro::waitFor(page->makePrivate());
    // The refused attempt did reach the service once, yet the page stays open and shows the
    // service's own message after its prefix. Only the later attempt that succeeds closes the
    // page.
    EXPECT_EQ(unpublished, QStringList{"pub-1"});
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(snackText(), QStringLiteral("Could not make this room private: This publication "
                                          "is not owned by the signed-in user."));

    unpublishFailure.clear();
    QCoro::waitFor(page->makePrivate());
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace tavora::search
