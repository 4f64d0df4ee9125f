#include "mindmap_block_editor.h"

#include "src/features/mindmaps/editor/mindmap_editor_page.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::mindmaps {

MindMapBlockEditor::MindMapBlockEditor(QWidget* anchor,
                                       std::shared_ptr<mindmap::MindMapService> service)
    : ModalOverlay(anchor)
{
    setObjectName(QStringLiteral("mindmap-block-editor"));
    // Leaving is the back button's; Escape belongs to the canvas.
    setDismissible(false);
    m_scrimOpacity = 0;
    MindMapEditorPage::Options options;
    options.onBack = [this] { done(QVariant()); };
    m_page = new MindMapEditorPage(std::move(service), std::move(options), this);
    m_page->setAutoFillBackground(true);
    // The window's messages would show under this layer; the page's go to a host of its own.
    if (SnackBarHost* outer = SnackBarHost::of(anchor))
        new SnackBarHost(this, outer->clock());
}

MindMapCanvas* MindMapBlockEditor::canvas() const
{
    return m_page->canvas();
}

QAbstractButton* MindMapBlockEditor::backButton() const
{
    return m_page->backButton();
}

void MindMapBlockEditor::layoutContent()
{
    m_page->setGeometry(rect());
}

QCoro::Task<> openMindMapBlockEditor(QWidget* anchor,
                                     std::shared_ptr<mindmap::MindMapService> service)
{
    auto* editor = new MindMapBlockEditor(anchor, std::move(service));
    editor->open();
    auto closing = editor->result();
    co_await std::move(closing);
}

} // namespace tavora::mindmaps
