/*
 * Checks the key table from three sides: how a raw press is turned into the table's spelling, that
 * the bindings are distinct and match exactly, and which keys the shortcuts sheet shows. Labels
 * and key caps serve in the comparisons and traces, so a failure there reads like a shortcut
 * rather than a number.
 */
#include "editor_commands.h"

#include <QKeySequence>
#include <QSet>
#include <gtest/gtest.h>

namespace tavora::notes {
namespace {

TEST(EditorCommandsTest, PressedKeysAreReadAsTheTableSpellsThem)
{
    // An empty expected means that the press must give no editor keys.
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<QString> expected;
    };
    const auto C = Qt::ControlModifier;
    const auto S = Qt::ShiftModifier;
    const auto A = Qt::AltModifier;
    const QList<Case> cases = {
        {"plain letter", Qt::Key_K, C, QStringLiteral("Ctrl+K")},
        {"shifted 1 reported as !", Qt::Key_Exclam, C | S, QStringLiteral("Ctrl+Shift+1")},
        {"shifted 0 reported as )", Qt::Key_ParenRight, C | S, QStringLiteral("Ctrl+Shift+0")},
        {"shifted = reported as +", Qt::Key_Plus, C | S, QStringLiteral("Ctrl+Shift+=")},
        {"shifted - reported as _", Qt::Key_Underscore, C | S, QStringLiteral("Ctrl+Shift+-")},
        {"a symbol without Shift stays", Qt::Key_Plus, C, QStringLiteral("Ctrl++")},
        {"Alt and Shift with a digit", Qt::Key_At, C | A | S, QStringLiteral("Ctrl+Alt+Shift+2")},
        {"keypad digits are not main-row digits", Qt::Key_1, C | S | Qt::KeypadModifier,
         std::nullopt},
        {"no Ctrl: not an editor key", Qt::Key_K, Qt::NoModifier, std::nullopt},
        {"Ctrl alone", Qt::Key_Control, C, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto keys = normalizedEditorKeys(c.key, c.modifiers);
        // Stops the test on a mismatch, so that the expected text read below is known to exist
        // whenever keys does.
        ASSERT_EQ(keys.has_value(), c.expected.has_value());
        if (keys) {
            EXPECT_EQ(editorKeysLabel(*keys), *c.expected);
        }
    }
}

TEST(EditorCommandsTest, BindingsAreCtrlKeysOfTheirOwnAndMatchExactly)
{
    // Holds key and modifiers combined into one integer, so Ctrl+1 and Ctrl+Shift+1 count as
    // different bindings.
    QSet<int> seen;
    for (const EditorKeyRow& row : editorKeyTable()) {
        SCOPED_TRACE(editorKeysLabel(row.keys).toStdString());
        EXPECT_TRUE(row.keys.keyboardModifiers() & Qt::ControlModifier);
        EXPECT_FALSE(row.keys.keyboardModifiers() & Qt::MetaModifier);
        // Looked up before the insert below, which would otherwise make each row find itself.
        EXPECT_FALSE(seen.contains(row.keys.toCombined())) << "bound twice";
        seen.insert(row.keys.toCombined());
    }
    const auto action = [](const char* keys) {
        // A key sequence can hold several chords; these texts have one, at index 0.
        return editorActionFor(QKeySequence(QString::fromLatin1(keys))[0]);
    };
    EXPECT_EQ(action("Ctrl+Z")->command, EditorCommand::undo);
    EXPECT_EQ(action("Ctrl+Shift+Z")->command, EditorCommand::redo);
    EXPECT_EQ(action("Ctrl+Y")->command, EditorCommand::redo);
    // One red serves three commands, so these compare the colour as well as the command: the
    // modifiers and the digit decide between text colour, highlight and background.
    EXPECT_EQ(*action("Ctrl+Alt+1"), (EditorAction{EditorCommand::textColor, 0xFFF44336u}));
    EXPECT_EQ(*action("Ctrl+Alt+Shift+1"), (EditorAction{EditorCommand::highlight, 0xFFF44336u}));
    EXPECT_EQ(*action("Ctrl+Alt+5"), (EditorAction{EditorCommand::background, 0xFFF44336u}));
    // An extra key held fires nothing.
    EXPECT_FALSE(action("Ctrl+Shift+K").has_value());
    // Ctrl+Alt+N is bound to the navigator; with Shift added it must find nothing.
    EXPECT_FALSE(action("Ctrl+Alt+Shift+N").has_value());
}

TEST(EditorCommandsTest, TheSheetListsTheTwentyKeysAsPressedHere)
{
    struct Row {
        const char* section;
        const char* label;
        QStringList caps;
    };
    const QList<Row> expected = {
        {"Essentials", "Command palette", {"Ctrl", "K"}},
        {"Essentials", "Undo", {"Ctrl", "Z"}},
        {"Essentials", "Redo", {"Ctrl", "Shift", "Z"}},
        {"Essentials", "Bold", {"Ctrl", "B"}},
        {"Essentials", "Italic", {"Ctrl", "I"}},
        {"Essentials", "Underline", {"Ctrl", "U"}},
        {"Format", "Heading 1", {"Ctrl", "Shift", "1"}},
        {"Format", "Heading 2", {"Ctrl", "Shift", "2"}},
        {"Format", "Body text", {"Ctrl", "Shift", "0"}},
        {"Format", "Bullet list", {"Ctrl", "Shift", "7"}},
        {"Format", "Numbered list", {"Ctrl", "Shift", "8"}},
        {"Insert", "Code block", {"Ctrl", "Shift", "C"}},
        {"Insert", "Quote", {"Ctrl", "Shift", "Q"}},
        {"Insert", "Divider", {"Ctrl", "Shift", "D"}},
        {"Insert", "Task / reminder", {"Ctrl", "Shift", "R"}},
        {"Insert", "Image", {"Ctrl", "Shift", "P"}},
        {"Insert", "Table", {"Ctrl", "Shift", "T"}},
        {"Insert", "New page", {"Ctrl", "Shift", "L"}},
        {"Insert", "Mind map", {"Ctrl", "Shift", "M"}},
        {"Navigate", "Toggle navigator", {"Ctrl", "Alt", "N"}},
    };
    const QList<ShortcutSheetRow> rows = shortcutSheetRows();
    // Equal sizes are needed before the loop, which indexes both lists with the same i.
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(rows[i].section, QString::fromLatin1(expected[i].section));
        EXPECT_EQ(rows[i].label, QString::fromLatin1(expected[i].label));
        // For commands with two bindings this pins the first row of the table: redo must show
        // Ctrl, Shift, Z and not Ctrl, Y, and heading 1 must show 1 and not H.
        EXPECT_EQ(editorKeyCaps(rows[i].keys), expected[i].caps);
        // Every row's keys work in the editor.
        EXPECT_TRUE(editorActionFor(rows[i].keys).has_value());
    }
}

} // namespace
} // namespace tavora::notes
