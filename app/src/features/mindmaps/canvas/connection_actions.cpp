/*
 * Answers what a line's dialogs start with and turns their results into changes made through the
 * map service. A tree line is addressed by its parent and child ids, a free connection by its own
 * id, and usesTreeMenu() chooses between the two for the dialogs. A LineRef may have outlived its
 * connection, so the connection is looked up afresh in the present map, and a stale line without
 * tree ids ends in an empty or false result.
 */
#include "connection_actions.h"

namespace tavora::mindmaps {

using mindmap::ConnectionArrowStyle;
using mindmap::ConnectionLinePattern;

namespace {

QString orNull(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

QString boolWord(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The result points into map.connections, so it holds only until the map changes.
const mindmap::NodeConnection* findConnectionById(const mindmap::MindMapData& map,
                                                  const std::optional<QString>& id)
{
    if (!id)
        return nullptr;
    for (const mindmap::NodeConnection& c : map.connections)
        if (c.id == *id)
            return &c;
    return nullptr;
}

bool isAcceptedColourText(QStringView text)
{
    if (text.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0)
        return true;
    if ((text.size() != 7 && text.size() != 9) || text.front() != u'#')
        return false;
    // Each character is tested by itself, because the length alone would let "#+12345" through.
    for (QChar c : text.mid(1))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

std::optional<TransformChoice> ConnectionActions::transformChoice(const LineRef& line) const
{
    const mindmap::MindMapData& map = m_service.data();
    if (!line.usesTreeMenu(map)) {
        // Not null here: usesTreeMenu is false only for a line whose connection was just found in
        // this map.
        const mindmap::NodeConnection* c = findConnectionById(map, line.connectionId);
        return TransformChoice{c->arrowStyle, c->linePattern, c->label};
    }
    if (!line.hasTreeIds())
        return std::nullopt;
    // The arrow the line is drawn with, so that saving an unchanged dialog keeps the line.
    ConnectionVisual drawn;
    applyTreeLinkStyle(drawn, m_service.getTreeLinkStyle(*line.parentId, *line.childId), false, {});
    return TransformChoice{drawn.arrowStyle, drawn.linePattern, drawn.label};
}

std::optional<QString> ConnectionActions::colourText(const LineRef& line) const
{
    const mindmap::MindMapData& map = m_service.data();
    if (!line.usesTreeMenu(map))
        return findConnectionById(map, line.connectionId)->color;
    if (!line.hasTreeIds())
        return std::nullopt;
    const Json style = m_service.getTreeLinkStyle(*line.parentId, *line.childId);
    // A colour that is missing or not a string gives the default, so the dialog has a text to
    // start with.
    const auto colour = style.find("color");
    return colour != style.end() && colour->is_string()
               ? QString::fromStdString(colour->get<std::string>())
               : kDefaultTreeLinkColour;
}

bool ConnectionActions::applyTransform(const LineRef& line, TransformChoice choice)
{
    // One line of plain text, bounded like everything a label may hold.
    QString label = choice.label.simplified().left(kMaxLabelChars);
    // The label was simplified before the cut, so runs of spaces do not use up the limit; "
    // causes\n it " arrives here as "causes it".
    const mindmap::NodeConnection::Changes changes{.arrowStyle = choice.arrowStyle,
                                                   .linePattern = choice.linePattern,
                                                   .label = std::move(label)};
    if (!line.usesTreeMenu(m_service.data()))
        return m_service.updateConnection(*line.connectionId, changes);
    if (!line.hasTreeIds())
        return false;
    m_service.updateTreeLinkStyle(*line.parentId, *line.childId, changes);
    return true;
}

bool ConnectionActions::applyColour(const LineRef& line, const QString& text)
{
    if (!isAcceptedColourText(text))
        return false;
    // The text is kept as typed: "TransParent" passes the test above and is stored in that
    // spelling.
    const mindmap::NodeConnection::Changes changes{.color = text};
    if (!line.usesTreeMenu(m_service.data()))
        return m_service.updateConnection(*line.connectionId, changes);
    if (!line.hasTreeIds())
        return false;
    m_service.updateTreeLinkStyle(*line.parentId, *line.childId, changes);
    return true;
}

bool ConnectionActions::remove(const LineRef& line)
{
    // Asks isTree and not usesTreeMenu: a free line whose connection is gone must fall through to
    // false rather than hide a tree line.
    if (line.isTree && line.hasTreeIds()) {
        m_service.hideTreeConnection(*line.parentId, *line.childId);
        return true;
    }
    if (line.connectionId && findConnectionById(m_service.data(), line.connectionId))
        return m_service.deleteConnection(*line.connectionId);
    return false;
}

QString connectionHitLog(const ConnectionVisual& visual)
{
    // For the free connection "k" this reads "[LINK] context menu hit: id=k tree=false"; a line
    // without an id shows id=null.
    return QStringLiteral("[LINK] context menu hit: id=") + orNull(visual.connectionId) +
           QStringLiteral(" tree=") + boolWord(visual.isTree);
}

QString removeLog(const LineRef& line)
{
    return QStringLiteral("[LINK] confirm remove: tree=") + boolWord(line.isTree) +
           QStringLiteral(" id=") + orNull(line.connectionId) + QStringLiteral(" parent=") +
           orNull(line.parentId) + QStringLiteral(" child=") + orNull(line.childId);
}

} // namespace tavora::mindmaps
