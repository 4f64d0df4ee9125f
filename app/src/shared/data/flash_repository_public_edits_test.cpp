// Edits of a public set that the backend would refuse for their content, and what a refused
// push leaves in the library.

#include <functional>

#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/public_content_moderation_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

// Checks that a phrase not allowed in public stops an edit before it changes anything, and that a
// push the backend refused does not cost the user those edits. The fixture offers a harmless set
// to publish and a private one holding the phrase. Local refusals arrive as PublicContentRefusal
// from the edit itself. Refusals by the backend are recorded with markSyncRefused after a push,
// and both installCloudLibrary and publishSet act on that mark.
const QString kPublicEditPhrase = u"buy followers"_s;

// Both members point to the repository's own sets, so an edit made through the repository shows in
// them, and assigning to what they point to changes the library.
class PublicEditsTest : public FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        target = repo().createSet(u"Cells"_s);
        repo().addCardToSet(target->id, u"Membrane"_s, u"Lipids"_s);
        source = repo().createSet(u"Drafts"_s);
        // A private set may hold anything.
        repo().addCardToSet(source->id, kPublicEditPhrase, u"spam"_s);
        // Lets the saves of the setup finish, so that they do not run into the tests.
        settle();
    }

    // Looks the card up at the time of the call. New cards go on top, so after an addition this is
    // a different card, and the set must not be empty.
    QString targetCard() const { return target->cards.first().id; }
    QSet<QString> sourceCards() const { return {source->cards.first().id}; }

    std::shared_ptr<FlashSet> target;
    std::shared_ptr<FlashSet> source;
};

TEST_F(PublicEditsTest, EditsThatWriteAPhraseIntoAPublicSetAreRefusedAndSaveNothing)
{
    // The title message covers the name and the tags. Questions, answers and picture labels fall
    // under the cards message, whichever operation brings them in.
    const QString title = kSetTitleConflictMessage.toString();
    const QString cards = kSetCardsConflictMessage.toString();
    struct Case {
        const char* name;
        std::function<void()> edit;
        QString message;
    };
    const auto renamed = [](const QString& name) {
        SetChanges changes;
        changes.name = name;
        return changes;
    };
    const Case cases[] = {
        {"rename", [&] { repo().updateSet(target->id, renamed(kPublicEditPhrase)); }, title},
        {"tags",
         [&] {
             SetChanges changes;
             changes.tags = QStringList{u"biology"_s, kPublicEditPhrase};
             repo().updateSet(target->id, changes);
         },
         title},
        {"new card", [&] { repo().addCardToSet(target->id, u"q"_s, kPublicEditPhrase); }, cards},
        {"import of three, one with a phrase",
         [&] {
             // Just the second of three records has the phrase, yet the import is refused as a
             // whole: the comparison with the earlier state would fail if the first or third had
             // been added.
             repo().addCardsToSet({{u"a"_s, u"1"_s}, {u"b"_s, kPublicEditPhrase}, {u"c"_s, u"3"_s}},
                                  target->id);
         },
         cards},
        {"card edit",
         [&] { repo().updateCard(target->id, targetCard(), u"Membrane"_s, kPublicEditPhrase); },
         cards},
        {"labelled picture",
         [&] {
             CardAttachment picture{.path = u"/tmp/p.png"_s, .label = kPublicEditPhrase};
             repo().updateCard(target->id, targetCard(), u"Membrane"_s, u"Lipids"_s,
                               QList<CardAttachment>{picture});
         },
         cards},
        {"copy in", [&] { repo().copyCards(sourceCards(), source->id, target->id); }, cards},
        {"move in", [&] { repo().moveCards(sourceCards(), source->id, target->id); }, cards},
    };

    // Private, every edit goes through; a public copy of the same library refuses each.
    for (const bool isPublic : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (isPublic ? " (public)" : " (private)"));
            // Publishing changes the set and saves it, so it comes before the snapshots and the
            // counter that the edit is measured against.
            await(repo().publishSet(target->id, isPublic));
            settle();
            // These are copies of the values. The pointers alone would follow the edit and compare
            // equal to themselves.
            const FlashSet before = *target;
            const FlashSet sourceBefore = *source;
            const quint64 saves = repo().saveRequests();
            if (isPublic) {
                try {
                    c.edit();
                    ADD_FAILURE() << "not refused";
                } catch (const PublicContentRefusal& refusal) {
                    EXPECT_EQ(refusal.message(), c.message);
                }
                EXPECT_EQ(*target, before);
                // The source is compared as well, because a refused move must not have taken the
                // card out of it already.
                EXPECT_EQ(*source, sourceBefore);
                EXPECT_EQ(repo().saveRequests(), saves);
            } else {
                // The same edit on a private set has to change something and request a save.
                // Otherwise the public half could pass with an edit that does nothing.
                c.edit();
                EXPECT_NE(*target, before);
                EXPECT_GT(repo().saveRequests(), saves);
                // Back to the library the next case starts from.
                *target = before;
                *source = sourceBefore;
                // Assigning through the pointers requests no save, so the restored library is
                // saved here.
                repo().saveAndNotify();
            }
        }
    }
}

TEST_F(PublicEditsTest, EditsThatLeaveTheCheckedTextsAloneGoThroughOnAPublicSet)
{
    await(repo().publishSet(target->id, true));
    SetChanges recoloured;
    // The name is given but is the one the set already has, so this counts as an edit that leaves
    // the title alone.
    recoloured.name = target->name;
    recoloured.color = 0xFF112233;
    repo().updateSet(target->id, recoloured);
    repo().updateCard(target->id, targetCard(), u"Plasma membrane"_s, u"Lipids"_s);
    repo().updateCardStatus(target->id, targetCard(), CardStatus::good);
    repo().addCardToSet(target->id, u"Wall"_s, u"Cellulose"_s);
    EXPECT_EQ(target->color, 0xFF112233u);
    EXPECT_EQ(target->cards.size(), 2);
    // Wall was added on top, which moves the edited card to the end of the list.
    EXPECT_EQ(target->cards.last().question, u"Plasma membrane"_s);
}

// A load after a run whose push the backend refused for one set: lastPushAt is later than
// every card, so without the mark the cards the backend never took look deleted elsewhere.
TEST_F(PublicEditsTest, ALoadKeepsTheEditsOfASetWhosePushWasRefused)
{
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "not marked");
        const auto pub = repo().createSet(u"Public"_s);
        repo().addCardToSet(pub->id, u"kept"_s, u"a"_s);
        const auto other = repo().createSet(u"Other"_s);
        const QString moved = repo().addCardToSet(other->id, u"moved"_s, u"b"_s).id;
        // These copies stand for what the backend still has: taken before the edits, they lack new
        // and show moved in its old set.
        const FlashSet cloudPub = *pub;
        const FlashSet cloudOther = *other;

        clock().advance(std::chrono::seconds(1));
        repo().addCardToSet(pub->id, u"new"_s, u"c"_s);
        repo().moveCards({moved}, other->id, pub->id);
        clock().advance(std::chrono::seconds(1));
        // In seconds from the start, the edits happen at 1 and the push is recorded at 2. Both
        // cards are thus older than the push, although the backend did not take them.
        repo().markPushed({pub->id, other->id}, clock().now());
        if (marked) {
            repo().markSyncRefused(pub->id, kSetCardsConflictMessage.toString(), *pub);
            EXPECT_TRUE(repo().isRefusedUnchanged(*pub));
            EXPECT_EQ(repo().syncRefusal(pub->id), kSetCardsConflictMessage.toString());
        }

        // Without the mark the cloud's view wins: new is missing there and goes, and moved returns
        // to its old set. With the mark the public set keeps all three, and moved is not put back
        // a second time.
        repo().installCloudLibrary({}, {cloudPub, cloudOther});
        QStringList held;
        for (const FlashCard& card : repo().getSetById(pub->id)->cards)
            held << card.question;
        // Sorted, because the test is about which cards are held and not about their order.
        held.sort();
        QStringList left;
        for (const FlashCard& card : repo().getSetById(other->id)->cards)
            left << card.question;
        if (marked) {
            EXPECT_EQ(held, (QStringList{u"kept"_s, u"moved"_s, u"new"_s}));
            EXPECT_TRUE(left.isEmpty());
            // An edit since the refusal is pushed again; clearing takes the mark away.
            repo().addCardToSet(pub->id, u"later"_s, u"d"_s);
            // The mark compares the set with the copy given when it was refused, so one more card
            // is enough to make it worth pushing again.
            EXPECT_FALSE(repo().isRefusedUnchanged(*repo().getSetById(pub->id)));
            repo().clearSyncRefusal(pub->id);
            EXPECT_FALSE(repo().syncRefusal(pub->id));
        } else {
            EXPECT_EQ(held, QStringList{u"kept"_s});
            EXPECT_EQ(left, QStringList{u"moved"_s});
        }
        // Both sets are removed so that the next round starts without them.
        await(repo().deleteSet(pub->id));
        await(repo().deleteSet(other->id));
    }
}

// The direct write stamps the row as new as the set, and the push would then skip the edit
// the backend refused; going private with the push carries it.
TEST_F(PublicEditsTest, ASetWhosePushWasRefusedGoesPrivateWithItsNextPush)
{
    backend().user = u"user-1"_s;
    // The round without a mark comes first, as the loop itself does not clear the mark it sets.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "not refused");
        await(repo().publishSet(target->id, true));
        if (refused)
            repo().markSyncRefused(target->id, kSetTitleConflictMessage.toString(), *target);
        // Publishing while signed in calls the backend too, so the list is emptied to leave just
        // the calls made by going private.
        backend().calls.clear();
        const int requests = backend().syncRequests;
        await(repo().publishSet(target->id, false));
        EXPECT_FALSE(target->isPublic);
        // A sync is requested in both rounds. With a refusal it is the one way the change reaches
        // the backend, since the direct call is left out.
        EXPECT_GT(backend().syncRequests, requests);
        EXPECT_EQ(backend().calls.contains(u"setPublished:"_s + target->id + u",false"_s),
                  !refused);
    }
}

} // namespace
} // namespace tavora::test
