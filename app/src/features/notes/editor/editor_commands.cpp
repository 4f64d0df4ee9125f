/*
 * Binds key presses to the editor's commands and carries the commands out. One table, built once,
 * holds the bindings; a press goes through normalizedEditorKeys, then editorActionFor, and the
 * action found can be given to runEditorAction, which calls the matching part of the editor state
 * or a hook of the screen. Read the other way, by editorKeysFor, the same table gives the keys
 * that the shortcuts sheet shows. Row order therefore matters where a command has two bindings:
 * the first one is the one shown.
 */
#include "editor_commands.h"

#include <QKeySequence>

#include "notes_editor_look.h"
#include "notes_editor_state.h"

namespace tavora::notes {

namespace {

QKeyCombination ctrl(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier, key);
}
QKeyCombination ctrlShift(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key);
}
QKeyCombination ctrlAlt(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier | Qt::AltModifier, key);
}
QKeyCombination ctrlAltShift(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, key);
}

// The colour is left out for commands without an argument; it then stays empty in the action,
// which is the value editorKeysFor has to be given to find the row again.
EditorKeyRow row(QKeyCombination keys, EditorCommand command,
                 std::optional<Argb> color = std::nullopt)
{
    return EditorKeyRow{keys, EditorAction{command, color}};
}

// Lookups by command stop at the first match, so the binding to show comes first: redo lists
// Ctrl+Shift+Z before Ctrl+Y, and heading1 Ctrl+Shift+1 before Ctrl+Shift+H. Digits and signs are
// written as their unshifted keys, Key_1 rather than Key_Exclam, because normalizedEditorKeys
// turns presses into that form. A row must not repeat another's keys, as editorActionFor would
// never reach the later one.
QList<EditorKeyRow> makeTable()
{
    using C = EditorCommand;
    return {
        row(ctrl(Qt::Key_K), C::openCommandPalette),
        row(ctrl(Qt::Key_F), C::openFind),
        row(ctrl(Qt::Key_D), C::duplicateBlock),
        row(ctrlShift(Qt::Key_M), C::insertInlineMindmap),
        row(ctrl(Qt::Key_Z), C::undo),
        row(ctrlShift(Qt::Key_Z), C::redo),
        row(ctrl(Qt::Key_Y), C::redo),
        row(ctrlAlt(Qt::Key_N), C::toggleNavigator),
        row(ctrlAlt(Qt::Key_J), C::toggleInspector),
        row(ctrl(Qt::Key_B), C::bold),
        row(ctrl(Qt::Key_I), C::italic),
        row(ctrl(Qt::Key_U), C::underline),
        row(ctrlShift(Qt::Key_Equal), C::increaseFontSize),
        row(ctrlShift(Qt::Key_Minus), C::decreaseFontSize),
        row(ctrlShift(Qt::Key_1), C::heading1),
        row(ctrlShift(Qt::Key_H), C::heading1),
        row(ctrlShift(Qt::Key_2), C::heading2),
        row(ctrlShift(Qt::Key_0), C::bodyText),
        row(ctrlShift(Qt::Key_7), C::bulletList),
        row(ctrlShift(Qt::Key_8), C::numberedList),
        row(ctrlShift(Qt::Key_C), C::codeBlock),
        row(ctrlShift(Qt::Key_Q), C::quote),
        row(ctrlShift(Qt::Key_D), C::divider),
        row(ctrlShift(Qt::Key_R), C::reminder),
        row(ctrlShift(Qt::Key_P), C::image),
        row(ctrlShift(Qt::Key_T), C::table),
        row(ctrlShift(Qt::Key_F), C::file),
        row(ctrlShift(Qt::Key_L), C::newPage),
        row(ctrlShift(Qt::Key_B), C::textBlock),
        row(ctrlAlt(Qt::Key_1), C::textColor, kKeyRed),
        row(ctrlAlt(Qt::Key_2), C::textColor, kKeyGreen),
        row(ctrlAlt(Qt::Key_3), C::textColor, kKeyBlue),
        row(ctrlAlt(Qt::Key_4), C::textColor, kKeyAmber),
        row(ctrlAltShift(Qt::Key_1), C::highlight, kKeyRed),
        row(ctrlAltShift(Qt::Key_2), C::highlight, kKeyGreen),
        row(ctrlAltShift(Qt::Key_3), C::highlight, kKeyBlue),
        row(ctrlAltShift(Qt::Key_4), C::highlight, kKeyAmber),
        row(ctrlAlt(Qt::Key_5), C::background, kKeyRed),
        row(ctrlAlt(Qt::Key_6), C::background, kKeyGreen),
        row(ctrlAlt(Qt::Key_7), C::background, kKeyBlue),
        row(ctrlAlt(Qt::Key_8), C::background, kKeyAmber),
    };
}

// The switch has no default, so a compiler that warns about unhandled enumerators points out a
// command added without a name.
const char* commandName(EditorCommand command)
{
    switch (command) {
    case EditorCommand::openCommandPalette:
        return "openCommandPalette";
    case EditorCommand::openFind:
        return "openFind";
    case EditorCommand::duplicateBlock:
        return "duplicateBlock";
    case EditorCommand::insertInlineMindmap:
        return "insertInlineMindmap";
    case EditorCommand::undo:
        return "undo";
    case EditorCommand::redo:
        return "redo";
    case EditorCommand::toggleNavigator:
        return "toggleNavigator";
    case EditorCommand::toggleInspector:
        return "toggleInspector";
    case EditorCommand::bold:
        return "bold";
    case EditorCommand::italic:
        return "italic";
    case EditorCommand::underline:
        return "underline";
    case EditorCommand::increaseFontSize:
        return "increaseFontSize";
    case EditorCommand::decreaseFontSize:
        return "decreaseFontSize";
    case EditorCommand::heading1:
        return "heading1";
    case EditorCommand::heading2:
        return "heading2";
    case EditorCommand::bodyText:
        return "bodyText";
    case EditorCommand::bulletList:
        return "bulletList";
    case EditorCommand::numberedList:
        return "numberedList";
    case EditorCommand::codeBlock:
        return "codeBlock";
    case EditorCommand::quote:
        return "quote";
    case EditorCommand::divider:
        return "divider";
    case EditorCommand::reminder:
        return "reminder";
    case EditorCommand::image:
        return "image";
    case EditorCommand::table:
        return "table";
    case EditorCommand::file:
        return "file";
    case EditorCommand::newPage:
        return "newPage";
    case EditorCommand::textBlock:
        return "textBlock";
    case EditorCommand::textColor:
        return "textColor";
    case EditorCommand::highlight:
        return "highlight";
    case EditorCommand::background:
        return "background";
    }
    return "?";
}

// The key under a shifted symbol on a US keyboard.
std::optional<Qt::Key> unshifted(int key)
{
    // Symbols outside this list give none, and the caller then keeps the key as reported; letters
    // need no entry, since Qt reports the same key code for them with or without Shift.
    switch (key) {
    case Qt::Key_Exclam:
        return Qt::Key_1;
    case Qt::Key_At:
        return Qt::Key_2;
    case Qt::Key_NumberSign:
        return Qt::Key_3;
    case Qt::Key_Dollar:
        return Qt::Key_4;
    case Qt::Key_Percent:
        return Qt::Key_5;
    case Qt::Key_AsciiCircum:
        return Qt::Key_6;
    case Qt::Key_Ampersand:
        return Qt::Key_7;
    case Qt::Key_Asterisk:
        return Qt::Key_8;
    case Qt::Key_ParenLeft:
        return Qt::Key_9;
    case Qt::Key_ParenRight:
        return Qt::Key_0;
    case Qt::Key_Plus:
        return Qt::Key_Equal;
    case Qt::Key_Underscore:
        return Qt::Key_Minus;
    default:
        return std::nullopt;
    }
}

} // namespace

const QList<EditorKeyRow>& editorKeyTable()
{
    // A function-local static is built on the first call, once even with several threads, and
    // lives until the program ends, so callers may keep the reference.
    static const QList<EditorKeyRow> table = makeTable();
    return table;
}

std::optional<EditorAction> editorActionFor(QKeyCombination keys)
{
    // Modifiers are part of the comparison, so a press with one more held finds nothing: Ctrl+K
    // opens the palette, Ctrl+Shift+K has no row.
    for (const EditorKeyRow& r : editorKeyTable())
        if (r.keys == keys)
            return r.action;
    return std::nullopt;
}

std::optional<QKeyCombination> editorKeysFor(const EditorAction& action)
{
    // Command and colour must both match. textColor with kKeyGreen gives Ctrl+Alt+2, while
    // textColor without a colour gives none, because its rows all carry one.
    for (const EditorKeyRow& r : editorKeyTable())
        if (r.action == action)
            return r.keys;
    return std::nullopt;
}

QString editorActionName(const EditorAction& action)
{
    QString name = QString::fromLatin1(commandName(action.command));
    // Eight hex digits padded with zeros keep the alpha in front: 0xFFF44336 becomes " #fff44336",
    // and a colour with alpha 0 still shows its leading zeros.
    if (action.color)
        name += QStringLiteral(" #%1").arg(*action.color, 8, 16, QLatin1Char('0'));
    return name;
}

std::optional<QKeyCombination> normalizedEditorKeys(int key, Qt::KeyboardModifiers modifiers)
{
    // Tested before the modifiers are filtered below, because the filter drops the keypad flag and
    // a keypad 1 would then pass for the 1 of the main row.
    if (modifiers & Qt::KeypadModifier)
        return std::nullopt;
    // Meta is kept although no row uses it: Ctrl+Meta+K then equals no row, where dropping Meta
    // would make it fire Ctrl+K.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (!(held & Qt::ControlModifier))
        return std::nullopt;
    // A modifier pressed by itself arrives as a key event too, with its own key code; it is not a
    // binding yet.
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_unknown:
        return std::nullopt;
    default:
        break;
    }
    Qt::Key k = Qt::Key(key);
    // Shift stays in the result while the symbol goes back to its key: Ctrl+Shift with Key_Exclam
    // becomes Ctrl+Shift+1. Without Shift the symbol was typed on a key of its own, so Ctrl with
    // Key_Plus stays Ctrl++.
    if (held & Qt::ShiftModifier)
        if (const auto base = unshifted(key))
            k = *base;
    return QKeyCombination(held, k);
}

QString editorKeysLabel(QKeyCombination keys)
{
    // Portable text is neither translated nor adapted to the platform, so a label reads the same
    // everywhere.
    return QKeySequence(keys).toString(QKeySequence::PortableText);
}

QStringList editorKeyCaps(QKeyCombination keys)
{
    // Built from the modifiers one by one rather than by splitting the label at "+", which would
    // break up a binding whose key is itself "+".
    QStringList caps;
    const Qt::KeyboardModifiers m = keys.keyboardModifiers();
    if (m & Qt::ControlModifier)
        caps << QStringLiteral("Ctrl");
    if (m & Qt::AltModifier)
        caps << QStringLiteral("Alt");
    if (m & Qt::ShiftModifier)
        caps << QStringLiteral("Shift");
    caps << QKeySequence(keys.key()).toString(QKeySequence::PortableText);
    return caps;
}

void runEditorAction(NotesEditorState& s, const EditorAction& action,
                     const EditorCommandHooks& hooks)
{
    // Calling an empty std::function throws, so a hook the screen left unset is passed over here.
    const auto call = [](const std::function<void()>& hook) {
        if (hook)
            hook();
    };
    switch (action.command) {
    case EditorCommand::openCommandPalette:
        s.palette().openCommands();
        break;
    case EditorCommand::openFind:
        s.find().open();
        break;
    case EditorCommand::duplicateBlock:
        s.blocks().duplicateActiveBlock();
        break;
    case EditorCommand::insertInlineMindmap:
        s.inserting().insertMindmapBlock(MindmapMode::diagram);
        break;
    case EditorCommand::undo:
        s.document().triggerUndo();
        break;
    case EditorCommand::redo:
        s.document().triggerRedo();
        break;
    case EditorCommand::toggleNavigator:
        s.setNavigatorShown(!s.navigatorShown());
        break;
    case EditorCommand::toggleInspector:
        call(hooks.toggleInspector);
        break;
    case EditorCommand::bold:
        s.formatting().toggleBold();
        break;
    case EditorCommand::italic:
        s.formatting().toggleItalic();
        break;
    case EditorCommand::underline:
        s.formatting().toggleUnderline();
        break;
    case EditorCommand::increaseFontSize:
        s.formatting().increaseFontSize();
        break;
    case EditorCommand::decreaseFontSize:
        s.formatting().decreaseFontSize();
        break;
    case EditorCommand::heading1:
        s.blocks().changeBlockType(QStringLiteral("h1"));
        break;
    case EditorCommand::heading2:
        s.blocks().changeBlockType(QStringLiteral("h2"));
        break;
    case EditorCommand::bodyText:
        s.blocks().changeBlockType(QStringLiteral("body"));
        break;
    case EditorCommand::bulletList:
        s.inserting().insertBulletList();
        break;
    case EditorCommand::numberedList:
        s.inserting().insertNumberedList();
        break;
    case EditorCommand::codeBlock:
        s.inserting().insertCodeBlock();
        break;
    case EditorCommand::quote:
        s.inserting().insertQuote();
        break;
    case EditorCommand::divider:
        s.inserting().insertDividerBlock();
        break;
    case EditorCommand::reminder:
        s.inserting().insertReminderAtActive();
        break;
    case EditorCommand::image:
        call(hooks.insertImage);
        break;
    case EditorCommand::table:
        s.inserting().insertTableInline();
        break;
    case EditorCommand::file:
        call(hooks.insertFile);
        break;
    case EditorCommand::newPage:
        s.navigation().addPage();
        break;
    case EditorCommand::textBlock:
        s.inserting().insertTextBlock();
        break;
    case EditorCommand::textColor:
        // setTextColor needs a colour, so an action without one does nothing; highlight and
        // background below pass the optional on as it is, and an empty one reaches them.
        if (action.color)
            s.formatting().setTextColor(*action.color);
        break;
    case EditorCommand::highlight:
        s.formatting().setHighlight(action.color);
        break;
    case EditorCommand::background:
        s.formatting().setBackground(action.color);
        break;
    }
}

QList<ShortcutSheetRow> shortcutSheetRows()
{
    using C = EditorCommand;
    struct Line {
        const char* section;
        const char* label;
        EditorCommand command;
    };
    // Commands with two bindings need one line, as editorKeysFor picks the keys. The order here is
    // the order of the sheet.
    static constexpr Line kLines[] = {
        {"Essentials", "Command palette", C::openCommandPalette},
        {"Essentials", "Undo", C::undo},
        {"Essentials", "Redo", C::redo},
        {"Essentials", "Bold", C::bold},
        {"Essentials", "Italic", C::italic},
        {"Essentials", "Underline", C::underline},
        {"Format", "Heading 1", C::heading1},
        {"Format", "Heading 2", C::heading2},
        {"Format", "Body text", C::bodyText},
        {"Format", "Bullet list", C::bulletList},
        {"Format", "Numbered list", C::numberedList},
        {"Insert", "Code block", C::codeBlock},
        {"Insert", "Quote", C::quote},
        {"Insert", "Divider", C::divider},
        {"Insert", "Task / reminder", C::reminder},
        {"Insert", "Image", C::image},
        {"Insert", "Table", C::table},
        {"Insert", "New page", C::newPage},
        {"Insert", "Mind map", C::insertInlineMindmap},
        {"Navigate", "Toggle navigator", C::toggleNavigator},
    };
    QList<ShortcutSheetRow> rows;
    // The lookup uses an action without a colour, so a colour command listed above would find no
    // keys, and a line without keys is left out. The 20 lines above all have a binding, which
    // gives 20 rows.
    for (const Line& line : kLines)
        if (const auto keys = editorKeysFor(EditorAction{line.command, std::nullopt}))
            rows.append({QString::fromLatin1(line.section), QString::fromUtf8(line.label), *keys});
    return rows;
}

} // namespace tavora::notes
