/*
 * Checks what the tour does to documents and settings without an editor page: a real editor state
 * and library in a temporary folder, with the hooks replaced by lambdas that count calls, collect
 * messages and give a preset answer. open() has to come first, since it builds the state and then
 * the tour over it. startTour() awaits the tour's coroutine, so its results can be checked right
 * after. What follows from ending the tour through the service is not awaited, and such checks use
 * runUntil or drainEvents.
 */
#include "editor_tour.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "notes_editor_state.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/features/onboarding/app_tutorial_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace std::chrono_literals;
using namespace tavora::test;

// Written out instead of taken from EditorTour::kPracticeName, so a change of that constant does
// not pass unnoticed.
const QString kPracticeDocName = QStringLiteral("Tutorial practice");

// An editor over a library in a temporary documents folder, with a tour whose question is
// answered by `answer`.
class EditorTourTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    void open(std::optional<QString> documentId = std::nullopt)
    {
        state = std::make_unique<NotesEditorState>(library, settings, clock, std::nullopt,
                                                   std::move(documentId));
        await(state->start());
        // `small` and `answer` are read through `this` when a hook is called, so a test may change
        // them after open(). `touch` is copied into the hooks, so it must be set before open().
        EditorTour::Hooks hooks;
        hooks.smallScreen = [this] { return small; };
        hooks.confirm = [this]() -> QCoro::Task<bool> {
            // Counted before the answer is given, so a refusal counts as a question too.
            ++asked;
            co_return answer;
        };
        hooks.snack = [this](const QString& text) { snacks << text; };
        hooks.touchPlatform = touch;
        hooks.keyboardTip = [this] { ++tips; };
        tour = std::make_unique<EditorTour>(*state, service, std::move(hooks));
    }

    // Stores a document without opening it; its id can then be passed to open(). Without the step
    // of the clock, two documents made in a row could get the same id.
    DocumentMeta make(const QString& name)
    {
        clock.advance(5ms); // ids come from the time
        return await(library.create(std::nullopt, name, NotesEditorState::seedPages()));
    }

    // Sorted, so that expectations do not depend on the order of the editor's list. Duplicates
    // stay: two documents of one name appear twice.
    QStringList names() const
    {
        QStringList out;
        for (const DocumentMeta& meta : state->documents())
            out << meta.name;
        out.sort();
        return out;
    }

    // Moves the clock first, so that the practice document's id differs from those made before it.
    bool startTour(bool announce = true)
    {
        clock.advance(5ms);
        return await(tour->openTutorial(announce));
    }

    // The tour is declared after the state and so destroyed before it, which keeps its reference
    // valid to the end. The service, settings and library outlive both.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
    onboarding::AppTutorialService service;
    std::unique_ptr<NotesEditorState> state;
    std::unique_ptr<EditorTour> tour;
    bool small = false;
    bool answer = true;
    int asked = 0;
    bool touch = false;
    int tips = 0;
    QStringList snacks;
};

TEST_F(EditorTourTest, ConfirmedItSavesTheNoteAndStartsInAFreshPracticeDocument)
{
    const DocumentMeta notes = make(QStringLiteral("Biology"));
    open(notes.id);
    BlockNode* first = nullptr;
    // pages() is read-only, but the test has to change a block as its view would, hence the
    // const_cast. The loop runs on after a hit, and `!first` keeps the earliest text block.
    for (BlockNode& node : const_cast<DocumentPages&>(state->pages()).front().nodes)
        if (TextContent::of(node) && !first)
            first = &node;
    ASSERT_NE(first, nullptr);
    TextContent::of(*first)->setText(QStringLiteral("Cells"));
    // setText only changes the model; this call reports the change to the state. Nothing here
    // saves the note, so what the library holds later was written by starting the tour.
    state->onBlockTextChanged(first->id, QStringLiteral("Cells"));

    EXPECT_TRUE(startTour());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(service.running());
    EXPECT_EQ(service.index(), 0);
    ASSERT_TRUE(state->openDocumentId());
    EXPECT_NE(*state->openDocumentId(), notes.id);
    EXPECT_EQ(state->currentDocName(), kPracticeDocName);
    EXPECT_EQ(settings.getStringList(QString::fromLatin1(EditorTour::kPracticeIdsKey)),
              QStringList{*state->openDocumentId()});
    // The note was written before the practice document was opened.
    const auto stored = await(library.load(std::nullopt, notes.id));
    ASSERT_TRUE(stored);
    // It is enough that the word occurs somewhere in the encoded pages.
    EXPECT_TRUE(PersistenceService::encode(*stored).contains("Cells"));
}

TEST_F(EditorTourTest, CancelledOrOnASmallScreenNothingChanges)
{
    make(QStringLiteral("Biology"));
    open();
    // Kept from before both attempts, as neither may change the open document.
    const std::optional<QString> before = state->openDocumentId();
    answer = false;
    EXPECT_FALSE(startTour());
    EXPECT_EQ(asked, 1);
    small = true;
    answer = true;
    EXPECT_FALSE(startTour());
    EXPECT_EQ(asked, 1); // not even asked
    // One message from two attempts: cancelling says nothing, and only the small screen is
    // explained.
    EXPECT_EQ(snacks, QStringList{QString::fromUtf8(EditorTour::kSmallScreenText)});
    EXPECT_FALSE(service.running());
    EXPECT_EQ(state->openDocumentId(), before);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Biology")});
}

TEST_F(EditorTourTest, ReopeningRemovesOnlyThePracticeDocumentsItMade)
{
    // The user's own note of that name, made before any tour.
    const DocumentMeta own = make(kPracticeDocName);
    open(own.id);
    ASSERT_TRUE(startTour());
    const QString firstPractice = *state->openDocumentId();
    // The first tour is still running here, so this also covers a restart without an end in
    // between.
    ASSERT_TRUE(startTour());
    const QString secondPractice = *state->openDocumentId();
    EXPECT_NE(secondPractice, firstPractice);
    // A practice document the user renamed is theirs now.
    await(state->renameDocument(secondPractice, QStringLiteral("My experiments")));
    ASSERT_TRUE(startTour());
    const QString thirdPractice = *state->openDocumentId();

    QStringList ids;
    for (const DocumentMeta& meta : await(library.list(std::nullopt)))
        ids << meta.id;
    // Of the four documents made, only the first practice document is gone: the user's own was
    // never in the tour's list, the second was renamed, and the third is in use.
    EXPECT_TRUE(ids.contains(own.id));
    EXPECT_FALSE(ids.contains(firstPractice));
    EXPECT_TRUE(ids.contains(secondPractice));
    EXPECT_TRUE(ids.contains(thirdPractice));
    // The two equal names are the user's own note and the third practice document.
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("My experiments"), kPracticeDocName, kPracticeDocName}));
    // The renamed document has left the list as well, so it no longer counts as one the tour made.
    EXPECT_EQ(settings.getStringList(QString::fromLatin1(EditorTour::kPracticeIdsKey)),
              QStringList{thirdPractice});
}

TEST_F(EditorTourTest, TheFirstStartOpensTheTourOnceWithoutAsking)
{
    make(QStringLiteral("Biology"));
    open();
    await(tour->maybeShowFirstRunTutorial());
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(service.running());
    EXPECT_EQ(settings.getBool(QString::fromLatin1(EditorTour::kShownKey)), true);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Biology"), kPracticeDocName}));
    service.end();
    // The key is set by now, so this second call opens nothing.
    await(tour->maybeShowFirstRunTutorial());
    EXPECT_FALSE(service.running());
    EXPECT_EQ(names().size(), 2);
}

TEST_F(EditorTourTest, TheFirstStartOnASmallScreenLeavesTheTourForLater)
{
    open();
    small = true;
    await(tour->maybeShowFirstRunTutorial());
    EXPECT_FALSE(service.running());
    EXPECT_EQ(settings.getBool(QString::fromLatin1(EditorTour::kShownKey)), std::nullopt);
}

TEST_F(EditorTourTest, TheEndOfTheTourTakesItsPracticeDocumentAwayAndReturnsToTheNote)
{
    const DocumentMeta notes = make(QStringLiteral("Biology"));
    open(notes.id);
    ASSERT_TRUE(startTour());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Biology"), kPracticeDocName}));
    // Started again from the practice document: still one practice document.
    ASSERT_TRUE(startTour());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Biology"), kPracticeDocName}));

    service.end();
    // The service stops at once, but the document is removed later, so the names are polled.
    ASSERT_TRUE(runUntil([&] { return names() == QStringList{QStringLiteral("Biology")}; }));
    // The second start was made from a practice document, yet the tour returns to Biology: the
    // document to go back to is the one from before the first start.
    EXPECT_EQ(state->openDocumentId(), notes.id);
    EXPECT_TRUE(settings.getStringList(QString::fromLatin1(EditorTour::kPracticeIdsKey)).isEmpty());

    // A practice document renamed during the tour is the user's to keep.
    ASSERT_TRUE(startTour());
    await(state->renameDocument(*state->openDocumentId(), QStringLiteral("My experiments")));
    // From index 0, kStepCount - 1 calls reach the last step and one more ends the tour.
    for (int i = 0; i < onboarding::AppTutorialService::kStepCount; ++i)
        service.next();
    EXPECT_FALSE(service.running());
    // The test expects that nothing is deleted, so there is no condition to wait for; running the
    // pending events lets a wrong removal show itself.
    drainEvents();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Biology"), QStringLiteral("My experiments")}));
}

TEST_F(EditorTourTest, TheEditorsReportsMoveTheTourAndItEndsWithTheEditor)
{
    open();
    ASSERT_TRUE(startTour());
    // Leaves the welcome step for index 1, which waits for text.
    service.next();
    const QString blockId = *state->activeBlockId();
    TextContent::of(*state->findBlockById(blockId))->setText(QStringLiteral("   "));
    state->onBlockTextChanged(blockId, QStringLiteral("   "));
    EXPECT_EQ(service.index(), 1); // blanks are no text
    // Both the model and the report carry the new text. The tour moves on within the call, without
    // the event loop.
    TextContent::of(*state->findBlockById(blockId))->setText(QStringLiteral("Hi"));
    state->onBlockTextChanged(blockId, QStringLiteral("Hi"));
    EXPECT_EQ(service.index(), 2);
    // The service belongs to the fixture and lives on, so it can still be asked whether the tour
    // was ended.
    tour.reset();
    EXPECT_FALSE(service.running());
}

TEST_F(EditorTourTest, TheFloatingKeyboardTipComesOnceOnTouchPlatformsOnly)
{
    const QString key = QString::fromLatin1(EditorTour::kKeyboardTipKey);
    open();
    tour->maybeShowFloatingKeyboardTip();
    EXPECT_EQ(tips, 0);
    EXPECT_EQ(settings.getBool(key), std::nullopt); // a desktop never writes it
    // A new open() is needed because the running tour holds a copy of the old value. The settings
    // are the same ones, still without the key.
    touch = true;
    open();
    tour->maybeShowFloatingKeyboardTip();
    tour->maybeShowFloatingKeyboardTip();
    EXPECT_EQ(tips, 1);
    EXPECT_EQ(settings.getBool(key), true);
}

} // namespace
} // namespace tavora::notes
