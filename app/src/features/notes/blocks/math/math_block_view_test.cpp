/*
 * Drives the math block's view through a real shown widget and checks that the formula source, the
 * typeset preview, the on-screen keyboard and the reported changes stay in step. Each test calls
 * the fixture's show() first, which builds the block, its content and its view. It then presses
 * keys or buttons and reads the result back from the content. The callbacks only record:
 * selections are counted and changes are kept as "id=text" strings, so a test can check order and
 * number.
 */
#include <QAbstractButton>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "src/features/notes/blocks/math/math_block_view.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/canvas/text_block_view.h"
#include "tests/support/test_support.h"

namespace tavora::notes::canvas {
namespace {

class MathViewFixture : public ::testing::Test {
protected:
    void show(const QString& latex, bool selected)
    {
        // The content carries its own id, m1-data, while the changes are expected under the
        // block's id, m1.
        block.emplace(QStringLiteral("m1"),
                      std::make_unique<MathContent>(QStringLiteral("m1-data"), latex),
                      BlockType::math);
        // Points into the block's own content, so a test sees what the view writes and can alter
        // the content behind the view's back.
        content = MathContent::of(*block);
        BlockViewInputs in;
        in.isSelected = selected;
        in.mathTypesetter = &typesetter;
        in.onSelect = [this] { ++selects; };
        in.onChanged = [this](const QString& id, const QString& t) {
            changes.append(id + QLatin1Char('=') + t);
        };
        widget.reset(makeBlockView(*block, std::move(in), nullptr));
        view = qobject_cast<MathBlockView*>(widget.get());
        ASSERT_TRUE(view);
        view->resize(600, view->sizeHint().height());
        view->show();
        // The tests ask isVisible() of child widgets, which Qt answers with true only once the
        // window that holds them is shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
    }

    // Clicks the category's chip before looking for the key, so the keyboard stays on that
    // category afterwards. Gives null when the category holds no key with that label.
    QAbstractButton* key(const QString& category, const QString& label) const
    {
        for (QAbstractButton* chip : view->keyboard()->chips())
            if (chip->text() == category)
                chip->click();
        for (QAbstractButton* k : view->keyboard()->keys())
            if (k->text() == label)
                return k;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the widget goes before the block and the
    // typesetter it points to; keep this order.
    math::MathTypesetter typesetter;
    std::optional<BlockNode> block;
    MathContent* content = nullptr;
    std::unique_ptr<QWidget> widget;
    MathBlockView* view = nullptr;
    int selects = 0;
    QStringList changes;
};

TEST_F(MathViewFixture, AKeyInsertsItsSnippetAndThePreviewTypesetsIt)
{
    show(QString(), true);
    EXPECT_TRUE(view->editorPanel()->isVisible());
    EXPECT_EQ(view->keyboard()->category(), QStringLiteral("Greek"));
    EXPECT_EQ(view->preview()->fallbackText(), QStringLiteral("Empty equation — tap to edit"));
    EXPECT_FALSE(view->preview()->isTypeset());

    QAbstractButton* fraction = key(QStringLiteral("Operators"), QStringLiteral("a/b"));
    ASSERT_TRUE(fraction);
    EXPECT_EQ(view->keyboard()->category(), QStringLiteral("Operators"));
    fraction->click();
    EXPECT_EQ(content->latex, QStringLiteral("\\frac{}{}"));
    // "\frac{" is six characters long, so the caret stands between the first pair of braces and
    // the next typed letter becomes the numerator.
    EXPECT_EQ(view->sourceField()->textCursor().position(), 6);
    EXPECT_EQ(changes, QStringList{QStringLiteral("m1=\\frac{}{}")});
    EXPECT_TRUE(view->preview()->isTypeset());

    QTest::keyClicks(view->sourceField(), QStringLiteral("a"));
    EXPECT_EQ(content->latex, QStringLiteral("\\frac{a}{}"));
    EXPECT_EQ(changes.last(), QStringLiteral("m1=\\frac{a}{}"));

    // A selection is replaced and the caret goes after a snippet without braces.
    QTextCursor cursor = view->sourceField()->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    view->sourceField()->setTextCursor(cursor);
    key(QStringLiteral("Layout"), QStringLiteral("&"))->click();
    EXPECT_EQ(content->latex, QStringLiteral("\\frac{ & }{}"));
    // The three characters " & " replace the "a" at 6, which puts the caret at 6 + 3 = 9.
    EXPECT_EQ(view->sourceField()->textCursor().position(), 9);
}

TEST_F(MathViewFixture, ARefusedSourceShowsInRedTextAndBlanksShowTheHint)
{
    show(QStringLiteral("  \\notacommand{x  "), false);
    EXPECT_FALSE(view->editorPanel()->isVisible());
    EXPECT_FALSE(view->preview()->isTypeset());
    // The source is shown trimmed, while the content keeps its outer spaces.
    EXPECT_EQ(view->preview()->fallbackText(), QStringLiteral("\\notacommand{x"));

    content->latex = QStringLiteral("   ");
    view->syncFromContent();
    EXPECT_EQ(view->preview()->fallbackText(), QStringLiteral("Empty equation — tap to edit"));
    QTest::mouseClick(view->preview(), Qt::LeftButton);
    EXPECT_EQ(selects, 1);
    // Neither syncing from the content nor the click on the preview counts as an edit.
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(MathViewFixture, TheModeSwitchRetypesetsAtOnce)
{
    show(QStringLiteral("x^2"), true);
    ASSERT_TRUE(view->preview()->isTypeset());
    EXPECT_EQ(view->modeButton()->toolTip(), QStringLiteral("Display equation"));
    view->modeButton()->click();
    EXPECT_FALSE(content->displayMode);
    EXPECT_EQ(view->modeButton()->toolTip(), QStringLiteral("Inline equation"));
    EXPECT_TRUE(view->preview()->isTypeset());
    // Reported so that the switch is saved with the document.
    EXPECT_EQ(changes, QStringList{QStringLiteral("m1=x^2")});
}

TEST_F(MathViewFixture, SelectingAgainStartsTheKeyboardAtGreek)
{
    show(QStringLiteral("y"), true);
    // Called only for its side effect of switching to Physics; the key itself is not pressed.
    key(QStringLiteral("Physics"), QStringLiteral("ℏ"));
    EXPECT_EQ(view->keyboard()->category(), QStringLiteral("Physics"));
    EXPECT_EQ(view->keyboard()->keys().size(), 20);
    view->setSelected(false);
    EXPECT_FALSE(view->editorPanel()->isVisible());
    view->setSelected(true);
    EXPECT_TRUE(view->editorPanel()->isVisible());
    EXPECT_EQ(view->keyboard()->category(), QStringLiteral("Greek"));
    EXPECT_EQ(view->keyboard()->keys().size(), 30);
    // The caret starts at the end: a key appends.
    key(QStringLiteral("Greek"), QStringLiteral("π"))->click();
    // The space after "\pi" ends the command, so a letter typed next is not read as part of its
    // name.
    EXPECT_EQ(content->latex, QStringLiteral("y\\pi "));
}

} // namespace
} // namespace tavora::notes::canvas
