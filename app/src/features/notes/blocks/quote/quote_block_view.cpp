/*
 * Shows a quote as an editable italic field on a tinted box with a coloured bar at its left. Text
 * flows both ways between the field and the content object: syncFromContent puts the stored text
 * into the field, while edited writes typing back and reports it. The two share m_syncing, which
 * keeps the first direction from setting off the second.
 */
#include "src/features/notes/blocks/quote/quote_block_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QVBoxLayout>

#include "src/features/notes/canvas/text_block_view.h"
#include "src/features/notes/notes_look.h"

namespace tavora::notes::canvas {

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
    m_editor = makeBlockField(this, QStringLiteral("quote-editor-") + blockId(),
                              QStringLiteral("Quote or callout..."), font);
    m_editor->setPalette(blockFieldPalette(m_editor, kQuoteText, QColor::fromRgba(kQuoteHint)));
    layout->addWidget(m_editor);

    m_editor->onFocusIn = [this] { select(); };
    m_editor->onClicked = [this] { select(); };
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &QuoteBlockView::edited);
    // The signal is already connected here, so this first fill relies on m_syncing to avoid being
    // reported as an edit.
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
    setBlockFieldText(m_editor, m_content->text);
    setBlockFieldLineHeight(m_editor, 150);
    m_syncing = false;
    m_editor->fitHeight();
    update();
}

void QuoteBlockView::edited()
{
    if (m_syncing)
        return;
    const QString text = m_editor->toPlainText();
    // contentsChanged also fires for formatting changes, so equal text is dropped and only a real
    // edit reaches reportChange.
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
    // Starting 6 px left of the box puts the left corners' rounding outside it; the intersection
    // below then cuts that strip off.
    shape.addRoundedRect(box.adjusted(-6, 0, 0, 0), 6, 6);
    QPainterPath cut;
    cut.addRect(box);
    shape = shape.intersected(cut);
    painter.fillPath(shape, QColor::fromRgba(m_content->backgroundColor));
    painter.fillRect(QRectF(0, 0, kBarWidth, box.height()), barColor());
}

} // namespace tavora::notes::canvas
