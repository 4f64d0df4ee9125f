// A public set that the backend refuses for its content, against the local backend: the rest
// of the library syncs, the refused edit stays and says why, and a change lets it sync again.

#include <QTemporaryDir>
#include <QUrlQuery>
#include <chrono>

#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/sync_device_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

using std::chrono::seconds;

const QString kNoraEmail = u"nora@example.com"_s;
const QString kNoraPassword = u"pass-word-1"_s;
const QString kRefusedPhrase = u"buy followers"_s;

class PublicEditsSyncTest : public BackendClientTestBase {
protected:
    std::unique_ptr<SyncDevice> device(const QString& name)
    {
        auto folder = std::make_unique<QTemporaryDir>();
        const AppPaths devicePaths = AppPaths::under(folder->path());
        EXPECT_TRUE(devicePaths.ensureExist());
        folders.push_back(std::move(folder));
        auto made = std::make_unique<SyncDevice>(name, devicePaths, settings);
        made->signIn(kNoraEmail, kNoraPassword, !accountMade);
        accountMade = true;
        made->start();
        return made;
    }

    // The backend's rows of a table, as the user reads them.
    QList<Json> rows(SyncDevice& d, const QString& table, const QString& query)
    {
        const HttpReply reply = await(d.engine.client->sendChecked(
            "GET", QStringLiteral("/rest/v1/") + table, QUrlQuery(query)));
        QList<Json> out;
        for (const Json& row : parseJson(reply.body))
            out.append(row);
        return out;
    }
    QStringList texts(SyncDevice& d, const QString& table, const QString& column,
                      const QString& filter)
    {
        QStringList out;
        for (const Json& row : rows(d, table, QStringLiteral("select=") + column + u'&' + filter))
            out << readString(row, column.toStdString());
        out.sort();
        return out;
    }
    QStringList deckNames(SyncDevice& d)
    {
        return texts(d, u"decks"_s, u"name"_s, u"order=name"_s);
    }
    QStringList prompts(SyncDevice& d, const QString& deckId)
    {
        return texts(d, u"cards"_s, u"prompt"_s, u"deck_id=eq."_s + deckId);
    }
    static QStringList questions(SyncDevice& d, const QString& setId)
    {
        QStringList out;
        for (const FlashCard& card : d.repo().getSetById(setId)->cards)
            out << card.question;
        out.sort();
        return out;
    }

    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    bool accountMade = false;
};

// The second device edits a card while it still takes the set for private; the first makes
// the set public meanwhile.
TEST_F(PublicEditsSyncTest, ACardRefusedOnAnotherDeviceHoldsBackNothingAndSyncsOnceChanged)
{
    auto a = device(u"a"_s);
    const QString pub = a->repo().createSet(u"Cells"_s)->id;
    const QString cardId = a->repo().addCardToSet(pub, u"Membrane"_s, u"Lipids"_s).id;
    const QString other = a->repo().createSet(u"Words"_s)->id;
    a->idle();

    auto b = device(u"b"_s);
    await(b->repo().loadFromCloud());
    b->idle();
    ASSERT_TRUE(b->repo().getSetById(pub));
    b->repo().setOnline(false);
    b->clock().advance(seconds(5));
    b->repo().updateCard(pub, cardId, kRefusedPhrase, u"Lipids"_s);
    b->repo().addCardToSet(pub, u"Wall"_s, kRefusedPhrase);
    b->repo().addCardToSet(other, u"Hund"_s, u"dog"_s);
    b->idle();

    a->clock().advance(seconds(1));
    await(a->repo().publishSet(pub, true));
    a->idle();

    b->repo().setOnline(true);
    b->runSync();
    const QString cards = kSetCardsConflictMessage.toString();
    EXPECT_EQ(b->repo().syncRefusal(pub), cards);
    EXPECT_FALSE(b->repo().syncRefusal(other));
    EXPECT_TRUE(b->repo().isOnline());
    EXPECT_NE(b->repo().syncStatus(), SyncStatus::offline);
    EXPECT_FALSE(b->backend->isRetryScheduled());
    // The other set went in; the refused one's rows are as they were, its edit here.
    EXPECT_EQ(prompts(*b, other), QStringList{u"Hund"_s});
    EXPECT_EQ(prompts(*b, pub), QStringList{u"Membrane"_s});
    const QStringList edited{u"Wall"_s, kRefusedPhrase};
    EXPECT_EQ(questions(*b, pub), edited);

    // Later edits elsewhere sync as usual; a load keeps the refused edit and its mark.
    b->clock().advance(seconds(1));
    b->repo().createSet(u"Tissues"_s);
    b->idle();
    EXPECT_TRUE(deckNames(*b).contains(u"Tissues"_s));
    await(b->repo().loadFromCloud());
    b->idle();
    EXPECT_EQ(questions(*b, pub), edited);
    EXPECT_EQ(b->repo().syncRefusal(pub), cards);

    // Changed, it is pushed again and goes in.
    b->clock().advance(seconds(1));
    b->repo().updateCard(pub, cardId, u"Plasma membrane"_s, u"Lipids"_s);
    const QString wall = [&] {
        for (const FlashCard& card : b->repo().getSetById(pub)->cards)
            if (card.question == u"Wall"_s)
                return card.id;
        return QString();
    }();
    b->repo().updateCard(pub, wall, u"Wall"_s, u"Cellulose"_s);
    b->idle();
    EXPECT_FALSE(b->repo().syncRefusal(pub));
    EXPECT_EQ(prompts(*b, pub), (QStringList{u"Plasma membrane"_s, u"Wall"_s}));
}

// Written into the library object directly, past the repository's own check.
TEST_F(PublicEditsSyncTest, ARefusedTitleIsMarkedUntilTheSetGoesPrivate)
{
    auto a = device(u"a"_s);
    const QString pub = a->repo().createSet(u"Cells"_s)->id;
    a->repo().addCardToSet(pub, u"Membrane"_s, u"Lipids"_s);
    a->idle();
    a->clock().advance(seconds(1));
    await(a->repo().publishSet(pub, true));
    a->idle();

    a->clock().advance(seconds(1));
    const auto live = a->repo().getSetById(pub);
    live->name = kRefusedPhrase;
    live->updatedAt = a->clock().now();
    a->repo().saveAndNotify(LibraryChange::of(LibraryChange::setFields, {pub}));
    a->repo().createSet(u"Words"_s);
    a->idle();
    EXPECT_EQ(a->repo().syncRefusal(pub), kSetTitleConflictMessage.toString());
    EXPECT_EQ(deckNames(*a), (QStringList{u"Cells"_s, u"Words"_s}));
    EXPECT_EQ(a->repo().getSetById(pub)->name, kRefusedPhrase);

    // Unchanged, it is not sent again: the next run has nothing to refuse.
    LogCapture log;
    a->runSync();
    EXPECT_FALSE(log.hasStart(u"⚠️ syncToCloud: deck "_s + pub));
    EXPECT_EQ(a->repo().syncRefusal(pub), kSetTitleConflictMessage.toString());

    a->clock().advance(seconds(1));
    await(a->repo().publishSet(pub, false));
    a->idle();
    EXPECT_FALSE(a->repo().syncRefusal(pub));
    EXPECT_EQ(deckNames(*a), (QStringList{u"Words"_s, kRefusedPhrase}));
    EXPECT_EQ(texts(*a, u"decks"_s, u"is_public"_s, u"is_public=eq.true"_s), QStringList());
    await(a->repo().loadFromCloud());
    a->idle();
    EXPECT_EQ(a->repo().getSetById(pub)->name, kRefusedPhrase);
}

} // namespace
} // namespace tavora::test
