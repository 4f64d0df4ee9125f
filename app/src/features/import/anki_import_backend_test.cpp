// The Anki import command end to end: a package picked by the user becomes a set that is
// still there after a restart and reaches a second device through the local backend.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "anki_import_command.h"
#include "anki_package_fixture.h"
#include "fake_file_chooser.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/sync_device_fixture.h"
#include "src/shared/widgets/snack_bar.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

// Devices made here share `settings` and the account. What tells them apart is their paths:
// reusing a device's paths stands for a restart, new paths stand for another device.
class AnkiImportBackendTest : public AccountDataTest {
protected:
    // `signUp` is true for the account's first sign-in only; the restarted laptop and the phone
    // pass false. The device comes back signed in but not started, so callers run start() before
    // they build a home state on it.
    std::unique_ptr<SyncDevice> device(const QString& name, const AppPaths& devicePaths,
                                       bool signUp)
    {
        auto made = std::make_unique<SyncDevice>(name, devicePaths, settings);
        made->signIn(kAda, kAccountPassword, signUp);
        return made;
    }

    // Gives the first set with exactly this name, or null, so the caller asserts the result before
    // it reads the id.
    static std::shared_ptr<FlashSet> setNamed(FlashRepository& repo, const QString& name)
    {
        for (const auto& set : repo.sets())
            if (set->name == name)
                return set;
        return nullptr;
    }
};

TEST_F(AnkiImportBackendTest, AnImportedDeckSurvivesARestartAndReachesASecondDevice)
{
    QTemporaryDir work;
    // The blanks inside the file name check the trimming: the base name " French verbs " has to
    // become the set name "French verbs" looked up below.
    const QString package = work.filePath(u" French verbs .apkg"_s);
    writeAnkiPackage(package, {.notes = {{u"être"_s, u"to be<br>(irregular)"_s},
                                         {u"<b>chat</b>"_s, u"cat<img src=\"chat.png\">"_s}},
                               .media = {{u"chat.png"_s, pngBytes()}}});

    const AppPaths laptopPaths = newDevicePaths();
    auto laptop = device(u"laptop"_s, laptopPaths, true);
    laptop->start();
    auto home = makeHomeState(laptop->engine.context);
    QWidget window;
    // The command finds its snack bar host through the anchor, so the host has to exist on
    // `window` before the command runs.
    SnackBarHost snacks(&window, laptop->clock());
    FakeFileChooser chooser;
    chooser.file = package;
    QStringList opened;
    await(import::importAnkiCommand({.anchor = &window,
                                     .home = *home,
                                     .repository = laptop->repo(),
                                     .chooser = chooser,
                                     .tempRoot = laptopPaths.temp,
                                     .openSet = [&](const QString& id) { opened << id; }}));
    EXPECT_EQ(chooser.filters, QStringList{u"Anki decks (*.apkg)"_s});
    ASSERT_NE(snacks.queue().current(), nullptr);
    EXPECT_EQ(snacks.queue().current()->message.text, u"2 cards imported from Anki"_s);
    const auto set = setNamed(laptop->repo(), u"French verbs"_s);
    ASSERT_TRUE(set);
    // One entry shows that openSet ran once, and with the id of the set named after the file.
    EXPECT_EQ(opened, QStringList{set->id});
    // Syncing before the teardown means the phone's copy need not wait for the restarted laptop to
    // upload it.
    laptop->runSync();

    // A restart reads the library file again.
    const QString setId = set->id;
    // The home state was built on the laptop's context, so it goes first.
    home.reset();
    laptop.reset();
    auto restarted = device(u"laptop"_s, laptopPaths, false);
    restarted->start();
    const auto kept = restarted->repo().getSetById(setId);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->cards.size(), 2);

    // New paths give the phone no library of its own, so a set found there has come through the
    // backend.
    auto phone = device(u"phone"_s, newDevicePaths(), false);
    phone->start();
    auto phoneHome = makeHomeState(phone->engine.context);
    std::shared_ptr<FlashSet> synced;
    ASSERT_TRUE(runUntil(
        [&] {
            // A set seen before both of its cards does not end the wait; the condition asks for
            // the home state to be ready and for 2 cards.
            synced = phoneHome->isReady() ? phoneHome->getSetById(setId) : nullptr;
            return synced && synced->cards.size() == 2;
        },
        std::chrono::seconds(20)));
    QStringList texts;
    for (const FlashCard& card : synced->cards)
        texts << card.question + u'|' + card.answer;
    // Sorting keeps the check independent of the order in which the cards arrive; "chat" sorts
    // before "être".
    texts.sort();
    EXPECT_EQ(texts, (QStringList{u"chat|cat"_s, u"être|to be\n(irregular)"_s}));
    for (const FlashCard& card : synced->cards) {
        if (card.question == u"chat"_s) {
            ASSERT_EQ(card.attachments.size(), 1);
            // The picture stood in the note's second field, which is the answer side.
            EXPECT_EQ(card.attachments[0].side, AttachmentSide::answer);
            EXPECT_TRUE(card.attachments[0].storageKey.has_value());
        }
    }
}

TEST_F(AnkiImportBackendTest, EmptyAndBrokenPackagesEndInASnackBarAndMakeNoSet)
{
    QTemporaryDir work;
    const QString package = work.filePath(u"deck.apkg"_s);
    auto laptop = device(u"laptop"_s, newDevicePaths(), true);
    laptop->start();
    auto home = makeHomeState(laptop->engine.context);
    QWidget window;
    SnackBarHost snacks(&window, laptop->clock());
    FakeFileChooser chooser;
    // Compared once at the end, so it covers the three runs together.
    const qsizetype before = laptop->repo().sets().size();
    // Returns the text of the snack bar showing after the command has ended, or an empty string
    // when there is none.
    const auto run = [&] {
        await(import::importAnkiCommand({.anchor = &window,
                                         .home = *home,
                                         .repository = laptop->repo(),
                                         .chooser = chooser,
                                         .tempRoot = laptop->engine.context.paths().temp,
                                         .openSet = {}}));
        const auto* current = snacks.queue().current();
        return current ? current->message.text : QString();
    };
    // Nothing chosen: nothing happens.
    EXPECT_EQ(run(), QString());

    chooser.file = package;
    // Both fields come to nothing: the sound is not in the package and the lone line break is
    // trimmed away. The note gives no card, and the command stops before it creates a set.
    writeAnkiPackage(package, {.notes = {{u"[sound:none.mp3]"_s, u"<br>"_s}}});
    EXPECT_EQ(run(), u"No cards found in the Anki file."_s);
    // The old message is taken away so that the next run() cannot read it again.
    snacks.dismissCurrent();

    // An empty entry name leaves the collection out, so the importer throws and the command puts
    // its own prefix before the message.
    writeAnkiPackage(package, {.collectionEntry = QString()});
    EXPECT_EQ(run(), u"Anki import failed: No Anki database found inside the .apkg file."_s);
    EXPECT_EQ(laptop->repo().sets().size(), before);
}

} // namespace
} // namespace tavora::test
