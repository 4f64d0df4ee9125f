#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "src/core/json.h"

namespace tavora::cards {

// Diagram JSON arrives from the AI and from other users' cards: what is not of the expected
// type reads as missing, and everything is capped so that a hostile diagram stays small.
inline constexpr qsizetype kMaxDiagramJsonBytes = 64 * 1024;
inline constexpr qsizetype kMaxDiagramNodes = 60;
inline constexpr qsizetype kMaxDiagramEdges = 200;
inline constexpr qsizetype kMaxDiagramText = 300;

struct DiagramNode {
    std::optional<Json> id; // none when absent or of a kind that cannot be compared
    QString label;
    std::optional<QString> sublabel;
};

struct DiagramEdge {
    std::optional<Json> from;
    std::optional<Json> to;
    std::optional<QString> label;
};

// A diagram as the renderer lays it out. Nothing is positioned by coordinates: the layouts
// follow node order, and edges only add labels.
class Diagram {
public:
    static Diagram fromJson(const Json& object);
    // None when the text is too long or not a JSON object.
    static std::optional<Diagram> parse(const QString& jsonText);

    static QString typeLabel(const QString& type);

    QString type = QStringLiteral("steps");
    QString header;
    QList<DiagramNode> nodes;
    QList<DiagramEdge> edges;

    // The label of the first edge from node i to node i + 1; none when that edge has none.
    std::optional<QString> arrowLabel(qsizetype index) const;
    // A flowchart node is a decision when a labelled edge starts at it.
    bool isDecision(qsizetype index) const;
    // The label on the link from the concept map's centre to node i.
    std::optional<QString> conceptLinkLabel(qsizetype index) const;
    // How many nodes the comparison's left column holds.
    qsizetype comparisonLeftCount() const { return (nodes.size() + 1) / 2; }
};

// The creator's rows, turned into diagram JSON: rows with a label become nodes numbered by
// their row, chained by edges for the sequential kinds.
struct DiagramRow {
    QString label;
    QString sublabel;
};
Json buildDiagramJson(const QString& type, const QString& title, const QList<DiagramRow>& rows);
// The stored text of a diagram: "type", "title", "nodes", "edges" first, in that order.
QString diagramJsonText(const Json& diagram);

} // namespace tavora::cards
