#pragma once

#include <QWidget>

class QAbstractButton;
#include <memory>
#include <qcoro/qcorotask.h>

#include "src/shared/widgets/modal_overlay.h"

namespace tavora::mindmap {
class MindMapService;
}

namespace tavora::mindmaps {

class MindMapCanvas;
class MindMapEditorPage;

// The full-screen editor of a document block's map over the whole window: the editor page
// in its document-block variant on the block's own service. It ends when the user goes back
// and hands nothing back: what changed is in the shared service.
class MindMapBlockEditor : public ModalOverlay {
    Q_OBJECT
public:
    MindMapBlockEditor(QWidget* anchor, std::shared_ptr<mindmap::MindMapService> service);

    MindMapEditorPage* page() const { return m_page; }
    // The page's canvas and back button, for hosts that drive it.
    MindMapCanvas* canvas() const;
    QAbstractButton* backButton() const;

protected:
    QRect contentRect() const override { return rect(); }
    void layoutContent() override;

private:
    MindMapEditorPage* m_page;
};

// Opens the editor over the window of `anchor`; completes once it has closed (also when the
// window goes away first).
QCoro::Task<> openMindMapBlockEditor(QWidget* anchor,
                                     std::shared_ptr<mindmap::MindMapService> service);

} // namespace tavora::mindmaps
