/*
 * Runs the agent's content tools against a real note library and fake backend rows that record
 * calls, hold canned answers and can be told to fail. One test takes a note from creation to
 * deletion; the other takes mind maps through moves, copies, saves and refusals. Both check the
 * returned message and also what reached the store. The scoped blocks of the mind-map test build
 * on each other: folders, failure switches and row content set in one block still hold in the
 * next, so their order matters.
 */
#include <gtest/gtest.h>

#include "agent_content_tools.h"
#include "agent_workspace_fixture.h"
#include "src/features/mindmaps/model/mindmap_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::assistant::workspace_test {
namespace {

using tavora::test::await;

// One text block per line, standing in for the Markdown converter.
std::vector<notes::BlockNode> contentTestBlocks(const QString& markdown)
{
    // Blank lines are skipped and ids count from one: "Mitosis\n\nMeiosis" gives mb1 and mb2,
    // whose texts are mb1-t and mb2-t.
    std::vector<notes::BlockNode> blocks;
    int n = 0;
    for (const QString& line : markdown.split(u'\n', Qt::SkipEmptyParts)) {
        const QString id = u"mb%1"_s.arg(++n);
        blocks.emplace_back(id, std::make_unique<notes::TextContent>(id + u"-t"_s, line));
    }
    return blocks;
}

// Gives each test two folders of the user's own, so that a move has both a source and a target
// that pass the folder check.
class AgentContentToolsTest : public AgentWorkspaceTest {
protected:
    void SetUp() override
    {
        AgentWorkspaceTest::SetUp();
        start();
        biology = repo().createFolder({.name = u"Biology"_s})->id;
        chemistry = repo().createFolder({.name = u"Chemistry"_s})->id;
        settle();
    }

    // Each call takes the workspace as it is now. Tools made before reopenLibrary keep their older
    // copy, so a test has to ask for new ones afterwards.
    AgentContentTools tools() { return AgentContentTools(workspace(), contentTestBlocks); }

    // These hold the ids the repository gave out, not the folder names.
    QString biology;
    QString chemistry;
};

// Follows one note through its whole life, with the refused requests tried in between.
TEST_F(AgentContentToolsTest, NotesAreMadeFoundRenamedAndDeleted)
{
    auto t = tools();
    const AgentActionResult made =
        await(t.createNoteWithContent(biology, u"Cell summary"_s, u"Mitosis\n\nMeiosis"_s));
    EXPECT_TRUE(made.ok) << made.message.toStdString();
    // Creating the note also moved the library's folder context to the note's folder.
    EXPECT_EQ(library->folderContext(), biology);
    const QList<notes::DocumentMeta> entries = await(library->list(biology));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, u"Cell summary"_s);
    const auto pages = await(library->load(biology, entries[0].id));
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), 1u);
    EXPECT_EQ((*pages)[0].title, u"Cell summary"_s);
    // Two blocks, because the converter dropped the blank line between the words.
    ASSERT_EQ((*pages)[0].nodes.size(), 2u);
    EXPECT_EQ(notes::TextContent::of((*pages)[0].nodes[1])->plainText(), u"Meiosis"_s);

    EXPECT_FALSE(await(t.createNoteWithContent(u"someone-elses"_s, u"X"_s, u"x"_s)).ok);
    // One character over the limit. The empty folder id is the root, which is accepted, so only
    // the length can cause the refusal.
    EXPECT_FALSE(
        await(t.createNoteWithContent({}, u"Huge"_s, QString(kAgentMaxMarkdownChars + 1, u'x')))
            .ok);

    // Found on this device with nothing from the backend.
    reopenLibrary();
    auto again = tools();
    const QList<AgentItemRef> found = await(again.findNotes(u"cell"_s));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, u"Cell summary"_s);
    EXPECT_EQ(found[0].folderId, biology);

    const AgentActionResult renamed = await(again.renameNote(found[0], u"Cells"_s));
    EXPECT_TRUE(renamed.ok);
    EXPECT_EQ(renamed.message, u"Renamed note \"Cell summary\" to \"Cells\"."_s);
    EXPECT_EQ(await(library->list(biology))[0].name, u"Cells"_s);

    // The folder is real but the id is not, so the load finds nothing and the message has to use
    // the name from the reference.
    const AgentItemRef missing{u"doc-1-1001"_s, u"Ghost"_s, biology};
    const AgentActionResult ghost = await(again.renameNote(missing, u"Other"_s));
    EXPECT_FALSE(ghost.ok);
    EXPECT_EQ(ghost.message, u"No note named \"Ghost\" found."_s);
    // Two spaces trim to nothing, so the rename is refused before the note is loaded.
    EXPECT_FALSE(await(again.renameNote(found[0], u"  "_s)).ok);

    // The id finds the note. The name is given anew because the message quotes the reference,
    // which would otherwise still say "Cell summary".
    const AgentActionResult deleted =
        await(again.deleteNote(AgentItemRef{found[0].id, u"Cells"_s, biology}));
    EXPECT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.message, u"Deleted note \"Cells\"."_s);
    EXPECT_TRUE(await(library->list(biology)).isEmpty());
    EXPECT_TRUE(await(again.findNotes(u"cells"_s)).isEmpty());
    EXPECT_TRUE(await(again.findNotes(u"  "_s)).isEmpty());
}

// Checks through the recorded calls that a map whose content cannot be read is neither rewritten
// nor copied as an empty one.
TEST_F(AgentContentToolsTest, MindMapsAreMadeAndChangedWithoutEverWritingAnEmptyMap)
{
    const Json outline =
        mindmap::MindMapService::importFromMarkdown(u"# Cells\n- Nucleus"_s).toJson();
    // Both records come without content, so a copy has to ask the backend for it.
    rows.everyMindmap = {mapRecord(u"m1"_s, biology, u"Cell map"_s),
                         mapRecord(u"m2"_s, {}, u"Microbiology finals"_s)};
    auto t = tools();

    const QList<AgentItemRef> found = await(t.findMindmaps(u"cell"_s));
    // "Microbiology finals" does not match "cell", which leaves only m1.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].id, u"m1"_s);
    const AgentItemRef cellMap = found[0];

    {
        SCOPED_TRACE("a move changes the folder only, whatever the content");
        rows.calls.clear();
        // With fetching switched off, a move that tried to read the content would fail.
        rows.fetchFails = true;
        const AgentActionResult moved = await(t.moveMindmap(cellMap, chemistry, u"Chemistry"_s));
        EXPECT_TRUE(moved.ok);
        EXPECT_EQ(moved.message, u"Moved mindmap \"Cell map\" to \"Chemistry\"."_s);
        EXPECT_EQ(rows.calls, QStringList{u"moveMindmap:m1,"_s + chemistry});
        // The first move already updated the held map, so the same move again finds it in
        // Chemistry and is refused.
        EXPECT_FALSE(await(t.moveMindmap(cellMap, chemistry, u"Chemistry"_s)).ok);
        EXPECT_FALSE(await(t.moveMindmap(cellMap, u"not-mine"_s, u"Theirs"_s)).ok);
        // Still the single call from the first move: neither refusal reached the backend.
        EXPECT_EQ(rows.calls.size(), 1);
    }
    {
        SCOPED_TRACE("a copy of a map that cannot be read is not made");
        rows.calls.clear();
        // Fetching still fails from the block above, so this takes the path where loading throws.
        const AgentActionResult copied = await(t.duplicateMindmap(cellMap));
        EXPECT_FALSE(copied.ok);
        EXPECT_EQ(copied.message, u"Couldn't read mindmap \"Cell map\", so no copy was made."_s);
        EXPECT_FALSE(rows.calls.join(u' ').contains(u"saveMindmap"_s));
        rows.fetchFails = false;
        // Fetching works again but yields nothing, which tests the missing row apart from the
        // error.
        rows.content.reset(); // no stored row
        EXPECT_FALSE(await(t.duplicateMindmap(cellMap)).ok);
        EXPECT_FALSE(rows.calls.join(u' ').contains(u"saveMindmap"_s));
    }
    {
        SCOPED_TRACE("a copy carries the stored content");
        // The held record has no content, so an outline in the copy can only have come from this
        // row.
        rows.content = mapRecord(u"m1"_s, chemistry, u"Cell map"_s, outline);
        const AgentActionResult copied = await(t.duplicateMindmap(cellMap));
        EXPECT_TRUE(copied.ok);
        EXPECT_EQ(copied.message, u"Duplicated mindmap \"Cell map\"."_s);
        ASSERT_FALSE(rows.savedMindmaps.isEmpty());
        const FlashMindmap& last = rows.savedMindmaps.last();
        EXPECT_EQ(last.title, u"Cell map copy"_s);
        // The copy lands in Chemistry, where the move above put the original, and not in Biology,
        // where it began.
        EXPECT_EQ(last.folderId, chemistry);
        ASSERT_TRUE(last.content);
        EXPECT_EQ(*last.content, outline);
    }
    {
        SCOPED_TRACE("a stored map without content is copied empty");
        rows.content = mapRecord(u"m1"_s, chemistry, u"Cell map"_s);
        // Cleared so that the count below covers this copy alone. A second save would mean that
        // empty content had been written over the new map.
        rows.calls.clear();
        EXPECT_TRUE(await(t.duplicateMindmap(cellMap)).ok);
        EXPECT_EQ(rows.calls.filter(u"saveMindmap"_s).size(), 1); // the new, empty map only
        EXPECT_EQ(rows.savedMindmaps.last().title, u"Cell map copy"_s);
    }
    {
        SCOPED_TRACE("a write the backend refused is not done");
        // Reading still works while saving fails, so the copy gets past its checks and stops at
        // the write.
        rows.saveFails = true;
        // The fake hands its content over (moved out) on each fetch.
        rows.content = mapRecord(u"m1"_s, chemistry, u"Cell map"_s, outline);
        const AgentActionResult refused = await(t.duplicateMindmap(cellMap));
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.message, u"Couldn't save the copy of mindmap \"Cell map\"."_s);
        // Creating a map meets the same refusal, but answers with its own message.
        const AgentActionResult made =
            await(t.createMindmapWithContent(biology, u"Plants"_s, u"# Plants\n- Roots"_s));
        EXPECT_FALSE(made.ok);
        EXPECT_EQ(made.message, u"Couldn't save mindmap \"Plants\"."_s);
        rows.saveFails = false;
    }
    {
        SCOPED_TRACE("a new map is written with its outline");
        const AgentActionResult made =
            await(t.createMindmapWithContent(biology, u"Plants"_s, u"# Plants\n- Roots"_s));
        EXPECT_TRUE(made.ok);
        // The last saved record is the one that matters, since the map is first created and then
        // saved with its content.
        const FlashMindmap& last = rows.savedMindmaps.last();
        EXPECT_EQ(last.title, u"Plants"_s);
        EXPECT_EQ(last.folderId, biology);
        ASSERT_TRUE(last.content);
        EXPECT_EQ((*last.content)["title"], "Plants");
        EXPECT_TRUE(QString::fromStdString(dumpJson(*last.content)).contains(u"Roots"_s));
        EXPECT_FALSE(await(t.createMindmapWithContent(u"not-mine"_s, u"X"_s, u"- x"_s)).ok);
    }
    {
        SCOPED_TRACE("an outline whose map could never sync makes no map");
        // Short enough to be read: ten thousand nodes of several hundred bytes each.
        QString many;
        for (int i = 0; i < 10'000; ++i)
            many += u"- x\n"_s;
        // Four characters times ten thousand is 40000, well below the limit, so the refusal must
        // come from the size of the built map.
        ASSERT_LT(many.size(), kAgentMaxMarkdownChars);
        rows.calls.clear();
        const AgentActionResult refused =
            await(t.createMindmapWithContent(biology, u"Huge"_s, many));
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.message, u"The mindmap \"Huge\" is too large to create."_s);
        // No call at all, not even the creation of an empty record, shows that the size is checked
        // first.
        EXPECT_TRUE(rows.calls.isEmpty()) << rows.calls.join(u", "_s).toStdString();
    }
    {
        SCOPED_TRACE("rename and delete act on the found map and name its stored title");
        rows.calls.clear();
        const AgentActionResult renamed = await(t.renameMindmap(cellMap, u"Cells"_s));
        EXPECT_EQ(renamed.message, u"Renamed mindmap \"Cell map\" to \"Cells\"."_s);
        // The reference says "bio" on purpose: the message must show the stored title instead.
        const AgentActionResult deleted =
            await(t.deleteMindmap(AgentItemRef{u"m2"_s, u"bio"_s, {}}));
        EXPECT_TRUE(deleted.ok);
        EXPECT_EQ(deleted.message, u"Deleted mindmap \"Microbiology finals\"."_s);
        // Exactly these two writes, in this order, each with the id from its reference.
        EXPECT_EQ(rows.calls, (QStringList{u"renameMindmap:m1,Cells"_s, u"deleteMindmap:m2"_s}));
        // No held map has this id, so the reference's own name is all the message can quote.
        const AgentActionResult gone = await(t.deleteMindmap(AgentItemRef{u"m9"_s, u"x"_s, {}}));
        EXPECT_FALSE(gone.ok);
        EXPECT_EQ(gone.message, u"No mindmap named \"x\" found."_s);
    }
}

} // namespace
} // namespace tavora::assistant::workspace_test
