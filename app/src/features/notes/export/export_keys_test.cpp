/*
 * Pins picture keys, formula rules and file names with tables of inputs and expected results. Keys
 * are compared literally, so a changed prefix or separator fails here. The formula tests go from a
 * single text to a block of several nodes and then past the cap. The file name tests check exact
 * names first, and then that the full path stays in the chosen folder whatever the title holds.
 */
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "export_keys.h"
#include "src/features/notes/model/document_model.h"

using namespace tavora::notes;
using namespace tavora::notes::exporting;

TEST(ExportKeys, KeysNameTheContentAndPosition)
{
    struct Case {
        QString key;
        const char* expected;
    };
    const Case cases[] = {
        {mindmapKey("c1"), "mindmap:c1"},
        {mathKey("m-2"), "math:m-2"},
        {imageKey("/home/u/a b.png"), "image:/home/u/a b.png"},
        {inlineMathKey("t", 0), "imath:t:0"},
        {inlineMathKey("t", 12), "imath:t:12"},
        {tableMathKey("tab", 3, 0), "tmath:tab:3:0"},
        {drawingKey("d"), "drawing:d"},
        {diagramKey("g"), "diagram:g"},
        {inkKey("page-1"), "ink:page-1"},
        // An id with "%1" in it is taken as it is, not as a placeholder.
        {inlineMathKey("%1%2", 1), "imath:%1%2:1"},
        {tableMathKey("%2", 4, 5), "tmath:%2:4:5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, QString::fromUtf8(c.expected));
}

TEST(ExportKeys, InlineFormulasOfAText)
{
    struct Case {
        const char* text;
        QStringList formulas;
    };
    // In "$x$$y$" each formula uses up both its dollars, so the result is x and y with no empty
    // match between them. Blanks inside the dollars are kept, as in " b_1 ".
    const Case cases[] = {
        {"Area $a^2$ and $ b_1 $ here", {"a^2", " b_1 "}},
        {"nothing $$ between", {}},
        {"one $x$$y$ two", {"x", "y"}},
        {"no line $break\nhere$ at all", {}},
        {"a lone $ sign", {}},
        {"$\\frac{1}{2}$", {"\\frac{1}{2}"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inlineFormulas(QString::fromUtf8(c.text)), c.formulas) << c.text;
}

TEST(ExportKeys, InlineFormulasCountOverEveryTextNodeOfTheBlock)
{
    std::vector<DocNode> nodes;
    nodes.push_back(DocNode::paragraph("p1", AttributedText("$a$ and $b$")));
    DocNode other = DocNode::paragraph("x", AttributedText("$skipped$"));
    // Holds a formula but is no text node, so "skipped" must neither be listed nor shift the index
    // of c, which stays 2.
    other.kind = DocNode::Kind::other;
    nodes.push_back(other);
    DocNode item = DocNode::paragraph("p2", AttributedText("then $c$"));
    item.kind = DocNode::Kind::listItem;
    nodes.push_back(item);
    const TextContent text("t", std::move(nodes), TextContent::Style{});
    EXPECT_EQ(inlineFormulas(text), (QStringList{"a", "b", "c"}));
}

TEST(ExportKeys, InlineFormulasOfAHostileBlockAreCapped)
{
    QString text;
    // 768 formulas, three times the cap, go through both overloads, since each applies the limit
    // in its own call.
    for (int i = 0; i < 3 * kMaxInlineFormulasPerBlock; ++i)
        text += QStringLiteral("$x$ ");
    EXPECT_EQ(inlineFormulas(text).size(), kMaxInlineFormulasPerBlock);
    const TextContent block("t", text);
    EXPECT_EQ(inlineFormulas(block).size(), kMaxInlineFormulasPerBlock);
}

TEST(ExportKeys, CellFormulaRule)
{
    struct Case {
        const char* text;
        std::optional<QString> body;
    };
    // A single "$" must not serve as both the opening and the closing dollar, and "$   $" turns
    // out empty only after the inner trim.
    const Case cases[] = {
        {"  $ x^2 + 1 $ ", QStringLiteral("x^2 + 1")},
        {"$a$", QStringLiteral("a")},
        {"$", std::nullopt},
        {"$$", std::nullopt},
        {"$   $", std::nullopt},
        {"$x", std::nullopt},
        {"x$", std::nullopt},
        {"plain", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mathCellBody(QString::fromUtf8(c.text)), c.body) << c.text;
}

TEST(ExportKeys, SafeFileNameOfTitles)
{
    struct Case {
        QString title;
        QString expected;
    };
    // Accented letters are removed, not replaced by plain ones, hence "Rsum". "../../etc/passwd"
    // first loses its slashes and becomes "....etcpasswd", then loses the four leading dots. "数学
    // notes" starts with "_" because its blank comes after removed characters and so survives the
    // trim.
    const Case cases[] = {
        {QStringLiteral("  Résumé: week 2  "), QStringLiteral("Rsum_week_2")},
        {QStringLiteral("?!:;*"), QStringLiteral("document")},
        {QString(), QStringLiteral("document")},
        {QStringLiteral("   \t "), QStringLiteral("document")},
        {QStringLiteral("a : b"), QStringLiteral("a_b")},
        {QStringLiteral("a\t\n  b"), QStringLiteral("a_b")},
        {QStringLiteral("my-notes_v1.2"), QStringLiteral("my-notes_v1.2")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("etcpasswd")},
        {QStringLiteral(".."), QStringLiteral("document")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral("C:\\Windows\\x"), QStringLiteral("CWindowsx")},
        {QStringLiteral("a/b\\c<d>e|f\"g"), QStringLiteral("abcdefg")},
        {QStringLiteral("tab\x01null\x7f"), QStringLiteral("tabnull")},
        {QStringLiteral("数学 notes"), QStringLiteral("_notes")},
        {QString(400, u'x'), QString(kMaxSafeFileNameLength, u'x')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(c.title), c.expected) << c.title.toStdString();
}

TEST(ExportKeys, SafeFilePathStaysInTheChosenFolder)
{
    const QString folder = QStringLiteral("/tmp/chosen/folder");
    // ". ." is filtered to "._." and loses its leading dot, which gives "_..pdf". The 5000 slashes
    // leave nothing and give "document.pdf", while the 5000 letters are cut to 120.
    const QString titles[] = {
        QString(),
        QStringLiteral(".."),
        QStringLiteral("../x"),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("..\\..\\x"),
        QStringLiteral(". ."),
        QStringLiteral("~/x"),
        QString(5000, u'/'),
        QString(5000, u'a'),
        QStringLiteral("a\u0000b"),
    };
    for (const QString& title : titles) {
        const QString path = safeFilePath(folder, title, QStringLiteral("pdf"));
        const QFileInfo info(path);
        // cleanPath() resolves any ".." left in the path, so an escape would show up as a
        // different folder.
        EXPECT_EQ(QDir::cleanPath(info.absolutePath()), folder) << path.toStdString();
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".pdf")));
        EXPECT_FALSE(info.fileName().startsWith(u'.')) << path.toStdString();
        EXPECT_LE(info.fileName().toUtf8().size(), 255);
    }
}
