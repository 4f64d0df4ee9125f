/*
 * Reads diagram JSON into capped structures, answers the layout's questions about edge labels, and
 * builds and writes the JSON for new diagrams. parse checks the text's length and form and hands
 * it to fromJson, which can also be called directly with a JSON value. Reading is tolerant: a
 * field of the wrong type counts as missing and elements that aren't objects are skipped. Nodes
 * and edges are tied together by id, always through sameDiagramId.
 */
#include "diagram.h"

namespace tavora::cards {

namespace {

std::optional<QString> optDiagramText(const Json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return toQString(*found).left(kMaxDiagramText);
}

// Ids compare by JSON value; an id of a kind that cannot be compared reads as none.
std::optional<Json> diagramIdValue(const Json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    // Node ids and edge ends are cut to the same length, so an overlong id still finds its node.
    // Two ids that differ only after the cut count as equal.
    if (found->is_string())
        return toJson(toQString(*found).left(kMaxDiagramText));
    // A null is kept as a value and so differs from a missing id. Arrays and objects read as none.
    if (found->is_number() || found->is_boolean() || found->is_null())
        return *found;
    return std::nullopt;
}

// Numbers compare by value whatever their representation; other ids only with their own
// kind; two missing ids are the same.
bool sameDiagramId(const std::optional<Json>& a, const std::optional<Json>& b)
{
    if (!a || !b)
        return !a && !b;
    // This lets an edge to 1.0 reach the node with id 1, while the string "1" doesn't match either
    // of them.
    if (a->is_number() && b->is_number())
        return *a == *b;
    return a->type() == b->type() && *a == *b;
}

// The result points into the given object, so it is valid only while that object lives unchanged.
// Elements that aren't objects don't use up the cap, which has to be at least 1.
QList<const Json*> diagramObjectsOf(const Json& object, std::string_view key, qsizetype cap)
{
    QList<const Json*> out;
    const auto list = object.find(key);
    if (list == object.end() || !list->is_array())
        return out;
    for (const Json& element : *list) {
        if (!element.is_object())
            continue;
        out.append(&element);
        if (out.size() == cap)
            break;
    }
    return out;
}

} // namespace

QString Diagram::typeLabel(const QString& type)
{
    if (type == u"timeline")
        return QStringLiteral("Timeline");
    if (type == u"steps")
        return QStringLiteral("Steps");
    if (type == u"flowchart")
        return QStringLiteral("Flowchart");
    if (type == u"concept_map")
        return QStringLiteral("Concept map");
    if (type == u"comparison")
        return QStringLiteral("Comparison");
    return QStringLiteral("Diagram");
}

Diagram Diagram::fromJson(const Json& object)
{
    Diagram diagram;
    if (!object.is_object())
        return diagram;
    if (const auto type = optDiagramText(object, "type"))
        diagram.type = *type;
    const auto title = optDiagramText(object, "title");
    // An empty title is kept as it is; only a missing one, or one that isn't a string, gives way
    // to the type's label. Without a type the default "steps" stays, and the header becomes
    // "Steps".
    diagram.header = title ? *title : typeLabel(diagram.type);
    // A node without a label is kept with an empty one, so the nodes after it don't move up to
    // another index.
    for (const Json* node : diagramObjectsOf(object, "nodes", kMaxDiagramNodes))
        diagram.nodes.append({diagramIdValue(*node, "id"),
                              optDiagramText(*node, "label").value_or(QString()),
                              optDiagramText(*node, "sublabel")});
    for (const Json* edge : diagramObjectsOf(object, "edges", kMaxDiagramEdges))
        diagram.edges.append({diagramIdValue(*edge, "from"), diagramIdValue(*edge, "to"),
                              optDiagramText(*edge, "label")});
    return diagram;
}

std::optional<Diagram> Diagram::parse(const QString& jsonText)
{
    // The length is checked first, so an oversized text is never converted or parsed.
    if (jsonText.size() > kMaxDiagramJsonBytes)
        return std::nullopt;
    const std::optional<Json> document = tryParseJson(jsonText.toUtf8());
    if (!document || !document->is_object())
        return std::nullopt;
    return fromJson(*document);
}

std::optional<QString> Diagram::arrowLabel(qsizetype index) const
{
    if (index < 0 || index + 1 >= nodes.size())
        return std::nullopt;
    // The first edge that joins the two nodes decides. If it has no label the answer is none, even
    // when a later edge between them has one.
    for (const DiagramEdge& edge : edges)
        if (sameDiagramId(edge.from, nodes[index].id) &&
            sameDiagramId(edge.to, nodes[index + 1].id))
            return edge.label;
    return std::nullopt;
}

bool Diagram::isDecision(qsizetype index) const
{
    if (index < 0 || index >= nodes.size())
        return false;
    // Unlike arrowLabel, this goes on past unlabelled edges, and it doesn't look at where the edge
    // leads. The diagram's type isn't checked here.
    for (const DiagramEdge& edge : edges)
        if (sameDiagramId(edge.from, nodes[index].id) && edge.label)
            return true;
    return false;
}

std::optional<QString> Diagram::conceptLinkLabel(qsizetype index) const
{
    // Node 0 is the centre and has no link to itself. Only edges that start at the centre count;
    // one drawn the other way gives no label.
    if (index <= 0 || index >= nodes.size())
        return std::nullopt;
    for (const DiagramEdge& edge : edges)
        if (sameDiagramId(edge.from, nodes.first().id) && sameDiagramId(edge.to, nodes[index].id))
            return edge.label;
    return std::nullopt;
}

Json buildDiagramJson(const QString& type, const QString& title, const QList<DiagramRow>& rows)
{
    Json nodes = Json::array();
    QStringList ids;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString label = rows[i].label.trimmed();
        if (label.isEmpty())
            continue;
        // The id follows the row, not the count of nodes kept. With rows A, blank, C the ids are
        // "1" and "3", and the edge runs from "1" to "3".
        const QString id = QString::number(i + 1);
        Json node{{"id", toJson(id)}, {"label", toJson(label)}};
        const QString sublabel = rows[i].sublabel.trimmed();
        if (!sublabel.isEmpty())
            node["sublabel"] = toJson(sublabel);
        nodes.push_back(std::move(node));
        ids.append(id);
    }
    Json diagram{{"type", toJson(type)}};
    if (!title.trimmed().isEmpty())
        diagram["title"] = toJson(title.trimmed());
    diagram["nodes"] = std::move(nodes);
    const bool chained = type == u"steps" || type == u"timeline" || type == u"flowchart";
    // With fewer than two nodes, or for the other kinds, the "edges" key is left out altogether.
    if (chained && ids.size() > 1) {
        Json edges = Json::array();
        for (qsizetype i = 0; i + 1 < ids.size(); ++i)
            edges.push_back(Json{{"from", toJson(ids[i])}, {"to", toJson(ids[i + 1])}});
        diagram["edges"] = std::move(edges);
    }
    return diagram;
}

QString diagramJsonText(const Json& diagram)
{
    // The key lookups below need an object, so other values are written as they are.
    if (!diagram.is_object())
        return QString::fromStdString(dumpJson(diagram));
    Json ordered = Json::object();
    for (const char* key : {"type", "title", "nodes", "edges"})
        if (diagram.contains(key))
            ordered[key] = diagram.at(key);
    // Keys beyond the four known ones are added after them, so nothing is lost from the stored
    // text.
    for (auto it = diagram.begin(); it != diagram.end(); ++it)
        if (!ordered.contains(it.key()))
            ordered[it.key()] = it.value();
    return QString::fromStdString(dumpJson(ordered));
}

} // namespace tavora::cards
