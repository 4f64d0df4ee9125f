#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "block_chrome.h"
#include "canvas_area.h"
#include "src/core/clock.h"
#include "src/features/notes/editor/notes_editor_page.h"
#include "src/features/notes/editor/notes_editor_state.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes::canvas {

// The editor screen of a new note over a real document library, for block views that must
// save and undo through the editor.
class EditorPageFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Opens the screen at the given size; false when it never became ready.
    bool openPage(int width, int height)
    {
        state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
        page = std::make_unique<NotesEditorPage>(
            state, NotesEditorPage::Options{.onBack = [] {}, .createNew = true});
        page->resize(width, height);
        page->show();
        return tavora::test::runUntil([&] { return page->isReady(); });
    }

    // Lets the autosave run and waits until it has written everything.
    bool savedNow()
    {
        clock.advance(EditorDocument::kAutosaveDelay);
        return tavora::test::runUntil(
            [&] { return !state->document().isSaving() && !state->document().isDirty(); });
    }

    // The page's first view of the given class, or null.
    template <class View>
    View* findView() const
    {
        for (BlockChrome* chrome : page->canvasArea()->chromes())
            if (auto* found = qobject_cast<View*>(chrome->view()))
                return found;
        return nullptr;
    }

    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
    NotesEditorState* state = nullptr; // owned by the page
    std::unique_ptr<NotesEditorPage> page;
};

} // namespace tavora::notes::canvas
