#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "command_palette_model.h"
#include "editor_commands.h"

namespace tavora::notes {

class NotesEditorState;

// An "open" command of the App (a folder, set, note or mind map) offered in the palette.
struct PaletteNavCommand {
    QString title;
    QString icon;
    QStringList keywords;
    std::function<void()> action;
};

// What the editor screen adds to the state's commands. An entry whose hook is missing is
// not listed.
struct PaletteScreen {
    EditorCommandHooks commands; // inspector, image, file
    bool readingMode = false;
    std::function<void()> toggleReadingMode;
    std::function<void()> showKeyboardShortcuts;
    std::function<void()> renameCurrentDocument;
    std::function<void()> deleteCurrentDocument;
    // The guided tour; none where the screen is too small for it.
    std::function<void()> openTutorial;
    std::function<QList<PaletteNavCommand>()> navigationCommands;
    std::function<void()> sharePdf;
    std::function<void()> exportPdf;
    std::function<void()> exportBundle;
    std::function<void()> exportMarkdown;
    QString exportMarkdownTitle; // the window's language; empty: English
    std::function<void()> exportWord;
    std::function<void()> importDocument;
    std::function<void()> designStudySite;
};

// The editor palette's entries in their fixed order; titles follow the state at this moment,
// actions act on the state at the moment they run.
QList<CommandEntry> buildCommandEntries(NotesEditorState& state, const PaletteScreen& screen);

} // namespace tavora::notes
