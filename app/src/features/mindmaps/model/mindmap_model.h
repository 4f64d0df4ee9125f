#pragma once

// The mind-map document: a tree of nodes under the fixed root "root", free connections between
// nodes, a theme, a tag palette and open metadata, with its JSON form. Plain data: every edit
// is made by the editing service.

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "src/core/ids.h"
#include "src/core/json.h"
#include "src/core/ordered_map.h"
#include "src/core/timestamp.h"

namespace tavora::mindmap {

// The id of every map's root node.
inline const QString kRootId = QStringLiteral("root");
// The title of a map made for a new mind-map block, or for one whose stored map is unreadable.
inline const QString kDefaultMapTitle = QStringLiteral("Mind Map");
inline const QString kRootEmoji = QStringLiteral("🎯");

// What a map read from outside may hold. A larger map is refused; a deeper tree is flattened
// (see MindMapData::repairTree) so that every walk over it stays small.
inline constexpr int kMaxNodes = 50'000;
inline constexpr int kMaxConnections = 50'000;
inline constexpr int kMaxTreeDepth = 256;
// Node positions read from outside are held within this distance of the origin on each axis,
// far beyond any map a user draws, so the lines between nodes stay finite to walk.
inline constexpr double kMaxCoordinate = 1e6;
// A read coordinate: none stays none, a non-finite one becomes none, others are clamped.
std::optional<double> boundedCoordinate(std::optional<double> value);

// Each enumeration is stored by its values' names, exactly as spelt here.
enum class NodeShape {
    rectangle,
    roundedRectangle,
    ellipse,
    circle,
    diamond,
    hexagon,
    triangle,
    star,
    cloud,
    none
};
enum class ConnectionType {
    dependency,
    causality,
    related,
    supports,
    contradicts,
    extendsTo,
    references,
    custom
};
enum class ConnectionArrowStyle { none, forward, backward, both };
enum class ConnectionLinePattern { solid, dashed, dotted };
// `inlineText` is stored as "inline".
enum class ConnectionLabelMode { box, inlineText };
enum class LayoutType { organic, hierarchical, radial, tree, flowchart };

QLatin1String nodeShapeName(NodeShape value);
std::optional<NodeShape> nodeShapeFromName(QAnyStringView name);
QLatin1String connectionTypeName(ConnectionType value);
std::optional<ConnectionType> connectionTypeFromName(QAnyStringView name);
QLatin1String arrowStyleName(ConnectionArrowStyle value);
std::optional<ConnectionArrowStyle> arrowStyleFromName(QAnyStringView name);
QLatin1String linePatternName(ConnectionLinePattern value);
std::optional<ConnectionLinePattern> linePatternFromName(QAnyStringView name);
QLatin1String labelModeName(ConnectionLabelMode value);
std::optional<ConnectionLabelMode> labelModeFromName(QAnyStringView name);
QLatin1String layoutTypeName(LayoutType value);
std::optional<LayoutType> layoutTypeFromName(QAnyStringView name);

// The four direction words a node's `notes` may hold: "top", "right", "bottom", "left".
bool isDirectionWord(QStringView text);

// The look of one node; a value that is replaced whole.
struct NodeStyle {
    QString backgroundColor = QStringLiteral("#FFFFFF");
    QString textColor = QStringLiteral("#000000");
    QString borderColor = QStringLiteral("#CCCCCC");
    double borderWidth = 2.0;
    double fontSize = 14.0;
    QString fontFamily = QStringLiteral("Roboto");
    NodeShape shape = NodeShape::roundedRectangle;
    double width = 150.0;
    double height = 50.0;
    double opacity = 1.0;
    bool isBold = false;
    bool isItalic = false;
    bool isUnderline = false;
    bool isStrikethrough = false;

    // Every field but the font family, which a copy always keeps.
    struct Changes {
        std::optional<QString> backgroundColor;
        std::optional<QString> textColor;
        std::optional<QString> borderColor;
        std::optional<double> borderWidth;
        std::optional<double> fontSize;
        std::optional<NodeShape> shape;
        std::optional<double> width;
        std::optional<double> height;
        std::optional<double> opacity;
        std::optional<bool> isBold;
        std::optional<bool> isItalic;
        std::optional<bool> isUnderline;
        std::optional<bool> isStrikethrough;
    };
    NodeStyle copyWith(Changes changes) const;

    Json toJson() const;
    // Missing members take the defaults above; a non-finite size reads as its default.
    static NodeStyle fromJson(const Json& object);

    bool operator==(const NodeStyle&) const = default;
};

// The theme of a map; only the primary, background and text colours act (on new nodes).
struct MindMapStyle {
    QString themeName = QStringLiteral("Light");
    QString primaryColor = QStringLiteral("#2196F3");
    QString accentColor = QStringLiteral("#FF9800");
    QString backgroundColor = QStringLiteral("#FAFAFA");
    QString textColor = QStringLiteral("#212121");
    LayoutType layoutType = LayoutType::organic;
    bool showConnectionLabels = true;
    bool enableAnimations = true;

    Json toJson() const;
    static MindMapStyle fromJson(const Json& object);

    bool operator==(const MindMapStyle&) const = default;
};

struct MindMapNode {
    QString id = newUuidV4();
    std::optional<QString> parentId; // none only for the root
    QStringList childrenIds;         // sibling order
    // Plain text, possibly followed by the canvas's rich-text suffix (NUL, "SPANS:", JSON).
    QString label;
    QString notes; // may hold the direction word the node was added with
    QString textBlock;
    QString emoji; // empty: none
    QStringList tags;
    NodeStyle style;
    bool isCompleted = false;
    bool isFolded = false;
    OrderedMap<QString, bool> foldedDirections; // direction word -> folded
    std::optional<QString> assignedTo;
    std::optional<Timestamp> dueDate;
    int priority = 0;                // 0: none
    std::optional<double> xPosition; // centre on the plane; none: where the parent stands
    std::optional<double> yPosition;
    Timestamp createdAt = Timestamp::systemNow();
    Timestamp modifiedAt = createdAt;

    // The label without the rich-text suffix: what a reader sees.
    QString plainLabel() const;

    // Given fields replace the node's; nothing can be cleared to none this way. The id,
    // parent, children, tags, whole-node fold, assignment, due date, priority and creation
    // time are kept.
    struct Changes {
        std::optional<QString> label;
        std::optional<QString> notes;
        std::optional<QString> textBlock;
        std::optional<QString> emoji;
        std::optional<NodeStyle> style;
        std::optional<bool> isCompleted;
        std::optional<OrderedMap<QString, bool>> foldedDirections;
        std::optional<double> xPosition;
        std::optional<double> yPosition;
        std::optional<Timestamp> modifiedAt;
    };
    MindMapNode copyWith(Changes changes) const;

    Json toJson() const;
    // Throws JsonTypeError on a missing label or a value of the wrong kind. `now` stamps
    // missing times. A non-finite position reads as none.
    static MindMapNode fromJson(const Json& object, const Timestamp& now = Timestamp::systemNow());

    bool operator==(const MindMapNode&) const = default;
};

// A free connection between two nodes, independent of the tree. `isDashed` always mirrors the
// pattern: true exactly when it is not solid.
struct NodeConnection {
    struct Fields {
        QString id = newUuidV4();
        QString sourceNodeId;
        QString targetNodeId;
        ConnectionType type = ConnectionType::related;
        QString label;
        QString color = QStringLiteral("#999999");
        ConnectionArrowStyle arrowStyle = ConnectionArrowStyle::none;
        ConnectionLinePattern linePattern = ConnectionLinePattern::solid;
        ConnectionLabelMode labelMode = ConnectionLabelMode::box;
        double labelPosition = 0.5; // fraction of the line from the source end
        double labelOffset = 0.0;   // across the line
        QString labelTextColor = QStringLiteral("#000000");
        QString labelBackgroundColor = QStringLiteral("#FFFFFF");
        bool isDashed = false;
        Timestamp createdAt = Timestamp::systemNow();
    };

    // Applies the pattern rule: a solid pattern flagged dashed becomes dashed (older maps
    // stored only the flag); then the flag is set from the pattern.
    explicit NodeConnection(Fields fields);

    QString id;
    QString sourceNodeId;
    QString targetNodeId;
    ConnectionType type;
    QString label;
    QString color;
    ConnectionArrowStyle arrowStyle;
    ConnectionLinePattern linePattern;
    ConnectionLabelMode labelMode;
    double labelPosition;
    double labelOffset;
    QString labelTextColor;
    QString labelBackgroundColor;
    bool isDashed;
    Timestamp createdAt;

    struct Changes {
        std::optional<QString> color;
        std::optional<ConnectionArrowStyle> arrowStyle;
        std::optional<ConnectionLinePattern> linePattern;
        std::optional<QString> label;
    };
    // Same id and creation time; the flag follows the resulting pattern.
    NodeConnection copyWith(Changes changes) const;

    Json toJson() const;
    // Throws JsonTypeError when an end is missing or a value is of the wrong kind.
    static NodeConnection fromJson(const Json& object,
                                   const Timestamp& now = Timestamp::systemNow());

    bool operator==(const NodeConnection&) const = default;
};

using NodeMap = OrderedMap<QString, MindMapNode>;

// What repairTree changed; all zero for a sound tree.
struct TreeRepair {
    int cyclesCut = 0;       // nodes moved under the root to break a parent cycle
    int orphansAdopted = 0;  // non-root nodes without an existing parent, now under the root
    int flattened = 0;       // nodes moved under the root because they stood too deep
    int childListsFixed = 0; // child lists that disagreed with their children's parents

    bool changedAnything() const
    {
        return cyclesCut + orphansAdopted + flattened + childListsFixed > 0;
    }
    bool operator==(const TreeRepair&) const = default;
};

// One mind map. Every map holds its root under the key "root" of its node map; `rootNode()`
// is that entry.
class MindMapData {
public:
    struct Fields {
        QString id = newUuidV4();
        QString title;
        QString description;
        // The root node when `nodesMap` has no "root"; when none, a new root labelled with
        // the title.
        std::optional<MindMapNode> rootNode;
        NodeMap nodesMap;
        QList<NodeConnection> connections;
        MindMapStyle defaultStyle;
        OrderedMap<QString, QString> tags; // tag name -> colour
        Json metadata = Json::object();
        Timestamp createdAt = Timestamp::systemNow();
        Timestamp modifiedAt = createdAt;
    };

    // Applies the root rule: a "root" entry of the node map is the root; otherwise the given
    // (or default) root node is filed under "root".
    explicit MindMapData(Fields fields);
    // A new map with only its root, labelled with the title and marked with the root emoji.
    static MindMapData withTitle(const QString& title,
                                 const Timestamp& now = Timestamp::systemNow());

    QString id;
    QString title;
    QString description;
    QList<NodeConnection> connections;
    MindMapStyle defaultStyle;
    OrderedMap<QString, QString> tags;
    // Open settings ("cleanMode", "treeLinkStyles", "hiddenTreeConnections", others passed
    // through). A nested value is never changed in place: store a new value under its key.
    Json metadata = Json::object();
    Timestamp createdAt;
    Timestamp modifiedAt;

    const NodeMap& nodesMap() const { return m_nodes; }
    const MindMapNode& rootNode() const { return *m_nodes.find(kRootId); }
    MindMapNode& rootNode() { return *m_nodes.find(kRootId); }
    // By key; nullptr when absent. Valid until nodes are added or removed.
    const MindMapNode* node(const QString& key) const { return m_nodes.find(key); }
    MindMapNode* node(const QString& key) { return m_nodes.find(key); }
    bool contains(const QString& key) const { return m_nodes.contains(key); }
    int nodeCount() const { return int(m_nodes.size()); }
    // Files the node under its id, at the end or in place of a node of that id (a node with
    // the id "root" replaces the root).
    void insertNode(MindMapNode node);
    // Removes one entry (never the root's); links to it are left to the caller.
    bool removeNode(const QString& key);
    // Rearranges the node map; see OrderedMap::reorder.
    void reorderNodes(const QStringList& order) { m_nodes.reorder(order); }

    // Makes the parent links a tree under the root and the child lists agree with them:
    // a cycle of parent links is cut by moving one of its nodes under the root; a non-root
    // node without a parent, or naming a missing one, goes under the root; a node deeper than
    // kMaxTreeDepth goes under the root; each child list keeps, in order, the ids of nodes
    // that name it as parent, once, followed by such nodes it lacked, in map order.
    TreeRepair repairTree();

    // An independent copy (metadata values nested in it may be shared).
    MindMapData deepCopy() const { return *this; }

    Json toJson() const;
    // The one reader of stored maps. Throws JsonTypeError when the title, a label or a
    // connection end is missing, a value has the wrong kind, an enumeration or date-time text
    // is unknown, or the map is larger than the limits above. The tree is repaired
    // (repairTree) before the map is returned.
    static MindMapData fromJson(const Json& object, const Timestamp& now = Timestamp::systemNow());

    bool operator==(const MindMapData&) const = default;

private:
    NodeMap m_nodes;
};

} // namespace tavora::mindmap
