#pragma once

// The view of a mind-map block on a notes page: an editable title over the map's interactive
// canvas (diagram mode) or a compact card with a picture and counts (embedded mode). The
// block edits the map through its own service, writes the service's current map into the
// block's content before every change report and opens the full-screen editor on the same
// service.

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/features/mindmaps/canvas/mindmap_canvas.h"
#include "src/features/notes/canvas/simple_block_views.h"

class QAbstractButton;

namespace tavora::mindmap {
class MindMapService;
}
namespace tavora::mindmaps {
class DiagramTitleField;
class MindMapWidget;
} // namespace tavora::mindmaps

namespace tavora::notes::canvas {

// The ten-branch starter of a new diagram block, under the root: right, left four times,
// then top and bottom; one undo step each.
void seedDiagramTemplate(mindmap::MindMapService& service);

class MindmapBlock : public SimpleBlockView {
    Q_OBJECT
public:
    static constexpr double kDiagramHeight = 420;
    static constexpr double kEmbeddedHeight = 300;

    // Opens the full-screen editor on the block's service; completes once it has closed.
    using EditorOpener =
        std::function<QCoro::Task<>(QWidget* anchor, std::shared_ptr<mindmap::MindMapService>)>;

    MindmapBlock(MindmapContent* content, Inputs inputs, QWidget* parent = nullptr);
    ~MindmapBlock() override;

    mindmap::MindMapService& service() const { return *m_service; }
    const QString& selectedNodeId() const { return m_selectedNodeId; }
    // Diagram mode only.
    mindmaps::MindMapCanvas* inlineCanvas() const { return m_canvas; }
    mindmaps::DiagramTitleField* titleField() const { return m_title; }
    QAbstractButton* toolbarButton(const QString& tooltip) const;
    QWidget* diagramFrame() const { return m_frame; }
    // Embedded mode only.
    mindmaps::MindMapWidget* card() const { return m_card; }

    void setEditorOpener(EditorOpener opener) { m_opener = std::move(opener); }

    // The block's operations, as its controls start them.
    void renameMap(const QString& text);
    void notifyChanged();
    QCoro::Task<> openFullEditor();
    void convertToEmbedded();
    void fitToPage();

    void syncFromContent() override;
    void setReadOnly(bool readOnly) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void selectionChanged() override;

private:
    void build();
    QWidget* buildDiagram();
    QWidget* buildDiagramCanvas(double height);
    QWidget* buildToolbar(QWidget* parent);
    QWidget* buildEmbedded();
    void refresh();
    void watchPresses(QWidget* root);
    double blockHeight(double fallback) const;

    MindmapContent* m_content;
    std::shared_ptr<mindmap::MindMapService> m_service;
    QString m_selectedNodeId;
    quint64 m_reportedRevision = 0;
    bool m_fitPending = true;
    std::optional<MindmapMode> m_builtMode;
    EditorOpener m_opener;

    QWidget* m_body = nullptr;
    mindmaps::DiagramTitleField* m_title = nullptr;
    QWidget* m_frame = nullptr;
    QPointer<mindmaps::MindMapCanvas> m_canvas;
    QWidget* m_toolbar = nullptr;
    mindmaps::MindMapWidget* m_card = nullptr;
};

} // namespace tavora::notes::canvas
