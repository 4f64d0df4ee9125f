#pragma once

#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include "src/shared/models/mindmap/mindmap_service.h"

namespace tavora::mindmaps {

// Stand-in for the interactive canvas until it lands: it shows nothing, and its operations
// edit the map through the service as the canvas's do.
class MindMapCanvas : public QWidget {
    Q_OBJECT
public:
    struct Modes {
        bool select = false;
        bool amend = false;
        bool link = false;
        bool clean = false;
        bool focus = false;
        bool test = false;
    };

    explicit MindMapCanvas(mindmap::MindMapService& service, QWidget* parent = nullptr);

    void setModes(Modes modes) { m_modes = modes; }
    const Modes& modes() const { return m_modes; }
    void setSelectedNodeId(const QString& id) { m_selected = id; }
    void refresh() { update(); }
    std::optional<mindmap::MindMapNode> addNodeAtViewportCenter(const QString& label);
    std::optional<mindmap::MindMapNode> addFloatingTextAtViewportCenter();
    void deleteSelectedNodes();
    void showShortcutPalette() { emit shortcutPaletteRequested(); }

signals:
    void nodeSelected(const QString& id);
    void selectionChanged(const QSet<QString>& ids);
    void shortcutPaletteRequested();

private:
    mindmap::MindMapService& m_service;
    Modes m_modes;
    QString m_selected;
    QSet<QString> m_selection;
};

} // namespace tavora::mindmaps
