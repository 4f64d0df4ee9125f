// The full-screen editor of a document block: it edits the block's own service and leaves
// storing to the block.

#include <QAbstractButton>
#include <QFile>
#include <QGraphicsView>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "mindmap_block_editor.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/features/mindmaps/canvas/mindmap_canvas.h"
#include "src/features/mindmaps/editor/mindmap_editor_page.h"
#include "src/features/mindmaps/mindmap_export_files.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"
#include "tests/support/test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using tavora::test::drainEvents;

// Gives each test a shown window with its own message host, and a map that holds just its root
// node, "Cells".
class MindMapBlockEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1000, 720);
        new QVBoxLayout(&window);
        snacks = new SnackBarHost(&window, clock);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    }
    // Runs pending events while the window, clock and service still exist, since the fixture's
    // members are destroyed only after this.
    void TearDown() override { drainEvents(); }

    // Null when no editor is open; the first test also uses that to see that the closed one has
    // been deleted.
    MindMapBlockEditor* editor() const { return window.findChild<MindMapBlockEditor*>(); }

    // Declared before the window and so destroyed after it: the message host that the window owns
    // was given this clock.
    FakeClock clock;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    std::shared_ptr<mindmap::MindMapService> service =
        std::make_shared<mindmap::MindMapService>(mindmap::MindMapData::withTitle(u"Cells"_s));
};

TEST_F(MindMapBlockEditorTest, EditsTheSharedMapAndHandsItBackWithoutSaving)
{
    bool closed = false;
    // The lambda needs a name that lives to the end of the test. Its coroutine reads the captures
    // through the lambda object after each suspension, and a temporary one would be gone by then.
    auto body = [&]() -> QCoro::Task<> {
        auto editing = openMindMapBlockEditor(&window, service);
        co_await std::move(editing);
        closed = true;
    };
    detach(body(), u"block editor test"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() && editor()->isVisible(); }, 60000));
    MindMapEditorPage* page = editor()->page();
    EXPECT_TRUE(page->isDocumentBlock());
    EXPECT_EQ(page->askMirelButton(), nullptr);
    ASSERT_NE(page->settingsButton(), nullptr);
    ASSERT_NE(page->canvas(), nullptr);
    EXPECT_TRUE(page->canvas()->isDocumentBlock());
    EXPECT_TRUE(page->canvas()->focusOnStart());
    // Its messages show over it, not under it in the window's own host.
    SnackBarHost* own = SnackBarHost::of(page);
    ASSERT_TRUE(own);
    EXPECT_NE(own, snacks);
    EXPECT_EQ(own->parentWidget(), editor());

    ASSERT_TRUE(page->canvas()->addNodeAtViewportCenter(u"Nucleus"_s).has_value());
    // Taken after the edit, as is the revision below, so any difference found at the end must come
    // from leaving the editor.
    const Timestamp stamped = service->data().modifiedAt;
    // The page works on the block's service itself.
    EXPECT_EQ(service->data().nodeCount(), 2);
    const quint64 revision = service->revision();

    page->backButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 60000));
    // The awaited task can complete before the widget is deleted, so its disappearance is waited
    // for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr; }, 60000));
    // Leaving and going away wrote nothing: no save stamped the map or touched it.
    EXPECT_EQ(service->revision(), revision);
    EXPECT_EQ(service->data().modifiedAt, stamped);
    EXPECT_EQ(service->data().nodeCount(), 2);
    // The block's service can still undo what was done in the editor.
    EXPECT_TRUE(service->canUndo());
}

TEST_F(MindMapBlockEditorTest, KeepsCtrlTFromThePageBelow)
{
    int plain = 0, shifted = 0;
    // These two shortcuts stand for those of the page below the editor; the counters show which
    // key presses get through to it.
    auto* ctrlT = new QShortcut(QKeySequence(u"Ctrl+T"_s), &window);
    QObject::connect(ctrlT, &QShortcut::activated, [&] { ++plain; });
    auto* ctrlShiftT = new QShortcut(QKeySequence(u"Ctrl+Shift+T"_s), &window);
    QObject::connect(ctrlShiftT, &QShortcut::activated, [&] { ++shifted; });

    auto* overlay = new MindMapBlockEditor(&window, service);
    overlay->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible(); }, 60000));
    MindMapEditorPage* page = overlay->page();
    page->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->hasFocus(); }, 60000));
    QTest::keyClick(page, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(plain, 0);
    // The shifted shortcut must still fire. It also shows that the simulated keys do reach the
    // window's shortcuts, without which the zero above would prove nothing.
    EXPECT_EQ(shifted, 1);
    overlay->dismiss();
}

TEST_F(MindMapBlockEditorTest, PdfExportIsOnePageAsLargeAsTheCapturedCanvas)
{
    QTemporaryDir dir;
    // The test does not create this subfolder, so the export also has to cope with a downloads
    // folder that is not there yet.
    const QString folder = dir.path() + u"/Downloads"_s;
    MindMapEditorPage::Options options;
    options.downloadsFolder = [folder] { return folder; };
    auto* page = new MindMapEditorPage(service, options, &window);
    window.layout()->addWidget(page);
    // The canvas has a usable size only once the layout has run; the expected page size below is
    // computed from it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->canvas() && !page->canvas()->size().isEmpty(); },
                                60000));
    const QSize canvas = page->canvas()->size();

    detach(page->exportPdf(), u"pdf export test"_s);
    QPushButton* save = nullptr;
    // The export stays open in its preview until the button is pressed, so the button is looked up
    // by its text while the event loop runs.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* b : window.findChildren<QPushButton*>())
                if (b->text() == u"Save to File"_s && b->isVisible())
                    save = b;
            return save != nullptr;
        },
        60000));
    // The picture and the buttons do not overlap.
    auto* view = window.findChild<QGraphicsView*>(u"pdfExportPreview"_s);
    ASSERT_TRUE(view);
    const QRect shown(view->mapTo(&window, QPoint()), view->size());
    const QRect button(save->mapTo(&window, QPoint()), save->size());
    EXPECT_FALSE(shown.intersects(button)) << shown.bottom() << " " << button.top();
    EXPECT_EQ(view->size(), QSize(560, 400));
    save->click();
    const QString path = folder + u'/' + safeExportFilename(u"Cells"_s, u"pdf"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 60000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 maps every byte to one character, so the binary parts of the PDF cannot upset the
    // decoding and the patterns can search the whole file.
    const QString pdf = QString::fromLatin1(file.readAll());
    // Points of the page = pixels of the picture = twice the canvas's logical size.
    const QRegularExpressionMatch box =
        QRegularExpression(uR"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])"_s).match(pdf);
    ASSERT_TRUE(box.hasMatch());
    // A canvas of 900 by 600 would have to give a page of 1800 by 1200; half a point is left for
    // rounding.
    EXPECT_NEAR(box.captured(1).toDouble(), canvas.width() * 2, 0.5);
    EXPECT_NEAR(box.captured(2).toDouble(), canvas.height() * 2, 0.5);
    // The last character class keeps out "/Type /Pages", the node of the page tree, so only real
    // pages are counted.
    EXPECT_EQ(pdf.count(QRegularExpression(u"/Type\\s*/Page[^s]"_s)), 1);
    // The page belongs to the window, which outlives this test; deleting it here ends it before
    // the temporary folder is removed.
    delete page;
}

} // namespace
} // namespace tavora::mindmaps
