#include "rest_test_fixture.h"

namespace tavora::backend::test {
namespace {

const QString kTitleMessage =
    QStringLiteral("The deck title or description conflicts with the Community Guidelines.");
const QString kCardsMessage =
    QStringLiteral("One or more cards conflict with the Community Guidelines.");
const QString kExportMessage =
    QStringLiteral("This export conflicts with the Community Guidelines.");

class ModerationTest : public RestTest {
protected:
    Reply write(const QByteArray& method, const QString& pathAndQuery, const RestUser& caller,
                const QJsonObject& row)
    {
        return rest(method, pathAndQuery, caller,
                    QJsonDocument(row).toJson(QJsonDocument::Compact));
    }

    void addDeck(const RestUser& owner, const QJsonObject& row)
    {
        const Reply reply = write("POST", QStringLiteral("decks"), owner, row);
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }

    void addCard(const RestUser& owner, const QString& deckId, const QString& cardId,
                 const QJsonObject& fields = {})
    {
        QJsonObject row{{QStringLiteral("id"), cardId},
                        {QStringLiteral("deck_id"), deckId},
                        {QStringLiteral("prompt"), QStringLiteral("What is a cell?")},
                        {QStringLiteral("answer"), QStringLiteral("The unit of life")}};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            row.insert(it.key(), it.value());
        }
        const Reply reply = write("POST", QStringLiteral("cards"), owner, row);
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }

    Reply makePublic(const RestUser& owner, const QString& deckId)
    {
        return write("PATCH", QStringLiteral("decks?id=eq.") + deckId, owner,
                     {{QStringLiteral("is_public"), true}});
    }

    bool isPublic(const QString& deckId)
    {
        return database()
                   ->exec(QStringLiteral("select is_public::text as p from public.decks "
                                         "where id = $1"),
                          {deckId})
                   .text(0, u"p") == u"true";
    }

    QJsonObject publication(const RestUser& owner, const QString& sourceId)
    {
        return {{QStringLiteral("user_id"), owner.id},
                {QStringLiteral("source_type"), QStringLiteral("note")},
                {QStringLiteral("source_id"), sourceId},
                {QStringLiteral("title"), QStringLiteral("Cells")},
                {QStringLiteral("description"), QStringLiteral("About cells")},
                {QStringLiteral("storage_path"),
                 owner.id + QStringLiteral("/note/") + sourceId + QStringLiteral("/1-Cells.bin")},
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
        const SqlResult result = db->exec(
            QStringLiteral("select publishing.holds_blocked_phrase($1)::text as hit"), {text});
        EXPECT_EQ(result.text(0, u"hit"), c.blocked ? u"true" : u"false") << text.toStdString();
    }
}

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
        const QString deckId = QStringLiteral("d%1").arg(++n);
        QJsonObject deck = c.deck;
        deck.insert(QStringLiteral("id"), deckId);
        addDeck(ada, deck);
        addCard(ada, deckId, deckId + QStringLiteral("-c"), c.card);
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
            EXPECT_FALSE(isPublic(deckId)) << c.where;
        }
    }
}

TEST_F(ModerationTest, ADeckWrittenPublicAtOnceIsCheckedToo)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString phrase = QStringLiteral("Revenge-Porn");
    Reply reply = write("POST", QStringLiteral("decks"), ada,
                        {{QStringLiteral("id"), QStringLiteral("new")},
                         {QStringLiteral("name"), phrase},
                         {QStringLiteral("is_public"), true}});
    EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
    EXPECT_EQ(messageOf(reply), kTitleMessage);

    // The App's sync sends the whole row as an upsert.
    addDeck(ada, {{QStringLiteral("id"), QStringLiteral("d")}});
    addCard(ada, QStringLiteral("d"), QStringLiteral("c"),
            {{QStringLiteral("options"), QJsonArray{phrase}}});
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
    EXPECT_LT(makePublic(ada, QStringLiteral("d")).status, 300);
    EXPECT_TRUE(isPublic(QStringLiteral("d")));
}

TEST_F(ModerationTest, APublicationWithABlockedPhraseIsRefused)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString upsert =
        QStringLiteral("public_artifacts?on_conflict=user_id,source_type,source_id");
    Reply reply = write("POST", upsert, ada, publication(ada, QStringLiteral("n1")));
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();

    for (const char* field : {"title", "description", "search_text", "file_name"}) {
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
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published[0][u"title"].toString(), QStringLiteral("Cells"));

    const QString artifactId =
        rows(QStringLiteral("public_artifacts?select=id"), ada)[0][u"id"].toString();
    const QJsonObject revision{
        {QStringLiteral("artifact_id"), artifactId},
        {QStringLiteral("revision"), 1},
        {QStringLiteral("storage_path"), ada.id + QStringLiteral("/note/n1/1-Cells.bin")},
        {QStringLiteral("title"), QStringLiteral("Buy followers")}};
    reply = write("POST", QStringLiteral("public_artifact_revisions"), ada, revision);
    EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
    EXPECT_EQ(messageOf(reply), kExportMessage);
}

TEST_F(ModerationTest, ReportDetailsAndPublicNamesHaveLengthCaps)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    addDeck(ada,
            {{QStringLiteral("id"), QStringLiteral("pub")}, {QStringLiteral("is_public"), true}});
    const auto report = [&](int length) {
        return write("POST", QStringLiteral("public_deck_reports?on_conflict=reporter_id,deck_id"),
                     bob,
                     {{QStringLiteral("reporter_id"), bob.id},
                      {QStringLiteral("deck_id"), QStringLiteral("pub")},
                      {QStringLiteral("details"), QString(length, u'x')}});
    };
    EXPECT_EQ(report(501).status, 400);
    EXPECT_EQ(report(500).status, 201);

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
    EXPECT_EQ(publishTitled(4001), 400);
    EXPECT_EQ(publishTitled(4000), 201);
}

} // namespace
} // namespace tavora::backend::test
