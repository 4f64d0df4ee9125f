/*
 * Tests the function routes through HTTP requests, with direct looks at the database and the
 * storage folder where a reply would not be enough. The deletion test gives two users the same
 * kind of library, deletes one account and then checks both sides: everything of the first is
 * gone, everything of the second is still there. The other test sends requests that must be
 * refused and makes sure the account survived them.
 */
#include "rest_test_fixture.h"

#include <QDir>
#include <QFile>

namespace tavora::backend::test {
namespace {

class FunctionsApiTest : public RestStorageTest {
protected:
    // Sends a request with the caller's own headers; the JSON content type is added only when
    // there is a body.
    Reply as(const RestUser& caller, const QByteArray& method, const QString& path,
             const QByteArray& body = {})
    {
        Headers headers = authHeaders(caller);
        if (!body.isEmpty()) {
            headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        }
        return send(method, path, body, headers);
    }

    // A folder, a public deck with one card, an image of that card and a published file.
    void fillLibrary(const RestUser& owner, const QString& prefix)
    {
        const auto post = [&](const QString& table, const QString& row) {
            // Rows are written through the REST interface as the owner, not by SQL, so they get
            // their user the way a client's rows do. The deck is posted before the card because
            // the card names it in deck_id.
            const Reply reply =
                as(owner, "POST", QStringLiteral("/rest/v1/") + table, row.toUtf8());
            // A failed ASSERT leaves only this lambda; fillLibrary() goes on, but the test is
            // still marked as failed.
            ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
        };
        post(QStringLiteral("folders"), QStringLiteral(R"({"id":"%1-f"})").arg(prefix));
        post(QStringLiteral("decks"),
             QStringLiteral(R"({"id":"%1-d","is_public":true})").arg(prefix));
        post(QStringLiteral("cards"),
             QStringLiteral(R"({"id":"%1-c","deck_id":"%1-d"})").arg(prefix));
        for (const QString& key : objectKeys(owner, prefix)) {
            const Reply reply = as(owner, "POST", QStringLiteral("/storage/v1/object/") + key,
                                   "bytes of " + key.toUtf8());
            ASSERT_EQ(reply.status, 200) << key.toStdString() << reply.body.toStdString();
        }
    }

    // One key for each folder rule of the deletion: the first starts with a deck's id, the second
    // with the user's id.
    static QStringList objectKeys(const RestUser& owner, const QString& prefix)
    {
        return {QStringLiteral("flashcard-images/%1-d/%1-c/front.png").arg(prefix),
                QStringLiteral("public-artifacts/%1/notes.pdf").arg(owner.id)};
    }

    // The query has to name its result n and take one parameter; despite its name, userId also
    // carries pieces of object names below.
    qint64 count(const QString& sql, const QString& userId)
    {
        return database()->exec(sql, {userId}).integer(0, u"n");
    }
};

TEST_F(FunctionsApiTest, DeletingAnAccountRemovesItsDataAndNothingElse)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    fillLibrary(ada, QStringLiteral("ada"));
    fillLibrary(bob, QStringLiteral("bob"));
    const QString adaFolder = storageDir() + QStringLiteral("/flashcard-images/ada-d");
    // Checked beforehand, as the folder's absence at the end would prove nothing if it had never
    // existed.
    ASSERT_TRUE(QDir(adaFolder).exists());

    const Reply reply = as(ada, "POST", QStringLiteral("/functions/v1/delete-account"));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();

    // The account is gone, and every session with it.
    const Reply signIn = call("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                              {{QStringLiteral("email"), QStringLiteral("ada@example.org")},
                               {QStringLiteral("password"), QStringLiteral("secret12")}});
    EXPECT_EQ(signIn.status, 400) << signIn.body.toStdString();
    // The access token was issued before the deletion and is otherwise unchanged, so these
    // refusals show that a token alone does not outlive its account.
    EXPECT_EQ(as(ada, "GET", QStringLiteral("/auth/v1/user")).status, 401);
    EXPECT_EQ(as(ada, "GET", QStringLiteral("/rest/v1/decks")).status, 401);
    int status = 0;
    refresh(ada.refreshToken, &status);
    // The refresh token is refused as well, so no new session can be made from the old one.
    EXPECT_EQ(status, 400);
    // Repeating the deletion fails at the check of the caller, before any row is touched.
    EXPECT_EQ(as(ada, "POST", QStringLiteral("/functions/v1/delete-account")).status, 401);

    for (const QString& table :
         {QStringLiteral("folders"), QStringLiteral("decks"), QStringLiteral("cards")}) {
        const QString sql =
            QStringLiteral("select count(*) as n from public.%1 where user_id = $1::uuid")
                .arg(table);
        EXPECT_EQ(count(sql, ada.id), 0) << table.toStdString();
        // Bob's single row per table comes from fillLibrary(); a deletion without the right user
        // condition would bring this to 0.
        EXPECT_EQ(count(sql, bob.id), 1) << table.toStdString();
    }
    const QString objects = QStringLiteral(
        "select count(*) as n from storage.objects where name like '%' || $1 || '%'");
    // The slash keeps the prefix from matching inside the other user's hex id.
    EXPECT_EQ(count(objects, QStringLiteral("ada-d/")), 0);
    // Matches the key under public-artifacts, whose first folder is the user's id, while the check
    // above covers the deck's folder.
    EXPECT_EQ(count(objects, ada.id), 0);
    EXPECT_EQ(count(objects, QStringLiteral("bob-d/")), 1);
    EXPECT_EQ(count(objects, bob.id), 1);
    // Looks on the disk itself, since the files are removed in a separate step after the rows.
    for (const QString& key : objectKeys(ada, QStringLiteral("ada"))) {
        EXPECT_FALSE(QFile::exists(storageDir() + QLatin1Char('/') + key)) << key.toStdString();
    }
    EXPECT_FALSE(QDir(adaFolder).exists()); // emptied folders go too
    for (const QString& key : objectKeys(bob, QStringLiteral("bob"))) {
        // Fetched without any headers through the public address; comparing the bytes shows that
        // the file survived as well as its row.
        const Reply object = send("GET", QStringLiteral("/storage/v1/object/public/") + key);
        EXPECT_EQ(object.status, 200) << key.toStdString();
        EXPECT_EQ(object.body, "bytes of " + key.toUtf8());
    }
    EXPECT_EQ(as(bob, "GET", QStringLiteral("/rest/v1/decks?select=id")).body,
              QByteArray(R"([{"id":"bob-d"}])"));
}

TEST_F(FunctionsApiTest, RefusesCallersAndMethodsItDoesNotServe)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QString path = QStringLiteral("/functions/v1/delete-account");
    // Ada's real id with a token that is none: the id alone must not be enough.
    const RestUser forged{ada.id, QStringLiteral("not-a-token"), {}};
    const RestUser anonymous;
    EXPECT_EQ(as(forged, "POST", path).status, 401);
    EXPECT_EQ(as(anonymous, "POST", path).status, 401);
    // Ada's valid token sent as the only header, without the rest of what authHeaders() supplies,
    // is refused too.
    EXPECT_EQ(send("POST", path, {}, {{"Authorization", "Bearer " + ada.token.toUtf8()}}).status,
              401);
    // A known path with the wrong method gives 405, an unknown function 404, even for a valid
    // caller.
    EXPECT_EQ(as(ada, "GET", path).status, 405);
    EXPECT_EQ(as(ada, "POST", QStringLiteral("/functions/v1/no-such-function")).status, 404);
    // None of that touched the account.
    EXPECT_EQ(as(ada, "GET", QStringLiteral("/auth/v1/user")).status, 200);

    const Reply ai = as(ada, "POST", QStringLiteral("/functions/v1/ai-service"),
                        R"({"action":"translate","text":"hi","target_lang":"de"})");
    // Without an AI configuration the request still succeeds as HTTP; the failure is told in the
    // "error" field of the body, so a test of the status alone would miss it.
    EXPECT_EQ(ai.status, 200);
    EXPECT_EQ(ai.json.value(QStringLiteral("error")).toString(),
              QStringLiteral("AI is not configured on this server"));
    // An invalid token gets 401 here and not the message about the configuration.
    EXPECT_EQ(as(forged, "POST", QStringLiteral("/functions/v1/ai-service"), "{}").status, 401);
}

} // namespace
} // namespace tavora::backend::test
