/*
 * Drives the table endpoints with requests from several callers and checks the status, the
 * answered body and, after most writes, the rows left in the database. A typical test signs users
 * in, seeds rows through the same endpoints it tests, runs a table of cases, then reads the rows
 * again to show that refused requests left no trace. The callers are the heart of it: the same
 * path can answer differently to the owner, to another user, to a caller without a user and to a
 * bad token. Tests that create tables themselves must replace the backend before they use them.
 * The row cap has its own fixture with a small limit, so its seed data is sent in batches that
 * fit.
 */
#include "rest_test_fixture.h"

namespace tavora::backend::test {
namespace {

// Adds nothing to the base fixture. It gives these tests their own suite name and runs them with
// the base options, while RestLimitsTest further down overrides those.
class RestApiTest : public RestTest {};

// Ada and Bob each seed rows, Bob then tries each kind of write on Ada's, and her rows are read
// back to show that nothing moved. The order matters: Ada's own update and delete come after that
// check, because they change the very rows it compares.
TEST_F(RestApiTest, UsersReadAndChangeOnlyTheirOwnRows)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    // The body leaves out user_id and sort_order on purpose, so the answer shows what the server
    // fills in: the caller's id as owner and 0 as sort order.
    Reply reply = rest("POST", QStringLiteral("folders"), ada,
                       R"([{"id":"f-ada-1","name":"One"},{"id":"f-ada-2","name":"Two"}])",
                       {m_representation});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    const QJsonArray inserted = QJsonDocument::fromJson(reply.body).array();
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted[0].toObject().value(QStringLiteral("user_id")).toString(), ada.id);
    // The default of -1 tells a missing or non-numeric sort_order apart from a stored 0, which
    // toInt() alone would also give for a missing value.
    EXPECT_EQ(inserted[1].toObject().value(QStringLiteral("sort_order")).toInt(-1), 0);
    // Without a Prefer header asking for the rows, a successful insert answers 201 with an empty
    // body.
    reply = rest("POST", QStringLiteral("folders"), bob, R"({"id":"f-bob","name":"Bob's"})");
    EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_TRUE(reply.body.isEmpty());
    // The deck goes in before the card that names it in deck_id, since a card is accepted on the
    // strength of the deck it belongs to.
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), ada, R"({"id":"d-ada"})").status, 201);
    ASSERT_EQ(
        rest("POST", QStringLiteral("cards"), ada, R"({"id":"c-ada","deck_id":"d-ada"})").status,
        201);

    // ids() is compared as a list, so the order of rows counts. With two rows expected the query
    // has to sort them, because SQL promises no order without it; the single-row reads below can
    // do without.
    EXPECT_EQ(ids(QStringLiteral("folders?order=id"), ada),
              (QStringList{QStringLiteral("f-ada-1"), QStringLiteral("f-ada-2")}));
    EXPECT_EQ(ids(QStringLiteral("folders"), bob), QStringList{QStringLiteral("f-bob")});
    EXPECT_TRUE(ids(QStringLiteral("decks"), bob).isEmpty());
    EXPECT_TRUE(ids(QStringLiteral("cards"), bob).isEmpty());

    // Another user's rows are out of reach of every kind of write.
    reply = rest("PATCH", QStringLiteral("folders?id=eq.f-ada-1"), bob, R"({"name":"Taken"})",
                 {m_representation});
    // Rows the caller may not see are simply not matched by the filter. The update therefore
    // succeeds on zero rows and answers 200 with an empty array instead of an error.
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(reply.body).array(), QJsonArray());
    // The star is the wildcard of a like filter, so this pattern would match both f-ada-1 and
    // f-ada-2 if Bob could reach them.
    reply = rest("DELETE", QStringLiteral("folders?id=like.f-ada*"), bob, {}, {m_representation});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(reply.body).array(), QJsonArray());
    // Here the row itself is at fault: it names Ada as owner while Bob is the caller. A new row
    // that breaks the policy is an error, unlike a filter that matches nothing, hence 403.
    reply = rest("POST", QStringLiteral("folders"), bob,
                 QStringLiteral(R"({"id":"f-forged","user_id":"%1"})").arg(ada.id).toUtf8());
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    // Bob may update f-bob, but the row as it would be afterwards belongs to Ada. Both the old and
    // the new version of a row have to pass, so giving a row away is refused too.
    reply = rest("PATCH", QStringLiteral("folders?id=eq.f-bob"), bob,
                 QStringLiteral(R"({"user_id":"%1"})").arg(ada.id).toUtf8());
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    // The key exists but belongs to Ada, so the upsert turns into an update of a row out of Bob's
    // reach. Just the fact of an error is checked, not its exact status; the read that follows
    // shows the name is still One.
    reply = rest("POST", QStringLiteral("folders?on_conflict=id"), bob,
                 R"({"id":"f-ada-1","name":"Taken"})", {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_GE(reply.status, 400);
    const QJsonArray adas = rows(QStringLiteral("folders?order=id"), ada);
    ASSERT_EQ(adas.size(), 2);
    EXPECT_EQ(adas[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("One"));

    // The owner's own writes go through.
    reply = rest("PATCH", QStringLiteral("folders?id=eq.f-ada-1"), ada, R"({"name":"Renamed"})");
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    reply = rest("DELETE", QStringLiteral("folders?id=eq.f-ada-2"), ada);
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    // Selecting two columns makes it possible to compare the whole object, without listing
    // defaults and timestamps that have no bearing here.
    const QJsonArray after = rows(QStringLiteral("folders?select=id,name"), ada);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].toObject(),
              (QJsonObject{{QStringLiteral("id"), QStringLiteral("f-ada-1")},
                           {QStringLiteral("name"), QStringLiteral("Renamed")}}));

    // Without a user only what is public shows, and private tables not at all.
    const RestUser nobody;
    // Publishing the deck is what opens it and its card to others. Bob saw no decks at the start
    // of the test and sees d-ada after this.
    EXPECT_EQ(
        rest("PATCH", QStringLiteral("decks?id=eq.d-ada"), ada, R"({"is_public":true})").status,
        204);
    EXPECT_EQ(ids(QStringLiteral("decks"), nobody), QStringList{QStringLiteral("d-ada")});
    EXPECT_EQ(ids(QStringLiteral("cards"), nobody), QStringList{QStringLiteral("c-ada")});
    EXPECT_EQ(ids(QStringLiteral("decks"), bob), QStringList{QStringLiteral("d-ada")});
    // No public rows would give an empty list; the 403 shows that the caller has no right to the
    // table at all. The delete below fails the same way, although the deck it aims at can be read
    // by everyone, and the last check finds that deck still there.
    EXPECT_EQ(rest("GET", QStringLiteral("folders"), nobody).status, 403);
    EXPECT_EQ(rest("DELETE", QStringLiteral("decks"), nobody).status, 403);
    EXPECT_EQ(ids(QStringLiteral("decks"), ada), QStringList{QStringLiteral("d-ada")});
}

// Seeds a deck with values in several columns, then upserts bodies that mention just some of them.
// Each step builds on the row the previous one left, so the steps can't be reordered without
// changing the expected values.
TEST_F(RestApiTest, UpsertsChangeOnlyTheColumnsSent)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    // description, sort_order and tags are given values so that an upsert which wrote defaults or
    // nulls into unsent columns would show in the checks below.
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), ada,
                   R"({"id":"d1","name":"First","description":"kept","sort_order":3,)"
                   R"("tags":["a","b"]})")
                  .status,
              201);
    // A plain insert on a taken key is a conflict. Upserting has to be asked for with the
    // resolution preference.
    Reply reply = rest("POST", QStringLiteral("decks"), ada, R"({"id":"d1","name":"Again"})");
    EXPECT_EQ(reply.status, 409) << reply.body.toStdString();
    EXPECT_TRUE(messageOf(reply).startsWith(u"duplicate key")) << reply.body.toStdString();

    // One batch covers both branches: d1 exists and is updated, d2 is new and is inserted. Both
    // come back in the answer, which is why two rows are expected.
    reply = rest("POST", QStringLiteral("decks?on_conflict=id"), ada,
                 R"([{"id":"d1","name":"Merged"},{"id":"d2","name":"New"}])",
                 {{"Prefer", "resolution=merge-duplicates,return=representation"}});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(reply.body).array().size(), 2);
    QJsonObject d1 = rows(QStringLiteral("decks?id=eq.d1"), ada).first().toObject();
    EXPECT_EQ(d1.value(QStringLiteral("name")).toString(), QStringLiteral("Merged"));
    EXPECT_EQ(d1.value(QStringLiteral("description")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(d1.value(QStringLiteral("sort_order")).toInt(), 3);
    EXPECT_EQ(d1.value(QStringLiteral("tags")).toArray(),
              (QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));

    // Without on_conflict the primary key decides.
    reply = rest("POST", QStringLiteral("decks"), ada, R"({"id":"d1","sort_order":7})",
                 {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
    d1 = rows(QStringLiteral("decks?id=eq.d1"), ada).first().toObject();
    EXPECT_EQ(d1.value(QStringLiteral("sort_order")).toInt(), 7);
    // The name set by the earlier merge survives, because this body carried sort_order but no
    // name.
    EXPECT_EQ(d1.value(QStringLiteral("name")).toString(), QStringLiteral("Merged"));

    // d1 is skipped and d3 is inserted. The answer lists rows actually written, so it holds one
    // row out of the two sent. The blank after the comma in the Prefer header is there as well,
    // where the merge above has none.
    reply = rest("POST", QStringLiteral("decks?on_conflict=id"), ada,
                 R"([{"id":"d1","name":"Ignored"},{"id":"d3","name":"Third"}])",
                 {{"Prefer", "resolution=ignore-duplicates, return=representation"}});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    const QJsonArray written = QJsonDocument::fromJson(reply.body).array();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("d3"));
    EXPECT_EQ(rows(QStringLiteral("decks?id=eq.d1"), ada)
                  .first()
                  .toObject()
                  .value(QStringLiteral("name"))
                  .toString(),
              QStringLiteral("Merged"));

    // A key of several columns, named in on_conflict.
    for (int i = 0; i < 2; ++i) {
        // The first round inserts the pair and the second meets it and skips it, yet both answer
        // 201. The body has no user_id although the conflict key includes it: the value filled in
        // for the caller takes part in the comparison. One stored row at the end proves that the
        // second round added none.
        reply = rest("POST", QStringLiteral("card_flags?on_conflict=user_id,card_id"), ada,
                     R"({"card_id":"c1"})", {{"Prefer", "resolution=ignore-duplicates"}});
        EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("card_flags"), ada).size(), 1);
}

// Rows are written again as the statement's text; every value must reach the table as sent.
TEST_F(RestApiTest, InsertedRowsKeepEveryValueAsSent)
{
    // Each case goes in by a single insert and again in one large upsert, and the stored row is
    // then compared key by key with what was sent. The deck comes first because each card names
    // it.
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), ada, R"({"id":"d1","name":"Deck"})").status,
              201);
    const QByteArray cases[] = {
        R"({"prompt":"quote \" backslash \\ slash / tab \t line \n return \r"})",
        R"({"prompt":"controls \u0001 \u001f \u007f, form feed \f, backspace \b"})",
        R"({"prompt":"é ß 漢字 😀 \u2028 \ud83d\ude00"})",
        R"({"prompt":"","answer":"\"\"","deleted":true})",
        R"({"review_interval":2147483647,"sort_order":-5})",
        R"({"options":[],"metadata":{}})",
        R"({"options":["a\u0000b",{"x":[1.5,-0.25,1e300,12345678901234567]}],)"
        R"("metadata":{"nested":{"deep":[true,false,null]},"text":"\" \\ \n"}})",
        R"({"metadata":"a text","table_data":42,"diagram_data":null})",
        R"({"metadata":0.1,"table_data":[[]],"options":[{}]})",
    };
    QJsonArray sent;
    for (const QByteArray& c : cases) {
        QJsonObject row = QJsonDocument::fromJson(c).object();
        // Text that does not parse gives an empty object. Without this check a typing error in a
        // case would send a row with nothing but its keys, and the test would pass without testing
        // the value.
        ASSERT_FALSE(row.isEmpty()) << c.toStdString();
        // The id is taken before the row is appended, so the nine cases become c0 to c8.
        row.insert(QStringLiteral("id"), QStringLiteral("c%1").arg(sent.size()));
        row.insert(QStringLiteral("deck_id"), QStringLiteral("d1"));
        sent.append(row);
    }
    // One row at a time, and all of them at once in an upsert over the same keys.
    for (const QJsonValue& row : sent) {
        const Reply reply = rest("POST", QStringLiteral("cards"), ada,
                                 QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact));
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }
    // The nine rows carry different sets of columns in one body, so the server can't treat them as
    // one uniform list. As the keys are already stored, this takes the update path, and the row
    // count afterwards must still be nine.
    const Reply upsert = rest("POST", QStringLiteral("cards"), ada,
                              QJsonDocument(sent).toJson(QJsonDocument::Compact),
                              {{"Prefer", "resolution=merge-duplicates"}});
    ASSERT_EQ(upsert.status, 201) << upsert.body.toStdString();
    const QJsonArray stored = rows(QStringLiteral("cards?order=id"), ada);
    ASSERT_EQ(stored.size(), sent.size());
    for (const QJsonValue& value : sent) {
        const QJsonObject row = value.toObject();
        const QString id = row.value(QStringLiteral("id")).toString();
        // Rows are matched by id and not by position, so the comparison does not depend on how the
        // database sorts.
        const auto found = std::find_if(stored.begin(), stored.end(), [&id](const QJsonValue& s) {
            return s.toObject().value(QStringLiteral("id")).toString() == id;
        });
        // This has to be an assertion that stops the test, because the loop below dereferences the
        // iterator.
        ASSERT_NE(found, stored.end()) << id.toStdString();
        // Walks the keys that were sent, not those stored: the stored row also has columns filled
        // with defaults, so comparing whole objects would fail.
        for (auto it = row.begin(); it != row.end(); ++it)
            EXPECT_EQ((*found).toObject().value(it.key()), it.value())
                << id.toStdString() << ' ' << it.key().toStdString();
    }
}

TEST_F(RestApiTest, FiltersAndOrdersRows)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), ada, R"({"id":"d"})").status, 201);
    // Each row serves certain cases. Apple and pineapple differ in the case of "app", c3 is the
    // one deleted row, and cn has a null sort_order and a comma in its prompt, which an in list
    // has to quote.
    const Reply reply = rest("POST", QStringLiteral("cards"), ada,
                             R"([{"id":"c1","deck_id":"d","sort_order":1,"prompt":"Apple"},)"
                             R"({"id":"c2","deck_id":"d","sort_order":2,"prompt":"pineapple"},)"
                             R"({"id":"c3","deck_id":"d","sort_order":3,"prompt":"Pear",)"
                             R"("deleted":true},)"
                             R"({"id":"cn","deck_id":"d","sort_order":null,"prompt":"x,y"}])");
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();

    struct Case {
        QString query;
        // Compared in order, so a query that expects more than one id also needs an order
        // parameter.
        QStringList ids;
    };
    // Splits at blanks, so an expectation reads as "c1 c2". Cases that expect no rows use an empty
    // list instead.
    const auto list = [](const char* text) {
        return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    // PostgreSQL sorts nulls as larger than other values, so cn is last ascending and first
    // descending unless the query says otherwise. A comparison with null is not true, which is why
    // neq.1 gives c2 and c3 without cn. Separate parameters are joined with "and", also for the
    // same column: gte.2 and lt.3 leave c2, and the two or groups {c1, c2} and {c2, c3} meet in
    // c2. Quotes in an in list keep "x,y" as one value instead of two.
    const Case cases[] = {
        {QStringLiteral("order=sort_order"), list("c1 c2 c3 cn")},
        {QStringLiteral("order=sort_order.desc"), list("cn c3 c2 c1")},
        {QStringLiteral("order=sort_order.desc.nullslast"), list("c3 c2 c1 cn")},
        {QStringLiteral("order=sort_order.asc.nullsfirst"), list("cn c1 c2 c3")},
        {QStringLiteral("order=deleted.desc,id.desc"), list("c3 cn c2 c1")},
        {QStringLiteral("sort_order=gt.1&order=id"), list("c2 c3")},
        {QStringLiteral("sort_order=gte.2&sort_order=lt.3"), list("c2")},
        {QStringLiteral("sort_order=lte.1"), list("c1")},
        {QStringLiteral("sort_order=neq.1&order=id"), list("c2 c3")},
        {QStringLiteral("sort_order=is.null"), list("cn")},
        {QStringLiteral("sort_order=not.is.null&order=sort_order.desc"), list("c3 c2 c1")},
        {QStringLiteral("id=in.(c1,c3,nope)&order=id"), list("c1 c3")},
        {QStringLiteral("id=not.in.(c1,c3)&order=id"), list("c2 cn")},
        {QStringLiteral("prompt=in.(%22x,y%22)"), list("cn")},
        {QStringLiteral("id=in.()"), {}},
        {QStringLiteral("prompt=ilike.*APP*&order=id"), list("c1 c2")},
        {QStringLiteral("prompt=like.*app*"), list("c2")},
        {QStringLiteral("deleted=is.true"), list("c3")},
        {QStringLiteral("deleted=eq.false&order=id"), list("c1 c2 cn")},
        {QStringLiteral("or=(sort_order.eq.1,sort_order.is.null)&order=id"), list("c1 cn")},
        {QStringLiteral("or=(id.eq.c1,id.eq.c2)&or=(id.eq.c2,id.eq.c3)"), list("c2")},
        {QStringLiteral("order=id&limit=2&offset=1"), list("c2 c3")},
        {QStringLiteral("order=id&limit=0"), {}},
        {QStringLiteral("deck_id=eq.d&srs_next_due=is.null&order=id.desc&limit=1"), list("cn")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(QStringLiteral("cards?") + c.query, ada), c.ids) << c.query.toStdString();
    }

    // Besides the choice of columns this checks the types: sort_order must come back as the JSON
    // number 2, not as the text "2".
    const QJsonArray picked = rows(QStringLiteral("cards?select=id,sort_order&id=eq.c2"), ada);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].toObject(), (QJsonObject{{QStringLiteral("id"), QStringLiteral("c2")},
                                                 {QStringLiteral("sort_order"), 2}}));
}

// Covers none, one and two rows for a caller who asks for a bare object, first for reads and then
// for updates.
TEST_F(RestApiTest, SingleObjectNeedsExactlyOneRow)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    ASSERT_EQ(
        rest("POST", QStringLiteral("folders"), ada, R"([{"id":"a"},{"id":"b","name":"Bee"}])")
            .status,
        201);
    // This Accept value is how a client asks for one object in place of an array; the count of
    // rows then decides between an answer and a 406.
    const QPair<QByteArray, QByteArray> object{"Accept", "application/vnd.pgrst.object+json"};
    Reply reply = rest("GET", QStringLiteral("folders?id=eq.b&select=id,name"), ada, {}, {object});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json, (QJsonObject{{QStringLiteral("id"), QStringLiteral("b")},
                                       {QStringLiteral("name"), QStringLiteral("Bee")}}));
    // No row and two rows are refused alike, because neither can be given as one object.
    EXPECT_EQ(rest("GET", QStringLiteral("folders?id=eq.c"), ada, {}, {object}).status, 406);
    EXPECT_EQ(rest("GET", QStringLiteral("folders"), ada, {}, {object}).status, 406);

    // The representation has to be asked for as well: the Accept header shapes an answer, and an
    // update without that preference has none.
    reply = rest("PATCH", QStringLiteral("folders?id=eq.a"), ada, R"({"name":"Ay"})",
                 {object, m_representation});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json.value(QStringLiteral("name")).toString(), QStringLiteral("Ay"));
    // Columns not sent come back as stored.
    EXPECT_EQ(reply.json.value(QStringLiteral("id")).toString(), QStringLiteral("a"));
    // A write that would answer with more than one row is undone.
    EXPECT_EQ(rest("PATCH", QStringLiteral("folders"), ada, R"({"name":"Same"})",
                   {object, m_representation})
                  .status,
              406);
    // The update had already reached both folders when their number turned out wrong. That no
    // folder is called Same shows that the change was rolled back and not just left out of the
    // answer.
    EXPECT_EQ(ids(QStringLiteral("folders?name=eq.Same"), ada), QStringList());
}

TEST_F(RestApiTest, WritesThatAnswerNothingNeedNoRightToReadTheRows)
{
    // A drop box: callers may put rows in but never read them back.
    database()->execScript(
        QStringLiteral("create table public.drop_box (id text primary key, note text); "
                       "grant insert, update, delete on public.drop_box to authenticated;"));
    // The tables are read from the catalogue when the API is built, so the running backend does
    // not know drop_box. Without a new one the requests below would be answered as for an unknown
    // table.
    m_backend = startAnother();
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const QPair<QByteArray, QByteArray> minimal{"Prefer", "return=minimal"};

    struct Case {
        QByteArray method;
        QString path;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int status;
    };
    // authenticated was granted insert, update and delete but not select. The update therefore
    // carries no filter, since comparing a column would itself need the right to read it. The last
    // case differs from the others just in asking for the rows back, and that alone turns it into
    // a 403.
    const Case cases[] = {
        {"POST", QStringLiteral("drop_box"), R"([{"id":"a","note":"1"},{"id":"b"}])", {}, 201},
        {"POST", QStringLiteral("drop_box"), R"({"id":"c"})", {minimal}, 201},
        {"PATCH", QStringLiteral("drop_box"), R"({"note":"2"})", {minimal}, 204},
        // Reading back what was written needs the right to read it.
        {"POST", QStringLiteral("drop_box"), R"({"id":"d"})", {m_representation}, 403},
    };
    for (const Case& c : cases) {
        const Reply reply = rest(c.method, c.path, ada, c.body, c.headers);
        EXPECT_EQ(reply.status, c.status) << c.method.toStdString() << ' ' << c.body.toStdString()
                                          << ' ' << reply.body.toStdString();
        // A success must have an empty body here; only the refused case may carry text, which is
        // its error.
        EXPECT_TRUE(reply.body.isEmpty() || c.status >= 400) << reply.body.toStdString();
    }
    // Read through the fixture's own database handle, because Ada has no right to select from this
    // table. The coalesce matters: joining a null note would make the whole text null, and
    // string_agg leaves nulls out, so such a row would vanish from the result.
    const SqlResult stored =
        database()->exec(QStringLiteral("select string_agg(id || '=' || coalesce(note, ''), ' ' "
                                        "order by id) as rows from public.drop_box"));
    // The update without a filter reached each of the three rows, and d is missing because its
    // insert was undone when reading it back was refused.
    EXPECT_EQ(stored.text(0, u"rows"), QStringLiteral("a=2 b=2 c=2"));
}

// Two decks are seeded with a card, an attachment and a flag each, so that deleting one deck
// leaves a full set to compare against. The function is called first by the wrong user and then by
// the owner.
TEST_F(RestApiTest, CallsFunctionsAsTheCaller)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), ada, R"([{"id":"d1"},{"id":"d2"}])").status,
              201);
    ASSERT_EQ(rest("POST", QStringLiteral("cards"), ada,
                   R"([{"id":"c1","deck_id":"d1"},{"id":"c2","deck_id":"d2"}])")
                  .status,
              201);
    ASSERT_EQ(rest("POST", QStringLiteral("card_attachments"), ada,
                   R"([{"deck_id":"d1","card_id":"c1","storage_key":"k1"},)"
                   R"({"deck_id":"d2","card_id":"c2","storage_key":"k2"}])")
                  .status,
              201);
    ASSERT_EQ(
        rest("POST", QStringLiteral("card_flags"), ada, R"([{"card_id":"c1"},{"card_id":"c2"}])")
            .status,
        201);

    const QString call = QStringLiteral("rpc/delete_deck_cascade");
    Reply reply = rest("POST", call, bob, R"({"p_deck_id":"d1"})");
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    // For a deck that isn't Bob's the function reports false with status 200, not an error. A
    // function that returns a single value is answered as that bare JSON value, without an array
    // or object around it.
    EXPECT_EQ(reply.body, QByteArray("false"));
    EXPECT_EQ(ids(QStringLiteral("decks?order=id"), ada),
              (QStringList{QStringLiteral("d1"), QStringLiteral("d2")}));

    reply = rest("POST", call, ada, R"({"p_deck_id":"d1"})");
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.body, QByteArray("true"));
    // The checks from here on follow the cascade: the rows of d1 are gone from decks, cards,
    // attachments and flags, while those of d2 remain.
    EXPECT_EQ(ids(QStringLiteral("decks"), ada), QStringList{QStringLiteral("d2")});
    EXPECT_EQ(ids(QStringLiteral("cards"), ada), QStringList{QStringLiteral("c2")});
    const QJsonArray attachments = rows(QStringLiteral("card_attachments"), ada);
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject().value(QStringLiteral("card_id")).toString(),
              QStringLiteral("c2"));
    const QJsonArray flags = rows(QStringLiteral("card_flags"), ada);
    ASSERT_EQ(flags.size(), 1);
    EXPECT_EQ(flags[0].toObject().value(QStringLiteral("card_id")).toString(),
              QStringLiteral("c2"));

    // An unknown function is a 404. A known one called with an argument name it does not have, or
    // with an array in place of an object of named arguments, is a 400. The last line shows that
    // d2 outlived those calls.
    EXPECT_EQ(rest("POST", QStringLiteral("rpc/no_such_function"), ada, "{}").status, 404);
    EXPECT_EQ(rest("POST", call, ada, R"({"p_other":"d2"})").status, 400);
    EXPECT_EQ(rest("POST", call, ada, R"(["d2"])").status, 400);
    EXPECT_EQ(ids(QStringLiteral("decks"), ada), QStringList{QStringLiteral("d2")});
}

// Ada's decks cover three situations: d1 has live and deleted cards, d2 has none, and d3 has one
// card that is deleted. Bob gets a deck and a card of his own, so an embed that ignored the
// caller's rights would show foreign rows on either side.
TEST_F(RestApiTest, EmbedsRelatedRowsUnderTheCallersRights)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), ada,
                   R"([{"id":"d1","name":"Verbs"},{"id":"d2","name":"Empty"},)"
                   R"({"id":"d3","name":"Bin"}])")
                  .status,
              201);
    // The sort orders run against the ids on purpose: sorted by sort_order, c2 comes before c1.
    // The deleted c3 would come first of all if the filter on the embedded rows were lost.
    ASSERT_EQ(rest("POST", QStringLiteral("cards"), ada,
                   R"([{"id":"c1","deck_id":"d1","prompt":"one","sort_order":2},)"
                   R"({"id":"c2","deck_id":"d1","prompt":"two","sort_order":1},)"
                   R"({"id":"c3","deck_id":"d1","prompt":"gone","sort_order":0,"deleted":true},)"
                   R"({"id":"c4","deck_id":"d3","prompt":"binned","deleted":true}])")
                  .status,
              201);
    // Nobody writes cards into another user's private deck.
    EXPECT_EQ(rest("POST", QStringLiteral("cards"), bob, R"({"id":"cx","deck_id":"d1"})").status,
              403);
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), bob, R"({"id":"db","name":"Bob's"})").status,
              201);
    ASSERT_EQ(rest("POST", QStringLiteral("cards"), bob, R"({"id":"cbb","deck_id":"db"})").status,
              201);
    // The second attachment leaves out mime_type and side, which have to appear as null in the
    // public preview further down.
    ASSERT_EQ(rest("POST", QStringLiteral("card_attachments"), ada,
                   R"([{"deck_id":"d1","card_id":"c1","storage_key":"d1/c1/a.png",)"
                   R"("mime_type":"image/png","side":"question"},)"
                   R"({"deck_id":"d1","card_id":"c2","storage_key":"d1/c2/b.png"}])")
                  .status,
              201);

    // Parameters with the prefix "cards." act on the embedded rows, the others on the decks. For
    // d1 the filter drops c3 and the order puts c2 (1) before c1 (2). d2 stays with an empty list,
    // because a filter on embedded rows does not by itself remove the deck.
    const QJsonArray decks =
        rows(QStringLiteral("decks?select=id,name,cards(id,prompt)&cards.deleted=eq.false"
                            "&cards.order=sort_order&order=id&id=in.(d1,d2)"),
             ada);
    const QJsonArray expected =
        QJsonDocument::fromJson(R"([{"id":"d1","name":"Verbs","cards":[)"
                                R"({"id":"c2","prompt":"two"},{"id":"c1","prompt":"one"}]},)"
                                R"({"id":"d2","name":"Empty","cards":[]}])")
            .array();
    EXPECT_EQ(decks, expected);
    // The limit and order apply inside the embed: of c1, c2 and c3 in descending order one is
    // kept. That is the deleted c3, as this query does not filter on deleted.
    EXPECT_EQ(rows(QStringLiteral("decks?select=id,cards(id)&cards.limit=1&cards.order=id.desc"
                                  "&id=eq.d1"),
                   ada),
              QJsonDocument::fromJson(R"([{"id":"d1","cards":[{"id":"c3"}]}])").array());

    // The other way a deck is one object, or null where the caller may not see it.
    EXPECT_EQ(rows(QStringLiteral("cards?select=id,deck:decks(name)&id=eq.c1"), ada),
              QJsonDocument::fromJson(R"([{"id":"c1","deck":{"name":"Verbs"}}])").array());
    // Neither sees the other's rows through an embed.
    EXPECT_EQ(rows(QStringLiteral("decks?select=id,cards(id)"), bob),
              QJsonDocument::fromJson(R"([{"id":"db","cards":[{"id":"cbb"}]}])").array());
    // The deck db is private to Bob, so his card does not reach Ada at all, rather than appearing
    // with an empty deck.
    EXPECT_EQ(rows(QStringLiteral("cards?select=id,decks(id)&id=eq.cbb"), ada).size(), 0);
    EXPECT_EQ(rows(QStringLiteral("cards?select=id&deck_id=eq.d1"), bob).size(), 0);

    // !inner leaves out decks whose embedded rows are all filtered away.
    EXPECT_EQ(ids(QStringLiteral("decks?select=id,cards!inner(id)&cards.deleted=eq.false"), ada),
              QStringList{QStringLiteral("d1")});
    // Empty parentheses ask for no columns of the card; the embed then serves purely as a test
    // that a card exists. Without the filter on deleted, d3 passes through its deleted card, and
    // d2 drops out for having none.
    EXPECT_EQ(ids(QStringLiteral("decks?select=id,cards!inner()&order=id"), ada),
              (QStringList{QStringLiteral("d1"), QStringLiteral("d3")}));

    // Sent in a request of its own after the other cards, so that it has the latest updated_at and
    // leads the preview, which sorts by that column descending.
    ASSERT_EQ(rest("POST", QStringLiteral("cards"), ada, R"({"id":"cb","deck_id":"d1"})").status,
              201);
    // The public card preview: cards with their attachment rows, for anybody once public.
    const QString preview =
        QStringLiteral("cards?select=id,prompt,answer,options,table_data,diagram_data,"
                       "card_attachments(storage_key,mime_type,side,label)"
                       "&deck_id=eq.d1&deleted=eq.false&order=updated_at.desc,id");
    const RestUser nobody;
    // While the deck is private the preview is an empty array and not an error: the caller may
    // read the table but sees none of its rows.
    EXPECT_EQ(rest("GET", preview, nobody).body, QByteArray("[]"));
    ASSERT_EQ(rest("PATCH", QStringLiteral("decks?id=eq.d1"), ada, R"({"is_public":true})").status,
              204);
    const QJsonArray cards = rows(preview, nobody);
    // cb, c1 and c2 are expected. c3 is filtered out as deleted, and c4 and cbb belong to other
    // decks. The assertion stops the test before the indexes below are used.
    ASSERT_EQ(cards.size(), 3) << QJsonDocument(cards).toJson().toStdString();
    EXPECT_EQ(cards[0][u"id"], QStringLiteral("cb")); // written last
    EXPECT_EQ(cards[0][u"card_attachments"], QJsonArray());
    // The id is the second sort key, so it decides between c1 and c2 where their updated_at is the
    // same, and keeps the positions checked here stable.
    EXPECT_EQ(cards[1][u"id"], QStringLiteral("c1"));
    EXPECT_EQ(cards[1][u"card_attachments"],
              QJsonDocument::fromJson(R"([{"storage_key":"d1/c1/a.png","mime_type":"image/png",)"
                                      R"("side":"question","label":null}])")
                  .array());
    EXPECT_EQ(cards[1][u"options"], QJsonArray());
    EXPECT_EQ(cards[2][u"card_attachments"],
              QJsonDocument::fromJson(R"([{"storage_key":"d1/c2/b.png","mime_type":null,)"
                                      R"("side":null,"label":null}])")
                  .array());
    // Reads cards without a deck filter. Whatever a caller without a user sees must belong to a
    // public deck, and that deck must be embedded as an object, not as null.
    for (const QJsonValue& card :
         rows(QStringLiteral("cards?select=id,decks(is_public)"), nobody)) {
        const QJsonObject deck{{QStringLiteral("is_public"), true}};
        EXPECT_EQ(card[u"decks"], deck);
    }
}

TEST_F(RestApiTest, RefusesEmbedsWithoutOneClearRelationship)
{
    // Two keys from one table to decks: which one must be named.
    database()->execScript(QStringLiteral(
        "create table public.deck_links (id text primary key, "
        "from_deck text references public.decks (id), to_deck text references public.decks "
        "(id)); grant select on public.deck_links to authenticated;"));
    // Relations come from the catalogue as well, so the keys of deck_links are unknown until a new
    // backend has read them.
    m_backend = startAnother();
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), ada, R"({"id":"d1"})").status, 201);

    struct Case {
        QByteArray method;
        QString path;
        int status;
    };
    // Two foreign keys lead from deck_links to decks, so an embed without a hint is ambiguous in
    // both directions and answers 300. The hint may be the column, to_deck, or the constraint,
    // here under the name PostgreSQL gives it by default. A filter on cards needs cards to be
    // embedded in the select. In the quoted value, %3B decodes to a semicolon and is compared as
    // part of the id. Writes refuse embeds and filters on them.
    const Case cases[] = {
        {"GET", QStringLiteral("decks?select=*,deck_links(*)"), 300},
        {"GET", QStringLiteral("deck_links?select=*,decks(*)"), 300},
        {"GET", QStringLiteral("decks?select=*,deck_links!to_deck(*)"), 200},
        {"GET", QStringLiteral("deck_links?select=*,decks!deck_links_from_deck_fkey(*)"), 200},
        {"GET", QStringLiteral("decks?select=*,folders(*)"), 400},
        {"GET", QStringLiteral("decks?select=*,no_such_table(*)"), 400},
        {"GET", QStringLiteral("decks?select=*,cards(nope)"), 400},
        {"GET", QStringLiteral("decks?cards.deleted=eq.false"), 400},
        {"GET", QStringLiteral("decks?select=*,cards(*)&cards.id=eq.x'%3Bdrop%20table%20cards"),
         200},
        {"POST", QStringLiteral("decks?select=*,cards(*)"), 400},
        {"PATCH", QStringLiteral("decks?id=eq.d1&cards.deleted=eq.true"), 400},
        // Plain columns still shape what a write answers.
        {"POST", QStringLiteral("decks?select=id,name"), 201},
    };
    for (const Case& c : cases) {
        // The cases share one body, which matters to the writes alone. Both posts carry the id d2:
        // had the refused one stored its row, the last case would meet a duplicate key instead of
        // answering 201.
        const Reply reply = rest(c.method, c.path, ada, R"({"id":"d2"})");
        EXPECT_EQ(reply.status, c.status)
            << c.path.toStdString() << ' ' << reply.body.toStdString();
        // Ambiguous embeds count as errors too, so the check for a code starts at 300 and not at
        // 400.
        if (c.status >= 300) {
            EXPECT_FALSE(restCode(reply).isEmpty()) << c.path.toStdString();
        }
    }
    // The cards table still answers, so the text "drop table cards" in the filter above was
    // treated as a value.
    EXPECT_EQ(
        rows(QStringLiteral("decks?select=id,cards(id)&order=id"), ada),
        QJsonDocument::fromJson(R"([{"id":"d1","cards":[]},{"id":"d2","cards":[]}])").array());
}

TEST_F(RestApiTest, BadRequestsAreRefusedAndChangeNothing)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    // Stored as a folder's name and searched for again below, to show that such text travels
    // unharmed in both directions.
    const QString weird = QStringLiteral("x'); delete from folders; --");
    // The second row has no name, and the two go in one request. It must get the column's default,
    // Folder, and neither a null nor the first row's name, which is checked after the cases.
    Reply reply =
        rest("POST", QStringLiteral("folders"), ada,
             QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("f1")},
                                                  {QStringLiteral("name"), weird}},
                                      QJsonObject{{QStringLiteral("id"), QStringLiteral("f2")}}})
                 .toJson(QJsonDocument::Compact));
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();

    struct Case {
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
    };
    // 70 * 1024 is 71,680 letters, enough to pass the size the server accepts for a body here. The
    // refusal comes from the length, as the JSON itself is well formed.
    const QByteArray oversized = R"({"id":"big","name":")" + QByteArray(70 * 1024, 'a') + R"("})";
    // The table goes from unknown tables over bad reads to bad deletes, updates and inserts. The
    // deletes aim at f1 and the inserts reuse the id f3, so a case that slipped through would
    // change the two folders counted afterwards. In the batch of f3 and f1 the first row is good
    // by itself, and the 409 of the second must take it down as well. Percent escapes such as %3B
    // and %22 decode to the semicolon and the quote.
    const Case cases[] = {
        {"GET", QStringLiteral("no_such_table"), {}, 404},
        {"GET", QStringLiteral("schema_migrations"), {}, 404},
        {"DELETE", QStringLiteral("no_such_table"), {}, 404},
        {"GET", QStringLiteral("folders/extra"), {}, 404},
        {"GET", QStringLiteral("folders?nope=eq.1"), {}, 400},
        {"GET", QStringLiteral("folders?select=id,nope"), {}, 400},
        {"GET", QStringLiteral("folders?order=nope"), {}, 400},
        {"GET", QStringLiteral("folders?name=eq"), {}, 400},
        {"GET", QStringLiteral("folders?name=between.a.b"), {}, 400},
        {"GET", QStringLiteral("folders?sort_order=eq.one"), {}, 400},
        {"GET", QStringLiteral("folders?limit=-3"), {}, 400},
        {"GET", QStringLiteral("cards?options=eq.%5B%5D"), {}, 400},
        {"GET", QStringLiteral("folders?select=id%3Bdelete%20from%20folders"), {}, 400},
        {"GET", QStringLiteral("folders?order=id%3Bdelete%20from%20folders"), {}, 400},
        {"GET", QStringLiteral("folders?order=id.desc%3Bdelete%20from%20folders"), {}, 400},
        {"DELETE", QStringLiteral("folders?id%22%20or%20true%20--=eq.f1"), {}, 400},
        {"DELETE", QStringLiteral("folders?or=(id.eq.f1,nope.eq.2)"), {}, 400},
        {"DELETE", QStringLiteral("folders?id=in.(%22f1%22)%20or%20true%20--%22)"), {}, 400},
        {"DELETE", QStringLiteral("folders?id=eq.f1&order=id"), {}, 400},
        {"PATCH", QStringLiteral("folders?id=eq.f1"), R"({"nope":1})", 400},
        {"PATCH", QStringLiteral("folders?id=eq.f1"), R"({"sort_order":"many"})", 400},
        {"PATCH", QStringLiteral("folders?id=eq.f1"), R"({})", 400},
        {"PATCH", QStringLiteral("folders?id=eq.f1"), R"([{"name":"n"}])", 400},
        {"POST", QStringLiteral("folders"), R"({"id":"f3","nope":1})", 400},
        {"POST", QStringLiteral("folders"), R"({"id":"f3","sort_order":"many"})", 400},
        {"POST", QStringLiteral("folders"), R"({"id":"f3","sort_order":{"a":1}})", 400},
        {"POST", QStringLiteral("folders"), R"({"id":"f3","name":null})", 400},
        {"POST", QStringLiteral("folders"), R"([{"id":"f3"},{"id":"f1"}])", 409},
        {"POST", QStringLiteral("folders"), R"([{"id":"f3"},5])", 400},
        {"POST", QStringLiteral("folders"), R"({"id":)", 400},
        {"POST", QStringLiteral("folders"), "\"f3\"", 400},
        {"POST", QStringLiteral("folders?id=eq.f1"), R"({"id":"f3"})", 400},
        {"POST", QStringLiteral("folders?on_conflict=nope"), R"({"id":"f3"})", 400},
        {"POST", QStringLiteral("folders"), oversized, 413},
    };
    for (const Case& c : cases) {
        reply = rest(c.method, c.path, ada, c.body);
        EXPECT_EQ(reply.status, c.status) << c.method.constData() << ' ' << c.path.toStdString()
                                          << ' ' << reply.body.toStdString();
        // The oversized body is exempt: its 413 need not carry a code in the table API's form,
        // while the other refusals must.
        EXPECT_FALSE(restCode(reply).isEmpty() && c.status != 413) << c.path.toStdString();
    }
    const QJsonArray folders = rows(QStringLiteral("folders?order=id"), ada);
    // Two folders means that no f3 or big was stored and that neither f1 nor f2 was deleted by the
    // requests above.
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].toObject().value(QStringLiteral("name")).toString(), weird);
    EXPECT_EQ(folders[1].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("Folder"));

    // Values that look like SQL are only ever compared as data.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(weird));
    EXPECT_EQ(ids(QStringLiteral("folders?name=eq.") + encoded, ada),
              QStringList{QStringLiteral("f1")});
    // Decodes to x' or '1'='1. Pasted into the statement it would match each folder; compared as
    // one value it matches none.
    EXPECT_TRUE(ids(QStringLiteral("folders?name=eq.x%27%20or%20%271%27%3D%271"), ada).isEmpty());
    // The closing parenthesis sits inside the quotes, so it belongs to the item and does not end
    // the list.
    EXPECT_TRUE(ids(QStringLiteral("folders?id=in.(%22a)%20or%20true%20--%22)"), ada).isEmpty());

    // Ada's real id with a token that does not verify. The id alone must not count for anything.
    const RestUser forged{ada.id, QStringLiteral("not-a-token")};
    EXPECT_EQ(rest("GET", QStringLiteral("folders"), forged).status, 401);
    EXPECT_EQ(rest("DELETE", QStringLiteral("folders"), forged).status, 401);
    // The same unknown table was a 404 for Ada. A 401 here shows that the token is judged before
    // the table is looked up, so a bad token learns nothing about which tables exist.
    EXPECT_EQ(rest("GET", QStringLiteral("no_such_table?x=y"), forged).status, 401);
    EXPECT_EQ(
        rest("POST", QStringLiteral("rpc/delete_deck_cascade"), forged, R"({"p_deck_id":"d"})")
            .status,
        401);
    // Sent without any caller, not even the one without a user: that one got as far as a 403 in
    // the first test, while this request is turned away with a 401.
    EXPECT_EQ(send("GET", QStringLiteral("/rest/v1/folders")).status, 401);
    EXPECT_EQ(rows(QStringLiteral("folders"), ada).size(), 2);
}

// Only json columns keep the escape \u0000; elsewhere it is refused before anything is written.
TEST_F(RestApiTest, NulCharactersOutsideJsonColumnsAreRefused)
{
    // One folder and one deck are stored first, so that the merge and the updates below have rows
    // they could damage.
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada, R"([{"id":"f1","name":"One"}])").status,
              201);
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), ada, R"({"id":"d1","tags":["a"]})").status,
              201);
    const QPair<QByteArray, QByteArray> merge{"Prefer", "resolution=merge-duplicates"};
    const QPair<QByteArray, QByteArray> ignore{"Prefer", "resolution=ignore-duplicates"};
    struct Case {
        QByteArray method;
        QString path;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // The column the error has to name, which is not always the first one in the body.
        QString column;
    };
    // The character is placed in a plain value, a key, the second row of a batch, an element of an
    // array and the name of an object's member. The raw literals send the six-character escape; a
    // real zero byte would end the literal early when the QByteArray is built from it.
    const Case cases[] = {
        {"POST", QStringLiteral("folders"), R"({"id":"f2","name":"a\u0000"})", {}, "name"},
        {"POST",
         QStringLiteral("folders"),
         R"([{"id":"f2","name":"ok"},{"id":"f3\u0000"}])",
         {},
         "id"},
        {"POST",
         QStringLiteral("folders"),
         R"([{"id":"f1","name":"Two"},{"id":"f2","name":"\u0000"}])",
         {merge},
         "name"},
        {"POST", QStringLiteral("folders"), R"({"id":"f2","name":"\u0000"})", {ignore}, "name"},
        {"PATCH", QStringLiteral("folders?id=eq.f1"), R"({"name":"a\u0000b"})", {}, "name"},
        {"PATCH", QStringLiteral("decks?id=eq.d1"), R"({"tags":["b","\u0000"]})", {}, "tags"},
        {"POST",
         QStringLiteral("public_artifacts"),
         R"({"id":"p1","source_type":"note","source_id":"n1","storage_path":"x",)"
         R"("item_counts":{"\u0000":1}})",
         {},
         "item_counts"},
    };
    for (const Case& c : cases) {
        const Reply reply = rest(c.method, c.path, ada, c.body, c.headers);
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
        EXPECT_EQ(restCode(reply), QStringLiteral("22P05"));
        const QString message = messageOf(reply);
        // The blank after the name keeps a longer column name that merely starts the same from
        // passing.
        EXPECT_TRUE(message.contains(QStringLiteral("Column ") + c.column + u' ') &&
                    message.contains(QStringLiteral("U+0000")))
            << message.toStdString();
    }
    // In the merge case the first row, with the name Two for f1, had nothing wrong with it. That
    // f1 is still One shows that the whole batch was refused before the good row was written.
    EXPECT_EQ(rows(QStringLiteral("folders?select=id,name"), ada),
              QJsonDocument::fromJson(R"([{"id":"f1","name":"One"}])").array());
    EXPECT_EQ(rows(QStringLiteral("decks?select=id,tags"), ada),
              QJsonDocument::fromJson(R"([{"id":"d1","tags":["a"]}])").array());
    EXPECT_TRUE(rows(QStringLiteral("public_artifacts"), ada).isEmpty());
}

// Errors read as the hosted table API's do; what the database tells about where inside the server
// it failed (PL/pgSQL context, statement text and position) stays out of them.
TEST_F(RestApiTest, ErrorsCarryACodeAndNothingOfTheServersInside)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada, R"({"id":"f1"})").status, 201);
    const RestUser nobody;
    const RestUser forged{ada.id, QStringLiteral("not-a-token")};
    struct Case {
        QByteArray method;
        QString path;
        QByteArray body;
        RestUser caller;
        int status;
        QString code;
        QString message; // the start of it
    };
    // Names Ada as the owner of the share while Bob makes the call, so the function's own check
    // raises the error. That makes it a test of errors raised inside PL/pgSQL, whose context must
    // not reach the answer.
    const QByteArray notHis =
        QStringLiteral(R"({"p_share_id":"s","p_owner_id":"%1"})").arg(ada.id).toUtf8();
    // The same unknown column gets two codes: 42703 when a filter names it and PGRST204 when a
    // written row does. Likewise a missing right is a 403 with the database's 42501, while a bad
    // token is a 401 with PGRST301. Codes from PostgreSQL keep the database's own message, so
    // changes to those texts would show here.
    const QList<Case> cases{
        // Row-level security keeps the key's values out of the details.
        {"POST", "folders", R"({"id":"f1"})", ada, 409, "23505",
         "duplicate key value violates unique constraint \"folders_pkey\""},
        {"GET", "folders?sort_order=eq.many", "", ada, 400, "22P02",
         "invalid input syntax for type integer: \"many\""},
        {"GET", "cards?options=eq.%5B%5D", "", ada, 400, "42883",
         "operator does not exist: json = json"},
        {"POST", "rpc/search_public_content", R"({"p_page_size":0})", ada, 400, "22023",
         "p_page_size must be between 1 and 100"},
        {"POST", "rpc/revoke_deck_share", notHis, bob, 403, "42501",
         "Only the owner revokes his shares"},
        {"GET", "folders", "", nobody, 403, "42501", "permission denied for table folders"},
        {"GET", "folders", "", forged, 401, "PGRST301", "invalid JWT"},
        {"GET", "no_such_table", "", ada, 404, "PGRST205", "Table public.no_such_table"},
        {"POST", "rpc/no_such_function", "{}", ada, 404, "PGRST202", "Function public.no_such"},
        {"GET", "folders?name=between.a", "", ada, 400, "PGRST100", "unknown filter operator"},
        {"GET", "folders?nope=eq.1", "", ada, 400, "42703", "Column nope"},
        {"POST", "folders", R"({"id":"f2","nope":1})", ada, 400, "PGRST204", "Column nope"},
        {"POST", "folders", R"({"id":)", ada, 400, "PGRST102", "Could not parse"},
        {"PATCH", "folders?id=eq.f1", R"({"name":)", ada, 400, "PGRST102", "Could not parse"},
        {"PUT", "folders", "", ada, 405, "PGRST117", "Method PUT"},
    };
    for (const Case& c : cases) {
        const Reply reply = rest(c.method, c.path, c.caller, c.body);
        SCOPED_TRACE(c.method.toStdString() + ' ' + c.path.toStdString());
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        // QJsonObject gives its keys sorted, so this compares the exact set: no member may be
        // missing and none may be added.
        EXPECT_EQ(reply.json.keys(), QStringList({"code", "details", "hint", "message"}))
            << reply.body.toStdString();
        EXPECT_EQ(restCode(reply), c.code);
        EXPECT_TRUE(messageOf(reply).startsWith(c.message)) << messageOf(reply).toStdString();
        // Fragments that give away the inside: the context PostgreSQL adds to errors, its line
        // references into a statement, a parameter's number, and _t, the alias the API gives the
        // table in its own statements.
        for (const char* inside : {"CONTEXT", "PL/pgSQL", "LINE ", "line ", "$1", "_t."}) {
            EXPECT_FALSE(reply.body.contains(inside)) << reply.body.toStdString();
        }
    }

    // Details and hints, where there are some, come apart from the message.
    Reply reply = rest("GET", QStringLiteral("cards?options=eq.%5B%5D"), ada);
    EXPECT_EQ(reply.json.value(QStringLiteral("hint")),
              QStringLiteral("No operator matches the given name and argument types. You might "
                             "need to add explicit type casts."));
    // isNull() is false for a missing member, so this demands that details is present and null.
    EXPECT_TRUE(reply.json.value(QStringLiteral("details")).isNull());
    reply = rest("GET", QStringLiteral("folders?id=eq.none"), ada, {}, {m_object});
    EXPECT_EQ(reply.status, 406);
    EXPECT_EQ(restCode(reply), QStringLiteral("PGRST116"));
    EXPECT_EQ(reply.json.value(QStringLiteral("details")),
              QStringLiteral("The result contains 0 rows"));
    EXPECT_TRUE(reply.json.value(QStringLiteral("hint")).isNull());
}

// The stock JS client's insert and upsert: an array of objects with differing keys, their
// union in `columns`, and the preferences in one header.
TEST_F(RestApiTest, ColumnsNameWhatAnInsertWrites)
{
    // The same three columns are upserted with and without missing=default, so the differences
    // between the two results come from that preference alone.
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    // subtitle and sort_order get values other than their defaults, to tell kept values from
    // rewritten ones.
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada,
                   R"({"id":"f1","name":"Old","subtitle":"kept","sort_order":4})")
                  .status,
              201);
    // Headers a client sends along of its own accord. They must not disturb the request, and they
    // are joined with a different Prefer header in each step.
    const Headers client{{"Content-Profile", "public"},
                         {"X-Client-Info", "supabase-js-web/2.45.4"}};
    // The column list decodes to "id","name","subtitle", with quotes around each name. The plain
    // insert further down gives its list without quotes, and both forms have to work.
    const QString upsert =
        QStringLiteral("folders?on_conflict=id&columns=%22id%22%2C%22name%22%2C%22subtitle%22"
                       "&select=*");
    // color_value and nope are outside the list and are dropped. nope is not even a column, and
    // without the list it would make the request a 400.
    const QByteArray batch = R"([{"id":"f1","name":"One","color_value":7,"nope":1},)"
                             R"({"id":"f2","subtitle":"Two"}])";

    // Defaults for what a row leaves out: new rows get the column's, existing rows keep theirs.
    Reply reply =
        rest("POST", upsert, ada, batch,
             client + Headers{{"Prefer", "return=representation,resolution=merge-duplicates,"
                                         "missing=default"}});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_EQ(written(reply).size(), 2);
    const QString picked = QStringLiteral("folders?select=id,name,subtitle,color_value,sort_order"
                                          "&order=id");
    // f1 keeps its subtitle, which its row did not send, and the 7 for color_value was not
    // written. f2 gets Folder as its name from the column's default. sort_order is not listed, so
    // f1 stays at 4.
    EXPECT_EQ(
        rows(picked, ada),
        QJsonDocument::fromJson(
            R"([{"id":"f1","name":"One","subtitle":"kept","color_value":null,"sort_order":4},)"
            R"({"id":"f2","name":"Folder","subtitle":"Two","color_value":null,)"
            R"("sort_order":0}])")
            .array());

    // Without missing=default every listed column is written, null where a row has no value.
    reply = rest("POST", upsert, ada, R"([{"id":"f1","name":"Uno"},{"id":"f3","name":"Three"}])",
                 client + Headers{{"Prefer", "resolution=merge-duplicates"}});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    // The subtitle "kept" is now null: it is listed, and the row gave no value for it. sort_order
    // is not listed and is still 4, so what is overwritten is limited to the list.
    EXPECT_EQ(rows(picked + QStringLiteral("&id=in.(f1,f3)"), ada),
              QJsonDocument::fromJson(
                  R"([{"id":"f1","name":"Uno","subtitle":null,"color_value":null,"sort_order":4},)"
                  R"({"id":"f3","name":"Three","subtitle":null,"color_value":null,)"
                  R"("sort_order":0}])")
                  .array());
    // So a listed column that may not be null must be in every row.
    reply = rest("POST", upsert, ada, batch,
                 client + Headers{{"Prefer", "resolution=merge-duplicates"}});
    // The batch that went through above fails here, because its second row has no name. The name
    // is now written as null, which the column does not allow.
    EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
    EXPECT_EQ(restCode(reply), QStringLiteral("23502"));

    // A plain insert with an unquoted list; keys outside it are not written.
    reply = rest("POST", QStringLiteral("folders?columns=id,name"), ada,
                 R"([{"id":"f4","name":"Four","sort_order":9},{"id":"f5"}])",
                 {{"Prefer", "missing=default"}});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_EQ(rows(QStringLiteral("folders?select=id,name,sort_order&id=in.(f4,f5)&order=id"), ada),
              QJsonDocument::fromJson(R"([{"id":"f4","name":"Four","sort_order":0},)"
                                      R"({"id":"f5","name":"Folder","sort_order":0}])")
                  .array());

    struct Refused {
        QByteArray method;
        QString path;
        QString code;
    };
    // A list may not name an unknown column or an empty one, and it belongs to inserts: a read or
    // an update that carries it is refused, not answered with the list ignored.
    const Refused refused[] = {
        {"POST", QStringLiteral("folders?columns=id,nope"), QStringLiteral("PGRST204")},
        {"POST", QStringLiteral("folders?columns=%22id%22,%22%22"), QStringLiteral("PGRST100")},
        {"GET", QStringLiteral("folders?columns=id"), QStringLiteral("PGRST100")},
        {"PATCH", QStringLiteral("folders?id=eq.f1&columns=name"), QStringLiteral("PGRST100")},
    };
    for (const Refused& r : refused) {
        reply = rest(r.method, r.path, ada, R"({"id":"f6","name":"Six"})");
        EXPECT_EQ(reply.status, 400) << r.path.toStdString() << ' ' << reply.body.toStdString();
        EXPECT_EQ(restCode(reply), r.code) << r.path.toStdString();
    }
    // f6 is missing, so the refused inserts stored nothing, and the name of f1 read next shows
    // that the refused update did not write Six.
    EXPECT_EQ(ids(QStringLiteral("folders?order=id"), ada),
              QStringList({"f1", "f2", "f3", "f4", "f5"}));
    EXPECT_EQ(rows(QStringLiteral("folders?select=name&id=eq.f1"), ada)[0][u"name"],
              QStringLiteral("Uno"));
}

// The database refuses to change one row twice in a statement; that is the batch's fault.
TEST_F(RestApiTest, AnUpsertBatchRepeatingAKeyIsRefused)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    ASSERT_EQ(rest("POST", QStringLiteral("decks"), ada, R"({"id":"d1","name":"Kept"})").status,
              201);
    // The key repeats once against a stored row and once among new rows. Both must fail, although
    // d3 does not exist beforehand.
    const QByteArray batches[] = {
        R"([{"id":"d1","name":"A"},{"id":"d2","name":"B"},{"id":"d1","name":"C"}])",
        R"([{"id":"d3","name":"A"},{"id":"d3","name":"B"}])",
        // Rows with other keys go in another statement of the same command.
        R"([{"id":"d1","name":"A"},{"id":"d1","sort_order":2}])",
    };
    for (const QByteArray& batch : batches) {
        const Reply reply = rest("POST", QStringLiteral("decks?on_conflict=id"), ada, batch,
                                 {{"Prefer", "resolution=merge-duplicates,return=representation"}});
        SCOPED_TRACE(batch.toStdString());
        EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
        // A 400 with 21000 and not the 409 of a duplicate key: the conflict is within the batch
        // itself, so sending it again can't succeed.
        EXPECT_EQ(restCode(reply), QStringLiteral("21000"));
        EXPECT_EQ(messageOf(reply),
                  QStringLiteral("ON CONFLICT DO UPDATE command cannot affect row a second time"));
        EXPECT_EQ(reply.json.value(QStringLiteral("hint")).toString(),
                  QStringLiteral("Ensure that no rows proposed for insertion within the same "
                                 "command have duplicate constrained values."));
    }
    // One row, unchanged: neither d2, which had no fault of its own, nor either version of d3 was
    // kept.
    EXPECT_EQ(rows(QStringLiteral("decks?select=id,name,sort_order"), ada),
              QJsonDocument::fromJson(R"([{"id":"d1","name":"Kept","sort_order":0}])").array());
}

// Values reach the database as C strings, which would end at a U+0000 and match, change or
// delete by what comes before it.
TEST_F(RestApiTest, NulCharactersInFiltersAndArgumentsAreRefused)
{
    const RestUser ada = user(QStringLiteral("ada@example.org"));
    const RestUser bob = user(QStringLiteral("bob@example.org"));
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada,
                   R"([{"id":"f1","name":"One"},{"id":"f2","name":"Two"}])")
                  .status,
              201);
    struct Case {
        QByteArray method;
        QString path;
        QByteArray body;
    };
    // %00 decodes to the character U+0000. Cut off there, f1%00x would become f1, and the update
    // would rename that folder; f2%00x would delete the other one. The cases put the character in
    // an in list, an or group, a like pattern and a filter on embedded rows too, since each of
    // these takes its values apart in its own way.
    const Case cases[] = {
        {"GET", QStringLiteral("folders?id=eq.f1%00x"), {}},
        {"GET", QStringLiteral("folders?id=in.(f9,f1%00x)"), {}},
        {"GET", QStringLiteral("folders?or=(id.eq.f9,id.eq.f1%00x)"), {}},
        {"GET", QStringLiteral("folders?name=like.On%00*"), {}},
        {"GET", QStringLiteral("decks?select=id,cards(id)&cards.id=eq.c%00x"), {}},
        {"PATCH", QStringLiteral("folders?id=eq.f1%00x"), R"({"name":"Changed"})"},
        {"DELETE", QStringLiteral("folders?id=eq.f2%00x"), {}},
        {"POST", QStringLiteral("rpc/get_user_id_by_email"),
         R"({"p_email":"bob@example.org\u0000x"})"},
        {"POST", QStringLiteral("rpc/search_public_content"), R"({"p_query":"a\u0000"})"},
    };
    for (const Case& c : cases) {
        const Reply reply = rest(c.method, c.path, ada, c.body, {m_representation});
        SCOPED_TRACE(c.method.toStdString() + ' ' + c.path.toStdString());
        EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
        EXPECT_EQ(restCode(reply), QStringLiteral("22P05"));
        EXPECT_TRUE(messageOf(reply).contains(QStringLiteral("NUL character")))
            << messageOf(reply).toStdString();
    }
    EXPECT_EQ(
        rows(QStringLiteral("folders?select=id,name&order=id"), ada),
        QJsonDocument::fromJson(R"([{"id":"f1","name":"One"},{"id":"f2","name":"Two"}])").array());
    // The counterpart to the refused call: the same function with the plain address finds Bob, so
    // the 400 above was due to the character alone. The answer is a JSON string, hence the quotes
    // around the id.
    EXPECT_EQ(rpc(QStringLiteral("get_user_id_by_email"),
                  {{QStringLiteral("p_email"), QStringLiteral("bob@example.org")}}, ada)
                  .body,
              "\"" + bob.id.toUtf8() + "\"");
}

TEST_F(RestApiTest, APlusInTheQueryIsASpace)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada,
                   R"([{"id":"f1","name":"A B"},{"id":"f2","name":"A+B"}])")
                  .status,
              201);
    // Form encoding, as stock clients write their filters: "+" for a space, "%2B" for a plus.
    EXPECT_EQ(ids(QStringLiteral("folders?name=eq.A+B"), ada), QStringList{QStringLiteral("f1")});
    // A plus that came from %2B must stay one. Replacing pluses after decoding the percent escapes
    // would turn this into "A B" and find f1 instead.
    EXPECT_EQ(ids(QStringLiteral("folders?name=eq.A%2BB"), ada), QStringList{QStringLiteral("f2")});
}

// A server with a small row cap, so that a refused write is cheap to send.
class RestLimitsTest : public RestTest {
protected:
    // Starts from the base options and changes a single value, so the rest of the backend is set
    // up as in the other tests.
    BackendOptions options() override
    {
        BackendOptions options = RestTest::options();
        // The tests below depend on this number: they send four rows to be refused and three to be
        // accepted, and their expected messages contain it.
        options.maxRowsPerWrite = 3;
        return options;
    }
};

TEST_F(RestLimitsTest, AWriteOfMoreRowsThanTheCapIsRefusedWhole)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // Builds a body of `count` folders with the ids f0, f1 and so on, with no other columns.
    const auto folders = [](int count) {
        QJsonArray rows;
        for (int i = 0; i < count; ++i) {
            rows.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("f%1").arg(i)}});
        }
        return QJsonDocument(rows).toJson(QJsonDocument::Compact);
    };
    for (const QPair<QByteArray, QByteArray>& prefer :
         {QPair<QByteArray, QByteArray>{"Prefer", "return=minimal"}, m_merge, m_representation}) {
        // Four rows are one more than the cap. The refusal must not depend on whether the caller
        // wants the rows back or merges duplicates.
        const Reply refused =
            rest("POST", QStringLiteral("folders?on_conflict=id"), ada, folders(4), {prefer});
        EXPECT_EQ(refused.status, 413) << prefer.second.constData();
        EXPECT_EQ(restCode(refused), QStringLiteral("54000"));
        EXPECT_TRUE(messageOf(refused).contains(u"at most 3")) << messageOf(refused).toStdString();
        EXPECT_TRUE(refused.json.contains(QStringLiteral("hint")));
    }
    // Not even the first three rows were stored: the batch is refused whole and not cut at the
    // cap. The next insert shows that exactly three is still allowed.
    EXPECT_TRUE(ids(QStringLiteral("folders"), ada).isEmpty());
    EXPECT_EQ(rest("POST", QStringLiteral("folders"), ada, folders(3)).status, 201);
    EXPECT_EQ(ids(QStringLiteral("folders"), ada).size(), 3);
}

TEST_F(RestLimitsTest, AnUpdateOrDeleteReachingMoreRowsThanTheCapChangesNothing)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    // Ada's four folders are sent in two requests, because four in one would be refused by the cap
    // under test.
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada,
                   R"([{"id":"a0","name":"A"},{"id":"a1","name":"A"},{"id":"a2","name":"A"}])")
                  .status,
              201);
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada, R"({"id":"a3","name":"A"})").status,
              201);
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), bob,
                   R"([{"id":"b0","name":"A"},{"id":"b1","name":"A"},{"id":"b2","name":"A"}])")
                  .status,
              201);
    // Reads the folders of both users straight from the database, so a write that wrongly reached
    // Bob's rows shows up as well.
    const auto stored = [this] {
        return database()
            ->exec(QStringLiteral("select string_agg(id || '=' || name, ' ' order by id) as rows "
                                  "from public.folders"))
            .text(0, u"rows");
    };
    const QString before = stored();

    const QPair<QByteArray, QByteArray> minimal{"Prefer", "return=minimal"};
    struct Case {
        QByteArray method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        const char* count; // as the message gives it
    };
    // Each request reaches Ada's four folders. With a filter the matching rows are counted before
    // the write and the message says that more than three match. Without one the count comes from
    // the rows written, so it is exact: 4, and not 7, as Bob's three are out of her reach.
    const Case cases[] = {
        {"PATCH", QStringLiteral("folders?id=like.a*"), {minimal}, "more than 3 match"},
        {"PATCH",
         QStringLiteral("folders?name=eq.A&id=neq.x"),
         {m_representation},
         "more than 3 match"},
        {"PATCH", QStringLiteral("folders?id=in.(a0,a1,a2,a3)"), {m_object}, "more than 3 match"},
        {"DELETE", QStringLiteral("folders?name=eq.A"), {}, "more than 3 match"},
        {"DELETE",
         QStringLiteral("folders?or=(id.eq.a0,name.eq.A)"),
         {m_representation},
         "more than 3 match"},
        // Without a filter the rows written are counted, and the write is rolled back.
        {"PATCH", QStringLiteral("folders"), {minimal}, "4"},
        {"DELETE", QStringLiteral("folders"), {m_representation}, "4"},
    };
    for (const Case& c : cases) {
        const QString what = QString::fromLatin1(c.method) + u' ' + c.path;
        // A delete is sent without a body; an update would set the name to B, which the comparison
        // with the earlier state would reveal.
        const Reply refused =
            rest(c.method, c.path, ada, c.method == "PATCH" ? R"({"name":"B"})" : QByteArray(),
                 c.headers);
        EXPECT_EQ(refused.status, 413) << what.toStdString() << ' ' << refused.body.toStdString();
        EXPECT_EQ(restCode(refused), QStringLiteral("54000")) << what.toStdString();
        EXPECT_EQ(messageOf(refused), QStringLiteral("Too many rows in one write: %1 (at most 3)")
                                          .arg(QLatin1StringView(c.count)))
            << what.toStdString();
        EXPECT_FALSE(refused.json.value(QStringLiteral("hint")).toString().isEmpty());
        // Compared after each case and not once at the end, so a change is pinned to the request
        // that made it.
        EXPECT_EQ(stored(), before) << what.toStdString();
    }

    // Only the caller's own rows count: three of Ada's among Bob's are within the cap.
    const Reply renamed = rest("PATCH", QStringLiteral("folders?name=eq.A&id=neq.a3"), ada,
                               R"({"name":"B"})", {m_representation});
    // Six folders in the table fit this filter, three of Ada's and three of Bob's. Had his been
    // counted, the update would have been refused with 413.
    EXPECT_EQ(renamed.status, 200) << renamed.body.toStdString();
    EXPECT_EQ(written(renamed).size(), 3);
    // The rows just renamed are the three that match now, so the delete is right at the cap and
    // goes through. What remains is a3, which the update left out, and Bob's untouched folders.
    const Reply removed = rest("DELETE", QStringLiteral("folders?name=eq.B"), ada);
    EXPECT_EQ(removed.status, 204) << removed.body.toStdString();
    EXPECT_EQ(stored(), QStringLiteral("a3=A b0=A b1=A b2=A"));
}

TEST_F(RestApiTest, ReadsTellTheirRangeAndCountWhenAsked)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), ada,
                   R"([{"id":"a1"},{"id":"a2"},{"id":"a3"},{"id":"a4"},{"id":"a5"}])")
                  .status,
              201);
    // Bob's folder must not appear in Ada's totals: a count made without her rights would say 6
    // where 5 is expected.
    ASSERT_EQ(rest("POST", QStringLiteral("folders"), bob, R"({"id":"b1"})").status, 201);
    const QPair<QByteArray, QByteArray> exact{"Prefer", "count=exact"};
    struct Case {
        const char* what;
        QString query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray range;
    };
    const Case cases[] = {
        {"all rows, not counted", QStringLiteral("folders?order=id"), {}, "0-4/*"},
        {"all rows, counted", QStringLiteral("folders?order=id"), {exact}, "0-4/5"},
        {"a page, counted", QStringLiteral("folders?order=id&limit=2&offset=1"), {exact}, "1-2/5"},
        {"a filtered page", QStringLiteral("folders?id=gt.a3&limit=1"), {exact}, "0-0/2"},
        {"past the end", QStringLiteral("folders?offset=9"), {exact}, "*/5"},
        {"nothing matches", QStringLiteral("folders?id=eq.none"), {exact}, "*/0"},
        {"with other preferences",
         QStringLiteral("folders?limit=1"),
         {{"Prefer", "count=exact, return=representation"}},
         "0-0/5"},
    };
    for (const Case& c : cases) {
        const Reply reply = rest("GET", c.query, ada, {}, c.headers);
        // A part of the rows is answered with 200 like the whole, and so is a page past the end.
        EXPECT_EQ(reply.status, 200) << c.what;
        EXPECT_EQ(reply.headers.value("content-range"), c.range) << c.what;
    }
}

} // namespace
} // namespace tavora::backend::test
