#include "mindmap_canvas.h"

namespace tavora::mindmaps {

MindMapCanvas::MindMapCanvas(mindmap::MindMapService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
}

std::optional<mindmap::MindMapNode> MindMapCanvas::addNodeAtViewportCenter(const QString& label)
{
    return m_service.addNode(label, mindmap::kRootId, QString());
}

std::optional<mindmap::MindMapNode> MindMapCanvas::addFloatingTextAtViewportCenter()
{
    return addNodeAtViewportCenter(QStringLiteral("Text"));
}

void MindMapCanvas::deleteSelectedNodes()
{
    m_service.deleteNodes(QStringList(m_selection.cbegin(), m_selection.cend()));
    m_selection.clear();
}

} // namespace tavora::mindmaps
