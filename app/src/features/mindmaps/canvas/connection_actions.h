#pragma once

// What the line menus do, without widgets: which menu a line gets, what its dialogs start
// with, and the changes they make through the service (each one undo step). A tree line's
// look is stored per line and removing it hides it; a free connection is changed or deleted.

#include <QString>
#include <optional>

#include "connection_geometry.h"
#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmaps {

inline const QString kLinkActionsTitle = QStringLiteral("Link actions");
inline const QString kTransformEntry = QStringLiteral("Transform");
inline const QString kColourEntry = QStringLiteral("Colour");
inline const QString kDeleteEntry = QStringLiteral("Delete");
inline const QString kDefaultTreeLinkColour = QString::fromLatin1(look::kDefaultLinkColourText);

// The map's connection with this id; nullptr for none or an absent id.
const mindmap::NodeConnection* findConnectionById(const mindmap::MindMapData& map,
                                                  const std::optional<QString>& id);

// The line's identity, copied out of the visual so that it outlives a rebuild.
struct LineRef {
    bool isTree = false;
    std::optional<QString> connectionId, parentId, childId;
    static LineRef of(const ConnectionVisual& visual)
    {
        return {visual.isTree, visual.connectionId, visual.parentId, visual.childId};
    }
    // A tree line, or a connection no longer in the map: the tree-line menu.
    bool usesTreeMenu(const mindmap::MindMapData& map) const
    {
        return isTree || !findConnectionById(map, connectionId);
    }
    bool hasTreeIds() const { return parentId && childId; }
};

struct TransformChoice {
    mindmap::ConnectionArrowStyle arrowStyle = mindmap::ConnectionArrowStyle::none;
    mindmap::ConnectionLinePattern linePattern = mindmap::ConnectionLinePattern::solid;
    QString label; // shown on the line; empty for none
    bool operator==(const TransformChoice&) const = default;
};

// "#" with 6 or 8 hexadecimal digits, or "transparent" in any case.
bool isAcceptedColourText(QStringView text);

class ConnectionActions {
public:
    explicit ConnectionActions(mindmap::MindMapService& service) : m_service(service) {}

    // What the Transform dialog starts with: the line's arrow as it is drawn, its pattern and
    // its label.
    // None for a line with nothing to transform.
    std::optional<TransformChoice> transformChoice(const LineRef& line) const;
    // What the colour dialog starts with; none for a line with nothing to colour.
    std::optional<QString> colourText(const LineRef& line) const;

    bool applyTransform(const LineRef& line, TransformChoice choice);
    // Refuses (false, nothing recorded) a text that is not a colour.
    bool applyColour(const LineRef& line, const QString& text);
    // Hides a tree line, deletes a free connection.
    bool remove(const LineRef& line);

private:
    mindmap::MindMapService& m_service;
};

// Log lines of the line menus.
QString connectionHitLog(const ConnectionVisual& visual);
QString removeLog(const LineRef& line);

} // namespace tavora::mindmaps
