/*
 * Drives the SmartArt block view through real Qt widgets and checks the diagram model, the
 * computed layout, the painted pixels and the reports sent to the host. One fixture owns the
 * content, the image store and the view; its make() builds them, and the view's callbacks append
 * to a shared event list that the tests read back. Edits enter by keyboard, button, menu or the
 * editor object, change the content in place and then show up in the layout result and the event
 * list. The last test runs the same editing inside a full editor page, through saving, loading and
 * undo.
 */
#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "src/features/notes/blocks/smartart/smartart_block_view.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/canvas/editor_page_fixture.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/model/smartart/smartart_parser.h"

namespace tavora::notes::canvas {
namespace {

using smartart::SmartArtLayout;
using smartart::SmartArtNode;

// Encodes a 40 by 40 square of one colour as PNG in memory, so a test can recognise the picture
// later by sampling a single pixel of the grabbed diagram.
QByteArray png(QColor color)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Types text the way a keyboard does, also characters outside Latin-1.
void type(QWidget* widget, const QString& text)
{
    // A line break goes in as the Return key because a text field starts a new paragraph on that
    // key. Other characters are sent as key events that carry their text with an unknown key code,
    // which is how the em dash in the outline tests gets through.
    for (QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Builds top-level nodes numbered from 1, so the node at index 7 reads "Step 8". Expected outlines
// in the tests rely on this offset.
std::vector<SmartArtNode> named(int count)
{
    std::vector<SmartArtNode> nodes;
    for (int i = 1; i <= count; ++i)
        nodes.emplace_back(QStringLiteral("Step %1").arg(i));
    return nodes;
}

// A SmartArt view over its own content and a real image store, as the renderer makes it;
// what it reports is recorded.
class SmartArtViewTest : public ::testing::Test {
protected:
    // The store takes the clock and the folder path, so both members must be declared before it:
    // C++ initialises members in declaration order, whatever the order written here.
    SmartArtViewTest() : store(clock, dir.path()) {}

    // Creates the content and a shown view over it, and returns a pointer that the fixture keeps
    // owning. The services are the fixture's own store, network manager and picker, so no system
    // dialog opens.
    SmartArtBlockView* make(SmartArtLayout layout, std::vector<SmartArtNode> nodes, bool selected,
                            int width = 602)
    {
        // The model value ends up in content->data, which the tests inspect after each edit. It
        // has to exist before the view, since the view receives a bare pointer to it and works on
        // that same object.
        content = std::make_unique<SmartArtContent>(smartart::SmartArtContent(
            QStringLiteral("c1"), layout, QStringLiteral("blue"), std::move(nodes)));
        SimpleBlockView::Inputs in;
        in.blockId = QStringLiteral("b1");
        in.isSelected = selected;
        // Selection is only recorded here, not applied. A test that wants the block selected
        // passes it to make() or calls setSelected itself.
        in.onSelect = [this] { events.append(QStringLiteral("select")); };
        in.onChanged = [this](const QString& id, const QString& text) {
            events.append(id + QLatin1Char('=') + text);
        };
        SmartArtBlockView::Services services;
        services.store = &store;
        services.network = &network;
        // Stands in for the file dialog: it counts the call and returns whatever the test put in
        // picked, where no value means cancelled. It never suspends, so a tap has its outcome by
        // the time the click returns and the tests can check it without waiting.
        services.pickImage =
            [this](QWidget*) -> QCoro::Task<std::optional<SmartArtBlockView::PickedImage>> {
            ++picks;
            co_return picked;
        };
        view =
            std::make_unique<SmartArtBlockView>(content.get(), std::move(in), std::move(services));
        view->resize(width, 400);
        view->show();
        // EXPECT is used because a fatal gtest assertion returns without a value and so does not
        // compile in a function that returns one. Exposure matters for the later checks of
        // visibility, focus and scroll bars.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), 60000));
        return view.get();
    }

    // Clicks the diagram at a point of the diagram's own coordinates.
    void clickDiagram(QPointF at)
    {
        // The event goes straight to the canvas widget, so the point is in the canvas's own
        // coordinates and the scroll position plays no part. Slot rectangles can be used as they
        // are.
        QTest::mouseClick(view->canvas(), Qt::LeftButton, {}, at.toPoint());
    }

    FakeClock clock;
    QTemporaryDir dir;
    ImageStore store;
    QNetworkAccessManager network;
    // Declared before the view so that it is destroyed after it; the view holds a bare pointer to
    // this content. The store and network manager above outlive the view for the same reason.
    std::unique_ptr<SmartArtContent> content;
    std::unique_ptr<SmartArtBlockView> view;
    // Holds "select" for a selection request and "b1=" followed by the outline text for a change,
    // in the order they arrived.
    QStringList events;
    std::optional<SmartArtBlockView::PickedImage> picked;
    int picks = 0;
};

// Goes through the general block factory instead of the constructor, to prove that SmartArt
// content is mapped to this view type.
TEST_F(SmartArtViewTest, TheRendererGivesTheSmartArtView)
{
    BlockNode block(QStringLiteral("b9"), std::make_unique<SmartArtContent>(QStringLiteral("c9")));
    BlockViewInputs in;
    in.imageStore = &store;
    std::unique_ptr<QWidget> rendered(makeBlockView(block, std::move(in), nullptr));
    EXPECT_NE(qobject_cast<SmartArtBlockView*>(rendered.get()), nullptr);
}

TEST_F(SmartArtViewTest, TheLayoutMenuListsTheCatalogueByFamily)
{
    make(SmartArtLayout::basicProcess, named(3), true);
    QStringList rows;
    // Flattens the menu to text so that one comparison covers order, grouping and state: a
    // separator becomes "--", and a disabled action, which is a family heading, gets a leading
    // "#".
    for (QAction* action : view->layoutMenu()->actions()) {
        if (action->isSeparator())
            rows.append(QStringLiteral("--"));
        else
            rows.append(action->isEnabled() ? action->text() : u'#' + action->text());
    }
    EXPECT_EQ(rows, (QStringList{"#LIST",
                                 "Vertical List",
                                 "Bullet List",
                                 "--",
                                 "#PROCESS",
                                 "Basic Process",
                                 "Chevron Process",
                                 "Vertical Process",
                                 "--",
                                 "#CYCLE",
                                 "Basic Cycle",
                                 "--",
                                 "#HIERARCHY",
                                 "Organization Chart",
                                 "--",
                                 "#RELATIONSHIP",
                                 "Converging Relationship",
                                 "--",
                                 "#MATRIX",
                                 "Basic Matrix",
                                 "--",
                                 "#PYRAMID",
                                 "Basic Pyramid",
                                 "Inverted Pyramid",
                                 "--",
                                 "#PICTURE",
                                 "Picture Caption List",
                                 "--",
                                 "#TIMELINE",
                                 "Basic Timeline",
                                 "Display in snake",
                                 "--",
                                 "#TEAM",
                                 "Team Grid"}));
    EXPECT_EQ(view->layoutPill()->toolTip(), QStringLiteral("Layout"));
    EXPECT_EQ(view->layoutPill()->text(), QStringLiteral("Basic Process"));
    EXPECT_EQ(view->themePill()->toolTip(), QStringLiteral("Theme"));
    EXPECT_EQ(view->themePill()->text(), QStringLiteral("Blue"));
    QStringList themes;
    for (QAction* action : view->themeMenu()->actions()) {
        themes.append(action->text());
        EXPECT_FALSE(action->icon().isNull()) << "a swatch";
    }
    EXPECT_EQ(themes, (QStringList{"Blue", "Colorful", "Green", "Slate"}));
    // Index 2 is Green in the list just checked. Pixel (6, 6) is the middle of the 12 by 12
    // swatch, away from any softened edge, and the expected value is opaque red 5, green 150, blue
    // 105.
    const QImage green = view->themeMenu()->actions()[2]->icon().pixmap(12, 12).toImage();
    EXPECT_EQ(green.pixelColor(6, 6), QColor::fromRgba(0xFF059669u));
}

TEST_F(SmartArtViewTest, ReadOnlyAndUnselectedBlocksShowOnlyTheDiagram)
{
    make(SmartArtLayout::basicProcess, named(3), true);
    view->editButton()->click();
    EXPECT_TRUE(view->toolbar()->isVisible());
    EXPECT_TRUE(view->editorPanel()->isVisible());
    // Read-only hides the editing widgets although the block is still selected. The next step
    // tests the other condition alone: editable again but not selected.
    view->setReadOnly(true);
    EXPECT_FALSE(view->toolbar()->isVisible());
    EXPECT_FALSE(view->editorPanel()->isVisible());
    view->setReadOnly(false);
    view->setSelected(false);
    EXPECT_FALSE(view->toolbar()->isVisible());
    EXPECT_FALSE(view->editorPanel()->isVisible());
    // The panel comes back in the mode it had.
    view->setSelected(true);
    // Deselecting hides the panel without ending the editing state, so selecting again shows it
    // with no second click on the button, which still reads "Done".
    EXPECT_TRUE(view->editorPanel()->isVisible());
    EXPECT_EQ(view->editButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(view->scrollArea()->isVisible());
}

TEST_F(SmartArtViewTest, AWideProcessScrollsSidewaysAndKeepsItsScrollPositionThroughEdits)
{
    make(SmartArtLayout::basicProcess, named(8), true);
    // Eight steps need more than the 602 pixels the view was given, so the diagram keeps its own
    // width of 1396 and the scroll area takes up the difference.
    EXPECT_DOUBLE_EQ(view->renderWidth(), 1396);
    EXPECT_EQ(view->canvas()->width(), 1396);
    QScrollBar* bar = view->scrollArea()->horizontalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 60000));
    EXPECT_GT(bar->maximum(), 0);
    // The block is as tall as its toolbar, the diagram and the scroll bar.
    EXPECT_EQ(view->scrollArea()->height(), view->canvas()->height() + bar->sizeHint().height());
    EXPECT_GE(view->sizeHint().height(),
              view->toolbar()->sizeHint().height() + view->scrollArea()->height());
    // An arbitrary position away from zero. A rebuild that replaced the canvas or reset the scroll
    // range would lose it, which the check after the edits would reveal.
    bar->setValue(300);

    view->editButton()->click();
    view->elementRows()[7].title->setFocus();
    QTest::keyClicks(view->elementRows()[7].title, QStringLiteral("!"));
    EXPECT_EQ(content->data.nodes[7].text, QStringLiteral("Step 8!"));
    view->editor().setLayout(SmartArtLayout::chevronProcess);
    // Lets pending layout events run first, so that a late reset of the scroll bar would also be
    // caught.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->scrollArea()->horizontalScrollBar()->value(), 300);

    // A narrow diagram needs no scroll bar and the block shrinks to fit.
    view->editor().applyMarkdown(QStringLiteral("- One\n- Two"));
    // The bar disappears when the scroll area is laid out again, which may take a turn of the
    // event loop, hence the wait. The height check that follows depends on the bar being gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 60000));
    EXPECT_EQ(view->scrollArea()->height(), view->canvas()->height());
}

// Walks one two-node diagram through typing, notes, moving, adding and removing. Each stage starts
// from the state the previous one left, so the order of the steps matters.
TEST_F(SmartArtViewTest, ElementRowsEditTheTopLevelNodes)
{
    make(SmartArtLayout::verticalList,
         {SmartArtNode(QStringLiteral("Plan"), {SmartArtNode(QStringLiteral("Scope"))}),
          SmartArtNode(QStringLiteral("Build"))},
         true);
    EXPECT_EQ(view->editButton()->text(), QStringLiteral("Edit text"));
    EXPECT_FALSE(view->editorPanel()->isVisible());
    view->editButton()->click();
    EXPECT_EQ(view->editButton()->text(), QStringLiteral("Done"));
    ASSERT_TRUE(view->editorPanel()->isVisible());
    EXPECT_EQ(view->modeButton()->text(), QStringLiteral("Advanced text"));
    ASSERT_EQ(view->elementRows().size(), 2);
    // This is a reference to the view's live list, so indexing it later gives the rows as they are
    // then, not a snapshot from this moment.
    const auto& rows = view->elementRows();
    EXPECT_EQ(rows[0].title->placeholderText(), QStringLiteral("Title"));
    EXPECT_EQ(rows[0].note->placeholderText(), QStringLiteral("Subtitle (optional)"));
    EXPECT_FALSE(rows[0].up->isEnabled());
    EXPECT_TRUE(rows[0].down->isEnabled());
    EXPECT_TRUE(rows[1].up->isEnabled());
    EXPECT_FALSE(rows[1].down->isEnabled());
    EXPECT_TRUE(rows[1].remove->isEnabled());
    // Opening the panel fills the fields from the content. That must not count as an edit, or
    // merely looking at a diagram would report a change.
    EXPECT_TRUE(events.isEmpty());

    // Typing keeps the caret where it is while the diagram and the outline follow.
    QLineEdit* title = rows[1].title;
    title->setFocus();
    // The caret starts at the front because there a needless reset of the field's text would show:
    // after typing "Re" it must stand at 2, whereas setting the text again would move it to the
    // end, at 7.
    title->setCursorPosition(0);
    QTest::keyClicks(title, QStringLiteral("Re"));
    EXPECT_EQ(title->text(), QStringLiteral("ReBuild"));
    EXPECT_EQ(title->cursorPosition(), 2);
    EXPECT_EQ(content->data.nodes[1].text, QStringLiteral("ReBuild"));
    EXPECT_EQ(view->editor().outline(), QStringLiteral("- Plan\n  - Scope\n- ReBuild"));
    EXPECT_EQ(events.last(), QStringLiteral("b1=- Plan\n  - Scope\n- ReBuild"));
    bool drawn = false;
    // Looks the new text up in the computed layout, which shows that the diagram was laid out
    // again and not only the model changed.
    for (const smartart::SaElement& e : view->result().elements)
        drawn = drawn || e.text == QStringLiteral("ReBuild");
    EXPECT_TRUE(drawn);

    QTest::keyClicks(rows[0].note, QStringLiteral("first"));
    EXPECT_EQ(content->data.nodes[0].note, std::optional<QString>(QStringLiteral("first")));

    // Moving carries the children along; the fields follow their nodes.
    rows[1].up->click();
    // The second node moves to the front. "Plan" keeps its child "Scope", and its note appears in
    // the outline after an em dash.
    EXPECT_EQ(view->editor().outline(), QStringLiteral("- ReBuild\n- Plan — first\n  - Scope"));
    EXPECT_EQ(view->elementRows()[0].title->text(), QStringLiteral("ReBuild"));
    EXPECT_EQ(view->elementRows()[1].note->text(), QStringLiteral("first"));

    view->addElementButton()->click();
    ASSERT_EQ(view->elementRows().size(), 3);
    EXPECT_TRUE(view->elementRows()[1].down->isEnabled());
    EXPECT_FALSE(view->elementRows()[2].down->isEnabled());
    // The row is looked up again on each pass because a removal changes the list. Starting from
    // three nodes, the third click meets the last one left: a single blank node remains, so the
    // diagram does not become empty, and its outline is a lone "-".
    for (int i = 0; i < 3; ++i)
        view->elementRows()[0].remove->click();
    ASSERT_EQ(content->data.nodes.size(), 1u);
    EXPECT_EQ(content->data.nodes[0].text, QString());
    EXPECT_EQ(events.last(), QStringLiteral("b1=-"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->elementRows().size() == 1; }, 60000));
}

TEST_F(SmartArtViewTest, AHugeStoredListGetsRowsForItsFirstElementsOnly)
{
    // Uses the parser's own node limit, the largest list it is meant to yield, to check that the
    // number of row widgets stays bounded while the diagram still lays out all the nodes.
    const int total = smartart::SmartArtParser::kMaxNodes;
    make(SmartArtLayout::teamGrid, named(total), true);
    EXPECT_EQ(view->imageSlots().size(), total);
    EXPECT_FALSE(view->canvas()->grab(QRect(0, 0, 600, 600)).isNull());
    view->editButton()->click();
    const int shown = SmartArtBlockView::kMaxElementRows;
    ASSERT_EQ(view->elementRows().size(), shown);
    EXPECT_TRUE(view->elementRows()[shown - 1].down->isEnabled()) << "more follow";
    ASSERT_TRUE(view->moreRowsLabel()->isVisible());
    EXPECT_EQ(view->moreRowsLabel()->text(),
              QStringLiteral("+%1 more elements — edit them in Advanced text").arg(total - shown));
    // Moves a node across the edge of the visible rows. With 200 rows shown, "Step 200" goes from
    // index 199 to index 200 and loses its row, while "Step 201" comes into the last row.
    view->elementRows()[shown - 1].down->click();
    EXPECT_EQ(content->data.nodes[std::size_t(shown)].text, QStringLiteral("Step %1").arg(shown));
    EXPECT_EQ(view->elementRows()[shown - 1].title->text(),
              QStringLiteral("Step %1").arg(shown + 1));

    view->editor().applyMarkdown(QStringLiteral("- One\n- Two"));
    EXPECT_EQ(view->elementRows().size(), 2);
    EXPECT_FALSE(view->moreRowsLabel()->isVisible());
}

TEST_F(SmartArtViewTest, TheOutlineFieldReplacesTheNodesAndReportsTheTypedText)
{
    make(SmartArtLayout::orgChart, named(2), true);
    view->editButton()->click();
    view->modeButton()->click();
    EXPECT_EQ(view->modeButton()->text(), QStringLiteral("Simple"));
    EXPECT_EQ(view->outlineHint()->text(),
              QStringLiteral("One bullet per item · indent (2 spaces) to nest · "
                             "\"Title — note\" adds a subtitle"));
    QTextEdit* field = view->outlineField();
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->toPlainText(), QStringLiteral("- Step 1\n- Step 2"));
    const int emptyHeight = field->height();

    // No line has a bullet, so nesting comes from the indentation alone. The two note forms, after
    // an em dash and in parentheses, are both covered.
    const QString typed = QStringLiteral("Board\n  CEO — runs it\n    CTO\n    CFO (money)");
    field->selectAll();
    field->setFocus();
    type(field, typed);
    EXPECT_EQ(field->toPlainText(), typed);
    // The report carries the text exactly as typed, without added bullets or a rewritten note. The
    // field keeps it too, since rewriting it in the middle of typing would disturb the user.
    EXPECT_EQ(events.last(), QStringLiteral("b1=") + typed);
    ASSERT_EQ(content->data.nodes.size(), 1u);
    const SmartArtNode& board = content->data.nodes[0];
    EXPECT_EQ(board.text, QStringLiteral("Board"));
    ASSERT_EQ(board.children.size(), 1u);
    EXPECT_EQ(board.children[0].note, std::optional<QString>(QStringLiteral("runs it")));
    ASSERT_EQ(board.children[0].children.size(), 2u);
    EXPECT_EQ(board.children[0].children[1].note, std::optional<QString>(QStringLiteral("money")));
    // The org chart draws every level.
    QStringList drawn;
    for (const smartart::SaElement& e : view->result().elements)
        drawn.append(e.text);
    for (const char* name : {"Board", "CEO", "CTO", "CFO"})
        EXPECT_TRUE(drawn.contains(QString::fromLatin1(name))) << name;
    EXPECT_GT(field->height(), emptyHeight) << "the field grows with its text";

    // Back in the element mode the rows show the new top-level nodes.
    view->modeButton()->click();
    ASSERT_EQ(view->elementRows().size(), 1);
    EXPECT_EQ(view->elementRows()[0].title->text(), QStringLiteral("Board"));
}

TEST_F(SmartArtViewTest, ChoosingALayoutOrThemeRedrawsAndReportsTheUnchangedOutline)
{
    make(SmartArtLayout::basicProcess, named(4), true);
    // A copy is needed, since result() returns a reference to the member that the next rebuild
    // overwrites.
    std::optional<smartart::SaLayoutResult> previous = view->result();
    int seen = 0;
    for (QAction* action : view->layoutMenu()->actions()) {
        if (!action->isEnabled() || action->isSeparator())
            continue;
        action->trigger();
        ++seen;
        const auto layout = SmartArtLayout(action->data().toInt());
        EXPECT_EQ(content->data.layout, layout);
        EXPECT_EQ(view->layoutPill()->text(), smartart::smartArtInfo(layout).title);
        EXPECT_EQ(events.last(), QStringLiteral("b1=- Step 1\n- Step 2\n- Step 3\n- Step 4"));
        const smartart::SaLayoutResult& now = view->result();
        // Two layouts may share a size or have equal connectors, so the test fails only when
        // elements, connectors and size all match those of the layout before it in the menu.
        EXPECT_FALSE(now.elements == previous->elements && now.connectors == previous->connectors &&
                     now.size == previous->size)
            << action->text().toStdString();
        previous = now;
    }
    EXPECT_EQ(seen, 15);

    // Collects the fill colours of the current result. The comparison stays within one layout, the
    // last one in the menu, so a difference can come only from the theme.
    const auto fills = [this] {
        QList<std::uint32_t> out;
        for (const smartart::SaElement& e : view->result().elements)
            out.append(e.fill);
        return out;
    };
    const QList<std::uint32_t> blue = fills();
    view->themeMenu()->actions()[2]->trigger();
    EXPECT_EQ(content->data.themeId, QStringLiteral("green"));
    EXPECT_EQ(view->themePill()->text(), QStringLiteral("Green"));
    EXPECT_NE(fills(), blue);
    EXPECT_EQ(events.last(), QStringLiteral("b1=- Step 1\n- Step 2\n- Step 3\n- Step 4"));
}

TEST_F(SmartArtViewTest, ATeamGridAvatarPicksThePictureOfItsNodeWhileSelected)
{
    make(SmartArtLayout::teamGrid, named(3), true);
    const QList<SmartArtBlockView::ImageSlot> imageSlotList = view->imageSlots();
    ASSERT_EQ(imageSlotList.size(), 3);
    const SmartArtBlockView::ImageSlot slot = imageSlotList[1];

    // Cancelled: nothing happens.
    clickDiagram(slot.rect.center());
    EXPECT_EQ(picks, 1);
    EXPECT_FALSE(content->data.nodes[slot.nodeIndex].imageRef);
    EXPECT_TRUE(events.isEmpty());

    // Only a name and bytes are given and the path is empty. The stored file must therefore be
    // written from the bytes and take its extension from the name.
    picked = SmartArtBlockView::PickedImage{QStringLiteral("face.png"), QString(), png(Qt::red)};
    clickDiagram(slot.rect.center());
    ASSERT_EQ(picks, 2);
    const std::optional<QString> ref = content->data.nodes[slot.nodeIndex].imageRef;
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(QFile::exists(*ref));
    // Exactly one event after two taps: the cancelled pick reported nothing, and the successful
    // one reported the outline although its text did not change.
    EXPECT_EQ(events, QStringList{QStringLiteral("b1=- Step 1\n- Step 2\n- Step 3")});

    // The picture covers its slot, clipped to the avatar's shape.
    const QImage shown = view->canvas()->grab().toImage();
    const QPoint centre = slot.rect.center().toPoint();
    EXPECT_EQ(shown.pixelColor(centre), QColor(Qt::red));
    // The point lies 2 pixels in from the corner of the bounding square. For a circle 40 across it
    // is about 25 from the centre, beyond the radius of 20, so red there would mean that the
    // picture was not clipped.
    if (slot.shape == smartart::SaShapeKind::circle) {
        const QPoint corner = slot.rect.topLeft().toPoint() + QPoint(2, 2);
        EXPECT_NE(shown.pixelColor(corner), QColor(Qt::red));
    }

    // On a block that is not selected the same tap selects it.
    view->setSelected(false);
    clickDiagram(imageSlotList[0].rect.center());
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(events.last(), QStringLiteral("select"));
}

TEST_F(SmartArtViewTest, AnEmptySlotOffersAPictureOnlyWhileSelected)
{
    make(SmartArtLayout::pictureCaptionList, named(1), false);
    const SmartArtBlockView::ImageSlot slot = view->imageSlots().value(0);
    ASSERT_FALSE(slot.rect.isEmpty());
    // Pixels of the slot in the element's text colour.
    const auto inked = [&] {
        const QImage image = view->canvas()->grab().toImage();
        int count = 0;
        for (int y = int(slot.rect.top()); y < int(slot.rect.bottom()); ++y)
            for (int x = int(slot.rect.left()); x < int(slot.rect.right()); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.red() - slot.textColor.red()) < 40 &&
                         std::abs(c.green() - slot.textColor.green()) < 40 &&
                         std::abs(c.blue() - slot.textColor.blue()) < 40;
            }
        return count;
    };
    const int unselected = inked();
    view->setSelected(true);
    const int selected = inked();
    const double side = std::min(slot.rect.width(), slot.rect.height());
    // The icon is about a third of the slot's shorter side across.
    EXPECT_GT(selected - unselected, int(0.01 * side * side)) << selected << " vs " << unselected;
}

TEST_F(SmartArtViewTest, ATapOutsideTheSlotsSelectsTheBlock)
{
    make(SmartArtLayout::basicProcess, named(3), false);
    clickDiagram(QPointF(2, 2));
    EXPECT_EQ(events, QStringList{QStringLiteral("select")});
}

TEST_F(SmartArtViewTest, ARemotePictureIsDownloadedAndCoversItsSlot)
{
    // A one-answer web server on this machine.
    QTcpServer server;
    // With no port given the system picks a free one, which the picture's address below reads back
    // through serverPort().
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray body = png(Qt::green);
    int requests = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        ++requests;
        // Replies as soon as data arrives, without parsing the request. The body is captured by
        // value, so the handler does not depend on the local variable.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    std::vector<SmartArtNode> nodes = named(2);
    nodes[0].imageRef = QStringLiteral("http://127.0.0.1:%1/face.png").arg(server.serverPort());
    make(SmartArtLayout::teamGrid, std::move(nodes), false);
    const SmartArtBlockView::ImageSlot slot = view->imageSlots()[0];
    ASSERT_EQ(slot.nodeIndex, 0);
    const QPoint centre = slot.rect.center().toPoint();
    // The server lives in this same thread, so the wait must keep the event loop turning for the
    // request to be answered at all. Each check grabs the canvas again, which paints it with
    // whatever has arrived by then.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->canvas()->grab().toImage().pixelColor(centre) == QColor(Qt::green); },
        60000));
    EXPECT_EQ(requests, 1);
    // Edits redraw from the same download.
    view->editor().setTheme(QStringLiteral("slate"));
    // No waiting here: the picture must already be in the cache, so it shows in the first paint
    // after the theme change and the request count stays at 1.
    EXPECT_EQ(view->canvas()->grab().toImage().pixelColor(centre), QColor(Qt::green));
    EXPECT_EQ(requests, 1);
}

TEST_F(SmartArtViewTest, PicturesThatCannotBeShownLeaveThePaintedShape)
{
    std::vector<SmartArtNode> nodes = named(2);
    nodes[0].imageRef = dir.path() + QStringLiteral("/missing.png");
    // Nothing listens on port 1: the download fails at once.
    nodes[1].imageRef = QStringLiteral("http://127.0.0.1:1/face.png");
    make(SmartArtLayout::pictureCaptionList, std::move(nodes), true);
    ASSERT_EQ(view->imageSlots().size(), 2);
    EXPECT_FALSE(view->canvas()->grab().isNull());
    // A missing local file is known to have failed by the time of this call, while the refused
    // connection is reported through the event loop and needs the wait below.
    EXPECT_EQ(view->imageCache().get(*content->data.nodes[0].imageRef).status,
              ImageCache::Status::failed);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return view->imageCache().get(*content->data.nodes[1].imageRef).status ==
                   ImageCache::Status::failed;
        },
        60000));
    EXPECT_FALSE(view->canvas()->grab().isNull());
}

// The editor screen over a real document library.
class SmartArtPageTest : public EditorPageFixture {};

TEST_F(SmartArtPageTest, AnInsertedDiagramIsEditedInPlaceAndSaved)
{
    ASSERT_TRUE(openPage(1000, 800));
    state->inserting().insertSmartArtBlock();
    ASSERT_TRUE(savedNow());
    SmartArtBlockView* view = findView<SmartArtBlockView>();
    ASSERT_TRUE(view);
    // The inserted block may or may not be selected already. The toolbar actions below need it
    // selected, so a click on the diagram covers the other case.
    if (!view->isSelected())
        QTest::mouseClick(view->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isSelected(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->toolbar()->isVisible(); }, 60000));

    // Index 0 is the "LIST" heading, so the first real layout sits at index 1. The theme menu has
    // no headings, and its index 3 is the fourth theme.
    view->layoutMenu()->actions()[1]->trigger(); // Vertical List
    view->themeMenu()->actions()[3]->trigger();  // Slate
    view->editButton()->click();
    view->modeButton()->click();
    QTextEdit* field = view->outlineField();
    field->selectAll();
    field->setFocus();
    type(field, QStringLiteral("Roots\n  Shoots — young"));
    // Looks the view up again instead of relying on the earlier pointer, because the page may have
    // built another view while handling the edits.
    view = findView<SmartArtBlockView>();
    ASSERT_TRUE(view);

    ASSERT_TRUE(savedNow());
    const auto stored = tavora::test::await(library.load(std::nullopt, *state->openDocumentId()));
    ASSERT_TRUE(stored);
    const SmartArtContent* saved = nullptr;
    // Searches the loaded pages for the SmartArt content. The pointer found refers into the loaded
    // result, which stays in scope until the comparison after the undo.
    for (const DocumentPageData& p : *stored)
        for (const BlockNode& node : p.nodes)
            if (auto* s = dynamic_cast<const SmartArtContent*>(node.content.get()))
                saved = s;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->data.layout, SmartArtLayout::verticalList);
    EXPECT_EQ(saved->data.themeId, QStringLiteral("slate"));
    ASSERT_EQ(saved->data.nodes.size(), 1u);
    EXPECT_EQ(saved->data.nodes[0].text, QStringLiteral("Roots"));
    ASSERT_EQ(saved->data.nodes[0].children.size(), 1u);
    EXPECT_EQ(saved->data.nodes[0].children[0].note,
              std::optional<QString>(QStringLiteral("young")));

    // Undo goes back to before the edits, with a view built afresh over the old content.
    ASSERT_TRUE(state->canUndo());
    state->triggerUndo();
    // Gives the page a turn of the event loop to replace its widgets before the view is looked up.
    QCoreApplication::processEvents();
    const SmartArtContent* shown = nullptr;
    for (const BlockNode& node : state->currentPage()->nodes)
        if (auto* s = dynamic_cast<const SmartArtContent*>(node.content.get()))
            shown = s;
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->data.nodes, saved->data.nodes);
    SmartArtBlockView* fresh = findView<SmartArtBlockView>();
    ASSERT_TRUE(fresh);
    // Compares addresses, not values: the new view must edit the very object held by the current
    // page. Working on an equal copy would look right on screen, but its edits would not reach the
    // document.
    EXPECT_EQ(&fresh->editor().data(), &shown->data);
}

} // namespace
} // namespace tavora::notes::canvas
