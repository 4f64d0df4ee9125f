/*
 * Builds the card as a column of header, picture and footer and fills it from the map service. The
 * constructor creates the child widgets first and then runs rebuild(), which copies the title and
 * counts into them. The picture is only asked to repaint, since it reads the service itself. The
 * card holds the service as const, so renaming and opening the editor leave through the two
 * callbacks. Backgrounds and rules are painted by the card behind its children, placed by their
 * geometry.
 */
#include "mindmap_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "mindmap_block_look.h"
#include "mindmap_card_preview.h"
#include "mindmap_title_field.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::mindmaps {

namespace {
constexpr double kCardRadius = 8;
constexpr int kStatIcon = 14;
} // namespace

MindMapWidget::MindMapWidget(const mindmap::MindMapService& service, double height,
                             std::function<void()> onOpenFullEditor,
                             std::function<void(const QString&)> onRename, QWidget* parent)
    : QWidget(parent), m_service(service), m_onOpenFullEditor(std::move(onOpenFullEditor)),
      m_onRename(std::move(onRename))
{
    setObjectName(QStringLiteral("mindmap-card"));
    auto* column = new QVBoxLayout(this);
    // One pixel on each side stays free of children, which would otherwise cover the outline that
    // paintEvent() draws there.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    m_preview = new MindMapPreview(m_service, this);
    // The stretch gives the picture all the height that header and footer leave over.
    column->addWidget(m_preview, 1);
    column->addWidget(buildFooter());
    setCardHeight(height);
    // Must come after both builders, because rebuild() writes through the title, preview and count
    // pointers that they and the lines above set.
    rebuild();
}

QWidget* MindMapWidget::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("mindmap-card-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    // The header is the field's parent, and both setHeaderEndSpace() and paintEvent() find the
    // header through that link. Wrapping the field in another widget would break them.
    m_title = new EditableMindMapTitle(
        m_service.data().title,
        [this](const QString& text) {
            if (m_onRename)
                m_onRename(text);
        },
        header);
    row->addWidget(m_title, 1);
    auto* open = new IconButton(QStringLiteral("open_in_full"),
                                QStringLiteral("Open in full editor"), header);
    open->setGlyphSize(18);
    open->setFixedSize(24, 24);
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (m_onOpenFullEditor)
            m_onOpenFullEditor();
    });
    m_open = open;
    row->addWidget(open);
    return header;
}

// Returns the widget holding icon and text, and hands the text label out through the pointer so
// that rebuild() can fill it later. The label must stay a direct child of the returned widget,
// because paintEvent() climbs from label to stat to footer.
QWidget* MindMapWidget::buildStat(const QString& icon, QLabel** text)
{
    auto* stat = new QWidget(this);
    auto* row = new QHBoxLayout(stat);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QColor grey = QColor::fromRgba(kCardStatColor);
    auto* glyph = new QLabel(stat);
    glyph->setPixmap(makeIcon(icon, grey, kStatIcon).pixmap(kStatIcon, kStatIcon));
    row->addWidget(glyph);
    auto* label = new QLabel(stat);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, grey);
    label->setPalette(p);
    row->addWidget(label);
    *text = label;
    return stat;
}

QWidget* MindMapWidget::buildFooter()
{
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("mindmap-card-footer"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);
    // Evenly spread: equal space around each count.
    row->addStretch(1);
    row->addWidget(buildStat(QStringLiteral("account_tree"), &m_nodes));
    // Two shares between counts match one share on each side of a count, as at the row's ends.
    row->addStretch(2);
    row->addWidget(buildStat(QStringLiteral("link"), &m_links));
    row->addStretch(2);
    row->addWidget(buildStat(QStringLiteral("check_circle_outline"), &m_completion));
    row->addStretch(1);
    return footer;
}

// Rounds to the nearest whole pixel, so 299.5 becomes 300, and never goes below 1, so zero or a
// negative height still gives a valid widget.
void MindMapWidget::setCardHeight(double height)
{
    setFixedHeight(std::max(1, int(std::lround(height))));
}

// Changes only the right margin of the header's row; a negative width counts as 0.
void MindMapWidget::setHeaderEndSpace(int px)
{
    QLayout* row = m_title->parentWidget()->layout();
    QMargins m = row->contentsMargins();
    m.setRight(std::max(0, px));
    row->setContentsMargins(m);
}

void MindMapWidget::rebuild()
{
    // The field ignores this while it has focus, so a rebuild during typing does not disturb the
    // user.
    m_title->setTitle(m_service.data().title);
    m_nodes->setText(nodesText(m_service));
    m_links->setText(linksText(m_service));
    m_completion->setText(completionText(m_service));
    m_preview->update();
    update();
}

QStringList MindMapWidget::statTexts() const
{
    return {m_nodes->text(), m_links->text(), m_completion->text()};
}

QString MindMapWidget::nodesText(const mindmap::MindMapService& service)
{
    return QString::number(service.totalNodeCount()) + QStringLiteral(" nodes");
}

QString MindMapWidget::linksText(const mindmap::MindMapService& service)
{
    return QString::number(service.totalConnectionCount()) + QStringLiteral(" links");
}

QString MindMapWidget::completionText(const mindmap::MindMapService& service)
{
    const double percent = service.completionPercentage();
    // Halves round up: 66.5 gives 67 and 66.4 gives 66. A value that is not finite becomes 0,
    // because converting it to an integer would be undefined.
    const double rounded = std::isfinite(percent) ? std::floor(percent + 0.5) : 0.0;
    return QString::number(qint64(rounded)) + QStringLiteral("%");
}

void MindMapWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps its straight
    // sides sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kCardRadius, kCardRadius);
    painter.fillPath(shape, QColor::fromRgba(kCardBackground));
    painter.save();
    // The header and footer fills are plain rectangles, so the clip cuts their corners to the
    // card's rounding. The outline is drawn after the clip is lifted, otherwise its outer half
    // would be cut away.
    painter.setClipPath(shape);
    const QWidget* header = m_title->parentWidget();
    // Two steps up: the count label sits in its stat widget, which the footer's layout has made a
    // child of the footer.
    const QWidget* footer = m_nodes->parentWidget()->parentWidget();
    const QColor rule = QColor::fromRgba(kCardOutline);
    painter.fillRect(header->geometry(), QColor::fromRgba(kCardHeaderBackground));
    painter.fillRect(footer->geometry(), QColor::fromRgba(kCardFooterBackground));
    painter.setPen(QPen(rule, 1));
    // QRect::bottom() is the last row inside the rectangle, so adding 0.5 hits that row's centre.
    // With top 1 and height 40, bottom() is 40 and the line runs at 40.5.
    painter.drawLine(QPointF(0, header->geometry().bottom() + 0.5),
                     QPointF(width(), header->geometry().bottom() + 0.5));
    painter.drawLine(QPointF(0, footer->geometry().top() - 0.5),
                     QPointF(width(), footer->geometry().top() - 0.5));
    painter.restore();
    painter.setPen(QPen(rule, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace tavora::mindmaps
