#include "src/features/cards/diagram.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tavora::cards {

namespace {

std::optional<QString> optText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString().left(kMaxDiagramText);
}

// Ids compare by JSON value; an id of a kind that cannot be compared stays undefined.
QJsonValue idValue(const QJsonValue& value)
{
    if (value.isString())
        return QJsonValue(value.toString().left(kMaxDiagramText));
    if (value.isDouble() || value.isBool() || value.isNull())
        return value;
    return QJsonValue(QJsonValue::Undefined);
}

bool sameId(const QJsonValue& a, const QJsonValue& b)
{
    if (a.type() != b.type())
        return false;
    return a == b;
}

QList<QJsonObject> objectsOf(const QJsonObject& object, const QString& key, qsizetype cap)
{
    QList<QJsonObject> out;
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            continue;
        out.append(element.toObject());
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

Diagram Diagram::fromJson(const QJsonObject& object)
{
    Diagram diagram;
    if (const auto type = optText(object, QStringLiteral("type")))
        diagram.type = *type;
    const auto title = optText(object, QStringLiteral("title"));
    diagram.header = title ? *title : typeLabel(diagram.type);
    for (const QJsonObject& node : objectsOf(object, QStringLiteral("nodes"), kMaxDiagramNodes))
        diagram.nodes.append({idValue(node.value(QStringLiteral("id"))),
                              optText(node, QStringLiteral("label")).value_or(QString()),
                              optText(node, QStringLiteral("sublabel"))});
    for (const QJsonObject& edge : objectsOf(object, QStringLiteral("edges"), kMaxDiagramEdges))
        diagram.edges.append({idValue(edge.value(QStringLiteral("from"))),
                              idValue(edge.value(QStringLiteral("to"))),
                              optText(edge, QStringLiteral("label"))});
    return diagram;
}

std::optional<Diagram> Diagram::parse(const QString& jsonText)
{
    if (jsonText.size() > kMaxDiagramJsonBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

std::optional<QString> Diagram::arrowLabel(qsizetype index) const
{
    if (index < 0 || index + 1 >= nodes.size())
        return std::nullopt;
    for (const DiagramEdge& edge : edges)
        if (sameId(edge.from, nodes[index].id) && sameId(edge.to, nodes[index + 1].id))
            return edge.label;
    return std::nullopt;
}

bool Diagram::isDecision(qsizetype index) const
{
    if (index < 0 || index >= nodes.size())
        return false;
    for (const DiagramEdge& edge : edges)
        if (sameId(edge.from, nodes[index].id) && edge.label)
            return true;
    return false;
}

std::optional<QString> Diagram::conceptLinkLabel(qsizetype index) const
{
    if (index <= 0 || index >= nodes.size())
        return std::nullopt;
    for (const DiagramEdge& edge : edges)
        if (sameId(edge.from, nodes.first().id) && sameId(edge.to, nodes[index].id))
            return edge.label;
    return std::nullopt;
}

QJsonObject buildDiagramJson(const QString& type, const QString& title,
                             const QList<DiagramRow>& rows)
{
    QJsonArray nodes;
    QStringList ids;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString label = rows[i].label.trimmed();
        if (label.isEmpty())
            continue;
        const QString id = QString::number(i + 1);
        QJsonObject node{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
        const QString sublabel = rows[i].sublabel.trimmed();
        if (!sublabel.isEmpty())
            node.insert(QStringLiteral("sublabel"), sublabel);
        nodes.append(node);
        ids.append(id);
    }
    QJsonObject diagram{{QStringLiteral("type"), type}, {QStringLiteral("nodes"), nodes}};
    if (!title.trimmed().isEmpty())
        diagram.insert(QStringLiteral("title"), title.trimmed());
    const bool chained = type == u"steps" || type == u"timeline" || type == u"flowchart";
    if (chained && ids.size() > 1) {
        QJsonArray edges;
        for (qsizetype i = 0; i + 1 < ids.size(); ++i)
            edges.append(
                QJsonObject{{QStringLiteral("from"), ids[i]}, {QStringLiteral("to"), ids[i + 1]}});
        diagram.insert(QStringLiteral("edges"), edges);
    }
    return diagram;
}

QString diagramJsonText(const QJsonObject& diagram)
{
    QStringList members;
    auto member = [&members](const QString& key, const QJsonValue& value) {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        members.append(QString::fromUtf8(QJsonDocument(QJsonArray{key})
                                             .toJson(QJsonDocument::Compact)
                                             .sliced(1)
                                             .chopped(1)) +
                       u':' + QString::fromUtf8(wrapped.sliced(1).chopped(1)));
    };
    const QStringList first = {QStringLiteral("type"), QStringLiteral("title"),
                               QStringLiteral("nodes"), QStringLiteral("edges")};
    for (const QString& key : first)
        if (diagram.contains(key))
            member(key, diagram.value(key));
    for (auto it = diagram.begin(); it != diagram.end(); ++it)
        if (!first.contains(it.key()))
            member(it.key(), it.value());
    return u'{' + members.join(u',') + u'}';
}

} // namespace tavora::cards
