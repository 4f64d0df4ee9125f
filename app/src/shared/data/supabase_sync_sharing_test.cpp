/*
 * Exercises how flash card sets are shared and edited together, on three levels. The first group
 * signs up several users, each with a data folder and a clock that the test can move, and lets
 * their repositories and sync services meet through the backend; a typical path is a local edit,
 * idle(), runSync(), then a sync run on the other device. The second group checks, without a
 * backend, the pure decisions on which cards to push and which time is newer. The last group
 * drives a single repository on a fake backend to pin down how pulled cards, deletion marks and
 * unsent files are merged. Edit times decide most conflicts, so the order of clock steps and sync
 * runs within a test matters.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <chrono>

#include "src/shared/data/auth_service.h"
#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/data/backend_client/realtime_socket.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/supabase_library_backend.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/data/sync_device_fixture.h"

namespace tavora::test {
namespace {

using std::chrono::seconds;

// Every device signs up with this one password; the users differ only by their address.
const QString kPassword = QStringLiteral("pass-word-1");
// The part before the @ also names the device in device(), so the addresses need to differ there.
const QString kAlice = QStringLiteral("alice@example.com");
const QString kCarl = QStringLiteral("carl@example.com");

// One user's program with the helpers these tests read it by.
struct Device : SyncDevice {
    using SyncDevice::SyncDevice;

    // Signed out, this gives an empty string instead of an empty optional, so the id can go
    // straight into a comparison or a request body.
    QString userId() { return sync().userId().value_or(QString()); }

    // Reads the local repository, not the backend. An unknown set gives an empty list, the same
    // answer as a set without cards.
    QStringList questions(const QString& setId)
    {
        QStringList list;
        if (const auto set = repo().getSetById(setId))
            for (const FlashCard& card : set->cards)
                list << card.question;
        // Sorting frees the expected lists from the order of the cards in the set: they are
        // written alphabetically, so "Enzyme" stands before "Gene" although it was added after it.
        list.sort();
        return list;
    }

    // Looks a card up by its exact question and takes the first match, so questions should be
    // unique within a set. The set itself must exist on this device, as the result of getSetById
    // is used directly.
    QString cardId(const QString& setId, const QString& question)
    {
        for (const FlashCard& card : repo().getSetById(setId)->cards)
            if (card.question == question)
                return card.id;
        // ADD_FAILURE notes the failure and goes on, which makes it usable in a function that
        // returns a value; the ASSERT macros need a void one. The caller then continues with an
        // empty id.
        ADD_FAILURE() << "no card " << question.toStdString();
        return {};
    }

    // Asks the backend's REST path for the table directly, with this device's signed-in client. It
    // bypasses the local repository, so a test can tell what was really written from what a device
    // merely holds.
    QList<Json> select(const QString& table, const QString& query)
    {
        const HttpReply reply = await(engine.client->sendChecked(
            "GET", QStringLiteral("/rest/v1/") + table, QUrlQuery(query)));
        QList<Json> rows;
        for (const Json& row : parseJson(reply.body))
            rows.append(row);
        return rows;
    }
};

// Gives the tests signed-up devices that share the fixture's settings, and the common starting
// point of a deck on which A and B collaborate.
class SharingTest : public BackendClientTestBase {
protected:
    std::unique_ptr<Device> device(const QString& email)
    {
        auto folder = std::make_unique<QTemporaryDir>();
        const AppPaths devicePaths = AppPaths::under(folder->path());
        EXPECT_TRUE(devicePaths.ensureExist());
        // The fixture takes over the folder, so it outlives the device, which the test body owns
        // and destroys first.
        folders.push_back(std::move(folder));
        auto made = std::make_unique<Device>(email.section(u'@', 0, 0), devicePaths, settings);
        await(made->engine.client->signUp(email, kPassword));
        // Only a plain pointer is kept, for tick(). The test must hold on to the returned device
        // for as long as it calls tick().
        devices.push_back(made.get());
        return made;
    }

    // Every device's clock moves on together, so that later edits carry later times.
    void tick()
    {
        for (Device* d : devices)
            d->engine.clock->advance(seconds(10));
    }

    // A's set "Biology" with three cards, shared with B for collaboration and pushed; B's
    // collaborative copy of it after B's first sync run.
    void setUpCollaboration(Device& a, Device& b)
    {
        a.start();
        b.start();
        auto& ra = a.repo();
        deckId = ra.createSet(QStringLiteral("Biology"))->id;
        for (const char* q : {"Cell", "Gene", "Enzyme"})
            ra.addCardToSet(deckId, QString::fromLatin1(q), QStringLiteral("answer"));
        // A's own set names itself as its origin. B's copy will name the same id, and that common
        // origin is what ties the two sets together.
        SetChanges shared;
        shared.originSharedId = deckId;
        shared.sharedMode = QStringLiteral("collaborate");
        ra.updateSet(deckId, shared);
        ra.markAsActiveSharer(deckId);
        // The new set and its cards are on the backend before the share is made for it.
        a.idle();
        a.runSync();
        // An ASSERT in a helper leaves just the helper, not the test. Callers therefore wrap this
        // method in ASSERT_NO_FATAL_FAILURE, so that they do not go on with a half-made setup.
        ASSERT_EQ(await(a.sync().shareDeckByEmail(deckId, kBob, QStringLiteral("collaborate"))),
                  SupabaseSync::EmailShareOutcome::shared);

        // B's set gets an id of its own and starts without cards; the link to the origin deck is
        // set next, and the sync run after it has to bring in all three cards.
        copyId = b.repo().createSet(QStringLiteral("Biology"))->id;
        SetChanges copy;
        copy.originSharedId = deckId;
        copy.sharedMode = QStringLiteral("collaborate");
        b.repo().updateSet(copyId, copy);
        b.idle();
        b.runSync();
        ASSERT_EQ(b.questions(copyId), (QStringList{"Cell", "Enzyme", "Gene"}));
        // Puts 10 seconds between the setup and the first edit of a test, so that this edit is
        // newer than every time written up to here.
        tick();
    }

    // The backend's live card questions of the shared deck, and the owners of all its rows.
    QStringList liveQuestions(Device& owner)
    {
        // The filter on the deleted flag matters: a card deleted in collaboration stays in the
        // table as a marked row and would otherwise still be listed.
        QStringList list;
        for (const Json& row :
             owner.select(QStringLiteral("cards"),
                          QStringLiteral("select=prompt&deleted=is.false&deck_id=eq.") + deckId))
            list << readString(row, "prompt");
        list.sort();
        return list;
    }

    // Members live until the fixture goes, after the test body's devices are gone, so no device
    // loses its folder while it runs.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    // Not owned. Holds each device made by device(), in the order of their making.
    std::vector<Device*> devices;
    // The id of A's set, which is also the deck's id on the backend; backend queries and
    // collaboration calls take this one.
    QString deckId;
    // The id of B's local copy. It is good only for calls to B's repository; the backend knows the
    // cards under deckId.
    QString copyId;
};

// Follows one deck along both routes to a receiver, by address and by link, and then checks what
// each receiver and the sender see after loading.
TEST_F(SharingTest, SetsSharedByEmailAndByLinkReachTheirReceivers)
{
    auto a = device(kAlice);
    auto b = device(kBob);
    auto c = device(kCarl);
    a->start();
    const QString deck = a->repo().createSet(QStringLiteral("Biology"))->id;
    a->repo().addCardToSet(deck, QStringLiteral("Cell"), QStringLiteral("unit of life"));
    a->repo().addCardToSet(deck, QStringLiteral("Gene"), QStringLiteral("unit of heredity"));
    a->idle();
    a->runSync();

    SupabaseSync& sa = a->sync();
    // The spaces, the capitals in the address and the capital in "Share" are deliberate: the share
    // must still find Bob, and the mode must later read back as "share".
    EXPECT_EQ(await(sa.shareDeckByEmail(deck, QStringLiteral("  BOB@example.com "),
                                        QStringLiteral("Share"))),
              SupabaseSync::EmailShareOutcome::shared);
    EXPECT_EQ(await(sa.shareDeckByEmail(deck, QStringLiteral("nobody@example.com"),
                                        QStringLiteral("share"))),
              SupabaseSync::EmailShareOutcome::unknownUser);
    EXPECT_EQ(await(sa.shareDeckByEmail(deck, kAlice, QStringLiteral("share"))),
              SupabaseSync::EmailShareOutcome::ownAccount);

    const auto token =
        await(sa.createShareInvitation(deck, QStringLiteral("test"), false, false, true));
    ASSERT_TRUE(token.has_value());
    EXPECT_GE(token->size(), 32);

    // C opens the link.
    const auto accepted = await(c->sync().acceptShareInvitation(*token));
    // The accepted set carries the deck's own id. Sets loaded later by loadSharedSetsFromCloud
    // carry the id of the share instead, which is why B's two sets from one deck have different
    // ids below.
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->id, deck);
    EXPECT_EQ(accepted->originSharedId, deck);
    EXPECT_TRUE(accepted->isShared);
    EXPECT_EQ(accepted->sharedMode, QStringLiteral("test"));
    EXPECT_EQ(accepted->sharedBy, a->userId());
    EXPECT_TRUE(accepted->sharedAt.has_value());
    EXPECT_EQ(accepted->cards.size(), 2);

    // B takes the same link too: each receiver gets his own share, and B now has two.
    ASSERT_TRUE(await(b->sync().acceptShareInvitation(*token)).has_value());
    b->start();
    await(b->repo().loadSharedSetsFromCloud());
    const auto received = b->repo().sharedSets();
    // One share came by address and one by the link, both from the same deck; they must not be
    // merged into one.
    ASSERT_EQ(received.size(), 2);
    EXPECT_NE(received[0]->id, received[1]->id);
    QStringList modes;
    for (const auto& set : received) {
        EXPECT_EQ(set->originSharedId, deck);
        EXPECT_EQ(set->name, QStringLiteral("Biology"));
        EXPECT_EQ(set->sharedBy, a->userId());
        EXPECT_EQ(set->cards.size(), 2);
        // Received sets are kept apart from the user's own, and getAnySetById has to find them
        // too.
        EXPECT_TRUE(b->repo().getAnySetById(set->id));
        modes << set->sharedMode.value_or(QString());
    }
    // The loading order of the two shares is left open, so the modes are sorted before they are
    // compared.
    modes.sort();
    EXPECT_EQ(modes, (QStringList{"share", "test"}));

    c->start();
    await(c->repo().loadSharedSetsFromCloud());
    ASSERT_EQ(c->repo().sharedSets().size(), 1);
    EXPECT_EQ(c->repo().sharedSets()[0]->sharedMode, QStringLiteral("test"));

    // The sender's set is marked as actively shared.
    await(a->repo().loadSharedSetsFromCloud());
    // This test never calls markAsActiveSharer; the sender's mark has to come from the shares on
    // the backend once they are loaded.
    EXPECT_EQ(await(sa.loadActiveSharerDeckIds()), QSet<QString>{deck});
    EXPECT_TRUE(a->repo().getSetById(deck)->isActiveSharer);
    // The sender's own deck must not turn up among the sets he received.
    EXPECT_TRUE(a->repo().sharedSets().isEmpty());
}

// Covers an unknown token, a revoked share and a signed-out user. Each has to end in an empty
// answer rather than an error that stops the caller.
TEST_F(SharingTest, InvitationsThatGiveNoSetAnswerNone)
{
    auto a = device(kAlice);
    auto b = device(kBob);
    a->start();
    const QString deck = a->repo().createSet(QStringLiteral("Biology"))->id;
    a->idle();
    a->runSync();
    const auto token =
        await(a->sync().createShareInvitation(deck, QStringLiteral("share"), true, false, false));
    ASSERT_TRUE(token.has_value());

    EXPECT_FALSE(await(b->sync().acceptShareInvitation(QStringLiteral("no-such-token"))));

    // Revoked links are refused.
    const Json receivers = await(a->engine.client->rpc(
        QStringLiteral("get_deck_share_receivers"),
        Json{{"p_deck_id", toJson(deck)}, {"p_owner_id", toJson(a->userId())}}));
    // The invitation already counts as one receiver entry although nobody has accepted it yet, and
    // that entry supplies the share id needed to revoke it.
    ASSERT_TRUE(receivers.is_array());
    ASSERT_EQ(receivers.size(), 1u);
    await(a->engine.client->rpc(QStringLiteral("revoke_deck_share"),
                                Json{{"p_share_id", toJson(readString(receivers[0], "share_id"))},
                                     {"p_owner_id", toJson(a->userId())}}));
    EXPECT_FALSE(await(b->sync().acceptShareInvitation(*token)));

    // Signed out nothing is asked.
    await(b->engine.client->signOut(SignOutScope::local));
    EXPECT_FALSE(await(b->sync().acceptShareInvitation(*token)));
    EXPECT_TRUE(await(b->sync().loadSharedSets()).isEmpty());
    EXPECT_FALSE(
        await(b->sync().createShareInvitation(deck, QStringLiteral("share"), true, false, false)));
}

// Shows that a new share arrives by itself: after the first load the test never asks B's
// repository to load again.
TEST_F(SharingTest, AShareMadeOutToTheUserReloadsHisSharedSetsOverOneChannel)
{
    auto a = device(kAlice);
    auto b = device(kBob);
    // The service is registered under its interface, while the joined signal belongs to the
    // concrete socket class, hence the cast and its check.
    auto* socket = dynamic_cast<RealtimeSocket*>(&b->engine.context.service<RealtimeClient>());
    ASSERT_NE(socket, nullptr);
    // The spy has to exist before B starts and loads, or the first join could pass unseen and the
    // counts below would be off by one.
    QSignalSpy joins(socket, &RealtimeSocket::joined);
    a->start();
    b->start();
    const QString deck = a->repo().createSet(QStringLiteral("Biology"))->id;
    a->idle();
    a->runSync();

    await(b->repo().loadSharedSetsFromCloud());
    ASSERT_TRUE(b->repo().sharedSets().isEmpty());
    // Loading joins the channel even when no set has been shared yet; without that, the first
    // share could not be announced.
    ASSERT_TRUE(runUntil([&] { return joins.count() == 1; }, seconds(10)));
    EXPECT_EQ(joins.first().at(0).toString(), QStringLiteral("public:deck_shares"));

    ASSERT_EQ(await(a->sync().shareDeckByEmail(deck, kBob, QStringLiteral("share"))),
              SupabaseSync::EmailShareOutcome::shared);
    // No load call comes before this, so the set can only appear through the message on the
    // channel.
    ASSERT_TRUE(runUntil([&] { return b->repo().sharedSets().size() == 1; }, seconds(10)));
    // The reload renewed the channel: the old one was left before the new one joined.
    ASSERT_TRUE(runUntil([&] { return joins.count() == 2; }, seconds(10)));
    EXPECT_TRUE(b->sync().hasDeckSharesChannel());
}

// Goes through edit, deletion and addition in both directions, with the clock moved on between the
// two sides so that each later change also carries a later time.
TEST_F(SharingTest, EditsAndDeletesTravelBothWaysBetweenOwnerAndCollaborator)
{
    auto a = device(kAlice);
    auto b = device(kBob);
    ASSERT_NO_FATAL_FAILURE(setUpCollaboration(*a, *b));
    auto& ra = a->repo();
    auto& rb = b->repo();

    // B edits one card, deletes another and adds one.
    rb.updateCard(copyId, b->cardId(copyId, "Cell"), QStringLiteral("Cell (B)"),
                  QStringLiteral("answer"));
    rb.removeCards(copyId, {b->cardId(copyId, "Gene")});
    rb.addCardToSet(copyId, QStringLiteral("Ribosome"), QStringLiteral("answer"));
    b->idle();
    b->runSync();
    // Checked on the backend before A syncs. B's changes land under the origin deck, not under the
    // id of B's copy.
    EXPECT_EQ(liveQuestions(*a), (QStringList{"Cell (B)", "Enzyme", "Ribosome"}));
    // The rows stay the owner's.
    for (const Json& row :
         a->select(QStringLiteral("cards"), QStringLiteral("select=user_id&deck_id=eq.") + deckId))
        EXPECT_EQ(readString(row, "user_id"), a->userId());

    tick();
    a->runSync();
    EXPECT_EQ(a->questions(deckId), (QStringList{"Cell (B)", "Enzyme", "Ribosome"}));

    // A edits, deletes and adds in turn.
    tick();
    ra.updateCard(deckId, a->cardId(deckId, "Enzyme"), QStringLiteral("Enzyme (A)"),
                  QStringLiteral("answer"));
    // A deletes the very card that B edited before, which shows that B's earlier edit does not
    // protect it from a later deletion.
    ra.removeCards(deckId, {a->cardId(deckId, "Cell (B)")});
    ra.addCardToSet(deckId, QStringLiteral("Mitosis"), QStringLiteral("answer"));
    a->idle();
    a->runSync();
    tick();
    b->runSync();
    EXPECT_EQ(b->questions(copyId), (QStringList{"Enzyme (A)", "Mitosis", "Ribosome"}));

    // Further runs on both sides bring nothing back and overwrite nothing.
    tick();
    // A second and third exchange without edits would expose a deleted card pushed again from a
    // side that still held it, or an old text written over a new one.
    a->runSync();
    b->runSync();
    a->runSync();
    EXPECT_EQ(liveQuestions(*a), (QStringList{"Enzyme (A)", "Mitosis", "Ribosome"}));
    EXPECT_EQ(a->questions(deckId), (QStringList{"Enzyme (A)", "Mitosis", "Ribosome"}));
    EXPECT_EQ(b->questions(copyId), (QStringList{"Enzyme (A)", "Mitosis", "Ribosome"}));
    for (const Json& row :
         a->select(QStringLiteral("cards"), QStringLiteral("select=user_id&deck_id=eq.") + deckId))
        EXPECT_EQ(readString(row, "user_id"), a->userId());
}

// The later change wins even against a deletion. B deletes at 10 seconds after the setup, A edits
// at 20 seconds, so the marked row must become live again on both sides.
TEST_F(SharingTest, TheOwnersEditAfterACollaboratorsDeletionWins)
{
    auto a = device(kAlice);
    auto b = device(kBob);
    ASSERT_NO_FATAL_FAILURE(setUpCollaboration(*a, *b));
    b->repo().removeCards(copyId, {b->cardId(copyId, "Gene")});
    b->idle();
    b->runSync();
    ASSERT_EQ(liveQuestions(*a), (QStringList{"Cell", "Enzyme"}));

    tick();
    // A has not synced since B's deletion, so the card is still in A's repository and can be
    // edited as if nothing had happened.
    a->repo().updateCard(deckId, a->cardId(deckId, "Gene"), QStringLiteral("Gene (A)"),
                         QStringLiteral("answer"));
    a->idle();
    a->runSync();
    EXPECT_EQ(a->questions(deckId), (QStringList{"Cell", "Enzyme", "Gene (A)"}));
    EXPECT_EQ(liveQuestions(*a), (QStringList{"Cell", "Enzyme", "Gene (A)"}));
    tick();
    b->runSync();
    EXPECT_EQ(b->questions(copyId), (QStringList{"Cell", "Enzyme", "Gene (A)"}));
}

TEST_F(SharingTest, AnUnchangedCopyDoesNotUndoTheOwnersLaterEdit)
{
    auto a = device(kAlice);
    auto b = device(kBob);
    ASSERT_NO_FATAL_FAILURE(setUpCollaboration(*a, *b));

    // A's edit reaches the backend; B's next run, with nothing changed on B's side, must not
    // write B's older copy over it.
    a->repo().updateCard(deckId, a->cardId(deckId, "Gene"), QStringLiteral("Gene (A)"),
                         QStringLiteral("answer"));
    a->idle();
    a->runSync();
    // The row times are taken before B's run and compared after it. Equal questions alone would
    // not show whether B had written the same text again with a new time.
    const auto before = a->select(QStringLiteral("cards"),
                                  QStringLiteral("select=id,updated_at&deck_id=eq.") + deckId);
    tick();
    b->runSync();
    EXPECT_EQ(liveQuestions(*a), (QStringList{"Cell", "Enzyme", "Gene (A)"}));
    EXPECT_EQ(a->select(QStringLiteral("cards"),
                        QStringLiteral("select=id,updated_at&deck_id=eq.") + deckId),
              before);
    EXPECT_EQ(b->questions(copyId), (QStringList{"Cell", "Enzyme", "Gene (A)"}));
}

// Follows a file from B's disk to the storage, into the attachment row and on to A's card, using
// one storage key all the way.
TEST_F(SharingTest, AFileAttachedInACopyTravelsWithItsCard)
{
    auto a = device(kAlice);
    auto b = device(kBob);
    ASSERT_NO_FATAL_FAILURE(setUpCollaboration(*a, *b));
    const QString folder = b->engine.context.paths().appSupport + QStringLiteral("/attachments");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile pdf(folder + QStringLiteral("/notes.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4 cell notes");
    pdf.close();
    CardAttachment file;
    file.path = pdf.fileName();
    file.type = AttachmentType::document;
    file.mimeType = QStringLiteral("application/pdf");

    // Card ids are the same in the origin and in the copy, unlike the set ids, so this id also
    // finds the card on A's side further down.
    const QString cell = b->cardId(copyId, "Cell");
    b->repo().updateCard(copyId, cell, QStringLiteral("Cell"), QStringLiteral("answer"),
                         QList<CardAttachment>{file});
    b->idle();
    b->runSync();
    const FlashCard* card = b->repo().getSetById(copyId)->findCard(cell);
    ASSERT_EQ(card->attachments.size(), 1);
    EXPECT_TRUE(card->attachments[0].isUploaded);
    const QString key = card->attachments[0].storageKey.value_or(QString());
    // The key is built from the origin deck and the card, as deckId/cell/..., and not from copyId,
    // which means nothing to the other users.
    EXPECT_TRUE(key.startsWith(deckId + u'/' + cell + u'/')) << key.toStdString();
    const auto rows = a->select(QStringLiteral("card_attachments"),
                                QStringLiteral("select=card_id,storage_key&deck_id=eq.") + deckId);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(readString(rows[0], "storage_key"), key);

    tick();
    a->runSync();
    const FlashCard* owners = a->repo().getSetById(deckId)->findCard(cell);
    ASSERT_EQ(owners->attachments.size(), 1);
    EXPECT_EQ(owners->attachments[0].storageKey, key);
}

TEST_F(SharingTest, ARevokedCollaboratorKeepsHisCopy)
{
    auto a = device(kAlice);
    auto b = device(kBob);
    ASSERT_NO_FATAL_FAILURE(setUpCollaboration(*a, *b));
    await(b->repo().loadSharedSetsFromCloud());
    ASSERT_EQ(b->repo().sharedSets().size(), 1);
    // A received set's id is the share id, which is just what the revoking call takes.
    const QString shareId = b->repo().sharedSets()[0]->id;

    await(a->engine.client->rpc(
        QStringLiteral("revoke_deck_share"),
        Json{{"p_share_id", toJson(shareId)}, {"p_owner_id", toJson(a->userId())}}));
    await(b->repo().loadSharedSetsFromCloud());
    EXPECT_TRUE(b->repo().sharedSets().isEmpty());

    // B's copy stays as it is, with B's own later edit; nothing reaches A's deck.
    b->repo().updateCard(copyId, b->cardId(copyId, "Cell"), QStringLiteral("Cell (B)"),
                         QStringLiteral("answer"));
    b->idle();
    b->runSync();
    // Losing access must not leave B's program in a failed sync state: the run ends as synced and
    // the edit stays local.
    EXPECT_EQ(b->repo().syncStatus(), SyncStatus::synced);
    EXPECT_EQ(b->questions(copyId), (QStringList{"Cell (B)", "Enzyme", "Gene"}));
    EXPECT_EQ(liveQuestions(*a), (QStringList{"Cell", "Enzyme", "Gene"}));
    // The direct call for deleting a card has to be refused as well, with false as its answer, and
    // not just the push within a sync run.
    EXPECT_FALSE(await(b->sync().deleteCardCollaborate(a->cardId(deckId, "Gene"), deckId)));
    EXPECT_EQ(liveQuestions(*a), (QStringList{"Cell", "Enzyme", "Gene"}));
}

TEST_F(SharingTest, PushAndPullAnswersWhatThePullHasNewer)
{
    auto a = device(kAlice);
    auto b = device(kBob);
    ASSERT_NO_FATAL_FAILURE(setUpCollaboration(*a, *b));
    SupabaseSync& sb = b->sync();

    // Nothing given: nothing pushed, every pulled card answered.
    const PullResult all = await(sb.pushAndPullCollaborate({}, deckId));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.value(deckId).size(), 3);

    // A pushed card comes back with the push time; one card's two attachments with one
    // storage key give one attachment row, and a card without storage keys none.
    FlashCard pushed = *b->repo().getSetById(copyId)->findCard(b->cardId(copyId, "Cell"));
    CardAttachment image;
    image.path = QStringLiteral("k1");
    image.storageKey = QStringLiteral(u"%1/%2/pic.png").arg(deckId, pushed.id);
    image.mimeType = QStringLiteral("image/png");
    image.isUploaded = true;
    // The same attachment is given twice on purpose: both have one storage key and must end up in
    // one row.
    pushed.attachments = {image, image};
    // This card's file has no storage key, so there is nothing on the storage for a row to point
    // to. Of the three attachments given, one row remains.
    FlashCard local = *b->repo().getSetById(copyId)->findCard(b->cardId(copyId, "Gene"));
    CardAttachment file;
    file.path = QStringLiteral("/tmp/local.png");
    local.attachments = {file};
    const PullResult answer = await(sb.pushAndPullCollaborate({pushed, local}, deckId));
    QStringList back;
    for (const FlashCard& card : answer.value(deckId))
        back << card.question;
    back.sort();
    // Enzyme was not given; the two pushed cards carry the push time.
    EXPECT_EQ(back, (QStringList{"Cell", "Enzyme", "Gene"}));
    const auto rows = a->select(QStringLiteral("card_attachments"),
                                QStringLiteral("select=card_id,user_id&deck_id=eq.") + deckId);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(readString(rows[0], "card_id"), pushed.id);
    // B pushed the row, yet it belongs to A: rows of a shared deck keep the owner's id whoever
    // writes them.
    EXPECT_EQ(readString(rows[0], "user_id"), a->userId());

    // Row times are the instants of the push and the deletion (written in UTC with "Z";
    // the zone-less local time would be read as UTC and land an hour off here).
    const auto rowTime = [&](const QString& id) {
        const auto rows =
            a->select(QStringLiteral("cards"), QStringLiteral("select=updated_at&id=eq.") + id);
        return rows.isEmpty() ? std::nullopt : Timestamp::parse(readString(rows[0], "updated_at"));
    };
    // B's clock has not moved since the push, so its present time is the push time the row must
    // carry.
    const Timestamp bNow = b->engine.clock->now();
    ASSERT_TRUE(rowTime(pushed.id).has_value());
    EXPECT_TRUE(rowTime(pushed.id)->isAtSameMomentAs(bNow));

    // A deletion by another collaborator drops the card from the pull.
    b->engine.clock->advance(seconds(5));
    ASSERT_TRUE(await(sb.deleteCardCollaborate(local.id, deckId)));
    EXPECT_TRUE(rowTime(local.id)->isAtSameMomentAs(b->engine.clock->now()));
    QStringList pulled;
    for (const FlashCard& card : await(sb.pullCollaborateChanges(deckId)))
        pulled << card.question;
    pulled.sort();
    EXPECT_EQ(pulled, (QStringList{"Cell", "Enzyme"}));
    // fetchDeckCards still counts the card marked as deleted, three in all, while the pull above
    // leaves it out and gives two.
    EXPECT_EQ(await(sb.fetchDeckCards(deckId)).size(), 3);
    EXPECT_FALSE(await(sb.deleteCardCollaborate(QStringLiteral("no-such-card"), deckId)));
}

// In this mode the copy gains cards it lacks, but the sender's edits to cards it already has do
// not reach it.
TEST_F(SharingTest, AShareCopyTakesTheSendersAdditionsOnly)
{
    auto a = device(kAlice);
    auto b = device(kBob);
    a->start();
    b->start();
    const QString deck = a->repo().createSet(QStringLiteral("Biology"))->id;
    a->repo().addCardToSet(deck, QStringLiteral("Cell"), QStringLiteral("unit"));
    a->repo().addCardToSet(deck, QStringLiteral("Old"), QStringLiteral("withdrawn"));
    a->idle();
    a->runSync();
    // A card marked deleted in the sender's deck is not taken.
    ASSERT_TRUE(await(a->sync().deleteCardCollaborate(a->cardId(deck, "Old"), deck)));
    ASSERT_EQ(await(a->sync().shareDeckByEmail(deck, kBob, QStringLiteral("share"))),
              SupabaseSync::EmailShareOutcome::shared);

    const QString copy = b->repo().createSet(QStringLiteral("Biology"))->id;
    SetChanges origin;
    origin.originSharedId = deck;
    origin.sharedMode = QStringLiteral("share");
    b->repo().updateSet(copy, origin);
    EXPECT_EQ(b->repo().getSetByOrigin(deck)->id, copy);
    // The answer is the number of cards added: Cell is taken and Old, marked as deleted, is not,
    // which gives 1. The capital in "Share" must make no difference.
    EXPECT_EQ(await(b->repo().updateSharedCopy(copy, QStringLiteral("Share"), deck)), 1);
    EXPECT_EQ(await(b->repo().updateSharedCopy(copy, QStringLiteral("collaborate"), deck)), 0);

    tick();
    // The new text differs from the copy's "Cell" just in case and outer spaces. It must not count
    // as a new card, nor change the one B has, so the next update adds Gene alone and answers 1.
    a->repo().updateCard(deck, a->cardId(deck, "Cell"), QStringLiteral("  CELL "),
                         QStringLiteral("unit"));
    a->repo().addCardToSet(deck, QStringLiteral("Gene"), QStringLiteral("heredity"));
    a->idle();
    a->runSync();
    EXPECT_EQ(await(b->repo().updateSharedCopy(copy, QStringLiteral("share"), deck)), 1);
    EXPECT_EQ(b->questions(copy), (QStringList{"Cell", "Gene"}));
    EXPECT_EQ(await(b->repo().updateSharedCopy(copy, QStringLiteral("share"), deck)), 0);
}

// ---- The choice of cards a collaboration pass pushes

FlashCard cardAt(const QString& id, std::optional<Timestamp> updatedAt)
{
    // The time may be empty, so that cards without a known edit time can be built too.
    FlashCard card;
    card.id = id;
    card.updatedAt = updatedAt;
    return card;
}

// Every card stands for one case and is named after it. Times are seconds after t0, so a card at
// 15 against a row at 10 was edited here after the last exchange.
TEST(CollaboratePlanTest, PushesOnlyWhatChangedHereAndReportsWhatTheOriginDeleted)
{
    const Timestamp t0 = Timestamp::fromParts(2026, 3, 1, 12, 0).toUtc();
    // Gives a local time, as an edit on this device has, while rowAt gives the same instants in
    // UTC, as the backend's rows have.
    const auto localAt = [&](int s) {
        return std::optional(Timestamp::fromMicrosecondsSinceEpoch(
            t0.microsecondsSinceEpoch() + s * 1'000'000LL, false));
    };
    const auto rowAt = [&](int s) {
        return std::optional(Timestamp::fromMicrosecondsSinceEpoch(
            t0.microsecondsSinceEpoch() + s * 1'000'000LL, true));
    };
    // Each entry holds the row's time and whether it is marked as deleted. The ids madeHere and
    // rowRemoved have no entry at all.
    SupabaseSync::CollaborateOrigin origin;
    origin.cards.insert(QStringLiteral("same"), {rowAt(10), false});
    origin.cards.insert(QStringLiteral("editedHere"), {rowAt(10), false});
    origin.cards.insert(QStringLiteral("editedThere"), {rowAt(30), false});
    origin.cards.insert(QStringLiteral("noLocalTime"), {rowAt(10), false});
    origin.cards.insert(QStringLiteral("noRowTime"), {std::nullopt, false});
    origin.cards.insert(QStringLiteral("markedDeleted"), {rowAt(20), true});
    origin.cards.insert(QStringLiteral("editedAfterDelete"), {rowAt(20), true});

    // Worked through: same is 10 against 10 and stays, editedThere is 15 against 30 and stays,
    // markedDeleted is 15 against a mark at 20 and goes, editedAfterDelete is 25 against 20 and is
    // pushed. The two cards without a row differ in the zone of their time: madeHere has a local
    // one and is pushed as new, rowRemoved has a UTC one like a row's and is reported as deleted.
    const QList<FlashCard> local = {
        cardAt(QStringLiteral("same"), rowAt(10)),
        cardAt(QStringLiteral("editedHere"), localAt(15)),
        cardAt(QStringLiteral("editedThere"), localAt(15)),
        cardAt(QStringLiteral("noLocalTime"), std::nullopt),
        cardAt(QStringLiteral("noRowTime"), localAt(1)),
        cardAt(QStringLiteral("markedDeleted"), localAt(15)),
        cardAt(QStringLiteral("editedAfterDelete"), localAt(25)),
        cardAt(QStringLiteral("madeHere"), localAt(5)),
        cardAt(QStringLiteral("rowRemoved"), rowAt(10)),
    };
    const auto plan = SupabaseSync::planCollaboratePush(local, origin);
    QStringList pushed;
    for (const FlashCard& card : plan.push)
        pushed << card.id;
    // Compared unsorted, so the plan must also keep the order of the local list.
    EXPECT_EQ(pushed, (QStringList{"editedHere", "noRowTime", "editedAfterDelete", "madeHere"}));
    QStringList deleted = plan.deletedInOrigin.keys();
    deleted.sort();
    EXPECT_EQ(deleted, (QStringList{"markedDeleted", "rowRemoved"}));
}

TEST(CollaboratePlanTest, NewerThanComparesInstantsWhateverTheirZones)
{
    const Timestamp utc = Timestamp::fromParts(2026, 3, 1, 12, 0).toUtc();
    const Timestamp sameLocal = utc.toLocal();
    // One microsecond is the smallest step the timestamps know here; even that has to count as
    // newer.
    const Timestamp later =
        Timestamp::fromMicrosecondsSinceEpoch(utc.microsecondsSinceEpoch() + 1, false);
    const QHash<QString, std::optional<Timestamp>> others = {
        {QStringLiteral("k"), utc}, {QStringLiteral("none"), std::nullopt}};
    // An equal instant is not newer, whatever its zone. Where one side has no time, a card with a
    // time beats a row without one, and a card without a time beats nothing. An id missing on the
    // other side always counts as newer, even with no time.
    EXPECT_FALSE(SupabaseSync::isNewerThan(cardAt(QStringLiteral("k"), sameLocal), others));
    EXPECT_TRUE(SupabaseSync::isNewerThan(cardAt(QStringLiteral("k"), later), others));
    EXPECT_FALSE(SupabaseSync::isNewerThan(cardAt(QStringLiteral("k"), std::nullopt), others));
    EXPECT_TRUE(SupabaseSync::isNewerThan(cardAt(QStringLiteral("none"), utc), others));
    EXPECT_FALSE(SupabaseSync::isNewerThan(cardAt(QStringLiteral("none"), std::nullopt), others));
    EXPECT_TRUE(SupabaseSync::isNewerThan(cardAt(QStringLiteral("new"), std::nullopt), others));
}

// ---- The repository's side, on a fake backend

class CollaboratorMergeTest : public FlashRepositoryTest {
protected:
    // The user is set before start(), so the repository begins signed in. The id "u1" is the one
    // the deletion rows below are written with.
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        backend().user = QStringLiteral("u1");
        start();
    }

    Timestamp at(int secondsFromNow)
    {
        // The cast comes before the multiplication, as the product would overflow a 32-bit int
        // beyond 2147 seconds. Negative values give times in the past.
        return clock().now().addMicroseconds(std::int64_t(secondsFromNow) * 1000000);
    }

    QStringList questions(const QString& setId)
    {
        QStringList list;
        for (const FlashCard& card : repo().getSetById(setId)->cards)
            list << card.question;
        list.sort();
        return list;
    }
};

TEST_F(CollaboratorMergeTest, ARowMarkedDeletedOnTheChannelRemovesTheCardUnlessEditedSince)
{
    const QString setId = repo().createSet(QStringLiteral("Biology"))->id;
    const FlashCard gone = repo().addCardToSet(setId, QStringLiteral("Gone"), QStringLiteral("a"));
    const FlashCard kept = repo().addCardToSet(setId, QStringLiteral("Kept"), QStringLiteral("a"));
    // Builds the row that the channel would deliver for a deleted card. Despite its name, age
    // counts seconds from now: 30 lies in the future and -30 in the past.
    const auto markedRow = [&](FlashCard card, int age) {
        Json row = LibraryRows::cardRow(setId, card, QStringLiteral("u1"), at(age));
        row["deleted"] = true;
        row["updated_at"] = toJson(LibraryRows::timeText(at(age)));
        return row;
    };
    // Both cards were edited now. A mark 30 seconds later than that removes Gone; a mark 30
    // seconds earlier is older than the card and leaves Kept alone.
    repo().applyOwnCardRow(markedRow(gone, 30));
    repo().applyOwnCardRow(markedRow(kept, -30));
    FlashCard stranger = gone;
    stranger.id = QStringLiteral("not-here");
    // A mark for a card this set does not have must pass without effect.
    repo().applyOwnCardRow(markedRow(stranger, 30));
    EXPECT_EQ(questions(setId), QStringList{QStringLiteral("Kept")});
}

TEST_F(CollaboratorMergeTest, APullDoesNotBringBackWhatWasRemovedHereNorDropUnsentFiles)
{
    const QString copyId = repo().createSet(QStringLiteral("Copy"))->id;
    SetChanges copy;
    copy.originSharedId = QStringLiteral("origin-deck");
    // Written with a capital on purpose: the set must still count as a collaborative copy.
    copy.sharedMode = QStringLiteral("Collaborate");
    repo().updateSet(copyId, copy);
    const FlashCard removed =
        repo().addCardToSet(copyId, QStringLiteral("Removed"), QStringLiteral("a"));
    FlashCard withFile = repo().addCardToSet(copyId, QStringLiteral("File"), QStringLiteral("a"));
    CardAttachment file;
    // A path but no storage key: the file exists on this device alone, so losing it from the card
    // would lose it for good.
    file.path = QStringLiteral("/tmp/unsent.png");
    repo().updateCard(copyId, withFile.id, withFile.question, withFile.answer,
                      QList<CardAttachment>{file});
    ASSERT_EQ(repo().collaborativeCopies().size(), 1);
    // The copy is among the sets but not among those of the ordinary sync, as its cards travel
    // through the collaboration calls.
    EXPECT_TRUE(repo().syncableSets().size() < repo().sets().size());

    repo().removeCards(copyId, {removed.id});
    // The removal goes straight to the origin deck as a call with the card and deck ids, and
    // therefore leaves no entry among the pending deletes.
    EXPECT_TRUE(backend().calls.contains(QStringLiteral("deleteCardCollaborate:") + removed.id +
                                         QStringLiteral(",origin-deck")));
    EXPECT_TRUE(repo().pendingCardDeletes().isEmpty());

    // The pull still holds the removed card (its mark is on its way): it stays out. A copy
    // changed in the origin after the removal comes back.
    FlashCard stale = removed;
    // Five seconds before the removal, so this is the old state of the card and must not undo the
    // removal.
    stale.updatedAt = at(-5);
    FlashCard pulledFile = *repo().getSetById(copyId)->findCard(withFile.id);
    pulledFile.question = QStringLiteral("File (edited)");
    // The pulled card knows nothing of the unsent file. Its newer question has to be taken over
    // while the local attachment stays.
    pulledFile.attachments.clear();
    pulledFile.updatedAt = at(10);
    repo().applyCollaborateCards(copyId, {stale, pulledFile}, {});
    EXPECT_EQ(questions(copyId), QStringList{QStringLiteral("File (edited)")});
    EXPECT_EQ(repo().getSetById(copyId)->findCard(withFile.id)->attachments.size(), 1);

    FlashCard revived = removed;
    // Twenty seconds after the removal: someone changed the card later, so that change outweighs
    // the removal.
    revived.updatedAt = at(20);
    repo().applyCollaborateCards(copyId, {revived}, {});
    EXPECT_EQ(questions(copyId),
              (QStringList{QStringLiteral("File (edited)"), QStringLiteral("Removed")}));

    // Cards the origin deleted go, unless edited here since the pass planned.
    const auto planned = repo().getSetById(copyId)->findCard(removed.id)->updatedAt;
    clock().advance(seconds(1));
    repo().updateCard(copyId, withFile.id, QStringLiteral("File (mine)"), QStringLiteral("a"));
    // Each deletion comes with the time the card had when the pass was planned. Removed still has
    // that time and goes. File has a later time than the one given, so it was edited in between
    // and stays.
    repo().applyCollaborateCards(copyId, {}, {{removed.id, planned}, {withFile.id, at(-60)}});
    EXPECT_EQ(questions(copyId), QStringList{QStringLiteral("File (mine)")});
}

// Makes sure that a merge is stored and not just held in memory, by starting a new engine on the
// same data.
TEST_F(CollaboratorMergeTest, AMergedPullIsOnFileForTheNextStart)
{
    const QString copyId = repo().createSet(QStringLiteral("Copy"))->id;
    SetChanges copy;
    copy.originSharedId = QStringLiteral("origin-deck");
    copy.sharedMode = QStringLiteral("Collaborate");
    repo().updateSet(copyId, copy);
    FlashCard card = repo().addCardToSet(copyId, QStringLiteral("Cell"), QStringLiteral("a"));
    settle();

    FlashCard pulled = card;
    pulled.question = QStringLiteral("Cell (theirs)");
    pulled.updatedAt = at(10);
    FlashCard added = card;
    added.id = QStringLiteral("their-card");
    added.question = QStringLiteral("Gene");
    added.updatedAt = at(10);
    // The answer counts both kinds of change: one card with a new question and one card added.
    ASSERT_EQ(repo().applyCollaborateCards(copyId, {pulled, added}, {}), 2);
    settle();

    // The old engine is destroyed before the new one is made, so the two never work on the stored
    // data at the same time. No pull is applied after this point.
    engine.reset();
    engine = makeEngine(QStringLiteral("restarted"));
    start();
    EXPECT_EQ(questions(copyId),
              (QStringList{QStringLiteral("Cell (theirs)"), QStringLiteral("Gene")}));
}

} // namespace
} // namespace tavora::test
