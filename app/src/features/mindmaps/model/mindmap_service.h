#pragma once

// The one object through which an open mind map is read and changed: node, tag, connection and
// tree-link edits with whole-map undo, node placement and the Organise layout, the Markdown
// import and the text exports. Holders read the map through `data()` each time: undo and redo
// put another map in its place.

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/core/json.h"
#include "src/features/mindmaps/model/mindmap_model.h"

namespace tavora::mindmap {

// Snapshots kept by undo and redo together.
inline constexpr int kUndoDepth = 50;

// Placement of new nodes on a side of their parent.
inline constexpr double kFirstChildDistance = 200.0;
inline constexpr double kSiblingStepSide = 80.0;       // right and left: below the previous
inline constexpr double kSiblingStepTopBottom = 200.0; // top and bottom: right of the previous
inline constexpr double kSiblingGap = 20.0;
inline constexpr double kOrganiseMargin = 60.0;

// The key of the line between a parent and its child: parent id, "->", child id.
QString treeLinkKey(const QString& parentId, const QString& childId);

// The label without the canvas's rich-text suffix (NUL, "SPANS:", data).
QString plainLabelOf(QStringView label);

// The style of a new node under a map theme.
NodeStyle toNodeStyle(const MindMapStyle& theme);

class MindMapService : public QObject {
    Q_OBJECT
public:
    // `off` serves builders such as the Markdown import, whose steps nobody undoes.
    enum class UndoRecording { on, off };

    // A root without both coordinates is put at (0, 0).
    explicit MindMapService(MindMapData map, UndoRecording recording = UndoRecording::on,
                            QObject* parent = nullptr);

    const MindMapData& data() const { return m_data; }

    // Counts every change of the map, undo and redo included; lets holders tell whether
    // there is anything to save.
    quint64 revision() const { return m_revision; }

    // Why the last refused operation was refused ("Cannot delete root node", "Source or
    // target node not found", "Parent node not found: <id>"); empty after a success.
    const QString& lastError() const { return m_lastError; }

    // Reading.
    const MindMapNode* getNode(const QString& id) const { return m_data.node(id); }
    int totalNodeCount() const { return m_data.nodeCount(); }
    int totalConnectionCount() const { return int(m_data.connections.size()); }
    double completionPercentage() const;
    bool hasConnection(const QString& sourceId, const QString& targetId) const;
    // The stored style object of the link, or the default style.
    Json getTreeLinkStyle(const QString& parentId, const QString& childId) const;
    static Json defaultTreeLinkStyle();
    // Stored order, repeats collapsed.
    QStringList getHiddenTreeConnections() const;

    // Changes. Unless said otherwise each records one undo step before anything else, so a
    // call that then fails still leaves a step that restores an equal map.
    bool updateNode(const QString& id, MindMapNode::Changes changes);
    // Records only when the node exists.
    bool addTagToNode(const QString& nodeId, const QString& tag);
    bool removeTagFromNode(const QString& nodeId, const QString& tag);
    // None (lastError set) when an end is missing.
    std::optional<NodeConnection> createConnection(const QString& sourceNodeId,
                                                   const QString& targetNodeId,
                                                   const QString& color = QStringLiteral("#999999"),
                                                   ConnectionArrowStyle arrowStyle = {},
                                                   ConnectionLinePattern linePattern = {});
    bool updateConnection(const QString& connectionId, NodeConnection::Changes changes);
    bool deleteConnection(const QString& connectionId);
    void updateTreeLinkStyle(const QString& parentId, const QString& childId,
                             NodeConnection::Changes changes);
    void hideTreeConnection(const QString& parentId, const QString& childId);
    // The node and its whole branch as one undo step, with the free connections and hidden
    // links that touched them. The root is refused (false, nothing recorded).
    bool deleteNode(const QString& id);
    // Several nodes as one undo step; the root and missing ids are skipped. The number of
    // nodes given that were removed (descendants of an earlier one count as removed).
    int deleteNodes(const QStringList& ids);
    // A copy of the branch under the same parent; none for a missing node or the root.
    std::optional<MindMapNode> duplicateNode(const QString& id);
    // No undo step: the canvas records one when a drag starts.
    void moveNodePosition(const QString& id, QPointF delta);
    // The node's box size and a shift of its centre; no undo step: the canvas records one
    // when a resize gesture starts. Sizes that are no numbers are ignored.
    void resizeNodeBox(const QString& id, QSizeF size, QPointF centreShift);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }
    bool undo();
    bool redo();
    // Records a snapshot now; the canvas calls it before a drag, a resize or a multi-delete.
    void saveToUndoStack();

    // Settings of the map as a whole that the editor changes without an undo step: the title
    // and a metadata value ("cleanMode"). Each stamps the map; an equal value changes nothing.
    void setTitle(const QString& title);
    void setMetadataValue(const std::string& key, Json value);
    // The time a saver stamps on the map as it stores it; not an edit of its own, so it
    // neither counts as a change nor signals.
    void stampModified(const Timestamp& at) { m_data.modifiedAt = at; }

    // Placement.
    struct AddOptions {
        std::optional<QString> direction; // a direction word places the node on that side
        std::optional<NodeStyle> style;   // none: the theme's node style
        QStringList tags;
        std::optional<QPointF> position; // placed here instead (a direction still is stored)
        std::optional<bool> hideTreeLine; // true: the line from the parent starts hidden
    };
    // The new node as stored; none (lastError set) when the parent is missing.
    std::optional<MindMapNode> addNode(const QString& label, const QString& parentId,
                                       const QString& emoji, const AddOptions& options = {});
    // One node of a branch to paste: its parent is the branch node at index `parent` (-1: the
    // paste target), and `offset` is its place relative to the paste point.
    struct PasteNode {
        int parent = -1;
        QString label;
        QString emoji;
        std::optional<NodeStyle> style; // none: the theme's node style
        QPointF offset;
    };
    // New nodes (new ids) under `parentId` as one undo step, all or nothing: refused (none,
    // lastError set, nothing recorded) for a missing parent, a node whose parent index does
    // not come before it, or a map that would outgrow kMaxNodes. The new ids in order.
    std::optional<QStringList> pasteNodes(const QString& parentId, QPointF at,
                                          const QList<PasteNode>& nodes);
    // Where the node stands: its own position, else its parent's, else (0, 0).
    QPointF getNodeAbsolutePosition(const QString& id) const;
    // Lays the whole tree out anew around the root (one undo step).
    void organiseLayout();

    // Markdown outline to a new map; accepts any text.
    struct ImportOptions {
        bool readHeadings = true; // "## " to "###### " lines are nodes
    };
    static MindMapData importFromMarkdown(QStringView markdown, ImportOptions options);
    // (An overload: a default argument of a nested type with member initializers is refused
    // before the class is complete.)
    static MindMapData importFromMarkdown(QStringView markdown)
    {
        return importFromMarkdown(markdown, ImportOptions());
    }

    // Text exports of the current map; they change nothing.
    QString exportToJson() const;
    QString exportToMarkdown() const;
    QString exportToOpml() const;
    QString exportToPlainText() const;
    QString exportToMirel() const;

signals:
    // After every change of the map, undo and redo included.
    void changed();

private:
    // The map is edited in place by the operations; these keep revision and signal right.
    MindMapNode* mutableNode(const QString& id) { return m_data.node(id); }
    void markChanged();
    void record();
    // Removes the given nodes with everything under them and every link that touched them;
    // no undo step, no signal.
    void removeBranches(const QStringList& tops);

    MindMapData m_data;
    QList<MindMapData> m_undo; // newest last
    QList<MindMapData> m_redo;
    UndoRecording m_recording;
    quint64 m_revision = 0;
    QString m_lastError;
};

} // namespace tavora::mindmap
