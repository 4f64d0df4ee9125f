#include "simple_block_views.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "../notes_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "text_block_view.h"

namespace tavora::notes::canvas {

namespace {

constexpr double kDefaultSpacerHeight = 80;
// Drawn sizes only: a stored value out of reach is shown within it and stays as it is.
constexpr double kMaxDividerThickness = 2000;

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

QPalette textPalette(QWidget* widget, QRgb text, const QColor& placeholder)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Text, QColor::fromRgba(text));
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::PlaceholderText, placeholder);
    return p;
}

// Every paragraph of the editor's document at `percent` of the font's line height; new
// paragraphs take it from the one they split.
void setLineHeight(BlockTextEdit* editor, int percent)
{
    QTextCursor cursor(editor->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

// A plain, growing text field over a text of the content.
BlockTextEdit* makeField(QWidget* parent, const QString& name, const QString& hint,
                         const QFont& font)
{
    auto* editor = new BlockTextEdit(parent);
    editor->setObjectName(name);
    editor->setPlaceholderText(hint);
    editor->document()->setUndoRedoEnabled(false); // undo is the editor's, for the whole page
    editor->document()->setDefaultFont(font);
    editor->setFont(font);
    editor->viewport()->setAutoFillBackground(false);
    QObject::connect(editor->document()->documentLayout(),
                     &QAbstractTextDocumentLayout::documentSizeChanged, editor,
                     &BlockTextEdit::fitHeight);
    return editor;
}

// Puts `text` in the editor unless it already holds it, keeping the caret where it can.
void setFieldText(BlockTextEdit* editor, const QString& text)
{
    if (editor->toPlainText() == text)
        return;
    const int position = editor->textCursor().position();
    editor->setPlainText(text);
    QTextCursor cursor(editor->document());
    cursor.setPosition(std::clamp(position, 0, editor->document()->characterCount() - 1));
    editor->setTextCursor(cursor);
}

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// ---- SimpleBlockView

SimpleBlockView::SimpleBlockView(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
}

void SimpleBlockView::setSelected(bool selected)
{
    if (m_inputs.isSelected == selected)
        return;
    m_inputs.isSelected = selected;
    selectionChanged();
}

void SimpleBlockView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void SimpleBlockView::select()
{
    if (!m_readOnly && m_inputs.onSelect)
        m_inputs.onSelect();
}

void SimpleBlockView::reportChange(const QString& text)
{
    if (m_inputs.onChanged)
        m_inputs.onChanged(m_inputs.blockId, text);
}

void SimpleBlockView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        select();
        return;
    }
    QWidget::mousePressEvent(event);
}

QColor SimpleBlockView::primary() const
{
    return Theme::of(this).palette.primary;
}

// ---- CodeBlockView

CodeBlockView::CodeBlockView(CodeContent* content, Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content)
{
    setObjectName(QStringLiteral("code-block"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(8);
    auto* icon = new QLabel(iconText(u"code"), m_header);
    icon->setFont(iconFont(16));
    styleLabelInk(icon, kBlockLabelGrey);
    header->addWidget(icon);
    m_language = new QLabel(m_header);
    m_language->setObjectName(QStringLiteral("code-language"));
    m_language->setTextFormat(Qt::PlainText);
    QFont labelFont = m_language->font();
    labelFont.setPixelSize(12);
    labelFont.setWeight(QFont::DemiBold);
    m_language->setFont(labelFont);
    styleLabelInk(m_language, kBlockLabelGrey);
    header->addWidget(m_language);
    header->addStretch(1);
    outer->addWidget(m_header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    mono.setPixelSize(14);
    m_editor = makeField(this, QStringLiteral("code-editor-") + blockId(),
                         QStringLiteral("// Write code here..."), mono);
    m_editor->setPalette(textPalette(m_editor, kCodeText, QColor::fromRgba(kCodeHint)));
    m_editor->setLineWrapMode(QTextEdit::WidgetWidth);
    body->addWidget(m_editor);
    outer->addLayout(body);

    m_editor->onFocusIn = [this] { select(); };
    m_editor->onClicked = [this] { select(); };
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &CodeBlockView::edited);
    syncFromContent();
    m_editor->fitHeight();
}

void CodeBlockView::syncFromContent()
{
    m_language->setText(m_content->language);
    m_syncing = true;
    setFieldText(m_editor, m_content->code);
    setLineHeight(m_editor, 150);
    m_syncing = false;
    m_editor->fitHeight();
    update();
}

void CodeBlockView::edited()
{
    if (m_syncing)
        return;
    const QString code = m_editor->toPlainText();
    if (code == m_content->code)
        return;
    m_content->code = code;
    reportChange(code);
}

void CodeBlockView::setReadOnly(bool readOnly)
{
    SimpleBlockView::setReadOnly(readOnly);
    m_editor->setReadOnly(readOnly);
    m_editor->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void CodeBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
    QPainterPath frame;
    frame.addRoundedRect(box, 8, 8);
    painter.fillPath(frame, QColor::fromRgba(kCodePanel));
    // The header's own corners are rounder than the panel's; the panel clips them.
    const QRectF bar = QRectF(m_header->geometry()).intersected(box);
    QPainterPath header;
    header.addRoundedRect(bar.adjusted(0, 0, 0, 11), 11, 11);
    QPainterPath cut;
    cut.addRect(bar);
    painter.fillPath(header.intersected(cut).intersected(frame), QColor::fromRgba(kCodeHeader));
    if (isSelected())
        painter.setPen(QPen(primary(), 1.4));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(frame);
}

// ---- QuoteBlockView

QuoteBlockView::QuoteBlockView(QuoteContent* content, Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content)
{
    setObjectName(QStringLiteral("quote-block"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBarWidth + 16, 6, 12, 6);
    QFont font = this->font();
    font.setPixelSize(16);
    font.setItalic(true);
    m_editor = makeField(this, QStringLiteral("quote-editor-") + blockId(),
                         QStringLiteral("Quote or callout..."), font);
    m_editor->setPalette(textPalette(m_editor, kQuoteText, QColor::fromRgba(kQuoteHint)));
    layout->addWidget(m_editor);

    m_editor->onFocusIn = [this] { select(); };
    m_editor->onClicked = [this] { select(); };
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &QuoteBlockView::edited);
    syncFromContent();
    m_editor->fitHeight();
}

QColor QuoteBlockView::barColor() const
{
    return isSelected() ? primary() : QColor::fromRgba(m_content->borderColor);
}

void QuoteBlockView::syncFromContent()
{
    m_syncing = true;
    setFieldText(m_editor, m_content->text);
    setLineHeight(m_editor, 150);
    m_syncing = false;
    m_editor->fitHeight();
    update();
}

void QuoteBlockView::edited()
{
    if (m_syncing)
        return;
    const QString text = m_editor->toPlainText();
    if (text == m_content->text)
        return;
    m_content->text = text;
    reportChange(text);
}

void QuoteBlockView::setReadOnly(bool readOnly)
{
    SimpleBlockView::setReadOnly(readOnly);
    m_editor->setReadOnly(readOnly);
    m_editor->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void QuoteBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // Square on the bar's side, rounded on the other.
    QPainterPath shape;
    shape.addRoundedRect(box.adjusted(-6, 0, 0, 0), 6, 6);
    QPainterPath cut;
    cut.addRect(box);
    shape = shape.intersected(cut);
    painter.fillPath(shape, QColor::fromRgba(m_content->backgroundColor));
    painter.fillRect(QRectF(0, 0, kBarWidth, box.height()), barColor());
}

// ---- DividerBlockView

DividerBlockView::DividerBlockView(DividerContent* content, Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content)
{
    setObjectName(QStringLiteral("divider-block"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

double DividerBlockView::thickness() const
{
    return std::clamp(finiteOr(m_content->thickness, 1), 0.0, kMaxDividerThickness);
}

QSize DividerBlockView::sizeHint() const
{
    return QSize(100, int(std::ceil(thickness())) + 2 * kSpace);
}

QRectF DividerBlockView::barRect() const
{
    return QRectF(0, kSpace, width(), thickness());
}

QColor DividerBlockView::barColor() const
{
    return isSelected() ? primary() : QColor::fromRgba(m_content->color);
}

void DividerBlockView::syncFromContent()
{
    setFixedHeight(sizeHint().height());
    update();
}

void DividerBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();
    const double radius = bar.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColor());
    painter.drawRoundedRect(bar, radius, radius);
}

// ---- SpacerBlockView

SpacerBlockView::SpacerBlockView(SpacerContent* content, Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content)
{
    setObjectName(QStringLiteral("spacer-block"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    fitHeight();
}

int SpacerBlockView::shownHeight() const
{
    const double height =
        std::clamp(finiteOr(m_content->height, kDefaultSpacerHeight), kMinHeight, kMaxHeight);
    return int(std::lround(height));
}

QString SpacerBlockView::label() const
{
    return QStringLiteral("Spacer \u00B7 %1px").arg(shownHeight());
}

QRect SpacerBlockView::handleRect() const
{
    return QRect(0, height() - kHandleHeight, width(), kHandleHeight);
}

QSize SpacerBlockView::sizeHint() const
{
    return QSize(100, shownHeight());
}

void SpacerBlockView::fitHeight()
{
    setFixedHeight(shownHeight());
}

void SpacerBlockView::syncFromContent()
{
    if (!m_dragging)
        fitHeight();
    update();
}

void SpacerBlockView::selectionChanged()
{
    if (!isSelected())
        unsetCursor();
    update();
}

void SpacerBlockView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isSelected() && !isReadOnly()
        && handleRect().contains(event->position().toPoint())) {
        event->accept();
        m_dragging = true;
        m_lastY = event->globalPosition().y();
        return;
    }
    SimpleBlockView::mousePressEvent(event);
}

void SpacerBlockView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        const bool overHandle = isSelected() && !isReadOnly()
                                && handleRect().contains(event->position().toPoint());
        if (overHandle)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const double y = event->globalPosition().y();
    const double step = y - m_lastY;
    m_lastY = y;
    // A stored height out of reach starts the drag from where it is shown.
    const double from = std::clamp(finiteOr(m_content->height, kDefaultSpacerHeight), kMinHeight,
                                   kMaxHeight);
    m_content->height = std::clamp(from + step, kMinHeight, kMaxHeight);
    fitHeight();
    update();
}

void SpacerBlockView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_dragging = false;
    reportChange(QString());
}

void SpacerBlockView::paintEvent(QPaintEvent*)
{
    if (!isSelected())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = primary();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withOpacity(ink, 0.4), 1));
    painter.setBrush(withOpacity(ink, 0.04));
    painter.drawRoundedRect(box, 6, 6);

    QFont font = this->font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(withOpacity(ink, 0.7));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, label());

    if (!isReadOnly()) {
        const QRectF strip(handleRect());
        const QRectF bar(strip.center().x() - 18, strip.center().y() - 2, 36, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(ink, 0.5));
        painter.drawRoundedRect(bar, 2, 2);
    }
}

// ---- Dashed line and page break

std::vector<QLineF> dashSegments(double width)
{
    std::vector<QLineF> dashes;
    if (!std::isfinite(width))
        return dashes;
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
    row->addWidget(m_left, 1, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(5);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(m_right, 1, Qt::AlignVCenter);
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
    for (QLabel* label : {m_icon, m_text}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, ink);
        label->setPalette(p);
    }
    update();
}

} // namespace tavora::notes::canvas
