/*
 * Runs the read tools by name against the fixture's repository, note library and mind map index
 * and compares the text the model would get. Most expectations are whole strings, so wording,
 * order and line breaks are part of what is fixed here. The fixture's `rows` stand for the
 * backend's mind map records, and changing them between reads produces missing content and
 * failures. Each call goes through executeAgentReadTool, so its error handling is covered too.
 */
#include <gtest/gtest.h>

#include "agent_read_tools.h"
#include "agent_workspace_fixture.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/features/notes/model/persistence_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::assistant::workspace_test {
namespace {

using tavora::test::await;

class AgentReadToolsTest : public AgentWorkspaceTest {
protected:
    // Takes a fresh workspace per call, and without an input passes an empty object, as for a tool
    // without arguments.
    QString read(const QString& name, const Json& input = Json::object())
    {
        return await(executeAgentReadTool(workspace(), name, input));
    }
};

TEST_F(AgentReadToolsTest, AnEmptyLibraryListsFourEmptyHeadings)
{
    // The repository is never loaded, so it holds nothing.
    EXPECT_EQ(read(u"list_items"_s), u"FOLDERS:\n  (none)\nFLASHCARD SETS:\n  (none)\n"
                                     u"NOTES:\n  (none)\nMINDMAPS:\n  (none)\n"_s);
}

TEST_F(AgentReadToolsTest, ListingAndReadingNotesWorkOfflineFromThisDevicesIndexes)
{
    start();
    // The listing below is compared in full, so the folders and sets present after the start have
    // to go first.
    for (const auto& folder : repo().folders())
        repo().deleteFolder(folder->id);
    for (const auto& set : repo().sets())
        await(repo().deleteSet(set->id));
    settle();
    const auto biology = repo().createFolder({.name = u"Biology"_s});
    repo().createSet(u"Cells"_s, {.folderId = biology->id});
    repo().addCardToSet(repo().sets().first()->id, u"Q1"_s, u"A1"_s);
    // No folder has the id "gone", which brings out the "(unknown folder)" label.
    repo().createSet(u"Stray"_s, {.folderId = u"gone"_s});
    settle();
    // The padded block is expected trimmed, the blank one left out, and the last argument becomes
    // the page's "# Week one" line.
    makeNote(std::nullopt, u"Lecture 1"_s, {u"  Mitosis  "_s, u" "_s, u"Meiosis"_s}, u"Week one"_s);
    // Made after "Lecture 1", so it comes first in the newest-first order.
    makeNote(biology->id, u"Lab report"_s, {u"Microscope"_s});
    rows.everyMindmap = {mapRecord(u"m1"_s, biology->id, u"Cell map"_s)};
    // list_items reads the maps the index already holds, so they have to be loaded beforehand.
    await(mindmapIndex->loadAllMindmaps());
    // The notes must be found through the folder listings; the assertion below proves that the
    // reopened library's global index offers none.
    reopenLibrary();
    ASSERT_TRUE(library->globalIndex().isEmpty());

    // Without a backend nothing refreshes the notes index: the notes still come from the
    // folders, newest first.
    EXPECT_EQ(read(u"list_items"_s), u"FOLDERS:\n  - Biology\n"
                                     u"FLASHCARD SETS:\n  - Cells (1 cards, in Biology)\n"
                                     u"  - Stray (0 cards, in (unknown folder))\n"
                                     u"NOTES:\n  - Lab report (in Biology)\n"
                                     u"  - Lecture 1 (in (no folder))\n"
                                     u"MINDMAPS:\n  - Cell map (in Biology)\n"_s);
    // Part of a name is enough and case does not matter.
    EXPECT_EQ(read(u"read_note"_s, Json{{"note_name", "lecture"}}),
              u"NOTE \"Lecture 1\":\n# Week one\nMitosis\nMeiosis\n"_s);
    EXPECT_EQ(read(u"read_note"_s, Json{{"note_name", "lab"}}),
              u"NOTE \"Lab report\":\nMicroscope\n"_s);
    // Reading a note also moves the library's folder context to that note's folder.
    EXPECT_EQ(library->folderContext(), biology->id);
    EXPECT_EQ(read(u"read_note"_s, Json{{"note_name", "chemistry"}}),
              u"No note named \"chemistry\" found. Available notes: Lab report, Lecture 1"_s);
}

TEST_F(AgentReadToolsTest, LongContentIsCut)
{
    start();
    // The latest card added stands first, so the reading begins at q249 and the 50 cards past the
    // limit are q49 down to q0.
    const auto set = repo().createSet(u"Big"_s);
    for (int i = 0; i < 250; ++i)
        repo().addCardToSet(set->id, u"q%1"_s.arg(i), u"a%1"_s.arg(i));
    settle();
    const QString cards = read(u"read_set"_s, Json{{"set_name", "BIG"}});
    EXPECT_TRUE(cards.startsWith(u"SET \"Big\" (250 cards):\nQ: q249\nA: a249\n\nQ: q248\n"_s));
    EXPECT_EQ(cards.count(u"Q: "_s), 200);
    EXPECT_TRUE(cards.endsWith(u"\n\n…(50 more)\n"_s)) << cards.right(40).toStdString();

    // "NOTE "N":\n" and the block's line make 40,001 characters.
    const QString body = QString(39989, u'x') + u'y';
    // The heading takes 10 characters, the body 39,990 and the closing line break 1. The cut at
    // 40,000 thus drops just that line break and keeps the final "y", which catches a limit that
    // is off by one.
    makeNote(std::nullopt, u"N"_s, {body});
    const QString full = u"NOTE \"N\":\n"_s + body + u'\n';
    ASSERT_EQ(full.size(), 40001);
    EXPECT_EQ(read(u"read_note"_s, Json{{"note_name", "N"}}),
              full.left(40000) + u"\n…(truncated)"_s);
}

// A block a newer build wrote, of a kind this one does not read, gives the reading nothing.
TEST_F(AgentReadToolsTest, ReadingANoteLeavesOutBlocksOfKindsNotRead)
{
    start();
    notes::DocumentPages written;
    written.emplace_back(u"p1"_s, QString());
    written[0].nodes.emplace_back(u"b1"_s,
                                  std::make_unique<notes::TextContent>(u"b1-t"_s, u"Before"_s));
    QByteArray text = notes::PersistenceService::encode(written);
    // Written into the encoded text at the end of the page's list of blocks, since the model
    // offers no way to build a block of an unknown kind.
    text.insert(
        text.indexOf(R"(],"inkStrokes")"),
        R"(,{"id":"c","type":"comet","content":{"kind":"comet","id":"c-c","label":"Comet tail"}})");
    const std::optional<notes::DocumentPages> pages = notes::PersistenceService::decode(text);
    ASSERT_TRUE(pages);
    // The decoder must keep the unknown block; otherwise the reading would leave it out for the
    // wrong reason.
    ASSERT_EQ(pages->front().nodes.size(), 2u);
    await(library->create(std::nullopt, u"Sky"_s, *pages));
    EXPECT_EQ(read(u"read_note"_s, Json{{"note_name", "sky"}}), u"NOTE \"Sky\":\nBefore\n"_s);
}

TEST_F(AgentReadToolsTest, SetsAndMapsByNameAndWhatIsNotFound)
{
    start();
    for (const auto& set : repo().sets())
        await(repo().deleteSet(set->id));
    // The longer name is made first and listed first, so a plain search for a part would pick it
    // over the exact name.
    repo().createSet(u"Spanish verbs extra"_s);
    repo().createSet(u"Spanish verbs"_s);
    settle();
    struct Case {
        const char* label;
        Json input;
        QString starts;
    };
    // The last two cases show that an absent name and a number both act as an empty name, which
    // matches nothing.
    const QList<Case> cases{
        {"the exact name wins over an earlier longer one", Json{{"set_name", " spanish verbs "}},
         u"SET \"Spanish verbs\" (0 cards):\n"_s},
        {"a part finds the first", Json{{"set_name", "verbs"}}, u"SET \"Spanish verbs extra\""_s},
        {"no name", Json::object(),
         u"No set named \"\" found. Available sets: Spanish verbs extra, Spanish verbs"_s},
        {"a name of the wrong type", Json{{"set_name", 7}}, u"No set named \"\" found."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString answer = read(u"read_set"_s, c.input);
        EXPECT_TRUE(answer.startsWith(c.starts)) << answer.toStdString();
    }

    const Json outline =
        mindmap::MindMapService::importFromMarkdown(u"# Cells\n- Nucleus\n- Membrane"_s).toJson();
    // Neither record carries content, so reading a map has to fetch it; `rows.content` is what
    // that fetch returns.
    rows.everyMindmap = {mapRecord(u"m1"_s, {}, u"Empty map"_s),
                         mapRecord(u"m2"_s, {}, u"Cells"_s)};
    rows.content = mapRecord(u"m2"_s, {}, u"Cells"_s, outline);
    const QString map = read(u"read_mindmap"_s, Json{{"mindmap_name", "cells"}});
    EXPECT_TRUE(map.startsWith(u"MINDMAP \"Cells\" (markdown outline):\n"_s)) << map.toStdString();
    EXPECT_TRUE(map.contains(u"Nucleus"_s));
    // With no content to fetch, the map is still found by name but has nothing to read.
    rows.content.reset();
    EXPECT_EQ(read(u"read_mindmap"_s, Json{{"mindmap_name", "empty"}}),
              u"Mindmap \"Empty map\" has no readable content."_s);
    EXPECT_EQ(read(u"read_mindmap"_s, Json{{"mindmap_name", "x"}}),
              u"No mindmap named \"x\" found. Available mindmaps: Empty map, Cells"_s);
    rows.fetchFails = true;
    // Mind maps have no offline fallback here: the failure reaches the model as text, not as an
    // exception.
    EXPECT_EQ(read(u"read_mindmap"_s, Json{{"mindmap_name", "cells"}}),
              u"Read failed: backend unreachable"_s);

    EXPECT_EQ(read(u"drop_table"_s), u"Unknown read tool \"drop_table\"."_s);
}

} // namespace
} // namespace tavora::assistant::workspace_test
