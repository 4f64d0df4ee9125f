/*
 * Shows a code block as a rounded panel, with a language label above a monospace editor, and keeps
 * the editor and the CodeContent in step. Typing runs from the document's contentsChanged to
 * edited(), which stores and reports the text; changes from outside come back through
 * syncFromContent(). The view keeps a plain pointer to the content, so the content must outlive
 * it.
 */
#include "src/features/notes/blocks/code/code_block_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QVBoxLayout>

#include "src/features/notes/canvas/text_block_view.h"
#include "src/features/notes/notes_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes::canvas {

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
    // The language is stored text, so it is shown literally; otherwise a value that looks like
    // markup would be rendered as rich text.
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
    // The hint and the fixed pitch steer Qt to a monospaced substitute where no family is called
    // "monospace".
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    mono.setPixelSize(14);
    m_editor = makeBlockField(this, QStringLiteral("code-editor-") + blockId(),
                              QStringLiteral("// Write code here..."), mono);
    m_editor->setPalette(blockFieldPalette(m_editor, kCodeText, QColor::fromRgba(kCodeHint)));
    m_editor->setLineWrapMode(QTextEdit::WidgetWidth);
    body->addWidget(m_editor);
    outer->addLayout(body);

    m_editor->onFocusIn = [this] { select(); };
    m_editor->onClicked = [this] { select(); };
    // Connected before the first syncFromContent(), whose changes m_syncing keeps out of edited().
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &CodeBlockView::edited);
    syncFromContent();
    m_editor->fitHeight();
}

void CodeBlockView::syncFromContent()
{
    m_language->setText(m_content->language);
    // Setting the text makes the document signal a change. Without the flag, loading the content
    // would come back as an edit by the user.
    m_syncing = true;
    setBlockFieldText(m_editor, m_content->code);
    setBlockFieldLineHeight(m_editor, 150);
    m_syncing = false;
    m_editor->fitHeight();
    update();
}

void CodeBlockView::edited()
{
    if (m_syncing)
        return;
    const QString code = m_editor->toPlainText();
    // contentsChanged also fires when just the formatting changes, so equal text is not reported.
    if (code == m_content->code)
        return;
    m_content->code = code;
    reportChange(code);
}

void CodeBlockView::setReadOnly(bool readOnly)
{
    SimpleBlockView::setReadOnly(readOnly);
    m_editor->setReadOnly(readOnly);
    // NoFocus keeps a read-only editor from taking the focus by click or Tab; StrongFocus brings
    // both back.
    m_editor->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void CodeBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 1.4 pen width, so the selection outline is not cut off at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
    QPainterPath frame;
    frame.addRoundedRect(box, 8, 8);
    painter.fillPath(frame, QColor::fromRgba(kCodePanel));
    // The header's own corners are rounder than the panel's; the panel clips them.
    const QRectF bar = QRectF(m_header->geometry()).intersected(box);
    QPainterPath header;
    // Made 11 taller than the bar, as much as the corner radius, so the lower curves fall below
    // the bar and are cut away. A bar 32 high gives a shape 43 high whose bottom 11 are dropped,
    // leaving a straight lower edge.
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

} // namespace tavora::notes::canvas
