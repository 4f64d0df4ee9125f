#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "src/shared/models/rich_text.h"

namespace tavora::notes {

class NotesEditorState;

// The editor commands that have keys. Key bindings, the palette's key labels and the keyboard
// shortcuts sheet all name commands from here, so they cannot disagree.
enum class EditorCommand {
    openCommandPalette,
    openFind,
    duplicateBlock,
    insertInlineMindmap,
    undo,
    redo,
    toggleNavigator,
    toggleInspector,
    bold,
    italic,
    underline,
    increaseFontSize,
    decreaseFontSize,
    heading1,
    heading2,
    bodyText,
    bulletList,
    numberedList,
    codeBlock,
    quote,
    divider,
    reminder,
    image,
    table,
    file,
    newPage,
    textBlock,
    textColor,
    highlight,
    background,
};

// One command with its argument: the colour of the three colour commands.
struct EditorAction {
    EditorCommand command;
    std::optional<Argb> color;
    bool operator==(const EditorAction&) const = default;
};

// One key binding: Ctrl stands where a Mac has the Command key, Alt for Option.
struct EditorKeyRow {
    QKeyCombination keys;
    EditorAction action;
};

// The editor's bindings in the order they are defined. No two rows share keys.
const QList<EditorKeyRow>& editorKeyTable();
// The binding of exactly these keys (see normalizedEditorKeys), or none.
std::optional<EditorAction> editorActionFor(QKeyCombination keys);
// The first binding of the command, or none.
std::optional<QKeyCombination> editorKeysFor(const EditorAction& action);
// A name for logs and tests, e.g. "textColor #fff44336".
QString editorActionName(const EditorAction& action);

// A pressed key as the table spells it: only Ctrl, Alt and Shift count; a shifted digit or
// "+"/"_" reported by its symbol becomes the key that carries it (US layout); keypad keys
// and bare keys give none.
std::optional<QKeyCombination> normalizedEditorKeys(int key, Qt::KeyboardModifiers modifiers);

// "Ctrl+Shift+H": the label of a binding in the palette.
QString editorKeysLabel(QKeyCombination keys);
// The key caps of a binding in the order pressed: "Ctrl", "Alt", "Shift", then the key.
QStringList editorKeyCaps(QKeyCombination keys);

// What the screen contributes to the commands: the parts that need widgets.
struct EditorCommandHooks {
    std::function<void()> toggleInspector;
    std::function<void()> insertImage;
    std::function<void()> insertFile;
};
// Runs the command on the state; a screen command without its hook does nothing.
void runEditorAction(NotesEditorState& state, const EditorAction& action,
                     const EditorCommandHooks& hooks);

// One row of the keyboard shortcuts sheet.
struct ShortcutSheetRow {
    QString section;
    QString label;
    QKeyCombination keys;
};
// The sheet's 20 rows in section order, each with the keys of its command's first binding.
QList<ShortcutSheetRow> shortcutSheetRows();

} // namespace tavora::notes
