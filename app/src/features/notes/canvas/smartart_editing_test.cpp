/*
 * Checks the editor without a widget: an edit runs, then the nodes, the reported text, the outline
 * and the field lists are compared with what is expected. A table drives the single edits, with
 * describe() flattening a node tree into one comparable text. Two further tests cover content
 * changed behind the editor's back and pictures and colours across outline edits. Each case builds
 * its own content, so none depends on another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "smartart_editing.h"

namespace tavora::notes::canvas {
namespace {

using smartart::SmartArtLayout;
using smartart::SmartArtNode;

// One line per node, depth-first: indentation, title, "|" and the note when there is one,
// "@" and the image when there is one.
QString describe(const std::vector<SmartArtNode>& nodes, int depth = 0)
{
    // A note that is present but empty prints a bare "|", so it can be told from no note at all.
    QString out;
    for (const SmartArtNode& n : nodes) {
        out += QString(depth * 2, u' ') + u'[' + n.text + u']';
        if (n.note)
            out += u'|' + *n.note;
        if (n.imageRef)
            out += u'@' + *n.imageRef;
        out += u'\n';
        out += describe(n.children, depth + 1);
    }
    return out;
}

std::vector<SmartArtNode> threeSteps()
{
    // Only Plan has a child and a note, so an edit that moves or removes items but leaves either
    // behind changes the result of describe().
    return {SmartArtNode(QStringLiteral("Plan"), {SmartArtNode(QStringLiteral("Scope"))},
                         QStringLiteral("week 1")),
            SmartArtNode(QStringLiteral("Build")), SmartArtNode(QStringLiteral("Ship"))};
}

struct EditCase {
    const char* name;
    std::vector<SmartArtNode> start;
    std::function<void(SmartArtEditor&)> edit;
    QString nodes;                   // describe() of the nodes afterwards
    std::optional<QString> reported; // the one text reported; none: nothing reported
    QString outline;                 // the outline field afterwards
    QStringList titles;              // the title fields afterwards
    QStringList notes;               // the subtitle fields afterwards
};

// Rows whose edit must be ignored expect no report and the starting values everywhere else; layout
// and picture rows expect a report whose text equals the starting outline.
TEST(SmartArtEditing, EditsChangeTheNodesAndReportTheOutlineText)
{
    // The outline the editor writes from threeSteps() when it is constructed. Scope is listed here
    // but not in titles3, since only top-level nodes have fields.
    const QString steps = QStringLiteral("- Plan — week 1\n  - Scope\n- Build\n- Ship");
    const QStringList titles3{QStringLiteral("Plan"), QStringLiteral("Build"),
                              QStringLiteral("Ship")};
    const QStringList notes3{QStringLiteral("week 1"), QString(), QString()};
    // An emptied title is expected as "- " between other lines but as "-" on the last one.
    // Likewise "v1 " loses its space at the end of the outline, while the node and the field keep
    // it. Outline edits instead expect the typed text back unchanged, trailing spaces included.
    const EditCase cases[] = {
        {"removing the only element leaves one empty element",
         {SmartArtNode(QStringLiteral("Alone"))},
         [](SmartArtEditor& e) { e.deleteElement(0); },
         QStringLiteral("[]\n"),
         QStringLiteral("-"),
         QStringLiteral("-"),
         {QString()},
         {QString()}},
        {"removing a middle element takes its fields along",
         threeSteps(),
         [](SmartArtEditor& e) { e.deleteElement(1); },
         QStringLiteral("[Plan]|week 1\n  [Scope]\n[Ship]\n"),
         QStringLiteral("- Plan — week 1\n  - Scope\n- Ship"),
         QStringLiteral("- Plan — week 1\n  - Scope\n- Ship"),
         {QStringLiteral("Plan"), QStringLiteral("Ship")},
         {QStringLiteral("week 1"), QString()}},
        {"removing outside the list does nothing", threeSteps(),
         [](SmartArtEditor& e) { e.deleteElement(3); },
         QStringLiteral("[Plan]|week 1\n  [Scope]\n[Build]\n[Ship]\n"), std::nullopt, steps,
         titles3, notes3},
        {"an indented outline line becomes a child; the typed text is reported as typed",
         threeSteps(),
         [](SmartArtEditor& e) { e.applyMarkdown(QStringLiteral("Roots\n  Shoots (young)  ")); },
         QStringLiteral("[Roots]\n  [Shoots]|young\n"),
         QStringLiteral("Roots\n  Shoots (young)  "),
         QStringLiteral("Roots\n  Shoots (young)  "),
         {QStringLiteral("Roots")},
         {QString()}},
        {"an outline without items gives one empty item and stays as typed",
         threeSteps(),
         [](SmartArtEditor& e) { e.applyMarkdown(QStringLiteral("  \n\n")); },
         QStringLiteral("[]\n"),
         QStringLiteral("  \n\n"),
         QStringLiteral("  \n\n"),
         {QString()},
         {QString()}},
        {"moving the first element up does nothing", threeSteps(),
         [](SmartArtEditor& e) { e.moveElement(0, -1); },
         QStringLiteral("[Plan]|week 1\n  [Scope]\n[Build]\n[Ship]\n"), std::nullopt, steps,
         titles3, notes3},
        {"moving the last element down does nothing", threeSteps(),
         [](SmartArtEditor& e) { e.moveElement(2, 1); },
         QStringLiteral("[Plan]|week 1\n  [Scope]\n[Build]\n[Ship]\n"), std::nullopt, steps,
         titles3, notes3},
        {"moving element 2 up swaps it with element 1, children and fields included",
         threeSteps(),
         [](SmartArtEditor& e) { e.moveElement(1, -1); },
         QStringLiteral("[Build]\n[Plan]|week 1\n  [Scope]\n[Ship]\n"),
         QStringLiteral("- Build\n- Plan — week 1\n  - Scope\n- Ship"),
         QStringLiteral("- Build\n- Plan — week 1\n  - Scope\n- Ship"),
         {QStringLiteral("Build"), QStringLiteral("Plan"), QStringLiteral("Ship")},
         {QString(), QStringLiteral("week 1"), QString()}},
        {"clearing a subtitle removes the note",
         threeSteps(),
         [](SmartArtEditor& e) { e.setNote(0, QString()); },
         QStringLiteral("[Plan]\n  [Scope]\n[Build]\n[Ship]\n"),
         QStringLiteral("- Plan\n  - Scope\n- Build\n- Ship"),
         QStringLiteral("- Plan\n  - Scope\n- Build\n- Ship"),
         titles3,
         {QString(), QString(), QString()}},
        {"a subtitle is kept as typed",
         threeSteps(),
         [](SmartArtEditor& e) { e.setNote(2, QStringLiteral("v1 ")); },
         QStringLiteral("[Plan]|week 1\n  [Scope]\n[Build]\n[Ship]|v1 \n"),
         QStringLiteral("- Plan — week 1\n  - Scope\n- Build\n- Ship — v1"),
         QStringLiteral("- Plan — week 1\n  - Scope\n- Build\n- Ship — v1"),
         titles3,
         {QStringLiteral("week 1"), QString(), QStringLiteral("v1 ")}},
        {"clearing a title keeps an item with an empty title",
         threeSteps(),
         [](SmartArtEditor& e) { e.setTitle(1, QString()); },
         QStringLiteral("[Plan]|week 1\n  [Scope]\n[]\n[Ship]\n"),
         QStringLiteral("- Plan — week 1\n  - Scope\n- \n- Ship"),
         QStringLiteral("- Plan — week 1\n  - Scope\n- \n- Ship"),
         {QStringLiteral("Plan"), QString(), QStringLiteral("Ship")},
         notes3},
        {"adding appends an empty element",
         {SmartArtNode(QStringLiteral("One"))},
         [](SmartArtEditor& e) { e.addElement(); },
         QStringLiteral("[One]\n[]\n"),
         QStringLiteral("- One\n-"),
         QStringLiteral("- One\n-"),
         {QStringLiteral("One"), QString()},
         {QString(), QString()}},
        {"a layout reports the unchanged outline", threeSteps(),
         [](SmartArtEditor& e) { e.setLayout(SmartArtLayout::orgChart); },
         QStringLiteral("[Plan]|week 1\n  [Scope]\n[Build]\n[Ship]\n"), steps, steps, titles3,
         notes3},
        {"a picture is set on its node and reports the unchanged outline", threeSteps(),
         [](SmartArtEditor& e) { e.setImage(1, QStringLiteral("/assets/a.png")); },
         QStringLiteral("[Plan]|week 1\n  [Scope]\n[Build]@/assets/a.png\n[Ship]\n"), steps, steps,
         titles3, notes3},
        {"a picture for a node removed meanwhile is dropped", threeSteps(),
         [](SmartArtEditor& e) { e.setImage(3, QStringLiteral("/assets/a.png")); },
         QStringLiteral("[Plan]|week 1\n  [Scope]\n[Build]\n[Ship]\n"), std::nullopt, steps,
         titles3, notes3},
        {"a picture that could not be stored is dropped", threeSteps(),
         [](SmartArtEditor& e) { e.setImage(0, QString()); },
         QStringLiteral("[Plan]|week 1\n  [Scope]\n[Build]\n[Ship]\n"), std::nullopt, steps,
         titles3, notes3},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew from the row's start, since the editor changes the content in place.
        SmartArtContent content{smartart::SmartArtContent(
            QStringLiteral("c1"), SmartArtLayout::basicProcess, QStringLiteral("blue"), c.start)};
        // Collected as a list, so a second report fails the comparison just as a missing one does.
        QStringList reports;
        // Checked inside the callback: at the first report it must be 1 while reports is still
        // empty. Reporting before rebuilding would find 0 there.
        int rebuilds = 0;
        SmartArtEditor editor(content, QStringLiteral("b1"),
                              [&](const QString& blockId, const QString& text) {
                                  EXPECT_EQ(blockId, QStringLiteral("b1"));
                                  // The view is rebuilt before the host hears of the edit.
                                  EXPECT_EQ(rebuilds, reports.size() + 1);
                                  reports.append(text);
                              });
        // Set after construction without missing a call, because the constructor does not commit.
        editor.onRebuild = [&] { ++rebuilds; };
        c.edit(editor);
        EXPECT_EQ(describe(content.data.nodes), c.nodes);
        // A row without a reported text becomes the empty list, while one that expects an empty
        // string would still demand one report.
        EXPECT_EQ(reports, c.reported ? QStringList{*c.reported} : QStringList());
        EXPECT_EQ(editor.outline(), c.outline);
        EXPECT_EQ(editor.titleTexts(), c.titles);
        EXPECT_EQ(editor.noteTexts(), c.notes);
    }
}

// The content is changed directly and only ensureNodeCtrls() is called afterwards. The lists must
// follow the nodes, but that call does not rewrite the outline, which keeps its old text.
TEST(SmartArtEditing, ChangesMadeElsewhereReachTheFieldsButNotTheOutline)
{
    SmartArtContent content{smartart::SmartArtContent(
        QStringLiteral("c1"), SmartArtLayout::basicProcess, QStringLiteral("blue"), threeSteps())};
    SmartArtEditor editor(content, QStringLiteral("b1"));
    // A copy: outline() returns a reference to the member, and comparing that with itself would
    // prove nothing.
    const QString outline = editor.outline();
    // Three changes for three parts of the sync: the lists shrink from 3 entries to 2, a title
    // differs from its node's text, and a note that is gone must read as empty.
    content.data.nodes.pop_back();
    content.data.nodes[0].text = QStringLiteral("Plan well");
    content.data.nodes[0].note.reset();
    editor.ensureNodeCtrls();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(editor.titleTexts(),
              (QStringList{QStringLiteral("Plan well"), QStringLiteral("Build")}));
    EXPECT_EQ(editor.noteTexts(), (QStringList{QString(), QString()}));
    EXPECT_EQ(editor.outline(), outline);
}

TEST(SmartArtEditing, OutlineEditsKeepPicturesAndColoursWithTheirItems)
{
    // Plan and Ship carry pictures and the child Scope a colour, which covers both the top level
    // and the descent into children.
    std::vector<SmartArtNode> start = threeSteps();
    start[0].imageRef = QStringLiteral("plan.png");
    start[0].children[0].colorOverride = 0xFF112233u;
    start[2].imageRef = QStringLiteral("ship.png");
    SmartArtContent content{smartart::SmartArtContent(
        QStringLiteral("c1"), SmartArtLayout::teamGrid, QStringLiteral("blue"), start)};
    SmartArtEditor editor(content, QStringLiteral("b1"));

    // A new first line, a renamed item and a note: pictures follow their titles, and the
    // renamed item keeps what stood at its place.
    editor.applyMarkdown(QStringLiteral("- Idea\n- Plan — week 2\n  - Scope\n- Build\n- Launch"));
    // Plan and Build are found by title. Idea stands at index 0, whose old item Plan is already
    // used, and Launch at index 3 is past the three old items, so neither gets a picture and
    // ship.png is dropped.
    EXPECT_EQ(describe(content.data.nodes),
              QStringLiteral("[Idea]\n[Plan]|week 2@plan.png\n  [Scope]\n[Build]\n[Launch]\n"));
    // describe() does not print colours. Scope is found because the children of the new Plan are
    // compared with those of the old one.
    EXPECT_EQ(content.data.nodes[1].children[0].colorOverride, 0xFF112233u);

    editor.applyMarkdown(QStringLiteral("- Plan\n- Build\n- Shipping"));
    // Here the old items are Idea, Plan, Build and Launch. Plan takes its picture from index 1
    // back to 0; Shipping stands at index 2, where the old Build is already used by title, and
    // gets nothing.
    EXPECT_EQ(describe(content.data.nodes),
              QStringLiteral("[Plan]@plan.png\n[Build]\n[Shipping]\n"));
}

} // namespace
} // namespace tavora::notes::canvas
