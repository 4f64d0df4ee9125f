#include "text_block_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "../notes_look.h"
#include "inline_math_preview.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes::canvas {

BaseTextStyle blockBaseTextStyle(const TextContent& content)
{
    BaseTextStyle style;
    style.pointSize = content.fontSize;
    switch (content.blockType) {
    case TextBlockType::body:
        break;
    case TextBlockType::quote:
        style.italic = true;
        break;
    case TextBlockType::code:
        style.family = QStringLiteral("Courier");
        break;
    case TextBlockType::bulletList:
    case TextBlockType::numberedList:
        style.pointSize = 14;
        break;
    }
    if (content.headingLevel == 1) {
        style.pointSize = content.fontSize > 12 ? content.fontSize : 22;
        style.weight = 700;
    } else if (content.headingLevel == 2) {
        style.pointSize = content.fontSize > 12 ? content.fontSize : 18;
        style.weight = 600;
    }
    if (content.linkPageId) {
        style.link = true;
        style.weight = 600;
        style.underline = true;
    }
    style.lineHeight = content.lineHeight;
    return style;
}

// ---- Inline styles without a character format of their own

namespace {

// The character property under which the model's adapter keeps heading attributions, found
// by asking the adapter itself.
int headingProperty()
{
    constexpr int probe = 7;
    RichTextDocument model;
    AttributedText text(QStringLiteral("x"));
    text.addAttribution(HeadingAttribution{probe}, 0, 0);
    model.append(DocNode::paragraph(QStringLiteral("n"), text));
    QtTextAdapter adapter(model);
    const QTextBlock block = adapter.document()->begin();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const auto properties = it.fragment().charFormat().properties();
        for (auto p = properties.cbegin(); p != properties.cend(); ++p)
            if (p.key() >= QTextFormat::UserProperty && p.value().toInt() == probe)
                return p.key();
    }
    return -1;
}

} // namespace

// Draws heading attributions: level 1 at 20 points, weight 700; level 2 at 16 points,
// underlined; a font size of the run's own stays. Only the layout changes; the document
// keeps its formats.
class InlineStyleHighlighter : public QSyntaxHighlighter {
public:
    explicit InlineStyleHighlighter(QObject* parent)
        : QSyntaxHighlighter(parent), m_heading(headingProperty())
    {
    }

    // The character property that marks a heading; negative when the adapter has none.
    int headingKey() const { return m_heading; }

    // What is drawn over text of `format`; empty for text that is not a heading.
    QTextCharFormat overlayFor(const QTextCharFormat& format) const
    {
        QTextCharFormat overlay;
        if (m_heading < 0)
            return overlay;
        const int level = format.intProperty(m_heading);
        if (level != 1 && level != 2)
            return overlay;
        // A size of the run's own counts as given after the heading and wins.
        const bool ownSize = format.hasProperty(QTextFormat::FontPointSize);
        if (level == 1) {
            if (!ownSize)
                overlay.setFontPointSize(20);
            overlay.setFontWeight(700);
        } else {
            if (!ownSize)
                overlay.setFontPointSize(16);
            overlay.setFontUnderline(true);
        }
        return overlay;
    }

protected:
    void highlightBlock(const QString&) override
    {
        const QTextBlock block = currentBlock();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat overlay = overlayFor(fragment.charFormat());
            if (!overlay.properties().isEmpty())
                setFormat(fragment.position() - block.position(), fragment.length(), overlay);
        }
    }

private:
    int m_heading;
};

// ---- BlockTextEdit

BlockTextEdit::BlockTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false); // pasted text arrives as plain text, never as HTML
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTabChangesFocus(true);
    document()->setDocumentMargin(0);
    styleTextEditor(this);
}

QSize BlockTextEdit::sizeHint() const
{
    const int h = int(std::ceil(document()->size().height())) + 2 * frameWidth();
    return QSize(200, std::max(h, fontMetrics().height()));
}

QSize BlockTextEdit::minimumSizeHint() const
{
    return QSize(40, sizeHint().height());
}

void BlockTextEdit::fitHeight()
{
    setFixedHeight(sizeHint().height());
}

bool BlockTextEdit::event(QEvent* event)
{
    // Undo and redo belong to the editor's history of the whole document, not to this text.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();
            return true;
        }
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop: {
        ++userEdit;
        const bool handled = QTextEdit::event(event);
        --userEdit;
        return handled;
    }
    default:
        return QTextEdit::event(event);
    }
}

void BlockTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (keyFilter && keyFilter(event))
        return;
    QTextEdit::keyPressEvent(event);
}

void BlockTextEdit::focusInEvent(QFocusEvent* event)
{
    m_focusByClick = event->reason() == Qt::MouseFocusReason;
    QTextEdit::focusInEvent(event);
    if (onFocusIn)
        onFocusIn();
}

void BlockTextEdit::mousePressEvent(QMouseEvent* event)
{
    // The click's own focus (given just before the press arrives) does not count.
    focusedAtPress = hasFocus() && !m_focusByClick;
    m_focusByClick = false;
    QTextEdit::mousePressEvent(event);
}

void BlockTextEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (onClicked)
        onClicked();
}

bool BlockTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return (source && source->hasUrls() && onImagesDropped) ||
           QTextEdit::canInsertFromMimeData(source);
}

void BlockTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasUrls() && onImagesDropped) {
        const QStringList kImageSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                            QStringLiteral("png"), QStringLiteral("gif"),
                                            QStringLiteral("webp")};
        QStringList paths;
        for (const QUrl& url : source->urls()) {
            const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
            if (!path.isEmpty() &&
                kImageSuffixes.contains(path.section(u'.', -1).toLower(), Qt::CaseInsensitive))
                paths << path;
        }
        if (!paths.isEmpty() && paths.size() == source->urls().size()) {
            // The page is rebuilt around the new image: not inside this view's own drop.
            const int offset = textCursor().position();
            QMetaObject::invokeMethod(
                this, [this, paths, offset] { onImagesDropped(paths, offset); },
                Qt::QueuedConnection);
            return;
        }
    }
    if (source && source->hasText())
        textCursor().insertText(source->text());
}

// ---- TextBlockView

TextBlockView::TextBlockView(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    TextContent& content = *m_inputs.content;
    m_link = content.linkPageId.has_value();
    // A reminder keeps its tight box; a background only fills it.
    m_styled = !m_link && !content.isReminder && (content.background || content.accentColor);

    m_editor = new BlockTextEdit(this);
    m_editor->setObjectName(QStringLiteral("text-editor-") + m_inputs.blockId);
    m_adapter = std::make_unique<QtTextAdapter>(content.document);
    m_synced = content.document.nodes();
    m_watch = content.document.addListener([this] { modelEdited(); }, [this] { contentGone(); });
    // Styled before the editor takes it: every change of a laid-out document lays all of it
    // out again.
    QTextDocument* document = m_adapter->document();
    document->setDocumentMargin(0);
    applyBaseStyle(document);
    applyLineHeights(document);
    // No width yet, as a QTextEdit keeps its own document: no layout before the editor gives
    // it one.
    document->setPageSize(QSizeF(0, 0));
    attach(document);

    auto* row = new QHBoxLayout;
    m_row = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const bool quote = content.blockType == TextBlockType::quote && content.headingLevel == 0;
    if (m_link) {
        auto* icon = new QLabel(iconText(u"article"), this);
        icon->setFont(iconFont(16));
        styleLabelInk(icon, kLinkIcon);
        icon->setContentsMargins(2, 0, 6, 0);
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    if (content.blockType == TextBlockType::bulletList ||
        content.blockType == TextBlockType::numberedList) {
        m_marker = new QLabel(this);
        m_marker->setTextFormat(Qt::PlainText);
        m_marker->setFixedWidth(28);
        QFont f = m_marker->font();
        f.setPointSizeF(14);
        m_marker->setFont(f);
        m_marker->setContentsMargins(0, 3, 0, 0);
        styleLabelInk(m_marker, kTextInk);
        row->addWidget(m_marker, 0, Qt::AlignTop);
        setListNumber(m_inputs.listNumber);
    }
    auto quoteMark = [this] {
        auto* mark = new QLabel(QStringLiteral("\""), this);
        mark->setTextFormat(Qt::PlainText);
        QFont f = mark->font();
        f.setPointSizeF(24);
        f.setItalic(true);
        mark->setFont(f);
        mark->setContentsMargins(0, 4, 0, 0);
        styleLabelInk(mark, kQuoteMark);
        return mark;
    };
    if (quote) {
        row->addWidget(quoteMark(), 0, Qt::AlignTop);
        row->addSpacing(8);
    }
    row->addWidget(m_editor, 1);
    // A reminder shows its text as written.
    if (!content.isReminder) {
        m_preview = new InlineMathPreview(m_inputs.mathTypesetter, this);
        m_preview->hide();
        row->addWidget(m_preview, 1);
    }
    if (quote) {
        row->addSpacing(8);
        row->addWidget(quoteMark(), 0, Qt::AlignTop);
    }

    auto* outer = new QVBoxLayout(this);
    const int padX = (m_link || m_styled) ? 10 : 2;
    const int padY = (m_link || m_styled) ? 8 : 3;
    outer->setContentsMargins(padX + (content.accentColor ? 5 : 0), padY + (quote ? 13 : 0), padX,
                              padY + (quote ? 13 : 0));
    outer->addLayout(row);
    if (m_link)
        setMinimumHeight(48);

    m_editor->keyFilter = [this](QKeyEvent* event) { return handleKey(event); };
    m_editor->onFocusIn = [this] {
        // The text stays as written while the user works in it, until the block is let go.
        m_editing = true;
        if (m_inputs.onSelect)
            m_inputs.onSelect();
    };
    m_editor->onClicked = [this] { tapped(); };
    m_editor->onImagesDropped = m_inputs.onImagesDropped;
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TextBlockView::onCursorChange);
    m_editor->fitHeight();
    updateCore();
}

TextBlockView::~TextBlockView()
{
    stopWatching();
    // The editor goes after the adapter's document: it must not be left pointing at it.
    letGo();
}

void TextBlockView::stopWatching()
{
    if (m_watch && !m_gone)
        m_inputs.content->document.removeListener(m_watch);
    m_watch = 0;
}

void TextBlockView::contentGone()
{
    letGo();
    // The handle is spent and the content must not be read again.
    m_gone = true;
    m_watch = 0;
}

void TextBlockView::modelEdited()
{
    if (m_pushing || m_gone)
        return;
    const auto& nodes = m_inputs.content->document.nodes();
    if (nodes == m_synced)
        return;
    m_synced = nodes;
    m_adapter->pull();
}

void TextBlockView::applyBaseStyle(QTextDocument* document)
{
    const BaseTextStyle style = blockBaseTextStyle(*m_inputs.content);
    QFont font = m_editor->font();
    if (!style.family.isEmpty() && style.family != QStringLiteral("Default"))
        font.setFamily(style.family);
    if (style.pointSize > 0 && std::isfinite(style.pointSize))
        font.setPointSizeF(style.pointSize);
    font.setWeight(QFont::Weight(style.weight));
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    // The editor's font first: a change of it sets the font of the document it holds.
    m_editor->setFont(font);
    document->setDefaultFont(font);
    QTextOption option = document->defaultTextOption();
    switch (m_inputs.content->align) {
    case TextAlign::center:
        option.setAlignment(Qt::AlignHCenter);
        break;
    case TextAlign::right:
    case TextAlign::end:
        option.setAlignment(Qt::AlignRight);
        break;
    case TextAlign::justify:
        option.setAlignment(Qt::AlignJustify);
        break;
    case TextAlign::left:
    case TextAlign::start:
        option.setAlignment(Qt::AlignLeft);
        break;
    }
    document->setDefaultTextOption(option);
    QPalette p = m_editor->palette();
    p.setColor(QPalette::Text, QColor::fromRgba(style.link ? kLinkText : kTextInk));
    p.setColor(QPalette::Base, Qt::transparent);
    QColor highlight(kChipOnIcon);
    highlight.setAlphaF(0.3);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, QColor::fromRgba(kTextInk));
    m_editor->setPalette(p);
    m_editor->viewport()->setAutoFillBackground(false);
}

void TextBlockView::attach(QTextDocument* document)
{
    m_document = document;
    document->setUndoRedoEnabled(false);
    m_editor->setDocument(document);
    if (!m_highlighter)
        m_highlighter = new InlineStyleHighlighter(this);
    m_highlighter->setDocument(document);
    connect(document, &QTextDocument::contentsChanged, this, &TextBlockView::onDocumentChange);
    connect(document, &QTextDocument::contentsChanged, this, &TextBlockView::formulaSourceChanged);
    m_previewDirty = true;
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, m_editor,
            &BlockTextEdit::fitHeight);
}

void TextBlockView::detach()
{
    // For good: a host call running now must not hand the document back afterwards.
    m_dropped = true;
    stopWatching();
    letGo();
}

void TextBlockView::letGo()
{
    if (hasContent()) {
        m_document->disconnect(this);
        if (m_highlighter)
            m_highlighter->setDocument(nullptr);
        m_document->documentLayout()->disconnect(m_editor);
        // A document of the editor's own, so that it never points at a deleted one.
        if (!m_spare)
            m_spare = new QTextDocument(m_editor);
        m_editor->setDocument(m_spare);
    }
    m_document = nullptr;
}

template <typename Call>
bool TextBlockView::callDetached(Call&& call)
{
    // The host may remove the block, and with it the document, inside the call: the editor
    // lets go of it first and takes it back only when it still exists.
    QPointer<QTextDocument> document = m_document;
    const int position = m_editor->textCursor().position();
    QPointer<TextBlockView> self(this);
    letGo();
    call();
    if (!self || !document || m_dropped || m_gone)
        return false;
    attach(document);
    QTextCursor cursor(document);
    cursor.setPosition(std::clamp(position, 0, document->characterCount() - 1));
    m_editor->setTextCursor(cursor);
    return true;
}

bool TextBlockView::callHost(const std::function<void()>& call)
{
    return callDetached(call);
}

void TextBlockView::setSelected(bool selected)
{
    m_inputs.isSelected = selected;
    if (!selected) {
        m_editing = false;
        // Another block has the caret now: a range left here would still be drawn.
        QTextCursor cursor = m_editor->textCursor();
        if (hasContent() && cursor.hasSelection()) {
            cursor.clearSelection();
            m_editor->setTextCursor(cursor);
        }
    }
    updateCore();
}

bool TextBlockView::showsFormulaPreview() const
{
    return m_preview && !m_preview->isHidden();
}

void TextBlockView::startEditing()
{
    m_editing = true;
    updateCore();
}

void TextBlockView::formulaSourceChanged()
{
    m_previewDirty = true;
    // While the block is edited the preview waits until it is next wanted; otherwise one
    // rebuild after the change, however many steps it took.
    if (!m_preview || m_previewQueued || m_inputs.isSelected || m_editing)
        return;
    m_previewQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_previewQueued = false;
            updateCore();
        },
        Qt::QueuedConnection);
}

void TextBlockView::rebuildPreview()
{
    m_previewDirty = false;
    InlineMathPreview::Source source;
    source.overlay = [highlighter = m_highlighter](const QTextCharFormat& format) {
        return highlighter ? highlighter->overlayFor(format) : QTextCharFormat();
    };
    for (const DocNode& node : m_inputs.content->document.nodes()) {
        const QString align = node.metadata.value(QStringLiteral("textAlign")).toString();
        std::optional<Qt::Alignment> alignment;
        if (align == QStringLiteral("left"))
            alignment = Qt::AlignLeft;
        else if (align == QStringLiteral("center"))
            alignment = Qt::AlignHCenter;
        else if (align == QStringLiteral("right"))
            alignment = Qt::AlignRight;
        else if (align == QStringLiteral("justify"))
            alignment = Qt::AlignJustify;
        source.alignments.push_back(alignment);
    }
    source.ink = m_editor->palette().color(QPalette::Text);
    source.dpi = logicalDpiY();
    source.width = m_editor->width();
    m_preview->rebuild(*m_document, source);
}

void TextBlockView::updateCore()
{
    if (!m_preview)
        return;
    bool preview = false;
    if (!m_inputs.isSelected && !m_editing && hasContent()) {
        if (m_previewDirty)
            rebuildPreview();
        preview = m_preview->hasFormulas();
    }
    if (preview == showsFormulaPreview())
        return;
    if (preview) {
        // Hiding the editor with the keyboard would hand the keyboard to the next block.
        QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == m_editor || m_editor->isAncestorOf(focused)))
            focused->clearFocus();
        m_editor->hide();
        m_preview->show();
    } else {
        m_preview->hide();
        m_editor->show();
    }
}

void TextBlockView::setListNumber(int number)
{
    m_inputs.listNumber = number;
    if (!m_marker)
        return;
    m_marker->setText(m_inputs.content->blockType == TextBlockType::numberedList
                          ? QString::number(number) + QLatin1Char('.')
                          : QStringLiteral("\u2022"));
}

void TextBlockView::setReadOnly(bool readOnly)
{
    m_editor->setReadOnly(readOnly);
    m_editor->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void TextBlockView::focusAtEnd()
{
    startEditing();
    QTextCursor cursor = m_editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_editor->setTextCursor(cursor);
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool TextBlockView::restoreSelection(const DocumentSelection& selection, bool takeFocus)
{
    if (!hasContent())
        return false;
    QTextDocument* doc = m_editor->document();
    const auto& nodes = m_inputs.content->document.nodes();
    auto position = [&](const QString& nodeId, int offset) -> std::optional<int> {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].id != nodeId)
                continue;
            const QTextBlock block = doc->findBlockByNumber(int(i));
            if (!block.isValid())
                return std::nullopt;
            return block.position() + std::clamp(offset, 0, block.length() - 1);
        }
        return std::nullopt;
    };
    const std::optional<int> anchor = position(selection.baseNodeId, selection.baseOffset);
    const std::optional<int> extent = position(selection.extentNodeId, selection.extentOffset);
    if (!anchor || !extent)
        return false;
    startEditing();
    QTextCursor cursor(doc);
    cursor.setPosition(*anchor);
    cursor.setPosition(*extent, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    if (takeFocus)
        m_editor->setFocus(Qt::OtherFocusReason);
    return true;
}

void TextBlockView::setTypingStyle(const std::vector<Attribution>& attributions)
{
    if (hasContent() && !m_editor->textCursor().hasSelection())
        m_editor->setCurrentCharFormat(QtTextAdapter::formatFor(attributions));
}

bool TextBlockView::handleKey(QKeyEvent* event)
{
    if (!hasContent())
        return true;
    const TextContent& content = *m_inputs.content;
    const int key = event->key();
    // A reminder, list item or page link never takes a line break: Enter asks for the next
    // block.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (content.isReminder || content.linkPageId ||
         content.blockType == TextBlockType::bulletList ||
         content.blockType == TextBlockType::numberedList)) {
        if (m_inputs.onEnter) {
            auto onEnter = m_inputs.onEnter;
            callDetached(onEnter);
        }
        return true;
    }
    // Enter at the end of a heading starts body text: the new paragraph takes the heading's
    // other styles but not the heading.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        !(event->modifiers() & Qt::ShiftModifier) && m_highlighter &&
        m_highlighter->headingKey() >= 0 && !m_editor->isReadOnly()) {
        QTextCursor cursor = m_editor->textCursor();
        const int heading = m_highlighter->headingKey();
        QTextCharFormat format = cursor.charFormat();
        if (!cursor.hasSelection() && cursor.atBlockEnd() && format.hasProperty(heading)) {
            format.clearProperty(heading);
            cursor.insertBlock(cursor.blockFormat(), format);
            m_editor->setTextCursor(cursor);
            m_editor->setCurrentCharFormat(format);
            return true;
        }
    }
    if (key == Qt::Key_Backspace) {
        const QTextDocument* doc = m_editor->document();
        if (doc->blockCount() == 1 && doc->firstBlock().text().isEmpty() &&
            m_inputs.onBackspaceAtEmpty) {
            auto onBackspace = m_inputs.onBackspaceAtEmpty;
            // The key still reaches the editor, unless the block (and its document) is gone.
            return !callDetached(onBackspace);
        }
    }
    return false;
}

bool TextBlockView::hasContent() const
{
    return !m_gone && m_document && m_editor->document() == m_document;
}

void TextBlockView::applyLineHeights()
{
    if (m_pushing || !hasContent())
        return;
    applyLineHeights(m_editor->document());
}

void TextBlockView::applyLineHeights(QTextDocument* doc)
{
    // Setting the formats changes the document again; that change is this one's own.
    m_pushing = true;
    const auto& nodes = m_inputs.content->document.nodes();
    const double blockFactor = m_inputs.content->lineHeight;
    int index = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++index) {
        // A paragraph's lines are as tall as the tallest line height given to any of its
        // characters, else the block's own.
        double factor = 0;
        if (index < int(nodes.size()))
            for (const AttributionSpan& span : nodes[std::size_t(index)].text.spans())
                if (const auto* height = std::get_if<LineHeightAttribution>(&span.attribution))
                    factor = std::max(factor, height->value);
        if (!(factor > 0 && std::isfinite(factor)))
            factor = blockFactor;
        if (!(factor > 0 && std::isfinite(factor)))
            continue;
        const double percent = std::clamp(factor, 0.5, 5.0) * 100;
        if (block.blockFormat().lineHeightType() == QTextBlockFormat::ProportionalHeight &&
            qFuzzyCompare(block.blockFormat().lineHeight(), percent))
            continue;
        QTextBlockFormat format;
        format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
        QTextCursor(block).mergeBlockFormat(format);
    }
    m_pushing = false;
}

void TextBlockView::onDocumentChange()
{
    // Only the user's edits go to the model: every other change of the document is the
    // model's own content arriving (modelEdited), which must not be pushed back half-done.
    if (m_pushing || !hasContent())
        return;
    if (m_editor->userEdit == 0) {
        applyLineHeights(); // the model's content arrived with its own line heights
        return;
    }
    // A split or joined paragraph moved the caret before the model had its paragraphs: that
    // report named none, so the caret is told again once it has.
    const bool reshaped =
        m_editor->document()->blockCount() != int(m_inputs.content->document.nodes().size());
    m_pushing = true;
    m_adapter->push();
    m_synced = m_inputs.content->document.nodes();
    m_pushing = false;
    QPointer<TextBlockView> self(this);
    if (m_inputs.onChanged)
        m_inputs.onChanged(m_inputs.blockId, m_inputs.content->paragraphNode().text.text());
    if (self && reshaped)
        onCursorChange();
    if (self)
        detectSlashCommand();
}

void TextBlockView::detectSlashCommand()
{
    const TextContent& content = *m_inputs.content;
    if (content.document.isEmpty() || !m_inputs.onSlash)
        return;
    QTextDocument* doc = m_editor->document();
    const QTextCursor cursor = m_editor->textCursor();
    QTextBlock block;
    int offset = 0;
    if (!cursor.hasSelection() && cursor.block().isValid()) {
        block = cursor.block();
        offset = cursor.positionInBlock();
    } else {
        block = doc->lastBlock();
        offset = block.length() - 1;
    }
    if (!block.isValid())
        return;
    const QString before = block.text().left(offset);
    const qsizetype slash = before.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash != before.size() - 1)
        return;
    // The host finds the slash again by the caret: it hears of the caret first.
    if (m_inputs.onSelectionChanged)
        m_inputs.onSelectionChanged(currentSelection());
    auto onSlash = m_inputs.onSlash;
    onSlash(before.mid(slash + 1));
}

DocumentSelection TextBlockView::currentSelection() const
{
    const QTextCursor cursor = m_editor->textCursor();
    const QTextDocument* doc = m_editor->document();
    const auto& nodes = m_inputs.content->document.nodes();
    auto at = [&](int position, QString& nodeId, int& offset) {
        const QTextBlock block = doc->findBlock(position);
        const int index = block.blockNumber();
        nodeId = index >= 0 && index < int(nodes.size()) ? nodes[std::size_t(index)].id : QString();
        offset = position - block.position();
    };
    DocumentSelection selection;
    at(cursor.anchor(), selection.baseNodeId, selection.baseOffset);
    at(cursor.position(), selection.extentNodeId, selection.extentOffset);
    return selection;
}

void TextBlockView::onCursorChange()
{
    if (hasContent() && m_inputs.onSelectionChanged && m_editor->hasFocus())
        m_inputs.onSelectionChanged(currentSelection());
}

void TextBlockView::tapped()
{
    if (!hasContent())
        return;
    const TextContent& content = *m_inputs.content;
    // A tap on a link that did not have the focus only selects it.
    if (m_link && m_editor->focusedAtPress && m_inputs.onNavigateToPage) {
        m_inputs.onNavigateToPage(*content.linkPageId, content.linkTargetBlockId);
        return;
    }
}

void TextBlockView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (m_editor->isReadOnly())
        return;
    QPointer<TextBlockView> self(this);
    if (m_inputs.onSelect)
        m_inputs.onSelect();
    if (!self)
        return;
    startEditing();
    if (!m_link)
        m_editor->setFocus(Qt::MouseFocusReason);
}

void TextBlockView::paintEvent(QPaintEvent*)
{
    if (!hasContent())
        return;
    const TextContent& content = *m_inputs.content;
    QPainter painter(this);
    const bool quote = content.blockType == TextBlockType::quote && content.headingLevel == 0;
    QColor background = content.background ? QColor::fromRgba(*content.background)
                        : m_link           ? QColor::fromRgba(kLinkBackground)
                                           : QColor();
    QColor accent = content.accentColor ? QColor::fromRgba(*content.accentColor) : QColor();
    QColor border = (m_link && !accent.isValid()) ? QColor::fromRgba(kLinkBorder) : QColor();
    paintTextFrame(painter, QRectF(rect()), background, accent, border, 1,
                   (m_link || m_styled) ? 8 : 4);
    if (quote) {
        painter.fillRect(QRectF(0, 0, width(), 1), QColor::fromRgba(kQuoteRule));
        painter.fillRect(QRectF(0, height() - 1, width(), 1), QColor::fromRgba(kQuoteRule));
    }
}

} // namespace tavora::notes::canvas
