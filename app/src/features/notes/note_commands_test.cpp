/*
 * Checks the note commands against a fake shell that writes each effect as a string into one list,
 * so that a comparison covers both what was called and in which order. The fake's callbacks keep a
 * pointer to their NoteWorld, which must therefore outlive the commands built from it. The tests
 * go from the titles and groups, over the choice of folder for a new note, to the steps of opening
 * a note.
 */
#include "note_commands.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

struct NoteWorld {
    QStringList calls;

    CommandEnvironment env()
    {
        CommandEnvironment e;
        e.folders = [] { return QList<LibraryItemRef>{{"f1", "Inbox"}}; };
        e.openScreen = [this](ScreenRequest r) -> QWidget* {
            // A request without a document leaves its place empty, which is why the expected text
            // for a new note ends in a space: "open newNote 'f1' ".
            calls << "open " + r.screen + " '" + r.text("folderId") + "' " + r.text("documentId");
            return nullptr;
        };
        return e;
    }

    NoteNavigation navigation()
    {
        NoteNavigation n;
        n.notes = [] {
            // One note without a folder and one in f1, so that both cases of the optional folder
            // are present.
            return QList<NoteRef>{{"n1", "Lecture", std::nullopt}, {"n2", "Lab", QString("f1")}};
        };
        n.loadEditor = [this]() -> QCoro::Task<> {
            calls << "load editor";
            co_return;
        };
        n.setFolderContext = [this](QString id) { calls << "context '" + id + "'"; };
        return n;
    }
};

QStringList titlesIn(const QList<PaletteCommand>& commands)
{
    QStringList out;
    for (const PaletteCommand& c : commands)
        out << c.group + ": " + c.title;
    return out;
}

TEST(NoteCommands, CreateInEachFolderAndOpenEachNoteInTheirGroups)
{
    NoteWorld world;
    const auto commands = notePaletteCommands(world.env(), world.navigation());
    EXPECT_EQ(titlesIn(commands),
              (QStringList{"create: Create note in folder", "open: Open note: Lecture",
                           "open: Open note: Lab"}));
    EXPECT_EQ(commands.at(1).keywords,
              (QStringList{"open", "note", "document", "doc", "file", "go to", "jump"}));
    // Child 0 is the entry for Inbox, the only folder. Its action has recorded the call by the
    // time it returns, so nothing has to be waited for, unlike when a note is opened.
    commands.at(0).children->at(0).action();
    EXPECT_EQ(world.calls, QStringList{"open newNote 'f1' "});

    // Without a note index (no editor yet) only the new note is offered.
    EXPECT_EQ(titlesIn(notePaletteCommands(world.env(), NoteNavigation{})),
              QStringList{"create: Create note in folder"});
}

TEST(NoteCommands, ALibraryWithoutFoldersIsOfferedItsFirstFolder)
{
    NoteWorld world;
    CommandEnvironment env = world.env();
    QStringList folders;
    // Reads the list by reference, so commands built after a folder was made or removed see the
    // change.
    env.folders = [&] {
        QList<LibraryItemRef> refs;
        for (const QString& name : folders)
            refs.append({"f-" + name, name});
        return refs;
    };
    env.createFirstFolder = [&] {
        folders << QStringLiteral("My Library");
        // Has to be the id that env.folders builds for this name, "f-" plus "My Library", or the
        // request and the folder would not match.
        return QStringLiteral("f-My Library");
    };
    const auto offered = [&] {
        QStringList titles;
        const QList<PaletteCommand> commands = notePaletteCommands(env, {});
        for (const PaletteCommand& c : *commands.at(0).children)
            titles << c.title;
        return titles;
    };
    EXPECT_EQ(offered(), QStringList{"Create note in: My Library"});
    notePaletteCommands(env, {}).at(0).children->at(0).action();
    EXPECT_EQ(folders, QStringList{"My Library"});
    EXPECT_EQ(world.calls, QStringList{"open newNote 'f-My Library' "});
    // Once it exists, it is offered as any folder is; no second one is made.
    EXPECT_EQ(offered(), QStringList{"Create note in: My Library"});
    notePaletteCommands(env, {}).at(0).children->at(0).action();
    EXPECT_EQ(folders, QStringList{"My Library"});

    // Where no folder can be made, the list stays empty.
    env.createFirstFolder = nullptr;
    // The folder made above would otherwise still be offered and hide the effect of the missing
    // callback.
    folders.clear();
    EXPECT_TRUE(offered().isEmpty());
}

TEST(NoteCommands, NoteWithoutFolderOpensWithEmptyContext)
{
    NoteWorld world;
    // Index 1 is "Lecture", the note without a folder. The command list is a temporary that dies
    // with this statement; the opening can go on because openNote holds its arguments by value.
    notePaletteCommands(world.env(), world.navigation()).at(1).action();
    // The action only starts the coroutine, so the test waits for its three steps before it
    // compares their order.
    ASSERT_TRUE(test::runUntil([&] { return world.calls.size() == 3; }));
    EXPECT_EQ(world.calls, (QStringList{"load editor", "context ''", "open notesEditor '' n1"}));
}

} // namespace
} // namespace tavora::notes
