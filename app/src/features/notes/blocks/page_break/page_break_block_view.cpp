/*
 * Draws a page break as a label between two dashed lines. The view chooses one ink from its
 * selection state and passes it to both lines and both labels, while each line works out its
 * dashes from its current width whenever it paints.
 */
#include "src/features/notes/blocks/page_break/page_break_block_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>

#include "src/features/notes/notes_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes::canvas {

// ---- Dashed line and page break

std::vector<QLineF> dashSegments(double width)
{
    std::vector<QLineF> dashes;
    // An infinite width would keep the loop below from ending.
    if (!std::isfinite(width))
        return dashes;
    // A step of 9 is a dash of 5 and a gap of 4. A width of 20 gives dashes at 0, 9 and 18, the
    // last reaching 23; zero or less gives none.
    for (double x = 0; x < width; x += 9)
        dashes.emplace_back(x, 0, x + 5, 0);
    return dashes;
}

DashedLine::DashedLine(QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color))
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool DashedLine::setColor(const QColor& color)
{
    // The same colour again costs no repaint.
    if (color == m_color)
        return false;
    m_color = color;
    update();
    return true;
}

void DashedLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Square ends: a dash covers exactly its five pixels.
    painter.setPen(QPen(m_color, 1, Qt::SolidLine, Qt::FlatCap));
    // The stroke is centred on the line's row of pixels.
    painter.translate(0, 0.5);
    const std::vector<QLineF> dashes = dashSegments(width());
    painter.drawLines(dashes.data(), int(dashes.size()));
}

PageBreakBlockView::PageBreakBlockView(Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent)
{
    setObjectName(QStringLiteral("page-break-block"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(0);
    m_left = new DashedLine(inkColor(), this);
    m_right = new DashedLine(inkColor(), this);
    m_icon = new QLabel(iconText(u"insert_page_break"), this);
    m_icon->setFont(iconFont(15));
    m_text = new QLabel(QStringLiteral("Page break"), this);
    m_text->setTextFormat(Qt::PlainText);
    QFont font = m_text->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    m_text->setFont(font);
    // Both lines have stretch 1 and the labels 0, so the lines share the spare width equally and
    // the label stays in the middle.
    row->addWidget(m_left, 1, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(5);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(m_right, 1, Qt::AlignVCenter);
    // Gives the labels their first ink. It has to come last, as it uses all four child widgets;
    // called from the constructor, it runs this class's own version.
    selectionChanged();
}

QColor PageBreakBlockView::inkColor() const
{
    return isSelected() ? primary() : QColor::fromRgba(kBlockLabelGrey);
}

void PageBreakBlockView::selectionChanged()
{
    const QColor ink = inkColor();
    m_left->setColor(ink);
    m_right->setColor(ink);
    for (QLabel* label : {m_icon, m_text})
        styleLabelInk(label, ink.rgba());
    update();
}

} // namespace tavora::notes::canvas
