/*
 * Runs the inbox service and the capture sheet against a repository fixture, with real preferences
 * and consent and a stub in place of the AI function. The service tests capture cards and follow
 * the returned ids back through the repository to see where they landed; recorded request bodies
 * show what the AI was asked, or that it was not asked. The clock is set by hand, so the month in
 * set names is predictable. The last two tests go through the sheet's own fields and its save
 * step.
 */
#include "capture_inbox_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "capture_sheet.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/services/ai_service_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::import {
namespace {

using test::await;
using test::StubAiFunction;

class CaptureInboxTest : public test::FlashRepositoryTest {
protected:
    // The base fixture comes first, because the repository and the clock belong to it. Consent is
    // granted here so that translations go through; one test declines it again.
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        clock().setNow(Timestamp::fromParts(2026, 3, 14, 10, 0));
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
        consent = std::make_unique<AiDataConsentService>(*preferences, clock(),
                                                         [] { return std::optional(u"user-1"_s); });
        await(consent->allow());
        ai = std::make_unique<AiService>(*preferences, clock(), *consent, function.call());
        inbox = std::make_unique<CaptureInboxService>(repo(), *ai, *preferences, clock());
    }

    Json lastRequest() const { return Json::parse(function.lastBody().toStdString()); }
    // "Capture/<folder>/<set>" of a card's set.
    QString placeOf(const CapturedCard& card)
    {
        // Goes from the set to its folder and on to that folder's parent, so it fits only sets
        // that lie two folders deep.
        const auto set = repo().getSetById(card.setId);
        const auto folder = repo().getFolderById(set->folderId.value_or(QString()));
        const auto root = repo().getFolderById(folder->parentId.value_or(QString()));
        return root->name + u'/' + folder->name + u'/' + set->name;
    }

    // Members are destroyed in reverse order, so the inbox goes before the services it refers to,
    // and those before the preferences and the stub.
    StubAiFunction function;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<AiDataConsentService> consent;
    std::unique_ptr<AiService> ai;
    std::unique_ptr<CaptureInboxService> inbox;
};

// The native language is DE and the reply detects ES: the request must carry DE with the trimmed
// text, while the folder follows ES, so mixing up the two languages would show.
TEST_F(CaptureInboxTest, AnEmptyBackIsTranslatedIntoTheNativeLanguageAndFiledByTheDetectedOne)
{
    preferences->setString(u"capture_native_lang"_s, u"DE"_s);
    function.replyJson(Json{{"text", "Hallo"}, {"detected_language", "ES"}});
    const CapturedCard card = await(inbox->capture({.front = u"  hola "_s}));
    EXPECT_EQ(lastRequest()["action"], "translate");
    EXPECT_EQ(lastRequest()["target_lang"], "DE");
    EXPECT_EQ(lastRequest()["text"], "hola");
    EXPECT_EQ(placeOf(card), u"Capture/Spanish/Vocabulary – Mar 2026"_s);
    EXPECT_EQ(card.folderName, u"Spanish"_s);
    const auto set = repo().getSetById(card.setId);
    EXPECT_EQ(set->cards[0].question, u"hola"_s);
    EXPECT_EQ(set->cards[0].answer, u"Hallo"_s);
    EXPECT_EQ(set->emoji, u"📖"_s);
    EXPECT_EQ(set->context, u"Auto-captured Vocabulary – Mar 2026"_s);
    const auto folder = repo().getFolderById(*set->folderId);
    EXPECT_EQ(folder->icon, u"🇪🇸"_s);
    EXPECT_TRUE(folder->isCaptureInbox);
    EXPECT_TRUE(repo().getFolderById(*folder->parentId)->isCaptureInbox);
}

TEST_F(CaptureInboxTest, ATypedBackIsFiledByTheLanguageTheSheetDetected)
{
    const CapturedCard spanish =
        await(inbox->capture({.front = u"perro"_s, .back = u"dog"_s, .detectedLanguage = u"es"_s}));
    // A typed back needs no translation, so the stub must have received nothing; lower-case "es"
    // still finds Spanish.
    EXPECT_TRUE(function.bodies().isEmpty());
    EXPECT_EQ(placeOf(spanish), u"Capture/Spanish/Vocabulary – Mar 2026"_s);
    // Nothing detected: the general folder, not a guess at English.
    const CapturedCard unknown = await(inbox->capture({.front = u"Ding"_s, .back = u"thing"_s}));
    EXPECT_EQ(placeOf(unknown), u"Capture/General/Vocabulary – Mar 2026"_s);
}

TEST_F(CaptureInboxTest, WithoutATranslationTheCardAsksForADefinition)
{
    // Declined consent means no request and no detected language, so the placeholder becomes the
    // answer and the card goes to General.
    await(consent->decline());
    const CapturedCard card = await(inbox->capture({.front = u"note"_s,
                                                    .sourceLabel = u"Mind Games"_s,
                                                    .type = CaptureSourceType::quickNote}));
    EXPECT_TRUE(function.bodies().isEmpty());
    EXPECT_EQ(placeOf(card), u"Capture/General/Quick Notes – Mar 2026"_s);
    EXPECT_EQ(repo().getSetById(card.setId)->cards[0].answer,
              u"— add definition —\n\nMind Games"_s);
    EXPECT_EQ(repo().getSetById(card.setId)->emoji, u"📝"_s);
}

TEST_F(CaptureInboxTest, CapturesShareTheirMonthSetAndANewMonthOrRootIsMadeWhenNeeded)
{
    const CapturedCard first =
        await(inbox->capture({.front = u"eins"_s, .back = u"one"_s, .detectedLanguage = u"DE"_s}));
    const CapturedCard second =
        await(inbox->capture({.front = u"zwei"_s, .back = u"two"_s, .detectedLanguage = u"DE"_s}));
    EXPECT_EQ(first.setId, second.setId);
    // Finding "zwei" at index 0 shows that a new card stands before the older ones.
    EXPECT_EQ(repo().getSetById(first.setId)->cards[0].question, u"zwei"_s);

    clock().setNow(Timestamp::fromParts(2026, 4, 1, 9, 0));
    const CapturedCard april = await(
        inbox->capture({.front = u"drei"_s, .back = u"three"_s, .detectedLanguage = u"DE"_s}));
    EXPECT_NE(april.setId, first.setId);
    EXPECT_EQ(repo().getSetById(april.setId)->folderId, repo().getSetById(first.setId)->folderId);

    // A renamed root keeps receiving; a deleted one is made again and remembered.
    const QString rootId = *preferences->getString(u"capture_inbox_root_folder_id"_s);
    repo().updateFolder(rootId, {.name = u"My inbox"_s});
    await(inbox->capture({.front = u"vier"_s, .back = u"four"_s, .detectedLanguage = u"DE"_s}));
    EXPECT_EQ(*preferences->getString(u"capture_inbox_root_folder_id"_s), rootId);
    // The stored id now leads to no folder, so the service builds a new root with its own language
    // folder and set. Its path starts with "Capture" again, not "My inbox", since a new root takes
    // the default name.
    repo().deleteFolder(rootId);
    const CapturedCard again =
        await(inbox->capture({.front = u"fünf"_s, .back = u"five"_s, .detectedLanguage = u"DE"_s}));
    const QString newRoot = *preferences->getString(u"capture_inbox_root_folder_id"_s);
    EXPECT_NE(newRoot, rootId);
    EXPECT_EQ(placeOf(again), u"Capture/German/Vocabulary – Apr 2026"_s);
}

// The chip must show ES from the reply, not the FR target, and saving must file the card under
// that same language.
TEST_F(CaptureInboxTest, TheSheetTranslatesIntoTheNativeLanguageAndShowsTheDetectedOne)
{
    preferences->setString(u"capture_native_lang"_s, u"FR"_s);
    function.replyJson(Json{{"text", "chien"}, {"detected_language", "ES"}});
    CaptureSheet sheet(*inbox, {});
    sheet.frontField()->setText(u"perro"_s);
    await(sheet.autoTranslate());
    EXPECT_EQ(lastRequest()["target_lang"], "FR");
    EXPECT_EQ(sheet.backField()->toPlainText(), u"chien"_s);
    EXPECT_EQ(sheet.languageChip()->text(), u"🇪🇸 Spanish"_s);

    await(sheet.save());
    ASSERT_TRUE(sheet.saved());
    EXPECT_EQ(sheet.saved()->folderName, u"Spanish"_s);
    EXPECT_EQ(CaptureSheet::savedMessage(*sheet.saved()),
              u"Card saved to Spanish › Vocabulary – Mar 2026"_s);
}

TEST_F(CaptureInboxTest, AFailedFilingIsShownAndSaveCanBePressedAgain)
{
    // Preferences below a plain file cannot be written: the root folder id cannot be kept.
    QFile blocker(dir.filePath(u"blocker"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a plain file as if it were a directory, so the service finds no stored
    // id, makes a root folder, cannot remember it and throws. The back is already typed, so
    // translation plays no part in the failure.
    Preferences unwritable(dir.filePath(u"blocker/prefs.ini"_s));
    CaptureInboxService failing(repo(), *ai, unwritable, clock());
    CaptureSheet sheet(failing, {.front = u"Haus"_s, .back = u"house"_s});
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    await(sheet.save());
    // After a failed save no card is reported, the busy state is over, and the button is enabled
    // with its usual text so the same input can be sent again.
    EXPECT_FALSE(sheet.saved());
    EXPECT_FALSE(sheet.isSaving());
    EXPECT_FALSE(sheet.errorLabel()->isHidden());
    EXPECT_EQ(sheet.errorLabel()->text(), CaptureSheet::failedMessage());
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    EXPECT_EQ(sheet.saveButton()->text(), u"Save card"_s);
}

} // namespace
} // namespace tavora::import
