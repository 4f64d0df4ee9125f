/*
 * Shows one LaTeX formula as a block and edits it in place. The source field, the key grid and the
 * mode switch change the shared MathContent, refresh the preview and report the change;
 * syncFromContent goes the other way, from content to widgets. Typing reaches edited through the
 * document's contentsChanged signal, while a key goes through insertSnippet, which replaces the
 * field's text and then calls edited itself. m_syncing is set during such replacements so that the
 * signal is not taken for typing. Selection and read-only state together decide in showEditor
 * whether the editor panel is visible.
 */
#include "src/features/notes/blocks/math/math_block_view.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "src/features/notes/canvas/table_math_look.h"
#include "src/features/notes/canvas/text_block_view.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/theme.h"

namespace tavora::notes::canvas {

namespace {

constexpr int kMathPreviewPadX = 12;
constexpr int kMathPreviewPadY = 14;
// Also fixes where the key grid starts, in both heightForWidth and placeKeys.
constexpr int kMathChipHeight = 28;
// LaTeX sources are short; a pasted novel is not typeset on every keystroke.
constexpr qsizetype kMathMaxSource = 20000;

QFont mathMonoFont(int pixelSize)
{
    QFont font(QStringLiteral("monospace"));
    // The hint and the fixed pitch steer Qt to another monospaced font where no family has the
    // name above.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

QFont mathHintFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

// A category chip: filled with the primary colour while chosen.
class MathChip : public QAbstractButton {
public:
    MathChip(const QString& name, QWidget* parent) : QAbstractButton(parent)
    {
        setText(name);
        setObjectName(QStringLiteral("math-chip-") + name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus); // the source field keeps the caret
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        // The centred name gets 12 pixels on either side, so a name 40 wide makes a chip 64 wide.
        setFixedSize(QFontMetrics(f).horizontalAdvance(name) + 24, kMathChipHeight);
    }
    bool chosen = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = Theme::of(this).palette.primary;
        p.setPen(chosen ? QPen(primary, 1) : QPen(QColor::fromRgba(kMathBorder), 1));
        p.setBrush(chosen ? primary : QColor(Qt::white));
        // Half a pixel of inset puts the 1-pixel outline on pixel centres, which keeps it sharp
        // and inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(chosen ? QColor(Qt::white) : QColor::fromRgba(kMathInk));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// One key: white, rounded, its label centred.
class MathKeyButton : public QAbstractButton {
public:
    MathKeyButton(const MathKey& key, QWidget* parent) : QAbstractButton(parent), latex(key.latex)
    {
        setText(key.label);
        setToolTip(key.latex);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus); // the source field keeps the caret
        QFont f = font();
        f.setPixelSize(17);
        setFont(f);
    }
    QString latex;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(kMathBorder), 1));
        p.setBrush(isDown() ? QColor::fromRgba(kMathKeyDown) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(QColor::fromRgba(kMathInk));
        // Long labels such as "(matrix)" shrink to fit rather than lose the part that tells
        // the keys apart.
        QFont f = font();
        const int room = std::max(8, width() - 6);
        // Shrinks from 17 and stops at 9 even if the label is still too wide, so the loop ends for
        // any key width.
        while (f.pixelSize() > 9 && QFontMetrics(f).horizontalAdvance(text()) > room)
            f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The function mark of the editor row.
class FunctionMark : public QWidget {
public:
    explicit FunctionMark(QWidget* parent) : QWidget(parent) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(18);
        f.setItalic(true);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Theme::of(this).palette.primary);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("ƒ"));
    }
};

} // namespace

// ---- MathPreview

MathPreview::MathPreview(const math::MathTypesetter* typesetter, QWidget* parent)
    : QWidget(parent), m_typesetter(typesetter)
{
    setObjectName(QStringLiteral("math-preview"));
    setCursor(Qt::PointingHandCursor);
    // The fixed vertical policy makes sizeHint the actual height, so each change of the hint needs
    // an updateGeometry call.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool MathPreview::setSource(const QString& source, bool displayMode)
{
    const QString trimmed = source.trimmed();
    // Compared after trimming, so spaces typed at either end do not typeset again. Without
    // m_computed, a first call with an empty source in display mode would match the initial fields
    // and skip the updates below.
    if (m_computed && trimmed == m_source && displayMode == m_displayMode)
        return m_box.has_value();
    m_computed = true;
    m_source = trimmed;
    m_displayMode = displayMode;
    // Cleared first so that an empty, overlong or refused source does not leave the previous
    // formula on show.
    m_box.reset();
    if (!m_source.isEmpty() && m_source.size() <= kMathMaxSource && m_typesetter
        && m_typesetter->isReady())
        m_box = m_typesetter->typeset(m_source, kPixelSize, displayMode);
    updateGeometry();
    update();
    return m_box.has_value();
}

QString MathPreview::fallbackText() const
{
    if (m_source.isEmpty())
        return QStringLiteral("Empty equation — tap to edit");
    return m_box ? QString() : m_source;
}

QSize MathPreview::sizeHint() const
{
    double h = 0;
    if (m_box) {
        h = m_box->ascent() + m_box->descent();
    } else {
        // These must be the fonts paintEvent uses, or the text would be cut off or leave a gap.
        const QFont font = m_source.isEmpty() ? mathHintFont() : mathMonoFont(14);
        const QFontMetricsF metrics(font);
        const double w = std::max(40, width() - 2 * kMathPreviewPadX);
        // The very tall rectangle lets the text wrap into as many lines as it needs; only the
        // width limits it.
        h = metrics.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWrapAnywhere, fallbackText())
                .height();
    }
    // A formula 20.3 high gives 21 + 28 = 49. The cap of 4000 keeps a long refused source from
    // making an endless block.
    return QSize(200, int(std::ceil(std::min(h, 4000.0))) + 2 * kMathPreviewPadY);
}

void MathPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = QRectF(rect()).adjusted(kMathPreviewPadX, kMathPreviewPadY, -kMathPreviewPadX,
                                                 -kMathPreviewPadY);
    if (m_box) {
        // A formula wider than the padded area runs over the padding on both sides and is cut at
        // the widget's edge.
        p.setClipRect(rect());
        // The origin is the left end of the baseline, hence the ascent added to the top. With the
        // centre at 200, a formula 80 wide starts at 160.
        const QPointF origin(inner.center().x() - m_box->width() / 2,
                             inner.top() + m_box->ascent());
        m_box->draw(p, origin, QColor::fromRgba(kMathInk));
        return;
    }
    if (m_source.isEmpty()) {
        p.setFont(mathHintFont());
        p.setPen(QColor::fromRgba(kMathHint));
    } else {
        p.setFont(mathMonoFont(14));
        p.setPen(QColor::fromRgba(kMathErrorRed));
    }
    p.drawText(inner, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, fallbackText());
}

void MathPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Text shown in place of a formula wraps at the width.
    if (!m_box && event->size().width() != event->oldSize().width())
        updateGeometry();
}

void MathPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        if (onTap)
            onTap();
        return;
    }
    // The base class ignores the press, which lets it travel on to the parent widget.
    QWidget::mousePressEvent(event);
}

// ---- MathBlockView

MathBlockView::MathBlockView(MathContent* content, Inputs inputs,
                             const math::MathTypesetter* typesetter, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content)
{
    setObjectName(QStringLiteral("math-block"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 2, 0, 2);
    outer->setSpacing(0);

    m_preview = new MathPreview(typesetter, this);
    m_preview->onTap = [this] { select(); };
    outer->addWidget(m_preview);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("math-editor-panel"));
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    auto* divider = new QWidget(m_panel);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, QColor::fromRgba(kMathBorder));
    divider->setPalette(dividerPalette);
    panel->addWidget(divider);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 10, 12, 6);
    row->setSpacing(8);
    row->addWidget(new FunctionMark(m_panel), 0, Qt::AlignTop);
    m_field = new BlockTextEdit(m_panel);
    m_field->setObjectName(QStringLiteral("math-source-") + blockId());
    // Pasted text arrives without formatting, as the source is kept as a plain string.
    m_field->setAcceptRichText(false);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setPlaceholderText(QStringLiteral("LaTeX, e.g.  E = mc^2   or   \\frac{a}{b}"));
    m_field->document()->setUndoRedoEnabled(false); // undo is the editor's, for the whole page
    const QFont mono = mathMonoFont(14);
    m_field->document()->setDefaultFont(mono);
    m_field->setFont(mono);
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, QColor::fromRgba(kMathInk));
    fieldPalette.setColor(QPalette::PlaceholderText, QColor::fromRgba(kMathHint));
    m_field->setPalette(fieldPalette);
    m_field->viewport()->setAutoFillBackground(false);
    // Follows the laid-out size rather than the text, so the field also grows when a narrower
    // width wraps its lines.
    connect(m_field->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, m_field, &BlockTextEdit::fitHeight);
    m_field->onFocusIn = [this] { select(); };
    connect(m_field->document(), &QTextDocument::contentsChanged, this, &MathBlockView::edited);
    row->addWidget(m_field, 1);
    auto* mode = new IconButton(QStringLiteral("format_align_center"),
                                QStringLiteral("Display equation"), m_panel);
    mode->setObjectName(QStringLiteral("math-mode"));
    mode->setGlyphSize(20);
    mode->setFixedSize(32, 32);
    connect(mode, &QAbstractButton::clicked, this, &MathBlockView::toggleMode);
    m_mode = mode;
    row->addWidget(m_mode, 0, Qt::AlignTop);
    panel->addLayout(row);

    m_keyboard = new MathKeyboard(m_panel);
    m_keyboard->onInsert = [this](const QString& latex) { insertSnippet(latex); };
    panel->addWidget(m_keyboard);
    outer->addWidget(m_panel);

    // Needs the field, preview and mode button to exist. The contentsChanged signal is already
    // connected, so m_syncing is what keeps this first fill from being reported as an edit.
    syncFromContent();
    m_panel->setVisible(isSelected());
    m_field->moveCursor(QTextCursor::End);
    // The focus waits for the event loop, since a view still being built may not be on screen.
    // Selection and read-only state can change by then and are tested again; with this as context,
    // the call is dropped if the view is destroyed first.
    if (isSelected())
        QTimer::singleShot(0, this, [this] {
            if (isSelected() && !m_readOnly)
                m_field->setFocus();
        });
}

void MathBlockView::syncFromContent()
{
    // Equal text is left alone because setPlainText would reset the caret and selection.
    if (m_field->toPlainText() != m_content->latex) {
        m_syncing = true;
        const int position = m_field->textCursor().position();
        m_field->setPlainText(m_content->latex);
        QTextCursor cursor(m_field->document());
        // The caret stays where it was as far as the new text allows: position 12 in a source now
        // 5 long becomes 5.
        cursor.setPosition(std::clamp(position, 0, int(m_content->latex.size())));
        m_field->setTextCursor(cursor);
        m_syncing = false;
    }
    m_field->fitHeight();
    m_preview->setSource(m_content->latex, m_content->displayMode);
    updateModeButton();
    update();
}

void MathBlockView::edited()
{
    if (m_syncing)
        return;
    const QString source = m_field->toPlainText();
    // contentsChanged also fires for changes of format, and a snippet may leave the text as it
    // was; neither is reported.
    if (source == m_content->latex)
        return;
    // The content is updated before reportChange, so whoever is told finds the new source in it.
    m_content->latex = source;
    m_preview->setSource(source, m_content->displayMode);
    reportChange(source);
}

void MathBlockView::insertSnippet(const QString& latex)
{
    // The panel is hidden while read-only, but this method is public and can be called without it.
    if (m_readOnly)
        return;
    const QTextCursor cursor = m_field->textCursor();
    const SnippetEdit edit = insertMathSnippet(m_field->toPlainText(), cursor.selectionStart(),
                                               cursor.selectionEnd(), latex);
    // Held until the caret is placed; otherwise setPlainText would run edited with the caret still
    // reset.
    m_syncing = true;
    m_field->setPlainText(edit.text);
    QTextCursor caret(m_field->document());
    caret.setPosition(std::clamp(edit.caret, 0, int(edit.text.size())));
    m_field->setTextCursor(caret);
    m_syncing = false;
    // Stands in for the signal ignored above, so one key press is reported once.
    edited();
    // The keys never take the focus, but the field may have lost it elsewhere; typing can go on
    // after a key.
    m_field->setFocus();
}

void MathBlockView::toggleMode()
{
    if (m_readOnly)
        return;
    m_content->displayMode = !m_content->displayMode;
    m_preview->setSource(m_content->latex, m_content->displayMode);
    updateModeButton();
    // Reported so that the switch is saved and can be undone like a source edit.
    reportChange(m_content->latex);
}

void MathBlockView::updateModeButton()
{
    // Valid because the constructor stores an IconButton in m_mode; another button type there
    // would break this cast.
    auto* button = static_cast<IconButton*>(m_mode);
    // Icon and tip name the present mode, not the one a click would bring.
    if (m_content->displayMode) {
        button->setIconName(QStringLiteral("format_align_center"));
        button->setToolTip(QStringLiteral("Display equation"));
    } else {
        button->setIconName(QStringLiteral("format_align_left"));
        button->setToolTip(QStringLiteral("Inline equation"));
    }
}

void MathBlockView::showEditor()
{
    const bool shown = isSelected() && !m_readOnly;
    // Only a panel about to appear is reset, so a repeated call leaves the chosen category and the
    // caret alone.
    if (shown && !m_panel->isVisible()) {
        // Each time the block is chosen the keyboard starts at its first category.
        m_keyboard->setCategory(mathKeyboardTable().front().name);
        // A field shown afresh has its caret at the end, where keys then append.
        m_field->moveCursor(QTextCursor::End);
    }
    m_panel->setVisible(shown);
    // Gaining the focus runs onFocusIn, which selects the block, so a field that already has it is
    // not given it again.
    if (shown && !m_field->hasFocus())
        m_field->setFocus();
    update();
}

void MathBlockView::selectionChanged()
{
    showEditor();
}

void MathBlockView::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    // Comes before showEditor, which reads m_readOnly to decide about the panel.
    SimpleBlockView::setReadOnly(readOnly);
    m_field->setReadOnly(readOnly);
    showEditor();
}

void MathBlockView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 0.7 is half the 1.4 outline, which keeps the stroke inside the widget; the further 2 above
    // and below match the layout's margins.
    const QRectF box = QRectF(rect()).adjusted(0.7, 2.7, -0.7, -2.7);
    p.setBrush(QColor::fromRgba(kMathFill));
    if (isSelected())
        p.setPen(QPen(primary(), 1.4));
    else
        p.setPen(QPen(QColor::fromRgba(kMathBorder), 1));
    p.drawRoundedRect(box, 8, 8);
}

// ---- MathKeyboard

MathKeyboard::MathKeyboard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("math-keyboard"));
    m_chipScroll = new QScrollArea(this);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip keeps its own width and may be wider than the area, so chips can be scrolled into
    // view although the bars are hidden.
    m_chipScroll->setWidgetResizable(false);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    // Made without a parent, since setWidget below takes ownership.
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* chips = new QHBoxLayout(strip);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    for (const MathKeyCategory& category : mathKeyboardTable()) {
        auto* chip = new MathChip(category.name, strip);
        connect(chip, &QAbstractButton::clicked, this,
                [this, name = category.name] { setCategory(name); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    // The scroll area does not size the strip, so it must take its size from the chips once they
    // are all added.
    strip->adjustSize();
    m_chipScroll->setWidget(strip);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Comes after the chips, as it marks the chosen one; the keys are built because m_keys is
    // still empty.
    setCategory(mathKeyboardTable().front().name);
}

void MathKeyboard::setCategory(const QString& name)
{
    const auto& table = mathKeyboardTable();
    // An unknown name leaves the present category and its keys in place.
    if (std::none_of(table.begin(), table.end(),
                     [&](const MathKeyCategory& c) { return c.name == name; }))
        return;
    // Choosing the current category again keeps its buttons; only the chips are repainted.
    const bool same = name == m_category && !m_keys.isEmpty();
    m_category = name;
    for (QAbstractButton* chip : std::as_const(m_chips)) {
        // The cast holds because m_chips is filled with MathChip objects only.
        static_cast<MathChip*>(chip)->chosen = chip->text() == name;
        chip->update();
    }
    if (!same)
        rebuildKeys();
}

void MathKeyboard::rebuildKeys()
{
    qDeleteAll(m_keys);
    // Without this the list would keep pointers to deleted buttons, and placeKeys would use them.
    m_keys.clear();
    for (const MathKeyCategory& category : mathKeyboardTable()) {
        if (category.name != m_category)
            continue;
        for (const MathKey& key : category.keys) {
            auto* button = new MathKeyButton(key, this);
            connect(button, &QAbstractButton::clicked, this, [this, latex = key.latex] {
                if (onInsert)
                    onInsert(latex);
            });
            // Qt leaves a child hidden when it is added to a parent already on screen, so it is
            // shown explicitly.
            button->show();
            m_keys.append(button);
        }
    }
    // No layout manages the keys, so they are placed by hand; a category with another number of
    // rows also changes the height.
    placeKeys();
    updateGeometry();
}

int MathKeyboard::columns() const
{
    return mathKeyboardColumns(width() - 16);
}

QSizeF MathKeyboard::keySize(int width) const
{
    // 16 is the margin of 8 on each side. A width of 480 leaves 464, and with 6 columns a key is
    // (464 - 5 * 6) / 6 = 72.3 wide and 72.3 / 1.18 = 61.3 high.
    const double available = std::max(0, width - 16);
    const int columns = mathKeyboardColumns(available);
    // The floor of 1 keeps the size positive when the gaps alone use up the width.
    const double w = std::max(1.0, (available - (columns - 1) * kGap) / columns);
    return QSizeF(w, w / kKeyAspect);
}

int MathKeyboard::heightForWidth(int width) const
{
    const int columns = mathKeyboardColumns(std::max(0, width - 16));
    // Rounds up, so 13 keys in 6 columns take 18 / 6 = 3 rows and no keys take 0.
    const int rows = (int(m_keys.size()) + columns - 1) / columns;
    const QSizeF key = keySize(width);
    const double grid = rows > 0 ? rows * key.height() + (rows - 1) * kGap : 0;
    // Margin, chip strip and gap make 44 above the grid, with 10 below it. Three rows of 61.3 with
    // two gaps are 195.9, giving 250 in total. The offsets must match those in placeKeys.
    return int(std::ceil(8 + kMathChipHeight + 8 + grid + 10));
}

QSize MathKeyboard::sizeHint() const
{
    // Key sizes derive from the width, so 480 stands in while there is none.
    const int w = width() > 0 ? width() : 480;
    return QSize(w, heightForWidth(w));
}

void MathKeyboard::placeKeys()
{
    m_chipScroll->setGeometry(8, 8, std::max(0, width() - 16), kMathChipHeight);
    const int columns = mathKeyboardColumns(std::max(0, width() - 16));
    const QSizeF key = keySize(width());
    for (int i = 0; i < m_keys.size(); ++i) {
        // Keys fill row by row: with 6 columns, index 7 lands in row 1, column 1, both counted
        // from 0.
        const int r = i / columns;
        const int c = i % columns;
        const QRectF box(8 + c * (key.width() + kGap), 8 + kMathChipHeight + 8 + r * (key.height() + kGap),
                         key.width(), key.height());
        m_keys[i]->setGeometry(box.toRect());
    }
}

void MathKeyboard::resizeEvent(QResizeEvent*)
{
    placeKeys();
    // The height depends on the width, so the layout is asked again when the two disagree; once
    // they agree the requests stop.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

void MathKeyboard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The inset keeps the fill off the outline that MathBlockView paints underneath its children.
    const QRectF box = QRectF(rect()).adjusted(1, 0, -1, -3);
    // Square top corners, rounded bottom ones.
    path.addRoundedRect(box, 7, 7);
    QPainterPath top;
    top.addRect(box.adjusted(0, 0, 0, -box.height() / 2));
    p.fillPath(path.united(top), QColor::fromRgba(kMathKeyboardFill));
}

} // namespace tavora::notes::canvas
