/*
 * Shows a diagram block: a palette of add buttons, colour swatches and a bin above an area where
 * shapes are drawn and dragged. DiagramArea turns the mouse into calls on the block's
 * DiagramEditor, which works on the block's content; a change then goes through commit(), which
 * refreshes the widgets with rebuild() and reports it to the host. Selecting a shape only
 * rebuilds. Text shapes are not painted but shown by text fields laid over the area, which
 * syncFields() keeps matched to the shapes by id.
 */
#include "src/features/notes/blocks/diagram/diagram_block_view.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tavora::notes::canvas {

namespace {

QColor diagramColour(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// A small painted button: an add entry, a colour swatch or the bin.
class DiagramButton : public QAbstractButton {
public:
    using Paint = std::function<void(QPainter&, const QRectF&, const DiagramButton&)>;
    DiagramButton(QSize size, Paint paint, QWidget* parent)
        : QAbstractButton(parent), m_paint(std::move(paint))
    {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
    }
    // Read by the swatches' paint callback. rebuild() sets it and then calls update(), as setting
    // it does not repaint by itself.
    bool marked = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, QRectF(rect()), *this);
    }

private:
    Paint m_paint;
};

void paintDiagramAddButton(QPainter& p, const QRectF& r, ShapeType kind)
{
    p.setPen(QPen(diagramColour(kDiagramButtonEdge), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // An 18 by 18 box in the middle: on a 36 by 32 button it runs from (9, 7) to (27, 25).
    const QRectF icon(r.center().x() - 9, r.center().y() - 9, 18, 18);
    p.setPen(QPen(diagramColour(kDiagramIcon), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case ShapeType::rectangle:
        p.drawRect(icon.adjusted(2, 2, -2, -2));
        break;
    case ShapeType::ellipse:
        p.drawEllipse(icon.adjusted(2, 2, -2, -2));
        break;
    case ShapeType::line:
        p.drawLine(QPointF(icon.left() + 2, icon.center().y()),
                   QPointF(icon.right() - 2, icon.center().y()));
        break;
    case ShapeType::arrow: {
        const QPointF end(icon.right() - 2, icon.center().y());
        p.drawLine(QPointF(icon.left() + 2, icon.center().y()), end);
        p.drawLine(end, end + QPointF(-5, -4));
        p.drawLine(end, end + QPointF(-5, 4));
        break;
    }
    case ShapeType::text:
        p.drawLine(QPointF(icon.left() + 3, icon.top() + 3),
                   QPointF(icon.right() - 3, icon.top() + 3));
        p.drawLine(QPointF(icon.center().x(), icon.top() + 3),
                   QPointF(icon.center().x(), icon.bottom() - 3));
        break;
    }
}

// Two strokes 13 long run back from the end, each turned 0.5 radians off the line. From (0, 0) to
// (100, 0) they reach about (88.6, 6.2) and (88.6, -6.2). A line of no length counts as pointing
// right, as atan2(0, 0) is 0.
void paintDiagramArrowHead(QPainter& p, QPointF start, QPointF end)
{
    const double a = std::atan2(end.y() - start.y(), end.x() - start.x());
    p.drawLine(end, end - 13 * QPointF(std::cos(a - 0.5), std::sin(a - 0.5)));
    p.drawLine(end, end - 13 * QPointF(std::cos(a + 0.5), std::sin(a + 0.5)));
}

// Keeps stored widths in a range a pen can take: -3 becomes 0, which Qt draws as a hairline, and
// 250 becomes 100.
double diagramPen(double width)
{
    return std::clamp(width, 0.0, 100.0);
}

void paintDiagramShape(QPainter& p, const DiagramShape& s)
{
    const QRectF box = DiagramEditor::bbox(s);
    const QColor stroke = QColor::fromRgba(s.stroke);
    switch (s.type) {
    case ShapeType::rectangle:
    case ShapeType::ellipse:
        p.setPen(QPen(stroke, diagramPen(s.strokeWidth)));
        // A shape without a fill lets the ground and the shapes below show through.
        p.setBrush(s.fill ? QBrush(QColor::fromRgba(*s.fill)) : QBrush(Qt::NoBrush));
        if (s.type == ShapeType::rectangle)
            p.drawRoundedRect(box, 6, 6);
        else
            p.drawEllipse(box);
        break;
    case ShapeType::line:
    case ShapeType::arrow: {
        p.setPen(QPen(stroke, diagramPen(s.strokeWidth), Qt::SolidLine, Qt::RoundCap));
        // Lines use the raw numbers and not the box, as width and height carry the direction: x
        // 100 with width -40 ends at 60, to the left of its start.
        const QPointF start(s.x, s.y);
        const QPointF end(s.x + s.width, s.y + s.height);
        p.drawLine(start, end);
        if (s.type == ShapeType::arrow)
            paintDiagramArrowHead(p, start, end);
        break;
    }
    case ShapeType::text:
        break; // its field shows it
    }
}

// Stored shapes may lie anywhere; what is drawn or placed is kept to sizes a widget can take.
constexpr double kDiagramMaxAreaHeight = 10000;

// Cuts a box to the square from -20000 to 20000: one starting at x 19990 and 100 wide keeps 10. A
// box wholly outside comes back empty.
QRectF diagramDrawable(const QRectF& box)
{
    return box.intersected(QRectF(-20000, -20000, 40000, 40000));
}

} // namespace

// ---- DiagramBlockView

DiagramBlockView::DiagramBlockView(DiagramContent* content, Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content),
      m_editor(*content, m_inputs.blockId)
{
    setObjectName(QStringLiteral("diagram-block"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    m_palette = new QWidget(this);
    m_palette->setObjectName(QStringLiteral("diagram-palette"));
    // A plain QWidget does not fill its background by itself; without this the Window colour set
    // below would not show.
    m_palette->setAutoFillBackground(true);
    QPalette pal = m_palette->palette();
    pal.setColor(QPalette::Window, diagramColour(kDiagramPanel));
    m_palette->setPalette(pal);
    auto* paletteLayout = new QVBoxLayout(m_palette);
    paletteLayout->setContentsMargins(8, 6, 8, 6);
    paletteLayout->setSpacing(6);
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(6);
    const std::pair<ShapeType, const char*> kinds[] = {{ShapeType::rectangle, "Rectangle"},
                                                       {ShapeType::ellipse, "Ellipse"},
                                                       {ShapeType::line, "Line"},
                                                       {ShapeType::arrow, "Arrow"},
                                                       {ShapeType::text, "Text"}};
    for (const auto& [kind, tip] : kinds) {
        // A copy for the two lambdas to hold by value, since they run long after the loop has
        // ended.
        const ShapeType k = kind;
        auto* button = new DiagramButton(
            QSize(36, 32),
            [k](QPainter& p, const QRectF& r, const DiagramButton&) {
                paintDiagramAddButton(p, r, k);
            },
            m_palette);
        button->setToolTip(QString::fromLatin1(tip));
        connect(button, &QAbstractButton::clicked, this, [this, k] {
            // The block is selected first, then the shape added and the result committed, so the
            // palette is refreshed with the new shape in place.
            select();
            m_editor.addShape(k);
            commit();
        });
        addRow->addWidget(button);
        m_addButtons.append(button);
    }
    addRow->addStretch(1);
    paletteLayout->addLayout(addRow);

    m_swatchRow = new QWidget(m_palette);
    auto* swatchLayout = new QHBoxLayout(m_swatchRow);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    swatchLayout->setSpacing(6);
    // "None" comes first, so swatch 0 clears the colour and kDiagramColours[i] sits at i + 1.
    // rebuild() compares these positions with currentSwatch(), so the order must stay in step with
    // the editor.
    std::vector<std::optional<Argb>> colours{std::nullopt};
    colours.insert(colours.end(), kDiagramColours.begin(), kDiagramColours.end());
    for (const std::optional<Argb>& colour : colours) {
        auto* swatch = new DiagramButton(
            QSize(24, 24),
            [colour](QPainter& p, const QRectF& r, const DiagramButton& b) {
                const QRectF inner = r.adjusted(1.5, 1.5, -1.5, -1.5);
                p.setPen(b.marked ? QPen(diagramColour(kDiagramInk), 2.5)
                                  : QPen(diagramColour(kDiagramButtonEdge), 1.5));
                p.setBrush(colour ? QColor::fromRgba(*colour) : QColor(Qt::white));
                p.drawEllipse(inner);
                if (!colour) {
                    p.setPen(QPen(diagramColour(kDiagramNoSign), 1.5));
                    const QRectF sign = inner.adjusted(5, 5, -5, -5);
                    p.drawEllipse(sign);
                    p.drawLine(sign.topRight(), sign.bottomLeft());
                }
            },
            m_swatchRow);
        swatch->setToolTip(colour ? QColor::fromRgba(*colour).name() : QStringLiteral("None"));
        connect(swatch, &QAbstractButton::clicked, this, [this, colour] {
            // A click that changes nothing is not reported to the host.
            if (m_editor.applyColor(colour))
                commit();
        });
        swatchLayout->addWidget(swatch);
        m_swatches.append(swatch);
    }
    swatchLayout->addStretch(1);
    m_delete = new DiagramButton(
        QSize(32, 28),
        [](QPainter& p, const QRectF& r, const DiagramButton&) {
            p.setPen(QPen(diagramColour(kDiagramBin), 1.6));
            p.setBrush(Qt::NoBrush);
            const QRectF bin(r.center().x() - 6, r.center().y() - 5, 12, 13);
            p.drawRoundedRect(bin, 2, 2);
            p.drawLine(QPointF(bin.left() - 2, bin.top() - 2),
                       QPointF(bin.right() + 2, bin.top() - 2));
        },
        m_swatchRow);
    m_delete->setToolTip(QStringLiteral("Delete shape"));
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        if (m_editor.deleteSelected()) {
            syncFields();
            commit();
        }
    });
    swatchLayout->addWidget(m_delete);
    paletteLayout->addWidget(m_swatchRow);
    layout->addWidget(m_palette);

    m_area = new DiagramArea(this, this);
    layout->addWidget(m_area);
    // Has to come last: it uses the palette, the swatch row, the swatches and the area.
    rebuild();
}

// Brings all widgets in line with the content, the selection and the read-only state. It reports
// nothing, so it can run for mere selection changes and for updates from the host.
void DiagramBlockView::rebuild()
{
    const bool editable = !m_readOnly;
    // The palette appears only while the block is selected and can be edited; the swatches and the
    // bin in it also need a selected shape.
    m_palette->setVisible(isSelected() && editable);
    const DiagramShape* selected = m_editor.selected();
    m_swatchRow->setVisible(selected != nullptr);
    const std::optional<int> marked = m_editor.currentSwatch();
    for (int i = 0; i < m_swatches.size(); ++i) {
        static_cast<DiagramButton*>(m_swatches[i])->marked = marked && *marked == i;
        m_swatches[i]->update();
    }
    // Bounded before the conversion to int, then rounded up so no part row is lost: 240.3 gives
    // 241, 50000 gives 10000.
    m_area->setFixedHeight(
        int(std::ceil(std::clamp(m_content->height, 0.0, kDiagramMaxAreaHeight))));
    syncFields();
    m_area->update();
    update();
}

// Matches the text fields to the text shapes in two passes: the first drops fields without a text
// shape, the second creates missing ones and updates colour, read-only state and place on all of
// them.
void DiagramBlockView::syncFields()
{
    // Drop the fields of shapes that are gone.
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        if (!m_editor.shape(it.key()) || m_editor.shape(it.key())->type != ShapeType::text) {
            // deleteLater, not delete, since this can run while a field is still handling an
            // event, as with the focus event in eventFilter().
            if (it.value())
                it.value()->deleteLater();
            // erase returns the next entry, so the loop must not advance again here.
            it = m_fields.erase(it);
        } else {
            ++it;
        }
    }
    for (const DiagramShape& s : m_content->shapes) {
        if (s.type != ShapeType::text)
            continue;
        QPlainTextEdit* field = m_fields.value(s.id);
        if (!field) {
            // A child of the area, so shape coordinates serve directly as the field's position.
            field = new QPlainTextEdit(m_area);
            field->setObjectName(QStringLiteral("diagram-text"));
            field->setFrameShape(QFrame::NoFrame);
            // Filled before textChanged is connected, so creating a field does not count as an
            // edit.
            field->setPlainText(s.text);
            field->viewport()->setAutoFillBackground(false);
            field->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
            QFont f = field->font();
            f.setPixelSize(15);
            f.setWeight(QFont::Medium);
            field->setFont(f);
            // Lets eventFilter() see the focus arrive and select the shape.
            field->installEventFilter(this);
            // The handler keeps the id and looks the shape up each time; a pointer into the shape
            // list could dangle once shapes are added, removed or put back.
            const QString id = s.id;
            connect(field, &QPlainTextEdit::textChanged, this, [this, id, field] {
                DiagramShape* shape = m_editor.shape(id);
                // Also stops the echo when syncFromContent() sets text that the shape already
                // holds.
                if (!shape || shape->text == field->toPlainText())
                    return;
                shape->text = field->toPlainText();
                reportChange(QString());
            });
            m_fields.insert(s.id, field);
        }
        QPalette p = field->palette();
        p.setColor(QPalette::Text, QColor::fromRgba(s.stroke));
        field->setPalette(p);
        field->setReadOnly(m_readOnly);
        // Rounded outwards to whole pixels: edges at 10.4 and 20.2 become 10 and 21.
        field->setGeometry(diagramDrawable(DiagramEditor::bbox(s)).toAlignedRect());
        field->show();
    }
}

void DiagramBlockView::syncFromContent()
{
    // The host may have put back older shapes: fields follow unless being typed into.
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        const DiagramShape* s = m_editor.shape(it.key());
        // Resetting the text moves the caret to the start, so it is skipped for equal text as well
        // as for the field in use.
        if (s && it.value() && !it.value()->hasFocus() && it.value()->toPlainText() != s->text)
            it.value()->setPlainText(s->text);
    }
    rebuild();
}

void DiagramBlockView::setReadOnly(bool readOnly)
{
    // The base goes first, as rebuild() then reads the read-only state.
    SimpleBlockView::setReadOnly(readOnly);
    rebuild();
}

void DiagramBlockView::selectionChanged()
{
    rebuild();
}

// Selects the block and then the shape. The content stays the same, so this rebuilds without
// reporting.
void DiagramBlockView::tapShape(const QString& id)
{
    select();
    m_editor.select(id);
    rebuild();
}

void DiagramBlockView::tapEmpty()
{
    select();
    m_editor.clearSelection();
    rebuild();
}

// The common end of an edit from the buttons or a drag: refresh first, then tell the host. Typing
// in a field skips this and reports directly.
void DiagramBlockView::commit()
{
    rebuild();
    reportChange(QString());
}

// Selects a text shape when its field gets the focus, since the field covers the shape and takes
// the clicks meant for it. The event is then passed on as usual.
bool DiagramBlockView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
            if (it.value() == watched && !m_readOnly) {
                m_editor.select(it.key());
                rebuild();
                // Needed as well as quick: rebuild() may add or drop entries in m_fields, after
                // which the iterator could be invalid.
                break;
            }
        }
    }
    return SimpleBlockView::eventFilter(watched, event);
}

void DiagramBlockView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected();
    p.setPen(selected ? QPen(primary(), 1.4) : QPen(diagramColour(kDiagramFrame), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), 8, 8);
}

// ---- DiagramArea

DiagramArea::DiagramArea(DiagramBlockView* block, QWidget* parent) : QWidget(parent), m_block(block)
{
    setObjectName(QStringLiteral("diagram-area"));
    // Move events therefore arrive only while a button is held.
    setMouseTracking(false);
}

// A 20 by 20 box over the shape's start point: for a shape at (100, 50) it spans 91 to 111 and 41
// to 61. With no selection it is empty and contains no point.
QRectF DiagramArea::moveHandle() const
{
    const DiagramShape* s = m_block->editor().selected();
    if (!s)
        return {};
    return QRectF(s->x - 9, s->y - 9, 20, 20);
}

QRectF DiagramArea::resizeHandle() const
{
    const DiagramShape* s = m_block->editor().selected();
    if (!s)
        return {};
    // Centred on the far corner, 14 by 14. For a line it lies on the end point, even when width or
    // height is negative.
    return QRectF(s->x + s->width - 7, s->y + s->height - 7, 14, 14);
}

void DiagramArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    p.fillRect(area, diagramColour(kDiagramGround));
    p.setPen(Qt::NoPen);
    p.setBrush(diagramColour(kDiagramDots));
    // Dots every 22 pixels, none on the edge: an area 100 wide gets columns at 22, 44, 66 and 88.
    for (double x = 22; x < area.width(); x += 22)
        for (double y = 22; y < area.height(); y += 22)
            p.drawEllipse(QPointF(x, y), 1, 1);

    const DiagramContent& content = m_block->editor().content();
    // List order is stacking order: later shapes cover earlier ones.
    for (const DiagramShape& s : content.shapes) {
        // Stored far-off shapes cannot be seen and would overflow the rasteriser.
        if (std::max({std::abs(s.x), std::abs(s.y), std::abs(s.width), std::abs(s.height)}) > 1e6)
            continue;
        paintDiagramShape(p, s);
    }

    // Drawn after the shapes, so the frame and handles stay on top. A read-only block shows the
    // frame without handles.
    const DiagramShape* s = m_block->editor().selected();
    if (!s)
        return;
    p.setPen(QPen(diagramColour(kDiagramBlue), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(DiagramEditor::bbox(*s).adjusted(-3, -3, 3, 3), 4, 4);
    if (m_block->isReadOnly())
        return;
    const QRectF move = moveHandle();
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(diagramColour(kDiagramBlue));
    p.drawRoundedRect(move, 5, 5);
    const QPointF c = move.center();
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
    p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
    p.setPen(QPen(diagramColour(kDiagramBlue), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(resizeHandle(), 3, 3);
}

// Decides what the press may become. Handles are tried first, then the shapes, then empty ground;
// m_drag, m_dragId and m_pendingTap carry the choice to the move and release handlers.
void DiagramArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPointF pos = event->position();
    m_last = pos;
    // Clears what an earlier press may have left, before the read-only return, so a read-only
    // block neither drags nor taps.
    m_drag = Drag::none;
    m_pendingTap.clear();
    if (m_block->isReadOnly())
        return;
    if (const DiagramShape* s = m_block->editor().selected()) {
        // Tested before the move handle, so it wins where the two overlap, as they do on a shape
        // just 5 wide and high.
        if (resizeHandle().contains(pos)) {
            m_drag = Drag::resizeHandle, m_dragId = s->id;
            return;
        }
        if (moveHandle().contains(pos)) {
            m_drag = Drag::moveHandle, m_dragId = s->id;
            return;
        }
    }
    const auto& shapes = m_block->editor().content().shapes;
    // Backwards through the list, so the topmost of several overlapping shapes is taken.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        // The margin makes thin shapes reachable: the box of a level line has no height, and
        // without it no point would be inside.
        const QRectF grab = DiagramEditor::bbox(*it).adjusted(-kGrab, -kGrab, kGrab, kGrab);
        if (!grab.contains(pos))
            continue;
        // A tap selects on release; a drag selects as it starts. Text boxes move only by
        // their handle.
        m_pendingTap = it->id;
        if (it->type != ShapeType::text)
            m_drag = Drag::shape, m_dragId = it->id;
        return;
    }
    m_block->tapEmpty();
}

// Moves or resizes by the step since the last event, not since the press, so m_last has to advance
// on each one.
void DiagramArea::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::none)
        return;
    const QPointF pos = event->position();
    const QPointF delta = pos - m_last;
    m_last = pos;
    DiagramEditor& editor = m_block->editor();
    // The first move turns a pending tap into a drag: the shape is selected here, and with the id
    // cleared the release no longer counts as a tap.
    if (!m_pendingTap.isEmpty()) {
        m_pendingTap.clear();
        editor.select(m_dragId);
    }
    const bool changed = m_drag == Drag::resizeHandle ? editor.resizeBy(m_dragId, delta)
                                                      : editor.moveBy(m_dragId, delta);
    // Committed at each step that changes something, so the host hears of a drag while it is under
    // way.
    if (changed)
        m_block->commit();
}

// Ends the drag. If the pointer did not move, or a text shape was pressed, the id is still pending
// and the press counts as a tap; exchange empties the member before tapShape runs.
void DiagramArea::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag = Drag::none;
    if (!m_pendingTap.isEmpty())
        m_block->tapShape(std::exchange(m_pendingTap, QString()));
    QWidget::mouseReleaseEvent(event);
}

} // namespace tavora::notes::canvas
