/*
 * Exercises the backend's table and procedure endpoints for account data against a real database:
 * notes, mind maps, typing progress, schools, profiles and card reviews. Requests go out through
 * the fixture's rest() and rows() as one of two signed-in users, and the answers are checked by
 * status and by JSON. Where the stored form, or data beyond one user's sight, matters, the tests
 * go around the endpoints and ask the database with SQL. Most cases build on rows written earlier
 * in the same test, so the order of the requests is part of what is tested.
 */
#include "rest_test_fixture.h"

namespace tavora::backend::test {
namespace {

// Ada owns nearly all the rows in these tests; Bob is the second signed-in user who tries to reach
// them or reads what is public. A default-constructed RestUser stands for a caller who is not
// signed in.
class AccountDataTest : public RestTest {
protected:
    // The base class has to be set up first, since user() relies on what it prepares. It runs
    // again before each test, so no test may count on the users of another.
    void SetUp() override
    {
        RestTest::SetUp();
        m_ada = user(QStringLiteral("ada@example.org"));
        m_bob = user(QStringLiteral("bob@example.org"));
    }

    // Fills Ada's id into a JSON or filter template, at each place where %1 stands. The id is only
    // known at run time, which is why the literals cannot carry it.
    QByteArray withAda(const char* json) const
    {
        // QString::arg() prints a warning when the text has no place marker, so templates without
        // %1 are passed through untouched. That lets the table-driven tests send all their
        // literals through here.
        const QString text = QString::fromUtf8(json);
        return (text.contains(QLatin1String("%1")) ? text.arg(m_ada.id) : text).toUtf8();
    }

    RestUser m_ada;
    RestUser m_bob;
};

// Walks a note through its whole life: saved by upsert, listed, renamed, given an icon, read with
// content and deleted. The save times in the rows are chosen so that a wrong order or an unwanted
// change of updated_at shows up in the lists.
TEST_F(AccountDataTest, NotesDocumentsAreSavedListedRenamedAndDeleted)
{
    const QString save = QStringLiteral("notes_documents?on_conflict=id");
    const char* rowsSent[] = {
        R"({"id":"n1","user_id":"%1","folder_id":null,"name":"First","preview":"p1",)"
        R"("name_manually_set":false,"content":{"version":5,"blocks":[]},"icon":null,)"
        R"("updated_at":"2026-03-01T10:00:00.000Z"})",
        R"({"id":"n2","user_id":"%1","folder_id":"f1","name":"In folder","preview":"p2",)"
        R"("name_manually_set":false,"content":{"version":5,"blocks":[{"t":"x"}]},"icon":"📘",)"
        R"("updated_at":"2026-03-01T11:00:00.000Z"})",
        R"({"id":"n3","user_id":"%1","folder_id":null,"name":"Third","preview":"p3",)"
        R"("name_manually_set":true,"content":{"version":5},"icon":null,)"
        R"("updated_at":"2026-03-01T12:00:00.000Z"})",
        // Saving again replaces the whole row.
        R"({"id":"n1","user_id":"%1","folder_id":null,"name":"First again","preview":"p1b",)"
        R"("name_manually_set":false,"content":{"version":5,"blocks":[1]},"icon":null,)"
        R"("updated_at":"2026-03-01T13:00:00.000Z"})",
    };
    // Four rows are sent but three remain, because the last one reuses n1. Its time of 13:00 moves
    // n1 from the oldest place to the newest, and the orders expected below rest on that. A failed
    // save ends the test at once, as the lists would make no sense after it.
    for (const char* row : rowsSent) {
        const Reply reply = rest("POST", save, m_ada, withAda(row), {m_merge});
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }

    // Starts with an ampersand, so it can only be added to a path that already has a query.
    const QString mine = QStringLiteral("&user_id=eq.") + m_ada.id;
    const QString rootList =
        QStringLiteral("notes_documents?select=id,name,preview,name_manually_set,folder_id,icon,"
                       "updated_at&folder_id=is.null&order=updated_at.desc") +
        mine;
    QJsonArray root = rows(rootList, m_ada);
    EXPECT_EQ(idsOf(root), (QStringList{QStringLiteral("n1"), QStringLiteral("n3")}));
    // The indexing below needs a valid position, so a wrong length must stop the test here.
    ASSERT_EQ(root.size(), 2);
    EXPECT_EQ(root[0].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("First again"));
    // Seven keys are the seven selected columns: a list answer must not carry content or user_id
    // along.
    EXPECT_EQ(root[0].toObject().keys().size(), 7);
    EXPECT_EQ(idsOf(rows(QStringLiteral("notes_documents?select=id,name,folder_id,icon,updated_at"
                                        "&order=updated_at.desc") +
                             mine,
                         m_ada)),
              (QStringList{QStringLiteral("n1"), QStringLiteral("n3"), QStringLiteral("n2")}));

    // Renaming and a new icon leave the save time, and so the order, as they were.
    Reply reply = rest("PATCH", QStringLiteral("notes_documents?id=eq.n3") + mine, m_ada,
                       R"({"name":"Renamed","name_manually_set":true})");
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    reply = rest("PATCH", QStringLiteral("notes_documents?id=eq.n3") + mine, m_ada,
                 R"({"icon":"🧪"})");
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    // n3 was saved at 12:00 and n1 at 13:00. Had either PATCH stamped the row with the current
    // time, n3 would now come first.
    root = rows(rootList, m_ada);
    EXPECT_EQ(idsOf(root), (QStringList{QStringLiteral("n1"), QStringLiteral("n3")}));
    const QJsonObject n3 = root[1].toObject();
    EXPECT_EQ(n3.value(QStringLiteral("name")).toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(n3.value(QStringLiteral("icon")).toString(), QStringLiteral("🧪"));
    // Compared as a point in time and not as text, so the check does not depend on how the server
    // writes the zone.
    EXPECT_EQ(timeOf(n3.value(QStringLiteral("updated_at"))),
              QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    // An explicit null in a PATCH clears the column; it must not be treated like a column left out
    // of the body, which keeps its value.
    reply =
        rest("PATCH", QStringLiteral("notes_documents?id=eq.n3") + mine, m_ada, R"({"icon":null})");
    EXPECT_EQ(reply.status, 204);
    EXPECT_TRUE(rows(QStringLiteral("notes_documents?select=icon&id=eq.n3"), m_ada)[0]
                    .toObject()
                    .value(QStringLiteral("icon"))
                    .isNull());

    const QJsonArray content =
        rows(QStringLiteral("notes_documents?select=content&id=eq.n2") + mine, m_ada);
    ASSERT_EQ(content.size(), 1);
    // QJsonObject keeps its keys sorted, so "blocks" comes before "version" here although the row
    // was sent the other way round. The comparison covers the values, not the order in which keys
    // were stored.
    EXPECT_EQ(QJsonDocument(content[0].toObject().value(QStringLiteral("content")).toObject())
                  .toJson(QJsonDocument::Compact),
              QByteArray(R"({"blocks":[{"t":"x"}],"version":5})"));

    reply = rest("DELETE", QStringLiteral("notes_documents?id=eq.n2") + mine, m_ada);
    EXPECT_EQ(reply.status, 204);
    EXPECT_TRUE(rows(QStringLiteral("notes_documents?id=eq.n2"), m_ada).isEmpty());
    // Content that is no object is refused rather than stored in a shape nobody reads.
    reply = rest("POST", save, m_ada, R"({"id":"n9","content":"text"})", {m_merge});
    EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
}

// Three maps with times 10:00, 11:00 and 09:30 must come back newest first, m2, m1, m3, whatever
// the order in which they were saved. Filtering by folder f1 drops m3, whose folder is null.
TEST_F(AccountDataTest, MindmapsAreListedByFolderAndKeepTheirSaveTime)
{
    const QString save = QStringLiteral("mindmaps?on_conflict=id");
    const char* rowsSent[] = {
        R"({"id":"m1","folder_id":"f1","title":"Older","content":{"nodes":[]},"icon":null,)"
        R"("updated_at":"2026-03-01T10:00:00.000Z","user_id":"%1"})",
        R"({"id":"m2","folder_id":"f1","title":"Newer","content":{},"icon":"🌳",)"
        R"("updated_at":"2026-03-01T11:00:00.000Z","user_id":"%1"})",
        // A map at the library's root is sent with a null folder and a time without a zone.
        R"({"id":"m3","folder_id":null,"title":"Root","content":{},"icon":null,)"
        R"("updated_at":"2026-03-01T09:30:00.250","user_id":"%1"})",
    };
    for (const char* row : rowsSent) {
        const Reply reply = rest("POST", save, m_ada, withAda(row), {m_merge});
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }
    const QString mine = QStringLiteral("&user_id=eq.") + m_ada.id;
    const QString folderList = QStringLiteral("mindmaps?select=id,folder_id,title,icon,updated_at"
                                              "&folder_id=eq.f1&order=updated_at.desc") +
                               mine;
    EXPECT_EQ(idsOf(rows(folderList, m_ada)),
              (QStringList{QStringLiteral("m2"), QStringLiteral("m1")}));
    const QJsonArray all = rows(
        QStringLiteral("mindmaps?select=id,folder_id,title,icon,updated_at&order=updated_at.desc") +
            mine,
        m_ada);
    EXPECT_EQ(idsOf(all),
              (QStringList{QStringLiteral("m2"), QStringLiteral("m1"), QStringLiteral("m3")}));
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[2].toObject().value(QStringLiteral("folder_id")).isNull());
    // A time sent without a zone is taken as UTC here, and its 250 milliseconds survive. Typing
    // progress differs: its zoneless time is returned as the same text.
    EXPECT_EQ(timeOf(all[2].toObject().value(QStringLiteral("updated_at"))),
              QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 250), Qt::UTC));

    Reply reply =
        rest("PATCH", QStringLiteral("mindmaps?id=eq.m1") + mine, m_ada, R"({"title":"Renamed"})");
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    const QJsonArray folder = rows(folderList, m_ada);
    // m1 still follows m2 after the rename; a new save time would have put it in front.
    EXPECT_EQ(idsOf(folder), (QStringList{QStringLiteral("m2"), QStringLiteral("m1")}));
    EXPECT_EQ(folder[1].toObject().value(QStringLiteral("title")).toString(),
              QStringLiteral("Renamed"));

    // Loading one map reads every column, its content included.
    const QJsonArray one = rows(QStringLiteral("mindmaps?id=eq.m1") + mine, m_ada);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].toObject().value(QStringLiteral("content")).toObject(),
              (QJsonObject{{QStringLiteral("nodes"), QJsonArray()}}));
    // A row sent without content gets the empty map.
    reply = rest("POST", save, m_ada, R"({"id":"m4","title":"Bare"})", {m_representation});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_EQ(written(reply)[0].toObject().value(QStringLiteral("content")).toObject(),
              QJsonObject());
    // The body named no user_id, so the server must have filled in the caller's id.
    EXPECT_EQ(written(reply)[0].toObject().value(QStringLiteral("user_id")).toString(), m_ada.id);
}

// Content reaches the server as JSON text, where a NUL is the escape \u0000; every column taken
// from a document or a map stores it as sent (text and jsonb would refuse it).
TEST_F(AccountDataTest, ColumnsKeepNulCharactersOfContent)
{
    // Raw strings leave the escape alone: the text holds a backslash, u and four zeros, not a NUL.
    // The quotes belong to the value too, since it is bound as a JSON string.
    const QString text = QStringLiteral(R"("a\u0000b")");
    const QString object = QStringLiteral(R"({"text": "a\u0000b", "list": ["a\u0000b"]})");
    // Writes with plain SQL to test the column types alone, apart from the handling of requests.
    // The next test covers the way through the endpoints.
    const std::unique_ptr<Database> db = database();
    db->exec(QStringLiteral("insert into public.notes_documents (id, user_id, name, preview, "
                            "content) values ('n1', $1, $2::json, $2::json, $3::json)"),
             {m_ada.id, text, object});
    db->exec(QStringLiteral("insert into public.mindmaps (id, user_id, title, content) "
                            "values ('m1', $1, $2::json, $3::json)"),
             {m_ada.id, text, object});
    // Casting a json value to text gives it back as entered, spaces and key order included, so the
    // checks below can compare whole strings. The two tables are joined without a condition: one
    // row times one row gives exactly one, and a stray row in either would fail the count.
    const SqlResult stored = db->exec(QStringLiteral(
        "select n.name::text as name, n.preview::text as preview, n.content::text as content, "
        "m.title::text as title, m.content::text as map from public.notes_documents n, "
        "public.mindmaps m"));
    ASSERT_EQ(stored.rowCount(), 1);
    EXPECT_EQ(stored.text(0, u"name"), text);
    EXPECT_EQ(stored.text(0, u"preview"), text);
    EXPECT_EQ(stored.text(0, u"content"), object);
    EXPECT_EQ(stored.text(0, u"title"), text);
    EXPECT_EQ(stored.text(0, u"map"), object);
}

// The same content sent and read the App's way: every write and read keeps the \u0000 escape.
TEST_F(AccountDataTest, ContentWithNulCharactersRoundTripsThroughTableWrites)
{
    // The decoded form: three characters with a real NUL in the middle. It is what a JSON parser
    // makes of the escape in the bodies below, while the SQL checks expect the escape itself.
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    // With this Accept value the answer is the object itself and not an array with one element, so
    // the later checks compare reply.json directly.
    const QPair<QByteArray, QByteArray> object{"Accept", "application/vnd.pgrst.object+json"};
    Reply reply = rest("POST", QStringLiteral("notes_documents?on_conflict=id"), m_ada,
                       R"({"id":"n1","name":"a\u0000b","preview":"a\u0000b",)"
                       R"("content":{"text":"a\u0000b"}})",
                       {m_merge});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    reply = rest("POST", QStringLiteral("mindmaps?on_conflict=id"), m_ada,
                 R"({"id":"m1","title":"a\u0000b","content":{"label":"a\u0000b"}})", {m_merge});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    reply = rest("PATCH", QStringLiteral("notes_documents?id=eq.n1"), m_ada,
                 R"({"name":"c\u0000","name_manually_set":true})");
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();

    const QJsonObject note =
        rows(QStringLiteral("notes_documents?select=name,preview,content"), m_ada)[0].toObject();
    EXPECT_EQ(note.value(QStringLiteral("name")).toString(), QStringLiteral("c") + QChar(u'\0'));
    EXPECT_EQ(note.value(QStringLiteral("preview")).toString(), nul);
    EXPECT_EQ(note.value(QStringLiteral("content")).toObject().value(QStringLiteral("text")), nul);
    const QJsonObject map =
        rows(QStringLiteral("mindmaps?select=title,content"), m_ada)[0].toObject();
    EXPECT_EQ(map.value(QStringLiteral("title")).toString(), nul);
    EXPECT_EQ(map.value(QStringLiteral("content")).toObject().value(QStringLiteral("label")), nul);

    // Stored as the escape itself, not as an escaped backslash.
    const SqlResult stored = database()->exec(QStringLiteral(
        "select name::text as name, content::text as content from public.notes_documents"));
    // No filter is needed, as n1 is the only note so far. The batch cases below add more.
    ASSERT_EQ(stored.rowCount(), 1);
    EXPECT_EQ(stored.text(0, u"name"), QStringLiteral(R"("c\u0000")"));
    EXPECT_EQ(stored.text(0, u"content"), QStringLiteral(R"({"text":"a\u0000b"})"));

    // Both wishes travel in one Prefer header, separated by a comma: existing rows are
    // overwritten, and the written rows come back in the answer.
    const QPair<QByteArray, QByteArray> mergeAndReturn{
        "Prefer", "resolution=merge-duplicates,return=representation"};
    // Here an existing row stays as it is and is also missing from the answer, which lists only
    // rows really inserted.
    const QPair<QByteArray, QByteArray> ignoreAndReturn{
        "Prefer", "resolution=ignore-duplicates,return=representation"};
    // One write that returns its rows. Whatever the method, each returned row must have the name
    // and content with the NUL that the loop checks, so a new case has to send those same values
    // for the rows it expects back.
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QStringList answered; // ids of the rows in the answer
    };
    // The cases run in order and lean on one another: the merged upsert overwrites the n1 saved
    // above, the ignored one must leave that n1 alone, and the update needs n2 and n3 from the
    // batch. The batch mixes rows without a preview and one with preview null, so its rows do not
    // share one set of columns.
    const Case cases[] = {
        {"batch with differing columns",
         "POST",
         QStringLiteral("notes_documents"),
         R"([{"id":"n2","name":"a\u0000b","content":{"a":["a\u0000b"]}},)"
         R"({"id":"n3","name":"a\u0000b","preview":null,"content":{"a":["a\u0000b"]}},)"
         R"({"id":"n4","name":"a\u0000b","content":{"a":["a\u0000b"]}}])",
         {m_representation},
         {QStringLiteral("n2"), QStringLiteral("n3"), QStringLiteral("n4")}},
        {"merged upsert",
         "POST",
         QStringLiteral("notes_documents?on_conflict=id"),
         R"([{"id":"n1","name":"a\u0000b","content":{"a":["a\u0000b"]}},)"
         R"({"id":"n5","name":"a\u0000b","content":{"a":["a\u0000b"]}}])",
         {mergeAndReturn},
         {QStringLiteral("n1"), QStringLiteral("n5")}},
        {"ignored upsert",
         "POST",
         QStringLiteral("notes_documents?on_conflict=id"),
         R"([{"id":"n1","name":"lost","content":{}},)"
         R"({"id":"n6","name":"a\u0000b","content":{"a":["a\u0000b"]}}])",
         {ignoreAndReturn},
         {QStringLiteral("n6")}},
        {"update",
         "PATCH",
         QStringLiteral("notes_documents?id=in.(n2,n3)"),
         R"({"name":"a\u0000b","content":{"a":["a\u0000b"]}})",
         {m_representation},
         {QStringLiteral("n2"), QStringLiteral("n3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply = rest(c.method, c.path, m_ada, c.body, c.headers);
        // A POST answers 201. A PATCH answers 200 because the changed rows are returned; without
        // that request it is 204, as in the PATCH calls above.
        ASSERT_EQ(reply.status, c.method == "POST" ? 201 : 200) << reply.body.toStdString();
        const QJsonArray answer = written(reply);
        QStringList answered = idsOf(answer);
        // The order of returned rows is not part of what is tested, so the ids are sorted first.
        // The expected lists must therefore be written in ascending order.
        answered.sort();
        EXPECT_EQ(answered, c.answered);
        for (const QJsonValue& row : answer) {
            EXPECT_EQ(row.toObject().value(QStringLiteral("name")).toString(), nul);
            EXPECT_EQ(row.toObject().value(QStringLiteral("content")).toObject(),
                      (QJsonObject{{QStringLiteral("a"), QJsonArray{nul}}}));
        }
    }
    // The preview was sent as an explicit null in the batch and not mentioned in the later PATCH.
    // It has to be a JSON null still, not an empty string or the word null as text.
    EXPECT_EQ(rows(QStringLiteral("notes_documents?id=eq.n3&select=preview"), m_ada)[0].toObject(),
              (QJsonObject{{QStringLiteral("preview"), QJsonValue::Null}}));

    // One object, read and written.
    reply = rest("GET", QStringLiteral("notes_documents?id=eq.n1&select=id,name,content"), m_ada,
                 {}, {object});
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    // n1 was renamed to "c" and NUL, and then the merged upsert gave it this name and content.
    // Seeing them here also shows that the ignored upsert with the name "lost" changed nothing.
    EXPECT_EQ(reply.json, (QJsonObject{{QStringLiteral("id"), QStringLiteral("n1")},
                                       {QStringLiteral("name"), nul},
                                       {QStringLiteral("content"),
                                        QJsonObject{{QStringLiteral("a"), QJsonArray{nul}}}}}));
    reply = rest("PATCH", QStringLiteral("mindmaps?id=eq.m1&select=title"), m_ada,
                 R"({"title":"x\u0000"})", {object, m_representation});
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.json,
              (QJsonObject{{QStringLiteral("title"), QStringLiteral("x") + QChar(u'\0')}}));

    // An escaped backslash before "u0000" stays six characters of text.
    const QString sixCharacters = QStringLiteral(R"(\u0000)");
    // The body holds two backslashes before u0000, which JSON reads as one real backslash followed
    // by plain text. A search for the bytes of the NUL escape would match here as well, starting
    // at the second backslash, so code that treats the escape specially has to look at what stands
    // before it.
    reply = rest("PATCH", QStringLiteral("mindmaps?id=eq.m1&select=title,content"), m_ada,
                 R"({"title":"\\u0000","content":{"k":"\\u0000"}})", {object, m_representation});
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.json, (QJsonObject{{QStringLiteral("title"), sixCharacters},
                                       {QStringLiteral("content"),
                                        QJsonObject{{QStringLiteral("k"), sixCharacters}}}}));
}

// The conflict key is user_id and not an id of its own, so a second save replaces the first and
// the table keeps one row for Ada.
TEST_F(AccountDataTest, TypingProgressKeepsOneRowPerUser)
{
    const QString upsert = QStringLiteral("typing_progress?on_conflict=user_id");
    const char* sent[] = {
        R"({"user_id":"%1","observed_avg_wpm":20,"observed_count":1,"best_typing_wpm":0,)"
        R"("nudge_done":false,"updated_at":"2026-03-01T10:00:00.000"})",
        R"({"user_id":"%1","observed_avg_wpm":42.5,"observed_count":3,"best_typing_wpm":61.25,)"
        R"("nudge_done":true,"updated_at":"2026-03-01T10:05:00.123"})",
    };
    for (const char* row : sent) {
        const Reply reply = rest("POST", upsert, m_ada, withAda(row), {m_merge});
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }
    const QJsonArray stored = rows(QStringLiteral("typing_progress?user_id=eq.") + m_ada.id, m_ada);
    ASSERT_EQ(stored.size(), 1);
    const QJsonObject row = stored[0].toObject();
    // Both 42.5 and 61.25 are exact in binary floating point, so plain equality is enough. Other
    // sample values might need a tolerance.
    EXPECT_EQ(row.value(QStringLiteral("observed_avg_wpm")).toDouble(), 42.5);
    EXPECT_EQ(row.value(QStringLiteral("observed_count")).toInt(), 3);
    EXPECT_EQ(row.value(QStringLiteral("best_typing_wpm")).toDouble(), 61.25);
    EXPECT_TRUE(row.value(QStringLiteral("nudge_done")).toBool());
    // The client's local time comes back exactly as it was sent.
    EXPECT_EQ(row.value(QStringLiteral("updated_at")).toString(),
              QStringLiteral("2026-03-01T10:05:00.123"));
}

// Each owner-only table: another user neither sees nor changes the row, nor makes one in its
// owner's name; and deleting the owner removes the row.
TEST_F(AccountDataTest, OwnRowsAreOutOfReachOfOtherUsers)
{
    // One table's attempt at trespass. Ada posts row and finds it again with filter; Bob tries to
    // write change over it, and then to insert forged, which claims Ada as the owner. Any of them
    // may contain %1 for Ada's id, though change is sent as it stands and so must not.
    struct Case {
        const char* table;
        const char* filter;
        const char* row;
        const char* change;
        const char* forged;
    };
    const Case cases[] = {
        {"notes_documents", "id=eq.n1", R"({"id":"n1","name":"Mine","content":{}})",
         R"({"name":"Taken"})", R"({"id":"n2","user_id":"%1","name":"Forged"})"},
        {"mindmaps", "id=eq.m1", R"({"id":"m1","title":"Mine","content":{}})",
         R"({"title":"Taken"})", R"({"id":"m2","user_id":"%1","title":"Forged"})"},
        {"typing_progress", "user_id=eq.%1", R"({"user_id":"%1","observed_count":4})",
         R"({"observed_count":99})", R"({"user_id":"%1","observed_count":99})"},
        {"profiles", "id=eq.%1", R"({"id":"%1","school_name_raw":"Mine"})",
         R"({"school_name_raw":"Taken"})", R"({"id":"%1","school_name_raw":"Taken"})"},
        {"card_flags", "card_id=eq.c1", R"({"card_id":"c1"})", R"({"card_id":"c9"})",
         R"({"user_id":"%1","card_id":"c2"})"},
    };
    // Has no signed-in identity; used for the reads that must be refused outright.
    const RestUser nobody;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        const QString filtered = table + QLatin1Char('?') + QString::fromUtf8(withAda(c.filter));
        Reply reply = rest("POST", table, m_ada, withAda(c.row));
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
        // The whole row is kept and compared again after Bob's attempts, so a change to any
        // returned column is noticed, not just to the one he aimed at.
        const QJsonArray before = rows(filtered, m_ada);
        ASSERT_EQ(before.size(), 1);

        EXPECT_TRUE(rows(filtered, m_bob).isEmpty());
        // Another user's row is not refused but simply not found: the filter matches nothing Bob
        // can see, so the answer is 200 with an empty list. Asking for the written rows is what
        // makes that visible; a bare 204 would look like success.
        reply = rest("PATCH", filtered, m_bob, c.change, {m_representation});
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(written(reply).isEmpty()) << reply.body.toStdString();
        reply = rest("DELETE", filtered, m_bob, {}, {m_representation});
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(written(reply).isEmpty()) << reply.body.toStdString();
        reply = rest("POST", table, m_bob, withAda(c.forged));
        // For typing_progress and profiles the forged row has the same key as Ada's existing one.
        // The answer must still be 403 and not a conflict, so the ownership check has to win over
        // the duplicate key.
        EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
        // The same row as an upsert: merging must not become a way to update a row that a plain
        // PATCH cannot reach.
        reply = rest("POST", table, m_bob, withAda(c.forged), {m_merge});
        EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
        // Bob gets an empty list from these tables, but a caller who is not signed in gets no list
        // at all.
        EXPECT_EQ(rest("GET", table, nobody).status, 403);
        EXPECT_EQ(rows(filtered, m_ada), before);
    }

    // Goes straight to the users table, and the rows in the five tables have to follow by
    // themselves. The counts below cover the whole of each table, so a row left behind by one of
    // Bob's refused inserts would show up too.
    database()->exec(QStringLiteral("delete from auth.users where id = $1"), {m_ada.id});
    for (const Case& c : cases) {
        const SqlResult left = database()->exec(
            QStringLiteral("select count(*) as n from public.%1").arg(QLatin1String(c.table)));
        EXPECT_EQ(left.integer(0, u"n"), 0) << c.table;
    }
}

// Schools are shared: any signed-in user may read them and add an unverified one, but not alter or
// remove them. The second half ties a profile to a school and checks what happens when the link is
// cleared or points nowhere.
TEST_F(AccountDataTest, SchoolsAreReadByAllAndAddedOnlyUnverified)
{
    // Verified schools are the server's to add.
    const SqlResult verified = database()->exec(
        QStringLiteral("insert into public.schools (name, short_name, type, country, domain, "
                       "is_verified) values ('North University', 'NU', 'university', 'SE', "
                       "'north.edu', true) returning id"));
    const QString northId = verified.text(0, u"id");

    Reply reply = rest("POST", QStringLiteral("schools"), m_ada,
                       R"({"name":"Northfield College","type":"university","is_verified":false})",
                       {m_representation});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    const QJsonObject added = written(reply)[0].toObject();
    EXPECT_FALSE(added.value(QStringLiteral("id")).toString().isEmpty());
    // The default of true makes a missing field fail the check as well.
    EXPECT_FALSE(added.value(QStringLiteral("is_verified")).toBool(true));
    // Matches the name search below but not its type, so it proves that the two filters are
    // combined.
    ASSERT_EQ(rest("POST", QStringLiteral("schools"), m_ada,
                   R"({"name":"North High","type":"high_school","is_verified":false})")
                  .status,
              201);

    // The stars stand for any text and ilike ignores case, so the name alone matches all three
    // schools. The type drops North High, and the verified school comes first because true sorts
    // before false in descending order. Bob reads here, although Ada added the other two.
    const QJsonArray found = rows(QStringLiteral("schools?select=*&name=ilike.*north*"
                                                 "&type=eq.university&order=is_verified.desc"
                                                 "&limit=12"),
                                  m_bob);
    EXPECT_EQ(
        idsOf(found, QStringLiteral("name")),
        (QStringList{QStringLiteral("North University"), QStringLiteral("Northfield College")}));
    // The value has a dot of its own, so the filter must be split at the first dot only: eq, then
    // north.edu.
    const QJsonArray byDomain = rows(QStringLiteral("schools?domain=eq.north.edu&limit=1"), m_bob);
    ASSERT_EQ(byDomain.size(), 1);
    EXPECT_EQ(byDomain[0].toObject().value(QStringLiteral("id")).toString(), northId);

    struct Refused {
        QByteArray method;
        QString path;
        QByteArray body;
    };
    // Ada may not add a school as verified, claim a domain for it or name its creator. Nor may she
    // change a school afterwards, not even Northfield College, which she added herself, or delete
    // one.
    const Refused refused[] = {
        {"POST", QStringLiteral("schools"),
         R"({"name":"Fake","type":"university","is_verified":true})"},
        {"POST", QStringLiteral("schools"),
         R"({"name":"Fake","type":"university","is_verified":false,"domain":"north.edu"})"},
        {"POST", QStringLiteral("schools"),
         R"({"name":"Fake","type":"university","created_by":"00000000-0000-0000-0000-000000000000"})"},
        {"PATCH", QStringLiteral("schools?name=eq.Northfield%20College"),
         R"({"is_verified":true})"},
        {"DELETE", QStringLiteral("schools?id=eq.") + northId, {}},
    };
    for (const Refused& r : refused) {
        reply = rest(r.method, r.path, m_ada, r.body);
        EXPECT_EQ(reply.status, 403)
            << r.method.constData() << ' ' << r.body.toStdString() << reply.body.toStdString();
    }
    EXPECT_EQ(rest("GET", QStringLiteral("schools"), RestUser{}).status, 403);
    // One verified school and three in all are the same figures as before the refused writes: no
    // "Fake" row got in, Northfield College is still unverified and North University is still
    // there.
    EXPECT_EQ(rows(QStringLiteral("schools?is_verified=is.true"), m_ada).size(), 1);
    EXPECT_EQ(rows(QStringLiteral("schools"), m_ada).size(), 3);

    // The profile names the chosen school, and clearing it keeps the row.
    const QString profile = QStringLiteral("profiles?on_conflict=id");
    // Two values are filled in at once, which withAda() cannot do. The two-argument form of arg()
    // replaces both markers in one pass.
    reply =
        rest("POST", profile, m_ada,
             QStringLiteral(R"({"id":"%1","school_id":"%2","school_name_raw":null,)"
                            R"("school_type":"university","updated_at":"2026-03-01T10:00:00Z"})")
                 .arg(m_ada.id, northId)
                 .toUtf8(),
             {m_merge});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    const QString read =
        QStringLiteral("profiles?select=school_id,school_name_raw,school_type&id=eq.") + m_ada.id;
    EXPECT_EQ(
        rows(read, m_ada),
        (QJsonArray{QJsonObject{{QStringLiteral("school_id"), northId},
                                {QStringLiteral("school_name_raw"), QJsonValue()},
                                {QStringLiteral("school_type"), QStringLiteral("university")}}}));
    // Explicit nulls in the upsert overwrite the earlier choice. The row itself must stay, which
    // the size check below makes sure of.
    reply = rest("POST", profile, m_ada,
                 withAda(R"({"id":"%1","school_id":null,"school_name_raw":null,)"
                         R"("school_type":null,"updated_at":"2026-03-01T10:01:00Z"})"),
                 {m_merge});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    const QJsonArray cleared = rows(read, m_ada);
    ASSERT_EQ(cleared.size(), 1);
    EXPECT_TRUE(cleared[0].toObject().value(QStringLiteral("school_id")).isNull());
    // The id is well formed but belongs to no school, so parsing succeeds and the reference fails.
    // That is answered with 409, unlike the 400 for malformed content.
    reply = rest("POST", profile, m_ada,
                 withAda(R"({"id":"%1","school_id":"00000000-0000-4000-8000-000000000000"})"),
                 {m_merge});
    EXPECT_EQ(reply.status, 409) << reply.body.toStdString();
}

// Adds two decks of Ada's to the users: public d1 with cards c1 and c2, and d2 with c3, which is
// not marked public. Deriving from the other fixture shares its users and helpers but does not run
// its tests again.
class CardReviewTest : public AccountDataTest {
protected:
    void SetUp() override
    {
        AccountDataTest::SetUp();
        // Decks go in before the cards that name them. A fatal failure in SetUp() makes the
        // framework skip the test body, so the tests can take decks and cards for granted.
        ASSERT_EQ(rest("POST", QStringLiteral("decks"), m_ada,
                       R"([{"id":"d1","is_public":true},{"id":"d2"}])")
                      .status,
                  201);
        ASSERT_EQ(rest("POST", QStringLiteral("cards"), m_ada,
                       R"([{"id":"c1","deck_id":"d1"},{"id":"c2","deck_id":"d1"},)"
                       R"({"id":"c3","deck_id":"d2"}])")
                      .status,
                  201);
    }

    // Records one review through the procedure and returns the reply unchecked, so that tests can
    // expect refusals too. The caller and userId are separate on purpose: a test can let one user
    // report a review in another's name.
    Reply review(const RestUser& caller, const QString& card, const QString& deck,
                 const QString& userId, int seconds, bool correct)
    {
        const QJsonObject arguments{{QStringLiteral("p_card_id"), card},
                                    {QStringLiteral("p_deck_id"), deck},
                                    {QStringLiteral("p_user_id"), userId},
                                    {QStringLiteral("p_duration_sec"), seconds},
                                    {QStringLiteral("p_is_correct"), correct}};
        return rest("POST", QStringLiteral("rpc/record_card_review"), caller,
                    QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    }

    // Reads a deck's figures as Ada, the owner of both decks. Without a row it returns an empty
    // object, whose numbers all read as 0, so a check for a real zero needs another default, as in
    // toInt(-1).
    QJsonObject analytics(const QString& deck)
    {
        const QJsonArray found = rows(QStringLiteral("deck_analytics?deck_id=eq.") + deck, m_ada);
        return found.isEmpty() ? QJsonObject() : found[0].toObject();
    }
};

// Follows the same reviews into two places: progress, kept per reader and card, and
// deck_analytics, summed per deck over all readers. Zero seconds and a full hour are sent as the
// two ends of the accepted range.
TEST_F(CardReviewTest, ReviewsAddUpInProgressAndDeckFigures)
{
    const struct {
        QString card;
        int seconds;
        bool correct;
    } reviews[] = {{QStringLiteral("c1"), 30, true},
                   {QStringLiteral("c1"), 12, false},
                   {QStringLiteral("c2"), 0, true},
                   {QStringLiteral("c2"), 3600, false}};
    for (const auto& r : reviews) {
        const Reply reply =
            review(m_ada, r.card, QStringLiteral("d1"), m_ada.id, r.seconds, r.correct);
        EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    }
    // The App's own read: the durations of its cards. An hour on one card counts as the five
    // minutes a review may take at most.
    const QJsonArray progress =
        rows(QStringLiteral("progress?select=card_id,duration_seconds"
                            "&user_id=eq.%1&card_id=in.(c1,c2)&order=card_id")
                 .arg(m_ada.id),
             m_ada);
    // c1 has 30 + 12 = 42 seconds. c2 has 0 + 300, since 3600 is accepted but cut to 300 before it
    // is added.
    EXPECT_EQ(progress, (QJsonArray{QJsonObject{{QStringLiteral("card_id"), QStringLiteral("c1")},
                                                {QStringLiteral("duration_seconds"), 42}},
                                    QJsonObject{{QStringLiteral("card_id"), QStringLiteral("c2")},
                                                {QStringLiteral("duration_seconds"), 300}}}));
    const QJsonObject c1 = rows(QStringLiteral("progress?card_id=eq.c1"), m_ada)[0].toObject();
    EXPECT_EQ(c1.value(QStringLiteral("review_count")).toInt(), 2);
    EXPECT_EQ(c1.value(QStringLiteral("correct_count")).toInt(), 1);

    // Another reader of the public deck has his own progress; the owner's figures count him too.
    EXPECT_EQ(review(m_bob, QStringLiteral("c1"), QStringLiteral("d1"), m_bob.id, 8, true).status,
              204);
    // The request has no user filter, so the single row shows that Bob gets his own progress only.
    // In the same way Ada still sees two rows below, not Bob's third.
    EXPECT_EQ(rows(QStringLiteral("progress?select=duration_seconds"), m_bob),
              (QJsonArray{QJsonObject{{QStringLiteral("duration_seconds"), 8}}}));
    EXPECT_EQ(rows(QStringLiteral("progress"), m_ada).size(), 2);
    QJsonObject figures = analytics(QStringLiteral("d1"));
    // Ada's four reviews and Bob's one make 5. Correct are two of hers and his, so 3. The time is
    // 42 + 300 + 8 = 350 seconds.
    EXPECT_EQ(figures.value(QStringLiteral("review_count")).toInt(), 5);
    EXPECT_EQ(figures.value(QStringLiteral("correct_count")).toInt(), 3);
    EXPECT_EQ(figures.value(QStringLiteral("total_duration_seconds")).toInt(), 350);
    EXPECT_EQ(figures.value(QStringLiteral("view_count")).toInt(-1), 0);
    // Being allowed to study a public deck does not open its figures; those are for the owner.
    EXPECT_TRUE(rows(QStringLiteral("deck_analytics"), m_bob).isEmpty());

    // The deck's public counters show in its figures.
    ASSERT_EQ(
        rest("PATCH", QStringLiteral("decks?id=eq.d1"), m_ada, R"({"view_count":7,"copy_count":2})")
            .status,
        204);
    // The view and copy counts follow the deck's own columns, while the review count must stay at
    // 5 and not be reset by the change.
    figures = analytics(QStringLiteral("d1"));
    EXPECT_EQ(figures.value(QStringLiteral("view_count")).toInt(), 7);
    EXPECT_EQ(figures.value(QStringLiteral("copy_count")).toInt(), 2);
    EXPECT_EQ(figures.value(QStringLiteral("review_count")).toInt(), 5);

    // Deleting the deck takes every reader's figures with it.
    ASSERT_EQ(
        rest("POST", QStringLiteral("rpc/delete_deck_cascade"), m_ada, R"({"p_deck_id":"d1"})")
            .body,
        QByteArray("true"));
    EXPECT_TRUE(rows(QStringLiteral("progress"), m_bob).isEmpty());
    // Ada's and Bob's rows are counted together by SQL, past the limits on what each may read.
    // Counts cannot be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(database()
                  ->exec(QStringLiteral("select (select count(*) from public.progress) + "
                                        "(select count(*) from public.deck_analytics) as n"))
                  .integer(0, u"n"),
              0);
}

// Sorts refusals into two kinds: 400 for a duration outside 0 to 3600 seconds, and 403 when the
// caller, the named user, the card and the deck do not fit together. The accepted ends of the
// range, 0 and 3600, are covered by the test before.
TEST_F(CardReviewTest, RefusesReviewsForOthersOutOfRangeOrOnUnreadableDecks)
{
    // Each case breaks one condition. Ada owns both decks, yet c3 with d1 is refused because the
    // card is not in that deck. An unknown card gets the same 403, so the answer does not tell the
    // two apart.
    const struct {
        const char* what;
        RestUser caller;
        QString card;
        QString deck;
        QString userId;
        int seconds;
        int status;
    } cases[] = {
        {"for another user", m_bob, QStringLiteral("c1"), QStringLiteral("d1"), m_ada.id, 10, 403},
        {"negative time", m_ada, QStringLiteral("c1"), QStringLiteral("d1"), m_ada.id, -1, 400},
        {"over an hour", m_ada, QStringLiteral("c1"), QStringLiteral("d1"), m_ada.id, 3601, 400},
        {"private deck of another", m_bob, QStringLiteral("c3"), QStringLiteral("d2"), m_bob.id, 10,
         403},
        {"card of another deck", m_ada, QStringLiteral("c3"), QStringLiteral("d1"), m_ada.id, 10,
         403},
        {"unknown card", m_ada, QStringLiteral("c9"), QStringLiteral("d1"), m_ada.id, 10, 403},
        {"signed out", RestUser{}, QStringLiteral("c1"), QStringLiteral("d1"), m_ada.id, 10, 403},
    };
    for (const auto& c : cases) {
        const Reply reply = review(c.caller, c.card, c.deck, c.userId, c.seconds, true);
        EXPECT_EQ(reply.status, c.status) << c.what << ' ' << reply.body.toStdString();
    }
    // A refused review must leave nothing behind, neither progress nor a new row of figures for
    // the deck.
    EXPECT_EQ(database()
                  ->exec(QStringLiteral("select (select count(*) from public.progress) + "
                                        "(select count(*) from public.deck_analytics) as n"))
                  .integer(0, u"n"),
              0);
}

// Even the owner may only read these figures; they change through record_card_review alone as far
// as the app's requests go. The attempts below are made by Ada on her own data, so ownership
// cannot be the reason for a refusal.
TEST_F(CardReviewTest, TheAppCannotWriteTheServersFigures)
{
    // Leaves one row in each table with 5 seconds, which gives the PATCH and DELETE attempts a
    // target and the final checks a known value.
    ASSERT_EQ(review(m_ada, QStringLiteral("c1"), QStringLiteral("d1"), m_ada.id, 5, true).status,
              204);
    // These are answered with 403 and not with an empty success as for another user's rows: the
    // operation itself is closed, whichever rows the filter matches. The inner procedure gives
    // 404, as if the name did not exist.
    const struct {
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
    } writes[] = {
        {"POST", QStringLiteral("progress"),
         withAda(R"({"user_id":"%1","card_id":"c2","deck_id":"d1","duration_seconds":99})"), 403},
        {"PATCH", QStringLiteral("progress?card_id=eq.c1"), R"({"duration_seconds":99})", 403},
        {"DELETE", QStringLiteral("progress?card_id=eq.c1"), {}, 403},
        {"POST", QStringLiteral("deck_analytics"), R"({"deck_id":"d2","view_count":99})", 403},
        {"PATCH", QStringLiteral("deck_analytics?deck_id=eq.d1"), R"({"view_count":99})", 403},
        {"DELETE", QStringLiteral("deck_analytics?deck_id=eq.d1"), {}, 403},
        // The writer behind the procedure is no procedure of its own.
        {"POST", QStringLiteral("rpc/apply_card_review"),
         withAda(R"({"p_card_id":"c1","p_deck_id":"d1","p_user_id":"%1",)"
                 R"("p_duration_sec":99,"p_is_correct":true})"),
         404},
    };
    for (const auto& w : writes) {
        const Reply reply = rest(w.method, w.path, m_ada, w.body);
        EXPECT_EQ(reply.status, w.status) << w.method.constData() << ' ' << w.path.toStdString()
                                          << ' ' << reply.body.toStdString();
    }
    // Both places still hold the 5 seconds from the one real review. The single progress row also
    // shows that the attempt to insert one for c2 failed.
    EXPECT_EQ(rows(QStringLiteral("progress?select=duration_seconds"), m_ada),
              (QJsonArray{QJsonObject{{QStringLiteral("duration_seconds"), 5}}}));
    EXPECT_EQ(
        analytics(QStringLiteral("d1")).value(QStringLiteral("total_duration_seconds")).toInt(), 5);
}

} // namespace
} // namespace tavora::backend::test
