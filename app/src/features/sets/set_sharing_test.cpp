// Sharing a set with a second user of the local backend, working on it together and taking
// the share back from the set's analytics.

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "collaborate_sync.h"
#include "set_analytics_page.h"
#include "set_sharing.h"
#include "share_flow.h"
#include "src/core/preferences.h"
#include "src/shared/data/analytics_service.h"
#include "src/shared/data/sync_device_fixture.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::sets {
namespace {

using tavora::test::await;
using tavora::test::runUntil;
using tavora::test::SyncDevice;

const QString kPassword = QStringLiteral("pass-word-1");
const QString kAlice = QStringLiteral("alice@example.com");
// No device signs up with this address, so it stands for a recipient without an account.
const QString kNobody = QStringLiteral("nobody@example.com");

// Gives each test its own devices, one per user, which meet only through the backend. The test
// body owns the devices, while the fixture keeps their folders and plain pointers to them. Locals
// of the body are destroyed before the fixture, so a device's folder outlasts the device.
class SetSharingTest : public tavora::test::BackendClientTestBase {
protected:
    std::unique_ptr<SyncDevice> device(const QString& email)
    {
        auto folder = std::make_unique<QTemporaryDir>();
        const AppPaths devicePaths = AppPaths::under(folder->path());
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the device.
        EXPECT_TRUE(devicePaths.ensureExist());
        folders.push_back(std::move(folder));
        // The device is named by the part before the @ sign, so Alice's is called "alice".
        auto made = std::make_unique<SyncDevice>(email.section(u'@', 0, 0), devicePaths, settings);
        await(made->engine.client->signUp(email, kPassword));
        // A plain pointer for tick(); the caller must keep the returned device alive for as long
        // as it calls tick().
        devices.push_back(made.get());
        return made;
    }

    // Later edits carry later times on every device.
    void tick()
    {
        // The clocks move together by 10 seconds. Moving just one would make that device's edits
        // look newer than edits made afterwards on another.
        for (SyncDevice* d : devices)
            d->clock().advance(std::chrono::seconds(10));
    }

    // Alice's pushed set "Biology" with the given cards.
    QString aliceSet(SyncDevice& a, const QStringList& questions)
    {
        a.start();
        const QString id = a.repo().createSet(QStringLiteral("Biology"))->id;
        for (const QString& question : questions)
            a.repo().addCardToSet(id, question, QStringLiteral("answer"));
        a.idle();
        // The run comes after the cards are added, so the deck and its cards are at the backend
        // before a test shares it by the returned id.
        a.runSync();
        return id;
    }

    // The questions are sorted, so comparisons do not depend on the order in which cards arrived.
    // A missing set gives an empty list rather than a crash.
    static QStringList questions(SyncDevice& d, const QString& setId)
    {
        QStringList list;
        if (const auto set = d.repo().getSetById(setId))
            for (const FlashCard& card : set->cards)
                list << card.question;
        list.sort();
        return list;
    }

    // The set must exist, since it is dereferenced unchecked. A missing question fails the test
    // and yields an empty id.
    static QString cardId(SyncDevice& d, const QString& setId, const QString& question)
    {
        for (const FlashCard& card : d.repo().getSetById(setId)->cards)
            if (card.question == question)
                return card.id;
        ADD_FAILURE() << "no card " << question.toStdString();
        return {};
    }

    // The result holds references to the device's repository and sync, so the device must outlive
    // it.
    SetSharing sharingOf(SyncDevice& d) { return SetSharing(d.repo(), d.sync(), settings.siteUrl); }

    // The open (not yet answered) overlay of that name, once it shows.
    template <typename T>
    T* openOverlay(QWidget& window, const QString& name)
    {
        // Polls until a visible overlay of that type and name is found. Answered ones are passed
        // over, because a test may open the same dialog several times in one window and an earlier
        // one may still be among its children. On a timeout the result is null, which is why
        // callers assert on it before use.
        T* found = nullptr;
        EXPECT_TRUE(runUntil([&] {
            for (T* overlay : window.findChildren<T*>())
                if (overlay->objectName() == name && overlay->isVisible() && !overlay->isDone())
                    found = overlay;
            return found != nullptr;
        })) << name.toStdString();
        return found;
    }

    // Runs one share of the set; `done` turns true when it has ended.
    static QCoro::Task<> startShare(ShareFlow& flow, QString setId, bool* done)
    {
        // A QCoro task starts running when it is called, so the caller gets control back once the
        // flow first waits for the user. The flow and the flag behind `done` must live until the
        // share has ended.
        auto running = flow.run(std::move(setId), {});
        co_await running;
        *done = true;
    }

    // Clicks the tile named after the mode, for example "shareMode_View". A failed assertion here
    // leaves only this helper and not the test, so the test then fails at its next wait as well.
    void pickMode(QWidget& window, const QString& mode)
    {
        QPushButton* tile = nullptr;
        ASSERT_TRUE(runUntil([&] {
            // Sheets from earlier shares in the same window are skipped; their tiles have the same
            // names.
            for (Sheet* sheet : window.findChildren<Sheet*>())
                if (!sheet->isDone())
                    tile = sheet->findChild<QPushButton*>(QStringLiteral("shareMode_") + mode);
            return tile != nullptr;
        }));
        tile->click();
    }

    // Matches the whole button text and gives null when no button has it.
    static QPushButton* buttonOf(QWidget* overlay, const QString& text)
    {
        for (QPushButton* button : overlay->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<SyncDevice*> devices;
};

// Shares one deck with an existing and with an unknown address and compares what the sender sees,
// then checks from Bob's side and in the analytics that only one share really exists.
TEST_F(SetSharingTest, AnEmailShareAnswersAlikeWhetherOrNotTheAddressHasAnAccount)
{
    auto a = device(kAlice);
    auto b = device(tavora::test::kBob);
    const QString deck = aliceSet(*a, {QStringLiteral("Cell")});
    SetSharing sharing = sharingOf(*a);

    // The leading blanks show that the address is trimmed before it is looked up.
    const ShareOutcome known = await(sharing.shareByEmail(
        deck, QStringLiteral("View"), QStringLiteral("  ") + tavora::test::kBob));
    const ShareOutcome unknown = await(sharing.shareByEmail(deck, QStringLiteral("View"), kNobody));
    for (const ShareOutcome* outcome : {&known, &unknown}) {
        EXPECT_TRUE(outcome->shared);
        EXPECT_TRUE(outcome->message.isEmpty());
        EXPECT_EQ(outcome->link, QStringLiteral("https://tavora.test/set/") + deck);
        EXPECT_FALSE(outcome->note.contains(QStringLiteral("not found")));
    }
    // Swaps the address for a placeholder. The two titles differ only in the address they name, so
    // after the swap they must be equal, and the same goes for the notes.
    const auto anonymous = [](QString text, const QString& address) {
        return text.replace(address, QStringLiteral("<address>"));
    };
    EXPECT_EQ(anonymous(known.title, tavora::test::kBob), anonymous(unknown.title, kNobody));
    EXPECT_EQ(anonymous(known.note, tavora::test::kBob), anonymous(unknown.note, kNobody));

    const auto set = a->repo().getSetById(deck);
    EXPECT_EQ(set->sharedMode, QStringLiteral("View"));
    // Alice's set was not received from anyone, so the deck it names as its origin is itself.
    EXPECT_EQ(set->originSharedId, deck);
    EXPECT_TRUE(set->isActiveSharer);

    // Sharing with oneself is refused with a message, whereas the blank address below ends without
    // a share and its message is not looked at.
    const ShareOutcome self = await(sharing.shareByEmail(deck, QStringLiteral("View"), kAlice));
    EXPECT_FALSE(self.shared);
    EXPECT_FALSE(self.message.isEmpty());
    EXPECT_FALSE(
        await(sharing.shareByEmail(deck, QStringLiteral("View"), QStringLiteral("  "))).shared);

    // Only the known address got a share.
    b->start();
    await(b->repo().loadSharedSetsFromCloud());
    ASSERT_EQ(b->repo().sharedSets().size(), 1);
    // Bob sees the mode in lower case although Alice's own set keeps "View".
    EXPECT_EQ(b->repo().sharedSets()[0]->sharedMode, QStringLiteral("view"));
    const DeckAnalyticsData data =
        await(a->engine.context.service<AnalyticsService>().fetchDeckAnalytics(deck));
    // One and not two: the share with the unknown address left nothing at the backend, although it
    // was reported as done.
    EXPECT_EQ(data.countByMode(QStringLiteral("view")), 1);
}

// Follows a link from creation to acceptance: the refused mode first, then the token taken out of
// the link, the pending entry in the analytics and finally Bob as a holder.
TEST_F(SetSharingTest, AnInvitationLinkIsAcceptedByTheOtherUser)
{
    auto a = device(kAlice);
    auto b = device(tavora::test::kBob);
    const QString deck = aliceSet(*a, {QStringLiteral("Cell"), QStringLiteral("Gene")});
    SetSharing sharing = sharingOf(*a);

    const ShareOutcome refused = await(sharing.shareByLink(deck, QStringLiteral("Collaborate")));
    EXPECT_FALSE(refused.shared);
    EXPECT_EQ(refused.message,
              QStringLiteral("Link sharing is disabled for collaborate. Please share via email."));
    // The refusal came before anything was recorded, so the set still has no mode.
    EXPECT_FALSE(a->repo().getSetById(deck)->sharedMode.has_value());

    const ShareOutcome link = await(sharing.shareByLink(deck, QStringLiteral("Share")));
    ASSERT_TRUE(link.shared);
    EXPECT_EQ(link.title, QStringLiteral("Invitation link ready"));
    const QUrl url(link.link);
    EXPECT_EQ(url.path(), QStringLiteral("/set/") + deck);
    // The token is taken out of the query fully decoded, because acceptShareInvitation() gets the
    // token itself and not its form in the URL.
    const QString token =
        QUrlQuery(url).queryItemValue(QStringLiteral("invite_token"), QUrl::FullyDecoded);
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(a->repo().getSetById(deck)->sharedMode, QStringLiteral("Share"));

    // Not accepted yet: the analytics show a pending receiver.
    AnalyticsService& analytics = a->engine.context.service<AnalyticsService>();
    const auto pending = await(analytics.fetchDeckAnalytics(deck)).byMode(QStringLiteral("share"));
    ASSERT_EQ(pending.size(), 1);
    // The invitation already counts as a share, but with no receiver until someone accepts it.
    EXPECT_FALSE(pending[0].receiverId.has_value());

    // Bob needs nothing but the token: he has loaded no shared sets, and the accepted set arrives
    // with both its cards.
    const auto accepted = await(b->sync().acceptShareInvitation(token));
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->originSharedId, deck);
    EXPECT_EQ(accepted->cards.size(), 2);
    // The link stays open for others; Bob now holds a share of his own.
    const auto holders = await(analytics.fetchDeckAnalytics(deck)).byMode(QStringLiteral("share"));
    // Looks for Bob among the entries instead of counting them, since the open invitation may be
    // listed beside his share.
    EXPECT_TRUE(std::any_of(holders.cbegin(), holders.cend(), [&](const ShareReceiver& r) {
        return r.receiverId == b->sync().userId() && r.receiverEmail == tavora::test::kBob;
    }));
}

// Takes a collaboration through its whole life: Alice shares, Bob makes his copy, one edit travels
// each way, and after the access is removed an edit stays where it was made.
TEST_F(SetSharingTest, CollaboratorsEditBothWaysUntilTheOwnerRemovesAccessFromTheAnalytics)
{
    auto a = device(kAlice);
    auto b = device(tavora::test::kBob);
    const QString deck = aliceSet(*a, {QStringLiteral("Cell"), QStringLiteral("Gene")});
    ASSERT_TRUE(
        await(sharingOf(*a).shareByEmail(deck, QStringLiteral("Collaborate"), tavora::test::kBob))
            .shared);
    a->runSync();

    // Bob opens the set shared with him: his own copy of the deck, filled by his sync run.
    b->start();
    await(b->repo().loadSharedSetsFromCloud());
    ASSERT_EQ(b->repo().sharedSets().size(), 1);
    // This is the id of the set Bob received. The copy made from it is a set of its own, and the
    // id of that copy is used from here on.
    const QString received = b->repo().sharedSets()[0]->id;
    const auto made = SetSharing::collaborativeCopy(b->repo(), received);
    ASSERT_TRUE(made);
    const QString copy = made->id;
    // Asking again gives the same copy, found by its deck. Asking with the copy's own id gives
    // none, because that set is already Bob's, so there is still one copy in all.
    EXPECT_EQ(SetSharing::collaborativeCopy(b->repo(), received)->id, copy);
    EXPECT_FALSE(SetSharing::collaborativeCopy(b->repo(), copy));
    EXPECT_EQ(b->repo().collaborativeCopies().size(), 1);
    b->idle();
    b->runSync();
    // collaborativeCopy() makes the copy without cards; both questions come from the sync run just
    // before.
    ASSERT_EQ(questions(*b, copy), (QStringList{"Cell", "Gene"}));

    tick();
    b->repo().updateCard(copy, cardId(*b, copy, QStringLiteral("Cell")), QStringLiteral("Cell (B)"),
                         QStringLiteral("answer"));
    b->idle();
    // Bob's run must come before Alice's: his sends the edit to the deck, and hers then fetches
    // it. The opposite order would leave her with the old "Cell" until her next run.
    b->runSync();
    a->runSync();
    EXPECT_EQ(questions(*a, deck), (QStringList{"Cell (B)", "Gene"}));

    tick();
    a->repo().addCardToSet(deck, QStringLiteral("Enzyme"), QStringLiteral("answer"));
    a->idle();
    a->runSync();
    b->runSync();
    // The list is sorted, so "Enzyme" stands between the other two although it was added last.
    EXPECT_EQ(questions(*b, copy), (QStringList{"Cell (B)", "Enzyme", "Gene"}));

    // Alice takes the share back from the set's analytics.
    a->engine.context.preferences().setBool(QStringLiteral("tv_warn_remove_access"), true);
    SetAnalyticsPage page(deck, a->repo(), a->engine.context.service<AnalyticsService>(),
                          a->engine.context.preferences(), {});
    // The page loads its data in the background, so its receivers can be read only once loading
    // has ended.
    ASSERT_TRUE(tavora::test::runUntil([&] { return !page.isLoading(); }));
    const auto collaborators = page.data().byMode(QStringLiteral("collaborate"));
    ASSERT_EQ(collaborators.size(), 1);
    EXPECT_EQ(collaborators[0].receiverEmail, tavora::test::kBob);
    EXPECT_TRUE(await(page.revoke(collaborators[0])));
    // The page's own data has dropped Bob without the test loading it again.
    EXPECT_EQ(page.data().countByMode(QStringLiteral("collaborate")), 0);

    // Bob keeps his copy, but his edits no longer reach Alice's deck.
    tick();
    b->repo().updateCard(copy, cardId(*b, copy, QStringLiteral("Gene")), QStringLiteral("Gene (B)"),
                         QStringLiteral("answer"));
    b->idle();
    b->runSync();
    a->runSync();
    // The steps are those that carried "Cell (B)" to Alice earlier. With the access gone, her card
    // stays "Gene" while Bob's copy shows "Gene (B)".
    EXPECT_EQ(questions(*a, deck), (QStringList{"Cell (B)", "Enzyme", "Gene"}));
    EXPECT_EQ(questions(*b, copy), (QStringList{"Cell (B)", "Enzyme", "Gene (B)"}));
}

// Drives CollaborateSync directly and checks the counts of each run: a first fill, a card from
// elsewhere, a removal, a card made locally, a deck that cannot be read and a run while signed
// out.
TEST_F(SetSharingTest, ACollaborationRunPushesPullsAndCountsWhatItMerged)
{
    auto a = device(kAlice);
    auto b = device(tavora::test::kBob);
    const QString deck = aliceSet(*a, {QStringLiteral("Cell"), QStringLiteral("Gene")});
    ASSERT_TRUE(
        await(sharingOf(*a).shareByEmail(deck, QStringLiteral("Collaborate"), tavora::test::kBob))
            .shared);
    b->start();
    await(b->repo().loadSharedSetsFromCloud());
    ASSERT_EQ(b->repo().sharedSets().size(), 1);
    const QString copy =
        SetSharing::collaborativeCopy(b->repo(), b->repo().sharedSets()[0]->id)->id;
    b->idle();
    // Each runner works on one device, so a change passes from Bob to Alice only when his run is
    // followed by hers.
    CollaborateSync bobs(b->repo(), &b->sync());
    CollaborateSync alices(a->repo(), &a->sync());

    // The copy takes every card of the deck (its own sync run may have begun the same).
    CollaborateRunReport report = await(bobs.run(copy));
    ASSERT_TRUE(report.succeeded()) << report.error.value_or(QString()).toStdString();
    // Only the sum is fixed. If the copy's own sync has already brought cards in, they count as
    // updated instead of added, but both ways it makes 2.
    EXPECT_EQ(report.added + report.updated, 2);
    EXPECT_EQ(report.removed, 0);
    EXPECT_EQ(questions(*b, copy), (QStringList{"Cell", "Gene"}));
    b->idle();

    // A card another collaborator wrote into the deck arrives as new; nothing goes back.
    FlashCard written;
    // The id is made here so that the same card can be deleted from the deck by its id further
    // down.
    written.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    written.question = QStringLiteral("Enzyme");
    written.answer = QStringLiteral("answer");
    // Sent straight to the deck, past Alice's repository. Her local set does not hold the card,
    // which lets it pass for one written by a third person.
    await(a->sync().pushCardChanges({written}, deck));
    report = await(bobs.run(copy));
    ASSERT_TRUE(report.succeeded());
    EXPECT_EQ(report.pushed, 0);
    EXPECT_EQ(report.added, 1);
    // "Cell" and "Gene" count as updated although their text is the same, so the number covers
    // cards the copy already had and not just changed ones.
    EXPECT_EQ(report.updated, 2);
    EXPECT_EQ(report.removed, 0);
    EXPECT_EQ(questions(*b, copy), (QStringList{"Cell", "Enzyme", "Gene"}));
    // Only the new and updated cards are named here; the zeros for pushed and removed do not
    // appear in the text.
    EXPECT_EQ(CollaborateSync::completeText(report),
              QStringLiteral("Collaborate sync complete: 1 new, 2 updated."));

    // A card removed from the deck leaves the copy.
    ASSERT_TRUE(await(a->sync().deleteCardCollaborate(written.id, deck)));
    report = await(bobs.run(copy));
    ASSERT_TRUE(report.succeeded());
    // "Enzyme" was in the copy and is no longer in the deck, so the run takes it out locally as
    // well.
    EXPECT_EQ(report.removed, 1);
    EXPECT_EQ(questions(*b, copy), (QStringList{"Cell", "Gene"}));

    // A card made here reaches the deck, and the owner's run brings it to his set.
    tick();
    b->repo().addCardToSet(copy, QStringLiteral("Ribosome"), QStringLiteral("answer"));
    // No sync run is started by the test in between: this run itself has to send "Ribosome" to the
    // deck, and it must not mistake the card for one removed there.
    report = await(bobs.run(copy));
    ASSERT_TRUE(report.succeeded());
    EXPECT_EQ(questions(*b, copy), (QStringList{"Cell", "Gene", "Ribosome"}));
    report = await(alices.run(deck));
    ASSERT_TRUE(report.succeeded());
    // The deck now holds Cell, Gene and Ribosome. The first two are already in Alice's set, and
    // the sum is 3 however the run splits them.
    EXPECT_EQ(report.added + report.updated, 3);
    EXPECT_EQ(questions(*a, deck), (QStringList{"Cell", "Gene", "Ribosome"}));

    // A deck that cannot be read fails the run and leaves the cards alone.
    const QString lost = b->repo().createSet(QStringLiteral("Lost"))->id;
    b->repo().addCardToSet(lost, QStringLiteral("Kept"), QStringLiteral("answer"));
    SetChanges changes;
    changes.sharedMode = QStringLiteral("Collaborate");
    // A freshly made id, so the set claims to belong to a deck that nobody has pushed.
    changes.originSharedId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    b->repo().updateSet(lost, changes);
    report = await(bobs.run(lost));
    // The run did start, so it reports an error. Without a sign-in, as checked at the end, it
    // reports neither a run nor an error.
    EXPECT_TRUE(report.ran);
    ASSERT_TRUE(report.error.has_value());
    EXPECT_FALSE(report.succeeded());
    // An unreadable deck must not be taken for an empty one, or the run would remove "Kept" as a
    // card missing from the deck.
    EXPECT_EQ(questions(*b, lost), QStringList{"Kept"});

    // Signed out, a run does nothing at all.
    await(b->engine.client->signOut(SignOutScope::local));
    report = await(bobs.run(copy));
    EXPECT_FALSE(report.ran);
    EXPECT_FALSE(report.error.has_value());
}

// Checks the text for a manual sync from the card counts before and after it.
TEST(CollaborateSyncTextTest, ManualSummary)
{
    // From 3 to 5 cards, the text reports the difference of 2 as added.
    EXPECT_EQ(CollaborateSync::manualSummary(3, 5),
              QStringLiteral("✓ Sync complete!\nLocal: 3 cards → Cloud: 5 cards\n"
                             "+2 cards added from cloud"));
    // With 5 before and 5 or 3 after, nothing was added, so both read "Already in sync"; a drop is
    // not shown as a negative number.
    for (const auto& [before, after] : {std::pair{5, 5}, std::pair{5, 3}})
        EXPECT_EQ(CollaborateSync::manualSummary(before, after),
                  QStringLiteral("✓ Sync complete!\nLocal: %1 cards → Cloud: %2 cards\n"
                                 "Already in sync")
                      .arg(before)
                      .arg(after));
}

// Plays the user in the real dialogs: one share cancelled at the question of how, then one by link
// up to the closing of the dialog.
TEST_F(SetSharingTest, TheShareFlowAsksHowThenShowsAndCopiesTheLink)
{
    auto a = device(kAlice);
    const QString deck = aliceSet(*a, {QStringLiteral("Cell")});
    a->engine.context.preferences().setBool(QStringLiteral("tv_warn_share_link"), true);
    QWidget window;
    window.resize(900, 700);
    // The window is the parent and deletes the host, so the pointer kept here needs no cleanup.
    auto* snacks = new SnackBarHost(&window, a->clock());
    window.show();
    ShareFlow flow(&window, a->repo(), a->sync(), settings.siteUrl,
                   a->engine.context.preferences());

    // Cancelling the question ends the share.
    bool ended = false;
    // The task is kept in a variable while the test clicks through the dialogs, and `ended` tells
    // when the flow is through.
    auto first = startShare(flow, deck, &ended);
    pickMode(window, QStringLiteral("View"));
    auto* method = openOverlay<DialogCard>(window, QStringLiteral("shareMethodDialog"));
    ASSERT_TRUE(method);
    QStringList subtitles;
    for (QLabel* label : method->findChildren<QLabel*>(QStringLiteral("shareMethodSubtitle")))
        subtitles << label->text();
    // Fixes the order as well as the wording: the link comes first, then the e-mail.
    EXPECT_EQ(subtitles, (QStringList{QStringLiteral("Anyone with the link"),
                                      QStringLiteral("Enter recipient's email")}));
    ASSERT_TRUE(method->findChild<QPushButton*>(QStringLiteral("shareMethod_link")));
    ASSERT_TRUE(method->findChild<QPushButton*>(QStringLiteral("shareMethod_email")));
    ASSERT_TRUE(buttonOf(method, QStringLiteral("Cancel")));
    buttonOf(method, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(runUntil([&] { return ended; }));
    // Choosing a mode alone writes nothing; the set gets one only when a share has succeeded.
    EXPECT_FALSE(a->repo().getSetById(deck)->sharedMode.has_value());

    // A link: shown, already copied, and copied again with a word of thanks.
    ended = false;
    auto second = startShare(flow, deck, &ended);
    pickMode(window, QStringLiteral("View"));
    method = openOverlay<DialogCard>(window, QStringLiteral("shareMethodDialog"));
    ASSERT_TRUE(method);
    method->findChild<QPushButton*>(QStringLiteral("shareMethod_link"))->click();
    auto* shown = openOverlay<DialogCard>(window, QStringLiteral("shareLinkDialog"));
    ASSERT_TRUE(shown);
    const QString link = shown->findChild<QLineEdit*>(QStringLiteral("shareLink"))->text();
    EXPECT_TRUE(link.contains(QStringLiteral("/set/") + deck + QStringLiteral("?invite_token=")));
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("Invitation link ready"));
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("shareCopyState"))->text(),
              QStringLiteral("Copied to clipboard."));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    // The link was copied when the dialog opened. Without clearing the clipboard, the check after
    // the click would pass even if the button did nothing.
    QGuiApplication::clipboard()->clear();
    buttonOf(shown, QStringLiteral("Copy link"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    ASSERT_TRUE(runUntil([&] { return snacks->isVisible(); }));
    EXPECT_EQ(snacks->textLabel()->text(), QStringLiteral("Link copied"));
    // Copying leaves the dialog open; only Done ends it and with it the share.
    EXPECT_FALSE(shown->isDone());
    buttonOf(shown, QStringLiteral("Done"))->click();
    ASSERT_TRUE(runUntil([&] { return ended; }));
    EXPECT_EQ(a->repo().getSetById(deck)->sharedMode, QStringLiteral("View"));
}

// Publishes the same deck several times: refused for its content, then allowed after an edit and a
// confirmation, taken back, and offered again without the confirmation box.
TEST_F(SetSharingTest, PublishingASetWithABlockedPhraseIsRefusedWithTheReason)
{
    auto a = device(kAlice);
    const QString deck = aliceSet(*a, {QStringLiteral("Cell")});
    const QString cardId = a->repo().getSetById(deck)->cards.first().id;
    QWidget window;
    window.resize(900, 700);
    new SnackBarHost(&window, a->clock());
    window.show();
    ShareFlow flow(&window, a->repo(), a->sync(), settings.siteUrl,
                   a->engine.context.preferences());
    // Keeps the tasks of all shares started in this test, since the lambdas that start them return
    // before the shares have ended.
    std::vector<QCoro::Task<>> runs;
    bool ended = false;
    // Starts a share, picks Publish, and returns the title and message of the refusal, having
    // closed the dialog and waited for the flow to end.
    const auto titleOfPublishDialog = [&] {
        ended = false;
        runs.push_back(startShare(flow, deck, &ended));
        pickMode(window, QStringLiteral("Publish"));
        auto* told = openOverlay<DialogCard>(window, QStringLiteral("infoDialog"));
        EXPECT_TRUE(told);
        // A fatal assertion cannot be used in a lambda that returns a value, so a missing dialog
        // gives two empty texts and the comparisons by the caller fail.
        if (!told)
            return std::pair{QString(), QString()};
        // The texts are copied before the click on OK, after which the dialog may no longer be
        // there.
        const std::pair texts{told->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                              told->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text()};
        buttonOf(told, QStringLiteral("OK"))->click();
        EXPECT_TRUE(runUntil([&] { return ended; }));
        return texts;
    };

    // The edits carry later times than the pushed card, so a sync in between keeps them.
    tick();
    // Question and answer are harmless. The phrase stands in the string list passed last and is
    // written with a hyphen, so the check has to look beyond the two main texts and past the
    // punctuation.
    a->repo().updateCard(deck, cardId, QStringLiteral("Cell"), QStringLiteral("answer"),
                         std::nullopt, QStringList{QStringLiteral("kill-yourself")});
    const auto [title, message] = titleOfPublishDialog();
    EXPECT_EQ(title, QStringLiteral("This deck cannot be published"));
    EXPECT_EQ(message, QStringLiteral("One or more cards conflict with the Community Guidelines."
                                      "\n\nYou can keep using it privately, or edit the "
                                      "content before publishing."));
    EXPECT_FALSE(a->repo().getSetById(deck)->isPublic);

    // A clean set passes the check.
    tick();
    // The blocked words sit inside this text too, but behind an "s" that makes the first a
    // different word. A plain substring search would refuse it, so the match has to respect where
    // words begin.
    a->repo().updateCard(deck, cardId, QStringLiteral("Cell"), QStringLiteral("answer"),
                         std::nullopt, QStringList{QStringLiteral("skill yourself")});
    // A clean set asks to publish; the rights must be confirmed once.
    const auto publishDialog = [&] {
        // Reset before each start, or the value left by the previous share would end the next wait
        // at once.
        ended = false;
        runs.push_back(startShare(flow, deck, &ended));
        pickMode(window, QStringLiteral("Publish"));
        return openOverlay<DialogCard>(window, QStringLiteral("consentDialog"));
    };
    auto* asked = publishDialog();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("Publish to everyone?"));
    auto* rights = asked->findChild<QCheckBox*>(QStringLiteral("consentBox"));
    ASSERT_TRUE(rights);
    QPushButton* publish = buttonOf(asked, QStringLiteral("Publish"));
    // The button stays disabled until the box is ticked, so the rights cannot be skipped.
    EXPECT_FALSE(publish->isEnabled());
    rights->click();
    EXPECT_TRUE(publish->isEnabled());
    publish->click();
    EXPECT_TRUE(runUntil([&] { return ended; }));
    EXPECT_TRUE(a->repo().getSetById(deck)->isPublic);
    // The consent is kept in the preferences, which is why the second publishing below shows no
    // box.
    EXPECT_EQ(a->engine.context.preferences().getBool(QStringLiteral("publish_rights_accepted")),
              true);

    // Unpublished at once; published again without the checkbox.
    ended = false;
    // Picking Publish on a public set takes it back without opening a dialog, so the test only
    // waits for the end.
    runs.push_back(startShare(flow, deck, &ended));
    pickMode(window, QStringLiteral("Publish"));
    EXPECT_TRUE(runUntil([&] { return ended; }));
    EXPECT_FALSE(a->repo().getSetById(deck)->isPublic);
    asked = publishDialog();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(asked->findChild<QCheckBox*>(QStringLiteral("consentBox")));
    buttonOf(asked, QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(runUntil([&] { return ended; }));
    // Although the rights are already accepted, publishing still asks each time here, and Cancel
    // leaves the set private.
    EXPECT_FALSE(a->repo().getSetById(deck)->isPublic);
}

// Bob passes his collaborating copy of Alice's deck on to Carol. His unsynced card must be in the
// deck by then, his copy must go on collaborating, and Carol must end up with Alice's deck.
TEST_F(SetSharingTest, AReceivedCollaborateCopyIsSyncedBeforeItIsSharedAgain)
{
    auto a = device(kAlice);
    auto b = device(tavora::test::kBob);
    auto c = device(QStringLiteral("carol@example.com"));
    const QString deck = aliceSet(*a, {QStringLiteral("Cell")});
    ASSERT_TRUE(
        await(sharingOf(*a).shareByEmail(deck, QStringLiteral("Collaborate"), tavora::test::kBob))
            .shared);
    b->start();
    await(b->repo().loadSharedSetsFromCloud());
    const QString copy =
        SetSharing::collaborativeCopy(b->repo(), b->repo().sharedSets()[0]->id)->id;
    b->idle();
    tick();
    // Added locally, and the test starts no sync run for it, so the share flow has to bring it to
    // the deck.
    b->repo().addCardToSet(copy, QStringLiteral("Ribosome"), QStringLiteral("answer"));

    QWidget window;
    window.resize(900, 700);
    auto* snacks = new SnackBarHost(&window, b->clock());
    window.show();
    ShareFlow flow(&window, b->repo(), b->sync(), settings.siteUrl,
                   b->engine.context.preferences());
    bool ended = false;
    auto sharing = startShare(flow, copy, &ended);
    // A received copy is not offered for collaboration.
    pickMode(window, QStringLiteral("View"));
    auto* method = openOverlay<DialogCard>(window, QStringLiteral("shareMethodDialog"));
    ASSERT_TRUE(method);
    method->findChild<QPushButton*>(QStringLiteral("shareMethod_email"))->click();
    auto* asking = openOverlay<PromptDialog>(window, QStringLiteral("promptDialog"));
    ASSERT_TRUE(asking);
    // The address is typed into the prompt as a user would do it, and confirming it sends the
    // share.
    asking->field()->setText(QStringLiteral("carol@example.com"));
    asking->confirmButton()->click();
    auto* shown = openOverlay<DialogCard>(window, QStringLiteral("shareLinkDialog"));
    ASSERT_TRUE(shown);
    // The copy's own run came first and said how it went.
    ASSERT_TRUE(snacks->isVisible());
    // Only the beginning is compared, because the counts that follow depend on what the run found
    // to merge.
    EXPECT_TRUE(
        snacks->textLabel()->text().startsWith(QStringLiteral("Collaborate sync complete: ")))
        << snacks->textLabel()->text().toStdString();
    buttonOf(shown, QStringLiteral("Done"))->click();
    ASSERT_TRUE(runUntil([&] { return ended; }));

    // Passing the copy on did not change what it is to Bob: it still collaborates.
    EXPECT_EQ(b->repo().getSetById(copy)->sharedMode, QStringLiteral("Collaborate"));
    // The origin is still Alice's deck: for a received copy, recordShare() marks the user as a
    // sharer and leaves mode and origin alone.
    EXPECT_EQ(b->repo().getSetById(copy)->originSharedId, deck);
    EXPECT_EQ(b->repo().collaborativeCopies().size(), 1);

    // The card made in the copy reached the deck before Carol's share named it.
    const QList<FlashCard> inDeck = await(a->sync().pullCollaborateChanges(deck));
    QStringList names;
    for (const FlashCard& card : inDeck)
        names << card.question;
    names.sort();
    // Read from the backend through Alice's account, so it shows the deck itself and not Bob's
    // local copy.
    EXPECT_EQ(names, (QStringList{"Cell", "Ribosome"}));
    c->start();
    await(c->repo().loadSharedSetsFromCloud());
    ASSERT_EQ(c->repo().sharedSets().size(), 1);
    // What Carol received names Alice's deck and not Bob's copy, since a copy is shared under the
    // deck it came from.
    EXPECT_EQ(c->repo().sharedSets()[0]->originSharedId, deck);
}

// Makes a set from two of three cards and checks its name, the order, and that the cards are new
// ones.
TEST_F(SetSharingTest, SelectedCardsBecomeANewSetInTheirOrder)
{
    auto a = device(kAlice);
    const QString deck =
        aliceSet(*a, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    const auto source = a->repo().getSetById(deck);
    // The ids and the expected questions are collected in the same pass. The set of ids has no
    // order of its own, so the order can come only from the source.
    QSet<QString> picked;
    QStringList expected;
    for (const FlashCard& card : source->cards)
        if (card.question != u"Two") {
            picked.insert(card.id);
            expected << card.question;
        }
    SetSharing sharing = sharingOf(*a);
    const auto made = sharing.makeSetFromCards(deck, picked);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Shared Biology"));
    QStringList got;
    for (const FlashCard& card : made->cards) {
        got << card.question;
        // The new cards have ids of their own and start as neutral, so learning them does not
        // touch the originals.
        EXPECT_FALSE(picked.contains(card.id));
        EXPECT_EQ(card.status, CardStatus::neutral);
    }
    EXPECT_EQ(got, expected);
    // An id that matches no card gives null instead of an empty set.
    EXPECT_FALSE(sharing.makeSetFromCards(deck, {QStringLiteral("none")}));
}

} // namespace
} // namespace tavora::sets
