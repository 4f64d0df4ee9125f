/*
 * Turns a Diagram into a tree of child widgets: a header row that stays, and a body made by one of
 * five builder functions chosen from the diagram's type. The constructor creates the header and
 * then calls rebuild(), which setDiagram() runs again after replacing the stored diagram. A
 * rebuild fetches the palette afresh, schedules the old body for deletion and appends a new holder
 * to the same layout. The builders share helpers for text, boxes and arrows, and the object names
 * set along the way let the tests count what was drawn.
 */
#include "diagram_renderer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "cards_look.h"
#include "src/shared/widgets/theme.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::cards {

namespace {

using Palette = DiagramPalette;

QColor faded(QColor c, double alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

QLabel* text(const QString& value, int px, QFont::Weight weight, const QColor& color,
             QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    // QLabel would otherwise detect rich text by itself, and a node label containing tags would be
    // rendered as markup instead of shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setWeight(weight);
    label->setFont(font);
    styleDiagramText(label, color);
    return label;
}

// The frame comes back with a QVBoxLayout installed, which callers fill through frame->layout();
// steps() also casts to that type, so the layout class must stay. `h` pads left and right, `v` top
// and bottom.
QFrame* box(const QColor& fill, const QColor& border, int h, int v, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("diagramBox"));
    styleDiagramBox(frame, fill, border);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(h, v, h, v);
    layout->setSpacing(2);
    return frame;
}

// A node's label and, when it has one, its fainter detail line.
void addNodeLines(QFrame* frame, const DiagramNode& node, const Palette& pal, int labelPx,
                  QFont::Weight weight, int subPx, double subAlpha,
                  Qt::Alignment align = Qt::AlignLeft)
{
    auto* label = text(node.label, labelPx, weight, pal.nodeText, frame);
    label->setAlignment(align);
    frame->layout()->addWidget(label);
    if (node.sublabel) {
        auto* sub =
            text(*node.sublabel, subPx, QFont::Normal, faded(pal.nodeText, subAlpha), frame);
        sub->setAlignment(align);
        frame->layout()->addWidget(sub);
    }
}

// A stem and a downward triangle, with the edge's label beside it.
QWidget* downArrow(const std::optional<QString>& label, const QColor& color, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("diagramArrow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(11, 3, 0, 3);
    layout->setSpacing(6);
    auto* glyph = text(QStringLiteral("│\n▼"), 11, QFont::Normal, color, row);
    glyph->setWordWrap(false);
    layout->addWidget(glyph);
    // Tests whether a label is present, not whether it has text: an empty but present label still
    // adds a widget.
    if (label)
        layout->addWidget(text(*label, 11, QFont::Normal, color, row));
    layout->addStretch(1);
    return row;
}

// A rhombus through the midpoints of its box.
class Diamond : public QWidget {
public:
    Diamond(const QString& label, const Palette& palette, QWidget* parent)
        : QWidget(parent), m_fill(faded(palette.accent, 0.15)), m_stroke(palette.accent)
    {
        setObjectName(QStringLiteral("diagramDecision"));
        auto* layout = new QVBoxLayout(this);
        // The wide margins keep the caption away from the slanted edges, since the rhombus is
        // narrower than the widget everywhere but at mid-height.
        layout->setContentsMargins(32, 16, 32, 16);
        auto* caption = text(label, 12, QFont::DemiBold, palette.nodeText, this);
        caption->setAlignment(Qt::AlignCenter);
        layout->addWidget(caption);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline is 1.5 wide and so reaches 0.75 beyond its path; the inset of 1 keeps it
        // from being clipped at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const QPolygonF rhombus(
            {QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
             QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())});
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawPolygon(rhombus);
        p.setPen(QPen(m_stroke, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(rhombus);
    }

private:
    QColor m_fill, m_stroke;
};

// Stacks numbered boxes with an arrow between neighbours. It is also the fallback for type strings
// that rebuild() does not recognise.
QWidget* steps(const Diagram& d, const Palette& pal, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < d.nodes.size(); ++i) {
        QFrame* node = box(pal.nodeFill, faded(pal.accent, 0.2), 12, 8, body);
        node->setObjectName(QStringLiteral("diagramBox"));
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // The badge shows the position in the list, not the node's id: index 0 reads 1 whatever
        // its id is.
        auto* number = text(QString::number(i + 1), 11, QFont::Bold, Qt::white, node);
        number->setFixedSize(22, 22);
        number->setAlignment(Qt::AlignCenter);
        styleDiagramNumber(number, pal.accent);
        // Top alignment keeps the badge beside the first line when the label wraps or a detail
        // line follows.
        row->addWidget(number, 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(1);
        lines->addWidget(text(d.nodes[i].label, 13, QFont::DemiBold, pal.nodeText, node));
        if (d.nodes[i].sublabel)
            lines->addWidget(
                text(*d.nodes[i].sublabel, 11, QFont::Normal, faded(pal.nodeText, 0.65), node));
        row->addLayout(lines, 1);
        // QLayout itself has no addLayout(), hence the cast; it holds because box() installs a
        // QVBoxLayout.
        static_cast<QVBoxLayout*>(node->layout())->addLayout(row);
        layout->addWidget(node);
        // The last node gets no arrow, so three nodes have two; arrowLabel(i) belongs to the gap
        // between nodes i and i + 1.
        if (i + 1 < d.nodes.size())
            layout->addWidget(downArrow(d.arrowLabel(i), pal.muted, body));
    }
    return body;
}

QWidget* flowchart(const Diagram& d, const Palette& pal, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < d.nodes.size(); ++i) {
        QWidget* node;
        // Both branches produce a plain QWidget pointer, so placing the node and adding the arrow
        // stay the same for decisions and ordinary boxes.
        if (d.isDecision(i)) {
            node = new Diamond(d.nodes[i].label, pal, body);
        } else {
            QFrame* frame = box(pal.nodeFill, faded(pal.accent, 0.3), 16, 8, body);
            addNodeLines(frame, d.nodes[i], pal, 13, QFont::DemiBold, 10, 0.65, Qt::AlignCenter);
            node = frame;
        }
        layout->addWidget(node, 0, Qt::AlignHCenter);
        if (i + 1 < d.nodes.size())
            layout->addWidget(downArrow(d.arrowLabel(i), pal.muted, body));
    }
    return body;
}

// Lays the nodes out left to right in a strip that scrolls sideways. With no spacing, three nodes
// take 3 × 116 for the columns plus 2 × 20 for the connectors, 388 pixels.
QWidget* timeline(const Diagram& d, const Palette& pal, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleCards(scroll, CardsStyle::transparent);
    auto* strip = new QWidget(scroll);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < d.nodes.size(); ++i) {
        if (i > 0) {
            auto* connector = new QWidget(strip);
            auto* connectorLayout = new QVBoxLayout(connector);
            connectorLayout->setContentsMargins(0, 44, 0, 0);
            auto* bar = new QWidget(connector);
            bar->setObjectName(QStringLiteral("timelineConnector"));
            bar->setFixedSize(20, 2);
            styleDiagramConnector(bar, pal.muted);
            connectorLayout->addWidget(bar);
            connectorLayout->addStretch(1);
            layout->addWidget(connector, 0, Qt::AlignTop);
        }
        auto* column = new QWidget(strip);
        // The fixed width makes long labels wrap and makes many nodes overflow into scrolling
        // instead of squeezing the columns.
        column->setFixedWidth(116);
        auto* col = new QVBoxLayout(column);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        QFrame* frame = box(pal.nodeFill, pal.muted, 8, 8, column);
        addNodeLines(frame, d.nodes[i], pal, 11, QFont::DemiBold, 10, 0.6);
        col->addWidget(frame);
        auto* dot = new QWidget(column);
        dot->setFixedSize(10, 10);
        styleDiagramDot(dot, pal.accent);
        col->addWidget(dot, 0, Qt::AlignHCenter);
        col->addStretch(1);
        layout->addWidget(column, 0, Qt::AlignTop);
    }
    layout->addStretch(1);
    // Set only after the strip has its layout, as QScrollArea requires; the scroll area then owns
    // the strip.
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    // Measured after the columns are added, because the hint depends on them. The vertical bar is
    // off, so without this minimum a low viewport would cut the strip with no bar to reach the
    // rest.
    scroll->setMinimumHeight(strip->sizeHint().height() + 16);
    return scroll;
}

// Puts the first node in the centre box and lets the others wrap in rows beneath it, so node order
// decides which one is the centre.
QWidget* conceptMap(const Diagram& d, const Palette& pal, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Must come before nodes.first(), which needs a non-empty list. The empty body is still a real
    // widget that rebuild() can add.
    if (d.nodes.isEmpty())
        return body;
    QFrame* centre = box(pal.accent, pal.accent, 16, 8, body);
    auto* centreLabel = text(d.nodes.first().label, 13, QFont::Bold, Qt::white, centre);
    centreLabel->setAlignment(Qt::AlignCenter);
    centre->layout()->addWidget(centreLabel);
    layout->addWidget(centre, 0, Qt::AlignHCenter);
    if (d.nodes.size() > 1) {
        auto* satellites = new QWidget(body);
        auto* flow = new WrapLayout(satellites, 8, 8);
        // Starts at 1 because index 0 is already drawn as the centre; `i` stays the index into the
        // whole list, which conceptLinkLabel() expects.
        for (qsizetype i = 1; i < d.nodes.size(); ++i) {
            QFrame* frame = box(pal.nodeFill, pal.muted, 10, 6, satellites);
            if (const auto link = d.conceptLinkLabel(i))
                frame->layout()->addWidget(text(*link, 9, QFont::DemiBold, pal.accent, frame));
            auto* label = text(d.nodes[i].label, 11, QFont::Normal, pal.nodeText, frame);
            // Without wrapping the box takes the label's full width, and line breaks happen
            // between boxes.
            label->setWordWrap(false);
            frame->layout()->addWidget(label);
            if (d.nodes[i].sublabel)
                frame->layout()->addWidget(
                    text(*d.nodes[i].sublabel, 9, QFont::Normal, faded(pal.nodeText, 0.6), frame));
            flow->addWidget(frame);
        }
        layout->addWidget(satellites);
    }
    return body;
}

QWidget* comparison(const Diagram& d, const Palette& pal, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The nodes split into two runs by index: five give a left count of 3, so 0 to 2 go left and 3
    // to 4 go right.
    const qsizetype left = d.comparisonLeftCount();
    for (int side = 0; side < 2; ++side) {
        auto* column = new QWidget(body);
        column->setObjectName(side == 0 ? QStringLiteral("comparisonLeft")
                                        : QStringLiteral("comparisonRight"));
        auto* col = new QVBoxLayout(column);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        const qsizetype from = side == 0 ? 0 : left;
        const qsizetype to = side == 0 ? left : d.nodes.size();
        for (qsizetype i = from; i < to; ++i) {
            QFrame* frame = box(pal.nodeFill, pal.muted, 10, 6, column);
            addNodeLines(frame, d.nodes[i], pal, 12, QFont::DemiBold, 10, 0.65);
            col->addWidget(frame);
        }
        // Takes up the spare height, so the shorter column keeps its boxes at the top.
        col->addStretch(1);
        layout->addWidget(column, 1);
    }
    return body;
}

} // namespace

DiagramRenderer::DiagramRenderer(const Diagram& diagram, bool isDark, QWidget* parent)
    : QFrame(parent), m_diagram(diagram), m_dark(isDark)
{
    setObjectName(QStringLiteral("diagramPanel"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto* headerRow = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(headerRow);
    headerLayout->setContentsMargins(12, 10, 8, 0);
    headerLayout->setSpacing(6);
    // Only the header colour is read from this palette, which is built from an invalid QColor;
    // rebuild() passes the theme's primary colour for the panel and body.
    const Palette pal = diagramPaletteFor(m_dark, QColor());
    headerLayout->addWidget(text(QStringLiteral("⌘"), 14, QFont::Normal, pal.header, headerRow));
    m_header = text(QString(), 11, QFont::DemiBold, pal.header, headerRow);
    headerLayout->addWidget(m_header, 1);
    m_layout->addWidget(headerRow);
    // Comes last because it writes to m_header and appends to m_layout, which must both exist.
    rebuild();
}

// Replaces the whole body without comparing old and new, so pointers to widgets inside it must not
// be kept across this call.
void DiagramRenderer::setDiagram(const Diagram& diagram)
{
    m_diagram = diagram;
    rebuild();
}

QString DiagramRenderer::headerText() const
{
    return m_header->text();
}

void DiagramRenderer::rebuild()
{
    const Palette pal = diagramPaletteFor(m_dark, Theme::of(this).palette.primary);
    styleDiagramPanel(this, pal);
    m_header->setText(m_diagram.header);
    // Null on the first run. Deletion waits for the event loop, so until then the old holder is
    // still a child, and a search by object name straight after setDiagram() finds its boxes as
    // well as the new ones.
    if (m_body)
        m_body->deleteLater();
    auto* holder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(12, 8, 12, 12);
    const QString& type = m_diagram.type;
    // The match is exact and case-sensitive: "Flowchart" with a capital falls through to steps, as
    // does an unknown kind.
    QWidget* content = type == u"timeline"      ? timeline(m_diagram, pal, holder)
                       : type == u"concept_map" ? conceptMap(m_diagram, pal, holder)
                       : type == u"comparison"  ? comparison(m_diagram, pal, holder)
                       : type == u"flowchart"   ? flowchart(m_diagram, pal, holder)
                                                : steps(m_diagram, pal, holder);
    holderLayout->addWidget(content);
    m_body = holder;
    m_layout->addWidget(holder);
}

} // namespace tavora::cards
