/*
 * Drives the whole editor page with synthetic mouse and key events and checks that the guided tour
 * follows them, through the step index, the bubble's text and the rectangle cut out or ringed. A
 * test first builds a page, then polls with runUntil wherever the page reacts through the event
 * loop. The tour service belongs to the fixture and is only handed to the page, so a test can read
 * the step or end the tour directly. Library and settings work in a temporary folder, so a test
 * counts as a first start unless it writes the shown key before opening the page.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "../canvas/block_chrome.h"
#include "../canvas/canvas_area.h"
#include "../canvas/text_block_view.h"
#include "canvas_frame.h"
#include "editor_tour.h"
#include "ink_controls.h"
#include "notes_editor_page.h"
#include "notes_editor_state.h"
#include "notes_editor_symbols_host.h"
#include "notes_editor_tour_host.h"
#include "panels/command_palette.h"
#include "panels/editor_toolbar.h"
#include "panels/symbol_palette.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/onboarding/app_tutorial_bubble.h"
#include "src/features/onboarding/app_tutorial_overlay.h"
#include "src/features/onboarding/app_tutorial_service.h"
#include "src/features/onboarding/overlay_painter.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/widgets/dialogs.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;
using onboarding::AppTutorialService;

// The editor screen with the window's tour, 1200 by 800, on a large screen.
class EditorTourPageTest : public ::testing::Test {
protected:
    // The library and the settings are built earlier with only the path; the folder itself is made
    // here, before a page is opened on it.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    void openPage()
    {
        auto* state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
        page = std::make_unique<NotesEditorPage>(
            state, NotesEditorPage::Options{.onBack = [] {},
                                            .createNew = true,
                                            .tutorial = &service,
                                            .smallScreen = [] { return false; }});
        page->resize(1200, 800);
        page->show();
        ASSERT_TRUE(runUntil([&] { return page->isReady(); }));
    }

    // Gives the first text block in the canvas order. The cast yields null for other kinds of
    // block, which are passed over. Null also comes back before the canvas exists, so callers poll
    // or check the result.
    canvas::TextBlockView* firstText() const
    {
        if (!page->canvasArea())
            return nullptr;
        for (canvas::BlockChrome* chrome : page->canvasArea()->chromes())
            if (auto* view = qobject_cast<canvas::TextBlockView*>(chrome->view()))
                return view;
        return nullptr;
    }

    onboarding::AppTutorialBubble* bubble() const { return page->tour().overlay()->bubble(); }
    const onboarding::OverlayPainter::Scene& scene() const
    {
        return page->tour().overlay()->painter()->scene();
    }
    // The rectangle of a view in the page's coordinates.
    QRectF rectOf(const QWidget* view) const
    {
        // mapTo needs the page to be an ancestor of the view. Both sides of a comparison with
        // scene().spot are then in page coordinates.
        return QRectF(QPointF(view->mapTo(page.get(), QPoint(0, 0))), QSizeF(view->size()));
    }
    // The index counts from 0 while the bubble counts from 1, so atStep(0) goes with "1 of 14". A
    // stopped tour matches no step, whatever its index.
    bool atStep(int index) const { return service.running() && service.index() == index; }
    void pressNext() { QTest::mouseClick(bubble()->nextButton(), Qt::LeftButton); }
    void pressSkip() { QTest::mouseClick(bubble()->skipButton(), Qt::LeftButton); }
    // A dialog that is hidden but still a child of the page does not count, so null means that no
    // dialog is visible.
    DialogCard* shownDialog() const
    {
        for (DialogCard* dialog : page->findChildren<DialogCard*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // The order of these members matters: docs is built from dir, and the library and settings
    // from the members above them. The page comes last so that it is destroyed first, while the
    // service, settings and library it uses still exist.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
    AppTutorialService service;
    std::unique_ptr<NotesEditorPage> page;
};

// Nothing has written the shown key, so the tour starts by itself. Steps 1 to 8 are passed by
// doing what they ask for, the others with the bubble's button.
TEST_F(EditorTourPageTest, TheFirstStartWalksThroughEveryStepToTheEnd)
{
    openPage();
    ASSERT_TRUE(runUntil([&] { return atStep(0); }));
    EXPECT_EQ(page->state().document().currentDocName(), QStringLiteral("Tutorial practice"));
    ASSERT_TRUE(runUntil([&] { return bubble()->isVisible(); }));
    EXPECT_EQ(bubble()->header()->text(), QStringLiteral("1 of 14  ·  Welcome to Mirel' Notes"));
    EXPECT_TRUE(scene().dimBg);
    // No spot together with dimming means that the whole page is dark and nothing is cut out.
    EXPECT_FALSE(scene().spot);
    pressNext();

    // Write anywhere: the page area is cut out; blanks are not enough.
    ASSERT_TRUE(atStep(1));
    EXPECT_EQ(scene().spot, rectOf(page->canvasFrame()));
    canvas::TextBlockView* view = nullptr;
    // The block's view may appear later than the step, so the lambda stores the pointer as soon as
    // there is one.
    ASSERT_TRUE(runUntil([&] { return (view = firstText()) != nullptr; }));
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("  "));
    EXPECT_TRUE(atStep(1));
    QTest::keyClicks(view->editor(), QStringLiteral("Cells"));
    ASSERT_TRUE(runUntil([&] { return atStep(2); }));

    // The insert menu: a ring only, then a pick from the list that a slash opens.
    EXPECT_FALSE(scene().dimBg);
    EXPECT_EQ(scene().spot, rectOf(page->canvasFrame()));
    // Return first, so that the slash stands on an empty line. The slash moves the tour to step 3
    // at once, while the palette and its focus have to be waited for.
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("/"));
    ASSERT_TRUE(atStep(3));
    CommandPalette* palette = nullptr;
    ASSERT_TRUE(runUntil([&] {
        palette = page->commandPalette();
        return palette && palette->searchField()->hasFocus();
    }));
    // A heading of an empty line changes nothing; a table is a block the page gains.
    QTest::keyClicks(palette->searchField(), QStringLiteral("spreadsheet"));
    // A single entry is listed, so Return can pick nothing else. The search word differs from the
    // title, "Table", which is found all the same.
    ASSERT_EQ(palette->listedTitles(), QStringList{QStringLiteral("Table")});
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return atStep(4); }));

    // The symbols button, then a symbol into the text.
    QAbstractButton* symbols = page->inkActions()->symbolsButton();
    // The ring need not have moved yet when the index changes, so its rectangle is polled; the
    // same goes for the pen and the handles below.
    ASSERT_TRUE(runUntil([&] { return scene().spot == rectOf(symbols); }));
    QTest::mouseClick(symbols, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return atStep(5); }));
    ASSERT_TRUE(runUntil([&] { return page->symbols().palette() != nullptr; }));
    // The view is looked up again instead of using the pointer taken before the table was
    // inserted. Focusing it gives the symbol a caret to go to.
    view = firstText();
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::mouseClick(page->symbols().palette()->palette()->keys().first(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return atStep(6); }));
    QAbstractButton* pen = page->inkActions()->penButton();
    ASSERT_TRUE(runUntil([&] { return scene().spot == rectOf(pen); }));
    QTest::mouseClick(pen, Qt::LeftButton);
    ASSERT_TRUE(atStep(7));
    QAbstractButton* handles = page->canvasArea()->handlesChip();
    ASSERT_TRUE(runUntil([&] { return scene().spot == rectOf(handles); }));
    QTest::mouseClick(handles, Qt::LeftButton);
    ASSERT_TRUE(atStep(8));

    // Neither dimming nor ring while it waits for the command palette.
    EXPECT_FALSE(page->tour().overlay()->painter()->isVisible());
    QTest::mouseClick(page->editorToolbar()->button(QStringLiteral("commands")), Qt::LeftButton);
    ASSERT_TRUE(atStep(9));
    ASSERT_TRUE(runUntil([&] { return page->commandPalette() != nullptr; }));
    // The palette has to be gone before the toolbar steps. Closing it leaves the tour at step 9,
    // where the loop below begins.
    QTest::keyClick(page->commandPalette()->searchField(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !page->commandPalette(); }));

    EXPECT_EQ(scene().spot, rectOf(page->toolbar()));
    // Next is pressed at 9, 10, 11 and 12, which leads to 13. The variable only counts along; the
    // check after the loop proves that the service kept pace.
    for (int step = 9; step < 13; ++step) {
        EXPECT_EQ(bubble()->nextButton()->text(), QStringLiteral("Next")) << step;
        if (step == 12) { // "Import & export" rings the export button
            QWidget* exports = page->editorToolbar()->button(QStringLiteral("export"));
            ASSERT_NE(exports, nullptr);
            ASSERT_TRUE(runUntil([&] { return scene().spot == rectOf(exports); }));
        }
        pressNext();
    }
    ASSERT_TRUE(atStep(13));
    // Index 13 is the last of the 14 steps, so the same button now ends the tour instead of moving
    // it. Bubble and painter are hidden at once, without running the event loop.
    EXPECT_EQ(bubble()->nextButton()->text(), QStringLiteral("Finish"));
    pressNext();
    EXPECT_FALSE(service.running());
    EXPECT_FALSE(bubble()->isVisible());
    EXPECT_FALSE(page->tour().overlay()->painter()->isVisible());
}

TEST_F(EditorTourPageTest, TheTourButtonAsksFirstAndKeepsOnePracticeDocument)
{
    // Written before the page opens, so the tour does not start by itself and the button is the
    // only way in.
    settings.setBool(QString::fromLatin1(EditorTour::kShownKey), true);
    openPage();
    EXPECT_FALSE(service.running());
    QToolButton* button = page->editorToolbar()->button(QStringLiteral("tutorial"));
    ASSERT_NE(button, nullptr);
    // The second round shows that a tour can be started again after one has ended, and that it
    // brings no second practice document.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(button, Qt::LeftButton);
        DialogCard* dialog = nullptr;
        ASSERT_TRUE(runUntil([&] { return (dialog = shownDialog()) != nullptr; }));
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(EditorTour::kConfirmTitle)));
        // This text holds curly quotes, so it has to be decoded as UTF-8; Latin-1 would garble
        // them and the comparison would fail.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(EditorTour::kConfirmText)));
        QPushButton* start = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Start tutorial"))
                start = b;
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
        ASSERT_TRUE(runUntil([&] { return atStep(0); }));
        service.end();
        // The old dialog must be gone before the next round, or shownDialog() could return it in
        // place of the new one.
        ASSERT_TRUE(runUntil([&] { return shownDialog() == nullptr; }));
    }
    int practice = 0;
    for (const DocumentMeta& meta : page->state().document().documents())
        practice += meta.name == QStringLiteral("Tutorial practice") ? 1 : 0;
    // Two tours have run, so a count of 2 would mean that the first one's document was kept.
    EXPECT_EQ(practice, 1);
}

TEST_F(EditorTourPageTest, SmallScreensOfferNoTour)
{
    // Built by hand because openPage() always answers that the screen is large.
    auto* state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
    page = std::make_unique<NotesEditorPage>(
        state, NotesEditorPage::Options{.onBack = [] {},
                                        .createNew = true,
                                        .tutorial = &service,
                                        .smallScreen = [] { return true; }});
    page->resize(1200, 800);
    page->show();
    ASSERT_TRUE(runUntil([&] { return page->isReady(); }));
    // Gives a tour that was queued by mistake the chance to start before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->editorToolbar()->button(QStringLiteral("tutorial")), nullptr);
    EXPECT_FALSE(service.running());
    // The key stays unwritten, so the first-run tour is still due on a larger screen.
    EXPECT_EQ(settings.getBool(QString::fromLatin1(EditorTour::kShownKey)), std::nullopt);
}

} // namespace
} // namespace tavora::notes
