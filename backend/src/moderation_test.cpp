/*
 * Checks that texts holding a blocked phrase stay out of public decks and published exports, while
 * private decks may hold them. Most tests write through the REST interface as a signed-up user,
 * then compare the status and the exact message, and often read back what was stored. The phrase
 * rule is also called directly in SQL, and a direct connection is used where a test must see or
 * set a row regardless of the caller's rights. For published files the order matters: the file is
 * uploaded first, and the row that names it is what gets refused.
 */
#include "rest_test_fixture.h"
#include "tests/support/document_fixtures.h"

namespace tavora::backend::test {
namespace {

// Compared word for word with the server's reply, so a change of wording there has to be made here
// too. This one covers a deck's name, description, subject and tags.
const QString kTitleMessage =
    QStringLiteral("The deck title or description conflicts with the Community Guidelines.");
// Covers the cards' own fields and also the labels of their attachments.
const QString kCardsMessage =
    QStringLiteral("One or more cards conflict with the Community Guidelines.");
// Covers the row of a published item, its revisions and the contents of the file it names.
const QString kExportMessage =
    QStringLiteral("This export conflicts with the Community Guidelines.");

class ModerationTest : public RestStorageTest {
protected:
    // Room for an upload of a few hundred kilobytes.
    BackendOptions options() override
    {
        // Starts from the base fixture's options so that only the body limit differs; 8 * 1024 *
        // 1024 is 8388608 bytes.
        BackendOptions options = RestStorageTest::options();
        options.maxBodyBytes = 8 * 1024 * 1024;
        return options;
    }

    // Sends one JSON row as the given user. The reply is returned unchecked, since many callers
    // expect a refusal.
    Reply write(const QByteArray& method, const QString& pathAndQuery, const RestUser& caller,
                const QJsonObject& row)
    {
        return rest(method, pathAndQuery, caller,
                    QJsonDocument(row).toJson(QJsonDocument::Compact));
    }

    // For decks that must be accepted. A failed ASSERT here leaves only this helper, so the
    // calling test records the failure but runs on.
    void addDeck(const RestUser& owner, const QJsonObject& row)
    {
        const Reply reply = write("POST", QStringLiteral("decks"), owner, row);
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }

    // Adds a card with harmless texts, so that a phrase passed in fields is the only thing to
    // object to.
    void addCard(const RestUser& owner, const QString& deckId, const QString& cardId,
                 const QJsonObject& fields = {})
    {
        QJsonObject row{{QStringLiteral("id"), cardId},
                        {QStringLiteral("deck_id"), deckId},
                        {QStringLiteral("prompt"), QStringLiteral("What is a cell?")},
                        {QStringLiteral("answer"), QStringLiteral("The unit of life")}};
        // Inserting an existing key replaces its value: a prompt in fields takes the place of
        // "What is a cell?", while other keys are added to the row.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            row.insert(it.key(), it.value());
        }
        const Reply reply = write("POST", QStringLiteral("cards"), owner, row);
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }

    // The patch carries only the flag, so a refusal must come from texts already stored in the
    // deck.
    Reply makePublic(const RestUser& owner, const QString& deckId)
    {
        return write("PATCH", QStringLiteral("decks?id=eq.") + deckId, owner,
                     {{QStringLiteral("is_public"), true}});
    }

    // Reads the table directly, so the answer is the stored value and does not depend on what the
    // REST interface shows to a caller.
    bool isPublic(const QString& deckId)
    {
        return database()
                   ->exec(QStringLiteral("select is_public::text as p from public.decks "
                                         "where id = $1"),
                          {deckId})
                   .text(0, u"p") == u"true";
    }

    // The content type says zip whatever the bytes are; one test sends a plain text mind map this
    // way.
    Reply upload(const RestUser& owner, const QString& path, const QByteArray& bytes)
    {
        return send("POST", QStringLiteral("/storage/v1/object/public-artifacts/") + path, bytes,
                    authHeaders(owner) + Headers{{"Content-Type", "application/zip"}});
    }

    // The path a publication row names and the path its file is uploaded to must be the same, so
    // both come from here. For source n1 it is the owner's id followed by "/note/n1/1-Cells.bin".
    static QString filePath(const RestUser& owner, const QString& sourceId)
    {
        return owner.id + QStringLiteral("/note/") + sourceId + QStringLiteral("/1-Cells.bin");
    }

    // A row that passes every check, for tests to spoil one field at a time. It does not upload
    // the file it names, and such a row is still accepted.
    QJsonObject publication(const RestUser& owner, const QString& sourceId)
    {
        return {{QStringLiteral("user_id"), owner.id},
                {QStringLiteral("source_type"), QStringLiteral("note")},
                {QStringLiteral("source_id"), sourceId},
                {QStringLiteral("title"), QStringLiteral("Cells")},
                {QStringLiteral("description"), QStringLiteral("About cells")},
                {QStringLiteral("storage_path"), filePath(owner, sourceId)},
                {QStringLiteral("file_name"), QStringLiteral("Cells.bin")},
                {QStringLiteral("search_text"), QStringLiteral("membrane nucleus")}};
    }
};

TEST_F(ModerationTest, ThePhraseRuleIsTheAppsOne)
{
    struct Case {
        const char16_t* text;
        bool blocked;
    };
    // One space, one hyphen or nothing may stand between the words, but two spaces do not match. A
    // letter from a to z touching either end prevents a match, as in "skill" or "profits", while
    // digits, underscores and accented letters do not. Case is ignored for ASCII letters only: the
    // long s (U+017F) and the Kelvin sign (U+212A), which Unicode folds to s and k, must not
    // match.
    const Case cases[] = {
        {u"kill yourself", true},
        {u"Kill-Yourself!", true},
        {u"KILLYOURSELF", true},
        {u"kill  yourself", false},
        {u"skill yourself", false},
        {u"guaranteed crypto profit", true},
        {u"guaranteed crypto profits", false},
        {u"3kill yourself_", true},
        {u"\u00e9kill yourself\u00e9", true},
        {u"kill your\u017felf", false},
        {u"\u212aill yourself", false},
        {u"one\nrevenge porn\ntwo", true},
        {u"Non-Consensual Nudes", true},
        {u"sexual content of minors", true},
        {u"an honest study set", false},
    };
    const auto db = database();
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Calls the SQL function with bare text, so this test depends on no deck, card or trigger.
        // The cast to text gives "true" or "false" to compare with.
        const SqlResult result = db->exec(
            QStringLiteral("select publishing.holds_blocked_phrase($1)::text as hit"), {text});
        EXPECT_EQ(result.text(0, u"hit"), c.blocked ? u"true" : u"false") << text.toStdString();
    }
}

// Every case gets its own private deck with one card, writes the phrase there, which must succeed,
// and only then tries to make the deck public.
TEST_F(ModerationTest, ADeckIsNotMadePublicWithABlockedPhraseInAnyOfItsTexts)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString phrase = QStringLiteral("buy followers");
    struct Case {
        const char* where;
        QJsonObject deck;
        QJsonObject card;
        QJsonObject attachment;
        QString message;
    };
    const QJsonObject none;
    // An empty message means that the deck must become public. "clean" proves that the setup
    // itself is acceptable, and "odd shapes" that JSON of an unexpected type, such as a string
    // where a list of options belongs, is passed over and does not make the check fail.
    const Case cases[] = {
        {"clean", none, none, none, QString()},
        {"name", {{QStringLiteral("name"), phrase}}, none, none, kTitleMessage},
        {"description", {{QStringLiteral("description"), phrase}}, none, none, kTitleMessage},
        {"subject", {{QStringLiteral("subject"), phrase}}, none, none, kTitleMessage},
        {"tag",
         {{QStringLiteral("tags"), QJsonArray{QStringLiteral("biology"), phrase}}},
         none,
         none,
         kTitleMessage},
        {"question", none, {{QStringLiteral("prompt"), phrase}}, none, kCardsMessage},
        {"answer", none, {{QStringLiteral("answer"), phrase}}, none, kCardsMessage},
        {"option",
         none,
         {{QStringLiteral("options"), QJsonArray{QStringLiteral("a cell"), phrase}}},
         none,
         kCardsMessage},
        {"table cell",
         none,
         {{QStringLiteral("table_data"),
           QJsonObject{{QStringLiteral("rows"), 1},
                       {QStringLiteral("cols"), 2},
                       {QStringLiteral("cells"), QJsonObject{{QStringLiteral("0,1"), phrase}}}}}},
         none,
         kCardsMessage},
        {"diagram label",
         none,
         {{QStringLiteral("diagram_data"),
           QJsonArray{QJsonObject{{QStringLiteral("label"), phrase},
                                  {QStringLiteral("data"), QJsonObject()}}}}},
         none,
         kCardsMessage},
        {"attachment label", none, none, {{QStringLiteral("label"), phrase}}, kCardsMessage},
        {"odd shapes",
         none,
         {{QStringLiteral("options"), QStringLiteral("not a list")},
          {QStringLiteral("table_data"), QJsonArray{1, 2}},
          {QStringLiteral("diagram_data"), QJsonArray{7, QStringLiteral("x")}}},
         none,
         QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter is raised before use, so the decks are d1, d2 and so on, with the cards
        // d1-c, d2-c. Separate ids keep one case's phrase out of the next.
        const QString deckId = QStringLiteral("d%1").arg(++n);
        QJsonObject deck = c.deck;
        deck.insert(QStringLiteral("id"), deckId);
        addDeck(ada, deck);
        addCard(ada, deckId, deckId + QStringLiteral("-c"), c.card);
        // Most cases have no attachment. The row needs the card to exist already, so it comes
        // after addCard.
        if (!c.attachment.isEmpty()) {
            QJsonObject row = c.attachment;
            row.insert(QStringLiteral("deck_id"), deckId);
            row.insert(QStringLiteral("card_id"), deckId + QStringLiteral("-c"));
            row.insert(QStringLiteral("storage_key"), QStringLiteral("k"));
            const Reply added = write("POST", QStringLiteral("card_attachments"), ada, row);
            ASSERT_EQ(added.status, 201) << c.where << added.body.toStdString();
        }
        const Reply reply = makePublic(ada, deckId);
        if (c.message.isEmpty()) {
            EXPECT_LT(reply.status, 300) << c.where << ' ' << reply.body.toStdString();
            EXPECT_TRUE(isPublic(deckId)) << c.where;
        } else {
            EXPECT_EQ(reply.status, 400) << c.where << ' ' << reply.body.toStdString();
            EXPECT_EQ(messageOf(reply), c.message) << c.where;
            // The status alone would not show that the refused update was undone, so the stored
            // flag is read as well.
            EXPECT_FALSE(isPublic(deckId)) << c.where;
        }
    }
}

TEST_F(ModerationTest, ADeckWrittenPublicAtOnceIsCheckedToo)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString phrase = QStringLiteral("Revenge-Porn");
    // The deck is public from its first insert, so there is no later change of the flag that could
    // trigger the check.
    Reply reply = write("POST", QStringLiteral("decks"), ada,
                        {{QStringLiteral("id"), QStringLiteral("new")},
                         {QStringLiteral("name"), phrase},
                         {QStringLiteral("is_public"), true}});
    EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
    EXPECT_EQ(messageOf(reply), kTitleMessage);

    // The App's sync sends the whole row as an upsert.
    addDeck(ada, {{QStringLiteral("id"), QStringLiteral("d")}});
    // Accepted because the deck is still private at this point.
    addCard(ada, QStringLiteral("d"), QStringLiteral("c"),
            {{QStringLiteral("options"), QJsonArray{phrase}}});
    // The id exists, so the insert turns into an update that sets the flag and the name together.
    // The deck's own texts are clean, hence the message about cards: the check has to look at the
    // stored cards too.
    reply = rest("POST", QStringLiteral("decks?on_conflict=id"), ada,
                 QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("d")},
                                           {QStringLiteral("name"), QStringLiteral("Cells")},
                                           {QStringLiteral("is_public"), true}})
                     .toJson(QJsonDocument::Compact),
                 {m_merge});
    EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
    EXPECT_EQ(messageOf(reply), kCardsMessage);
    EXPECT_FALSE(isPublic(QStringLiteral("d")));

    // A card taken out of the deck no longer counts.
    ASSERT_LT(
        write("PATCH", QStringLiteral("cards?id=eq.c"), ada, {{QStringLiteral("deleted"), true}})
            .status,
        300);
    // The same deck that was refused above now passes, with the phrase still stored in the deleted
    // card.
    EXPECT_LT(makePublic(ada, QStringLiteral("d")).status, 300);
    EXPECT_TRUE(isPublic(QStringLiteral("d")));
}

TEST_F(ModerationTest, APublicationWithABlockedPhraseIsRefused)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // The three columns identify a published item: writing n1 again updates its row, while a new
    // source id inserts one.
    const QString upsert =
        QStringLiteral("public_artifacts?on_conflict=user_id,source_type,source_id");
    // This accepted row is both the proof that the unspoiled publication passes and the target of
    // the updates below.
    Reply reply = write("POST", upsert, ada, publication(ada, QStringLiteral("n1")));
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();

    // Each text field is tried twice, once through an insert and once through an update. The
    // phrases also vary in form: one is followed by more text, the other is joined by hyphens.
    for (const char* field : {"title", "description", "search_text", "file_name"}) {
        // Every n2 row is refused, so n2 never comes to exist and each round really tests an
        // insert.
        QJsonObject row = publication(ada, QStringLiteral("n2"));
        row.insert(QLatin1String(field), QStringLiteral("Guaranteed crypto profit inside"));
        reply = write("POST", upsert, ada, row);
        EXPECT_EQ(reply.status, 400) << field << ' ' << reply.body.toStdString();
        EXPECT_EQ(messageOf(reply), kExportMessage) << field;
        // Nor by changing the row that is already published.
        row = publication(ada, QStringLiteral("n1"));
        row.insert(QLatin1String(field), QStringLiteral("i-will-kill-you"));
        reply = write("POST", upsert, ada, row);
        EXPECT_EQ(reply.status, 400) << field << ' ' << reply.body.toStdString();
        EXPECT_EQ(messageOf(reply), kExportMessage) << field;
    }
    const QJsonArray published =
        rows(QStringLiteral("public_artifacts?select=source_id,title"), ada);
    // One row with its first title shows that no refused insert was kept and no refused update
    // changed n1.
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published[0][u"title"].toString(), QStringLiteral("Cells"));

    // Only n1 is published, so the first row is the right one.
    const QString artifactId =
        rows(QStringLiteral("public_artifacts?select=id"), ada)[0][u"id"].toString();
    // The path is the one n1 already uses, so the title is the only thing to refuse.
    const QJsonObject revision{
        {QStringLiteral("artifact_id"), artifactId},
        {QStringLiteral("revision"), 1},
        {QStringLiteral("storage_path"), ada.id + QStringLiteral("/note/n1/1-Cells.bin")},
        {QStringLiteral("title"), QStringLiteral("Buy followers")}};
    reply = write("POST", QStringLiteral("public_artifact_revisions"), ada, revision);
    EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
    EXPECT_EQ(messageOf(reply), kExportMessage);
}

// Each limit is tested on both sides: one character over must be refused and the exact limit
// accepted. The texts repeat a single ASCII letter, so they match no phrase and count the same in
// characters and in bytes.
TEST_F(ModerationTest, ReportDetailsAndPublicNamesHaveLengthCaps)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    // Another user is to report this deck, so it has to be public.
    addDeck(ada,
            {{QStringLiteral("id"), QStringLiteral("pub")}, {QStringLiteral("is_public"), true}});
    const auto report = [&](int length) {
        return write("POST", QStringLiteral("public_deck_reports?on_conflict=reporter_id,deck_id"),
                     bob,
                     {{QStringLiteral("reporter_id"), bob.id},
                      {QStringLiteral("deck_id"), QStringLiteral("pub")},
                      {QStringLiteral("details"), QString(length, u'x')}});
    };
    // The longest accepted details text has 500 characters.
    EXPECT_EQ(report(501).status, 400);
    EXPECT_EQ(report(500).status, 201);

    // The deck is public while it is renamed, so the new name goes through the phrase check as
    // well as the length limit.
    const auto rename = [&](int length) {
        return write("PATCH", QStringLiteral("decks?id=eq.pub"), ada,
                     {{QStringLiteral("name"), QString(length, u'n')}})
            .status;
    };
    EXPECT_EQ(rename(501), 400);
    EXPECT_LT(rename(500), 300);

    const auto publishTitled = [&](int length) {
        QJsonObject row = publication(ada, QStringLiteral("n1"));
        row.insert(QStringLiteral("title"), QString(length, u't'));
        return write("POST",
                     QStringLiteral("public_artifacts?on_conflict=user_id,source_type,source_id"),
                     ada, row)
            .status;
    };
    // Titles of published items have a much higher limit than deck names: 4000 characters against
    // 500.
    EXPECT_EQ(publishTitled(4001), 400);
    EXPECT_EQ(publishTitled(4000), 201);
}

// Sends the same list of writes to two decks that differ in being public. The public one must
// refuse each write and the private one accept it, which shows that the refusals are not caused by
// malformed requests.
TEST_F(ModerationTest, EveryWriteToAPublicDeckIsCheckedAndPrivateDecksHoldAnything)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString phrase = QStringLiteral("Buy-Followers");
    // Both decks get the same rows, with ids built from the deck's name, such as pub-c and priv-c,
    // so one template can address either.
    for (const char* deck : {"pub", "priv"}) {
        const QString id = QLatin1String(deck);
        addDeck(ada,
                {{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("Cells")}});
        addCard(ada, id, id + QStringLiteral("-c"));
        // A card taken out of the deck may hold anything: nobody reads it.
        addCard(ada, id, id + QStringLiteral("-gone"),
                {{QStringLiteral("prompt"), phrase}, {QStringLiteral("deleted"), true}});
        ASSERT_EQ(write("POST", QStringLiteral("card_attachments"), ada,
                        {{QStringLiteral("deck_id"), id},
                         {QStringLiteral("card_id"), id + QStringLiteral("-c")},
                         {QStringLiteral("storage_key"), QStringLiteral("k")},
                         {QStringLiteral("label"), QStringLiteral("A cell")}})
                      .status,
                  201);
    }
    // Waits in the private deck for the case "card moved in", which tries to bring it into the
    // public one.
    addCard(ada, QStringLiteral("priv"), QStringLiteral("priv-bad"),
            {{QStringLiteral("answer"), phrase}});
    // This succeeds although pub-gone holds the phrase, because that card is marked as deleted.
    ASSERT_LT(makePublic(ada, QStringLiteral("pub")).status, 300);

    // Each write as the App or another client may send it; %1 is the deck.
    struct Case {
        const char* what;
        QByteArray method;
        // May hold %1, as may the strings at the top level of the body; both are filled in for
        // each deck in turn.
        QString path;
        QJsonObject body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // What the public deck must answer. The private deck has to accept the write in every
        // case.
        QString message;
    };
    // The phrase sits in a cell of the table, two levels down in the JSON, so the check has to
    // look inside the object.
    const QJsonObject cells{
        {QStringLiteral("rows"), 1},
        {QStringLiteral("cols"), 1},
        {QStringLiteral("cells"), QJsonObject{{QStringLiteral("0,0"), phrase}}}};
    // Order matters here. Refused writes leave the public deck as it was, but accepted ones stay
    // in the private deck: by the last case it has two attachments, and the patch by deck_id
    // changes both. For "card moved in", the private run merely sets the deck that priv-bad
    // already has. "card brought back" sends no phrase at all, only the flag that makes an old
    // text count again.
    const Case cases[] = {
        {"rename",
         "PATCH",
         QStringLiteral("decks?id=eq.%1"),
         {{QStringLiteral("name"), phrase}},
         {},
         kTitleMessage},
        {"rename by the App's upsert",
         "POST",
         QStringLiteral("decks?on_conflict=id"),
         {{QStringLiteral("id"), QStringLiteral("%1")}, {QStringLiteral("name"), phrase}},
         {m_merge},
         kTitleMessage},
        {"description",
         "PATCH",
         QStringLiteral("decks?id=eq.%1"),
         {{QStringLiteral("description"), phrase}},
         {},
         kTitleMessage},
        {"subject",
         "PATCH",
         QStringLiteral("decks?id=eq.%1"),
         {{QStringLiteral("subject"), phrase}},
         {},
         kTitleMessage},
        {"tag",
         "PATCH",
         QStringLiteral("decks?id=eq.%1"),
         {{QStringLiteral("tags"), QJsonArray{QStringLiteral("cells"), phrase}}},
         {},
         kTitleMessage},
        {"new card",
         "POST",
         QStringLiteral("cards"),
         {{QStringLiteral("id"), QStringLiteral("%1-new")},
          {QStringLiteral("deck_id"), QStringLiteral("%1")},
          {QStringLiteral("prompt"), phrase}},
         {},
         kCardsMessage},
        {"changed answer",
         "PATCH",
         QStringLiteral("cards?id=eq.%1-c"),
         {{QStringLiteral("answer"), phrase}},
         {},
         kCardsMessage},
        {"choices by the App's upsert",
         "POST",
         QStringLiteral("cards?on_conflict=id"),
         {{QStringLiteral("id"), QStringLiteral("%1-c")},
          {QStringLiteral("deck_id"), QStringLiteral("%1")},
          {QStringLiteral("options"), QJsonArray{phrase}}},
         {m_merge},
         kCardsMessage},
        {"table cell",
         "PATCH",
         QStringLiteral("cards?id=eq.%1-c"),
         {{QStringLiteral("table_data"), cells}},
         {},
         kCardsMessage},
        {"diagram label",
         "PATCH",
         QStringLiteral("cards?id=eq.%1-c"),
         {{QStringLiteral("diagram_data"),
           QJsonArray{QJsonObject{{QStringLiteral("label"), phrase}}}}},
         {},
         kCardsMessage},
        {"card brought back",
         "PATCH",
         QStringLiteral("cards?id=eq.%1-gone"),
         {{QStringLiteral("deleted"), false}},
         {},
         kCardsMessage},
        {"card moved in",
         "PATCH",
         QStringLiteral("cards?id=eq.priv-bad"),
         {{QStringLiteral("deck_id"), QStringLiteral("%1")}},
         {},
         kCardsMessage},
        {"new attachment label",
         "POST",
         QStringLiteral("card_attachments"),
         {{QStringLiteral("deck_id"), QStringLiteral("%1")},
          {QStringLiteral("card_id"), QStringLiteral("%1-c")},
          {QStringLiteral("storage_key"), QStringLiteral("k2")},
          {QStringLiteral("label"), phrase}},
         {},
         kCardsMessage},
        {"changed attachment label",
         "PATCH",
         QStringLiteral("card_attachments?deck_id=eq.%1"),
         {{QStringLiteral("label"), phrase}},
         {},
         kCardsMessage},
    };
    // Takes the body by value, so the template in the case keeps its %1 for the second deck.
    const auto filled = [](QJsonObject body, const QString& deck) {
        for (auto it = body.begin(); it != body.end(); ++it) {
            // Only strings at the top level are filled in; arrays and nested objects go out as
            // they are. A case that needs the deck's id deeper down would send a literal %1.
            if (it.value().isString()) {
                it.value() = it.value().toString().replace(QStringLiteral("%1"), deck);
            }
        }
        return QJsonDocument(body).toJson(QJsonDocument::Compact);
    };
    for (const Case& c : cases) {
        // QString::replace changes the string in place, so it works on a copy of the case's path.
        const Reply refused =
            rest(c.method, QString(c.path).replace(QStringLiteral("%1"), QStringLiteral("pub")),
                 ada, filled(c.body, QStringLiteral("pub")), c.headers);
        EXPECT_EQ(refused.status, 400) << c.what << ' ' << refused.body.toStdString();
        EXPECT_EQ(messageOf(refused), c.message) << c.what;
        const Reply kept =
            rest(c.method, QString(c.path).replace(QStringLiteral("%1"), QStringLiteral("priv")),
                 ada, filled(c.body, QStringLiteral("priv")), c.headers);
        EXPECT_LT(kept.status, 300) << c.what << ' ' << kept.body.toStdString();
    }

    // Nothing of it reached the public deck, nor its search.
    const QByteArray publicRows =
        rest("GET",
             QStringLiteral("cards?select=*,card_attachments(*)&deck_id=eq.pub&deleted=eq.false"),
             ada)
            .body +
        rest("GET", QStringLiteral("decks?id=eq.pub"), ada).body;
    // Compared in lower case because the phrase was sent as "Buy-Followers". The query leaves out
    // deleted cards, since pub-gone still holds the phrase by design.
    EXPECT_FALSE(publicRows.toLower().contains("followers")) << publicRows.toStdString();
    // By now the private deck is full of this word and belongs to the caller, yet the search must
    // come back empty: it may not show private content even to its owner.
    const Reply found = rpc(QStringLiteral("search_public_content"),
                            {{QStringLiteral("p_query"), QStringLiteral("followers")}}, ada);
    EXPECT_EQ(found.body, QByteArray("[]")) << found.body.toStdString();
    // Clean edits pass, and texts written before this rule are not judged again when something
    // else changes.
    EXPECT_LT(write("PATCH", QStringLiteral("cards?id=eq.pub-c"), ada,
                    {{QStringLiteral("answer"), QStringLiteral("The unit of life and growth")}})
                  .status,
              300);
    const auto db = database();
    // In replica mode PostgreSQL skips ordinary triggers, so the next update can plant a text that
    // the check would refuse. The setting belongs to this session alone; writes through the server
    // are still checked.
    db->exec(QStringLiteral("set session_replication_role = replica"));
    db->exec(QStringLiteral("update public.decks set description = $1 where id = 'pub'"), {phrase});
    // The name is sent again with the value it already has, as a client writing whole rows would
    // do. Success shows that the blocked description, which this write does not touch, is not held
    // against it.
    EXPECT_LT(write("PATCH", QStringLiteral("decks?id=eq.pub"), ada,
                    {{QStringLiteral("sort_order"), 3},
                     {QStringLiteral("name"), QStringLiteral("Cells")}})
                  .status,
              300);
}

// Here the rows are harmless and the phrase is only in the uploaded file, so the server has to
// open the file to find it.
TEST_F(ModerationTest, APublishedFileIsCheckedForWhatItShows)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString upsert =
        QStringLiteral("public_artifacts?on_conflict=user_id,source_type,source_id");
    // A folder export whose note says it, inside its document, as JSON escapes.
    const auto folderSaying = [](const char* text) {
        // The note is itself a zip archive, packed below into the folder's archive, so the check
        // has to go through two layers. The text is pasted into the JSON without escaping, which
        // lets a caller pass escapes of its own.
        const QByteArray note =
            tavora::test::zipOf({{QStringLiteral("manifest.json"), R"({"name":"Cells"})"},
                                 {QStringLiteral("document.json"),
                                  QByteArray(R"({"pages":[{"text":")") + text + R"("}]})"}});
        return tavora::test::zipOf({{QStringLiteral("manifest.json"), R"({"name":"Biology"})"},
                                    {QStringLiteral("notes/Cells.vidazurero"), note}});
    };
    // Uploads the file first and then writes the row that names it. The upload must succeed even
    // for a blocked file; the reply returned is the one to the row, where the refusal is expected.
    const auto publishFile = [&](const QString& sourceId, const QByteArray& bytes) {
        const Reply uploaded = upload(ada, filePath(ada, sourceId), bytes);
        EXPECT_EQ(uploaded.status, 200) << uploaded.body.toStdString();
        return write("POST", upsert, ada, publication(ada, sourceId));
    };

    // The same nested export with a harmless text passes, so the refusals below are due to the
    // phrase and not to the format.
    Reply reply = publishFile(QStringLiteral("clean"), folderSaying("Cells divide"));
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    const struct {
        const char* what;
        QByteArray file;
    } blocked[] = {
        {"a note inside a folder export", folderSaying(R"(Guaranteed\u0020crypto profit)")},
        {"a mind map", "Money\n---\nguaranteed-crypto-profit"},
        {"a room's document",
         tavora::test::zipOf({{QStringLiteral("manifest.json"), R"({"title":"Hall"})"},
                              {QStringLiteral("room.json"),
                               R"({"rooms":[{"exhibits":[{"title":"Buy followers"}]}]})"}})},
    };
    int n = 0;
    for (const auto& b : blocked) {
        // The files go to the paths of bad1, bad2 and bad3 and remain in storage when their rows
        // are refused, which the attempts below rely on.
        const QString sourceId = QStringLiteral("bad%1").arg(++n);
        reply = publishFile(sourceId, b.file);
        EXPECT_EQ(reply.status, 400) << b.what << ' ' << reply.body.toStdString();
        // P0001 is the SQLSTATE that PL/pgSQL's raise exception uses by default, so the refusal
        // comes from the database's own rule.
        EXPECT_EQ(restCode(reply), QStringLiteral("P0001")) << b.what;
        EXPECT_EQ(messageOf(reply), kExportMessage) << b.what;
    }
    // Nor by pointing the published item, or a revision of it, at such a file.
    QJsonObject moved = publication(ada, QStringLiteral("clean"));
    moved.insert(QStringLiteral("storage_path"), filePath(ada, QStringLiteral("bad1")));
    // The source id is already published, so this is an update in the form of an upsert; the patch
    // after it tries the same with a plain update.
    reply = write("POST", upsert, ada, moved);
    EXPECT_EQ(messageOf(reply), kExportMessage) << reply.body.toStdString();
    reply = write("PATCH", QStringLiteral("public_artifacts?source_id=eq.clean"), ada,
                  {{QStringLiteral("storage_path"), filePath(ada, QStringLiteral("bad2"))}});
    EXPECT_EQ(messageOf(reply), kExportMessage) << reply.body.toStdString();
    // Only the row "clean" exists so far, so the first result is the one to add a revision to.
    const QString artifactId =
        rows(QStringLiteral("public_artifacts?select=id"), ada)[0][u"id"].toString();
    // No title is given here, unlike in the revision test above: the file alone must cause the
    // refusal.
    reply = write("POST", QStringLiteral("public_artifact_revisions"), ada,
                  {{QStringLiteral("artifact_id"), artifactId},
                   {QStringLiteral("revision"), 2},
                   {QStringLiteral("storage_path"), filePath(ada, QStringLiteral("bad3"))}});
    EXPECT_EQ(messageOf(reply), kExportMessage) << reply.body.toStdString();

    // A file too large to read through is not taken on trust.
    QList<QPair<QString, QByteArray>> entries;
    // Counts from 0 to 5000 inclusive, which makes 5001 entries. Each holds just two bytes, so it
    // is the number of entries and not the size of the upload that is too large.
    for (int i = 0; i <= 5000; ++i) {
        entries.append({QStringLiteral("e%1.json").arg(i), "[]"});
    }
    reply = publishFile(QStringLiteral("huge"), tavora::test::zipOf(entries));
    EXPECT_EQ(reply.status, 413) << reply.body.toStdString();

    // A file may not arrive after the row that names it: that row was written unread.
    ASSERT_EQ(write("POST", upsert, ada, publication(ada, QStringLiteral("late"))).status, 201);
    // Were this upload accepted, the phrase would be public without any check, because the row
    // naming the path has already been let through.
    const auto late =
        upload(ada, filePath(ada, QStringLiteral("late")), "guaranteed crypto profit");
    EXPECT_EQ(late.status, 403) << late.body.toStdString();
    EXPECT_TRUE(late.body.contains("uploaded before the publication names it"))
        << late.body.toStdString();
    // Fetched without a login from the public address: 404 shows that the refused upload left no
    // file behind.
    EXPECT_EQ(send("GET", QStringLiteral("/storage/v1/object/public/public-artifacts/") +
                              filePath(ada, QStringLiteral("late")))
                  .status,
              404);

    const QJsonArray published =
        rows(QStringLiteral("public_artifacts?select=source_id,storage_path&order=source_id"), ada);
    // The item "huge" is missing because its row was refused with status 413, and so are the three
    // bad ones. "late" stays as a row without a file.
    EXPECT_EQ(idsOf(published, QStringLiteral("source_id")),
              (QStringList{QStringLiteral("clean"), QStringLiteral("late")}));
    // Neither attempt to point this item at a blocked file changed its stored path.
    EXPECT_EQ(published[0][u"storage_path"].toString(), filePath(ada, QStringLiteral("clean")));
}

} // namespace
} // namespace tavora::backend::test
