/*
 * Runs the note rows against the fixture's backend, with real requests from signed-in accounts.
 * The tests follow rows through saving, listing and changing, check that a second user can neither
 * see nor alter them, and look at the order of take-down and delete. The last one stops the
 * backend to compare two kinds of empty result: requests that fail and leave a log line, and
 * requests that are not made because nobody is signed in.
 */
#include <QStringList>
#include <chrono>
#include <stdexcept>

#include "notes_document_rows.h"
#include "notes_feature.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/sync/artifact_unpublisher.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

using std::chrono::seconds;

// A document with a single block. Its text is all that differs between two of them, so a
// comparison tells which save was stored.
Json docContent(const QString& text)
{
    return Json{{"version", 5}, {"blocks", Json::array({Json{{"text", toJson(text)}}})}};
}

// Keeps the order of the rows, so comparing the ids also checks the sorting.
QStringList idsOf(const QList<Json>& rows)
{
    QStringList ids;
    for (const Json& row : rows)
        ids << readString(row, "id");
    return ids;
}

// Sorted, so that the comparison depends on which columns came back and not on their order in the
// answer.
QStringList keysOf(const Json& row)
{
    QStringList keys;
    for (auto it = row.begin(); it != row.end(); ++it)
        keys << QString::fromStdString(it.key());
    keys.sort();
    return keys;
}

// Stands in for the publishing side: records each take-down and whether the note's row was
// still there at that moment.
class RecordingUnpublisher final : public ArtifactUnpublisher {
public:
    explicit RecordingUnpublisher(NotesDocumentRows& rows, bool fails = false)
        : m_rows(rows), m_fails(fails)
    {
    }

    QCoro::Task<> unpublishArtifact(QString sourceId, QString sourceType) override
    {
        // Asks the same rows object that is in the middle of deleting. A failed request would
        // count as "row gone" too, since this load answers none for both.
        auto loading = m_rows.loadNotesDocContent(sourceId);
        const bool rowThere = (co_await loading).has_value();
        // Recorded before the possible throw, so a failing take-down is listed as well.
        calls << sourceType + u':' + sourceId +
                     (rowThere ? QStringLiteral(" (row there)") : QStringLiteral(" (row gone)"));
        if (m_fails)
            throw std::runtime_error("storage unreachable");
    }

    QStringList calls;

private:
    NotesDocumentRows& m_rows;
    bool m_fails;
};

class NotesDocumentRowsTest : public AccountDataTest {
protected:
    // The engine's rows, as the notes feature defines them.
    static NotesDocumentRows& rowsOf(Account& user)
    {
        // The notes feature has to define its services in the account's context before the rows
        // can be asked for.
        defineServices(user.context());
        return user.context().service<NotesDocumentRows>();
    }
};

TEST_F(NotesDocumentRowsTest, RowsRoundTripPerFolderNewestFirstAndRenamesKeepTheOrder)
{
    auto ada = account(kAda);
    NotesDocumentRows& rows = rowsOf(*ada);

    await(rows.saveNotesDoc(docContent("first"), std::nullopt, std::nullopt, QStringLiteral("n1"),
                            QStringLiteral("First"), false, QStringLiteral("first…")));
    // The saves are five seconds apart, giving n1 the time t, n2 t+5 and n3 t+10. The lists sort
    // by this time alone, so equal times would leave the expected order to chance.
    ada->clock().advance(seconds(5));
    await(rows.saveNotesDoc(docContent("second"), std::nullopt, QStringLiteral("📘"),
                            QStringLiteral("n2"), QStringLiteral("Second"), true,
                            QStringLiteral("second…")));
    ada->clock().advance(seconds(5));
    await(rows.saveNotesDoc(docContent("third"), QStringLiteral("f1"), std::nullopt,
                            QStringLiteral("n3"), QStringLiteral("Third"), false,
                            QStringLiteral("third…")));

    // Without a folder only the library's root; newest first.
    const QList<Json> atRoot = await(rows.listNotesDocs(std::nullopt));
    // An assertion that ends the test, because the following lines index into the list.
    ASSERT_EQ(idsOf(atRoot), (QStringList{"n2", "n1"}));
    EXPECT_EQ(keysOf(atRoot[0]), (QStringList{"folder_id", "icon", "id", "name",
                                              "name_manually_set", "preview", "updated_at"}));
    EXPECT_EQ(readString(atRoot[0], "name"), "Second");
    EXPECT_EQ(readString(atRoot[0], "preview"), "second…");
    EXPECT_EQ(readString(atRoot[0], "icon"), "📘");
    EXPECT_TRUE(readBool(atRoot[0], "name_manually_set"));
    EXPECT_TRUE(atRoot[0]["folder_id"].is_null());
    const auto savedAt = Timestamp::parse(readString(atRoot[0], "updated_at"));
    ASSERT_TRUE(savedAt);
    // The clock now stands at t+10 and n2 was saved at t+5, hence the 5,000,000 microseconds taken
    // off. The first 19 characters are the date and time down to the second, so fractions and the
    // zone's notation do not matter.
    EXPECT_EQ(savedAt->toUtc().toIsoText().left(19),
              ada->clock().now().addMicroseconds(-5'000'000).toUtc().toIsoText().left(19));

    EXPECT_EQ(idsOf(await(rows.listNotesDocs(QStringLiteral("f1")))), QStringList{"n3"});
    const QList<Json> all = await(rows.listAllNotesDocs());
    ASSERT_EQ(idsOf(all), (QStringList{"n3", "n2", "n1"}));
    EXPECT_EQ(keysOf(all[0]), (QStringList{"folder_id", "icon", "id", "name", "updated_at"}));
    EXPECT_EQ(readString(all[0], "folder_id"), "f1");

    // The order of keys means nothing in a JSON object, so both sides are compared without regard
    // to it.
    EXPECT_EQ(unordered(await(rows.loadNotesDocContent(QStringLiteral("n1")))),
              unordered(docContent("first")));
    EXPECT_FALSE(await(rows.loadNotesDocContent(QStringLiteral("missing"))));

    // Renaming the oldest changes neither its time nor the order.
    ada->clock().advance(seconds(5));
    // The clock has moved on to t+15. Had the rename stamped the row anew, n1 would now come
    // before n2 in the list below.
    await(rows.renameNotesDoc(QStringLiteral("n1"), QStringLiteral("Renamed"), true));
    // Replaces the 📘 saved above with null; giving no icon clears it and does not mean "leave it
    // as it is".
    await(rows.setNotesDocIcon(QStringLiteral("n2"), std::nullopt));
    const QList<Json> after = await(rows.listNotesDocs(std::nullopt));
    ASSERT_EQ(idsOf(after), (QStringList{"n2", "n1"}));
    EXPECT_EQ(readString(after[1], "name"), "Renamed");
    EXPECT_TRUE(readBool(after[1], "name_manually_set"));
    EXPECT_EQ(after[1]["updated_at"], atRoot[1]["updated_at"]);
    EXPECT_TRUE(after[0]["icon"].is_null());

    // A save writes the whole row again and moves it to the front.
    await(rows.saveNotesDoc(docContent("first, edited"), QStringLiteral("f1"), std::nullopt,
                            QStringLiteral("n1"), QStringLiteral("First"), false,
                            QStringLiteral("first, edited…")));
    // This save is stamped t+15 and puts n1 into f1, so it comes before n3 with t+10.
    EXPECT_EQ(idsOf(await(rows.listNotesDocs(QStringLiteral("f1")))), (QStringList{"n1", "n3"}));
    EXPECT_EQ(unordered(await(rows.loadNotesDocContent(QStringLiteral("n1")))),
              unordered(docContent("first, edited")));
}

TEST_F(NotesDocumentRowsTest, AnotherUserNeitherReadsNorChangesTheRows)
{
    auto ada = account(kAda);
    auto bob = account(kBob);
    NotesDocumentRows& adaSync = rowsOf(*ada);
    NotesDocumentRows& bobSync = rowsOf(*bob);
    // Both accounts use the id n1 from here on, so Bob's requests name a row that does exist but
    // belongs to Ada.
    await(adaSync.saveNotesDoc(docContent("mine"), std::nullopt, std::nullopt, QStringLiteral("n1"),
                               QStringLiteral("Mine"), false, QStringLiteral("mine")));

    EXPECT_FALSE(await(bobSync.loadNotesDocContent(QStringLiteral("n1"))));
    EXPECT_TRUE(await(bobSync.listAllNotesDocs()).isEmpty());
    EXPECT_TRUE(await(bobSync.listNotesDocs(std::nullopt)).isEmpty());
    // What these writes answer is not checked, as a change that matches no row need not be an
    // error. Whether they did anything is read from Ada's row at the end.
    await(bobSync.renameNotesDoc(QStringLiteral("n1"), QStringLiteral("Taken"), true));
    await(bobSync.setNotesDocIcon(QStringLiteral("n1"), QStringLiteral("💀")));
    await(bobSync.deleteNotesDoc(QStringLiteral("n1")));
    // Saving over somebody else's id is refused, not a take-over.
    await(bobSync.saveNotesDoc(docContent("taken"), std::nullopt, std::nullopt,
                               QStringLiteral("n1"), QStringLiteral("Taken"), true,
                               QStringLiteral("taken")));

    // Read as Ada, since Bob would see nothing either way. The count rules out the delete, the
    // name the rename and the save, the icon its change, and the content the save once more.
    const QList<Json> rows = await(adaSync.listAllNotesDocs());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(readString(rows[0], "name"), "Mine");
    EXPECT_TRUE(rows[0]["icon"].is_null());
    EXPECT_EQ(unordered(await(adaSync.loadNotesDocContent(QStringLiteral("n1")))),
              unordered(docContent("mine")));
}

TEST_F(NotesDocumentRowsTest, DeletingTakesThePublicationDownFirstEvenWhenThatFails)
{
    for (const bool unpublishFails : {false, true}) {
        SCOPED_TRACE(unpublishFails);
        // The second pass works with an account of its own. The id n1 can be used again because
        // the first pass ends with its row deleted.
        auto ada = account(unpublishFails ? QStringLiteral("ada2@example.com") : kAda);
        NotesDocumentRows& rows = rowsOf(*ada);
        // Provided after the rows object was made, which works because the rows look for their
        // unpublisher only when a note is deleted. The cast back is valid, as the object handed
        // over is a RecordingUnpublisher.
        auto& unpublisher =
            static_cast<RecordingUnpublisher&>(ada->context().provide<ArtifactUnpublisher>(
                std::make_unique<RecordingUnpublisher>(rows, unpublishFails)));
        await(rows.saveNotesDoc(docContent("x"), std::nullopt, std::nullopt, QStringLiteral("n1"),
                                QStringLiteral("X"), false, QStringLiteral("x")));

        LogCapture log;
        await(rows.deleteNotesDoc(QStringLiteral("n1")));
        // Exactly one take-down, made while the row could still be read: this is what fixes the
        // order of the two steps.
        EXPECT_EQ(unpublisher.calls, QStringList{"note:n1 (row there)"});
        EXPECT_FALSE(await(rows.loadNotesDocContent(QStringLiteral("n1"))));
        // The warning has to appear in the failing pass and must be absent in the other, so the
        // result is compared with the flag itself.
        EXPECT_EQ(log.has(QStringLiteral("⚠️ Could not unpublish deleted note: storage "
                                         "unreachable")),
                  unpublishFails);
    }
}

TEST_F(NotesDocumentRowsTest, SignedOutNothingIsSentAndFailuresGiveEmptyResultsWithALogLine)
{
    auto ada = account(kAda);
    NotesDocumentRows& rows = rowsOf(*ada);
    // Saved while the backend still runs, so n1 exists and the empty results below come from the
    // failures, not from a missing row.
    await(rows.saveNotesDoc(docContent("x"), std::nullopt, std::nullopt, QStringLiteral("n1"),
                            QStringLiteral("X"), false, QStringLiteral("x")));
    backend->stop();

    // The same calls serve both halves of the test: signed in they fail at the stopped backend,
    // signed out they return before sending. The empty results are checked here, the log by each
    // half.
    const auto runAll = [&] {
        await(rows.saveNotesDoc(docContent("y"), std::nullopt, std::nullopt, QStringLiteral("n2"),
                                QStringLiteral("Y"), false, QStringLiteral("y")));
        EXPECT_FALSE(await(rows.loadNotesDocContent(QStringLiteral("n1"))));
        EXPECT_TRUE(await(rows.listNotesDocs(std::nullopt)).isEmpty());
        EXPECT_TRUE(await(rows.listAllNotesDocs()).isEmpty());
        await(rows.renameNotesDoc(QStringLiteral("n1"), QStringLiteral("Z"), true));
        await(rows.setNotesDocIcon(QStringLiteral("n1"), std::nullopt));
        await(rows.deleteNotesDoc(QStringLiteral("n1")));
    };

    {
        // Signed in, every request fails: one line per operation, and the delete's take-down
        // of the publication (the engine's unpublisher) fails before it.
        LogCapture log;
        runAll();
        // Compared by the start of the line only, since the rest is the text of the network error.
        for (const char* operation :
             {"saveNotesDoc", "loadNotesDocContent", "listNotesDocs", "listAllNotesDocs",
              "renameNotesDoc", "setNotesDocIcon", "deleteNotesDoc"})
            EXPECT_TRUE(log.hasStart(QStringLiteral("❌ ") + QLatin1String(operation) +
                                     QStringLiteral(" failed: ")))
                << operation;
        EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ Could not unpublish deleted note: ")));
    }

    // The local session ends before the unreachable server is told.
    EXPECT_ANY_THROW(await(ada->client().signOut(SignOutScope::local)));
    // Stops the test if the session survived, because the second half would then only repeat the
    // first.
    ASSERT_FALSE(ada->client().currentSession());
    {
        // Signed out nothing is even tried, so nothing fails.
        LogCapture log;
        // The delete also returns before its take-down here, so the unpublisher is not asked
        // either. The capture is a new one, which keeps the failures logged above out of the
        // check.
        runAll();
        EXPECT_FALSE(log.contains(QStringLiteral(" failed: ")))
            << log.lines().join(u'\n').toStdString();
    }
}

} // namespace
} // namespace tavora::notes
