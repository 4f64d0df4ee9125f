#pragma once

// Users of the account-data tests: each on a "device" of his own (own folder, engine and
// backend client) against one real local backend per test case.

#include <QTemporaryDir>
#include <QUrlQuery>
#include <memory>
#include <vector>

#include "backend/src/database.h"
#include "src/core/json.h"
#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/data/library_rows.h"

namespace tavora::test {

const QString kAccountPassword = QStringLiteral("pass-word-1");

// The same JSON without regard to key order: the local backend reads request bodies with
// Qt's JSON classes, which sort object keys.
inline nlohmann::json unordered(const Json& value)
{
    return nlohmann::json::parse(dumpJson(value));
}
inline std::optional<nlohmann::json> unordered(const std::optional<Json>& value)
{
    return value ? std::optional<nlohmann::json>(unordered(*value)) : std::nullopt;
}

struct Account {
    Account(const QString& address, const AppPaths& paths, const BackendSettings& settings)
        : engine(address, paths, settings), email(address)
    {
    }

    ClientEngine engine;
    QString email;

    EngineContext& context() { return engine.context; }
    BackendClient& client() { return *engine.client; }
    FakeClock& clock() { return *engine.clock; }
    QString id() const { return engine.client->currentSession()->user.id; }

    // The user's view of a table, as the backend answers it.
    QList<Json> rows(const QString& table, const QString& query)
    {
        const HttpReply reply = await(
            client().sendChecked("GET", QStringLiteral("/rest/v1/") + table, QUrlQuery(query)));
        QList<Json> out;
        for (const Json& row : parseJson(reply.body))
            out.append(row);
        return out;
    }

    void insert(const QString& table, const Json& row)
    {
        await(client().sendChecked("POST", QStringLiteral("/rest/v1/") + table, {},
                                   QByteArray::fromStdString(dumpJson(row)),
                                   {{"Prefer", "return=minimal"}}));
    }

    // A deck of the user with cards of the given ids.
    void addDeck(const QString& deckId, const QStringList& cardIds)
    {
        insert(QStringLiteral("decks"), Json{{"id", toJson(deckId)}, {"name", "Deck"}});
        for (const QString& cardId : cardIds)
            insert(QStringLiteral("cards"),
                   Json{{"id", toJson(cardId)}, {"deck_id", toJson(deckId)}, {"prompt", "q"}});
    }
};

class AccountDataTest : public BackendClientTestBase {
protected:
    // A new account, signed in on its own device unless told otherwise.
    std::unique_ptr<Account> account(const QString& email, bool signedIn = true)
    {
        auto made = std::make_unique<Account>(email, newDevicePaths(), settings);
        await(made->client().initialize());
        await(made->client().signUp(email, kAccountPassword));
        if (!signedIn)
            await(made->client().signOut(SignOutScope::local));
        return made;
    }

    // The data folder of a new device, kept until the test ends.
    AppPaths newDevicePaths()
    {
        auto folder = std::make_unique<QTemporaryDir>();
        const AppPaths devicePaths = AppPaths::under(folder->path());
        EXPECT_TRUE(devicePaths.ensureExist());
        folders.push_back(std::move(folder));
        return devicePaths;
    }

    // The user's metadata as the backend keeps it, read by a fresh sign-in on another device.
    Json storedMetadata(const QString& email)
    {
        QTemporaryDir folder;
        const AppPaths devicePaths = AppPaths::under(folder.path());
        EXPECT_TRUE(devicePaths.ensureExist());
        ClientEngine other(QStringLiteral("other"), devicePaths, settings);
        await(other.client->initialize());
        return await(other.client->signInWithPassword(email, kAccountPassword)).user.metadata;
    }

    // Straight to the database, for rows that only the server writes.
    std::unique_ptr<backend::Database> database()
    {
        return backend::Database::connect(backend->connectionInfo());
    }

    std::vector<std::unique_ptr<QTemporaryDir>> folders;
};

} // namespace tavora::test
