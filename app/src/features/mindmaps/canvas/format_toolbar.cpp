/*
 * Builds the floating panel once and then points it at one node after another. Every button is
 * registered by name in one hash, which the restyling code uses to find it again. Clicks are
 * passed to the model with the node id held at that moment, and showFor changes that id. The looks
 * of the flag, text block and pin buttons are compared with what was last shown and redone only on
 * a difference. Dragging sends pointer steps to the model and does not move the widget here.
 */
#include "format_toolbar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "format_toolbar_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::mindmaps {

namespace {

constexpr int kRowLabelWidth = 80;
constexpr int kSwatchSize = 20;
constexpr int kStyleButtonSize = 32;

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps any markup signs in the label from being read as formatting.
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(kRowLabelWidth);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

// The widgets are children of the panel, which deletes them, so the hash can hold bare pointers.
// The style buttons have no icon until the first showFor, because only refreshLooks gives them
// one.
FormatToolbar::FormatToolbar(FormatToolbarModel& model, QWidget* parent)
    : QFrame(parent), m_model(model)
{
    setFixedWidth(int(kFormatToolbarWidth));
    setFocusPolicy(Qt::NoFocus);
    styleFormatPanel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 10);
    column->setSpacing(6);

    // Header: grip, title, pin, close. Dragging works anywhere on the panel.
    auto* header = new QHBoxLayout;
    auto* grip = new QLabel(this);
    grip->setPixmap(
        makeIcon(u"drag_indicator", QColor::fromRgba(look::kFormatIcon), 18).pixmap(18, 18));
    grip->setCursor(Qt::OpenHandCursor);
    header->addWidget(grip);
    auto* title = new QLabel(kFormatToolbarTitle, this);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setCursor(Qt::OpenHandCursor);
    header->addWidget(title, 1);
    // No focus on click here or on the other buttons, so a press on the panel leaves the keyboard
    // focus where it was, for example in a text being edited.
    const auto headerButton = [&](const QString& name, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        m_buttons.insert(name, b);
        header->addWidget(b);
        return b;
    };
    QToolButton* pin = headerButton(QStringLiteral("pin"), QStringLiteral("Pin"));
    // The node id is read when the click comes, not when the handler is connected. The refresh
    // follows at once because toggling changes the state the pin button shows.
    connect(pin, &QToolButton::clicked, this, [this] {
        m_model.togglePin(m_nodeId);
        refreshLooks();
    });
    QToolButton* close = headerButton(QStringLiteral("close"), QStringLiteral("Close"));
    close->setIcon(makeIcon(u"close", QColor::fromRgba(look::kFormatIcon), 18));
    connect(close, &QToolButton::clicked, this, [this] { m_model.close(); });
    column->addLayout(header);

    column->addWidget(divider(this));
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(rowLabel(kFormatToolbarTitle, this));
    styleButton(kSpanBold, QStringLiteral("format_bold"));
    styleButton(kSpanItalic, QStringLiteral("format_italic"));
    styleButton(kSpanUnderline, QStringLiteral("format_underlined"));
    styleButton(kSpanStrike, QStringLiteral("format_color_text"));
    // The four buttons must be registered before this loop, which fetches them by name. The name
    // is captured by value, since the handlers outlive the loop variable.
    for (const QString& a : {kSpanBold, kSpanItalic, kSpanUnderline, kSpanStrike}) {
        formatRow->addWidget(m_buttons.value(a));
        connect(m_buttons.value(a), &QAbstractButton::clicked, this, [this, a] {
            m_model.applyFormat(m_nodeId, a);
            refreshLooks();
        });
    }
    formatRow->addStretch(1);
    QToolButton* textBlock =
        styleButton(QStringLiteral("textBlock"), QStringLiteral("description"));
    textBlock->setToolTip(QStringLiteral("Text block"));
    formatRow->addWidget(textBlock);
    connect(textBlock, &QAbstractButton::clicked, this,
            [this] { m_model.openTextBlock(m_nodeId); });
    column->addLayout(formatRow);

    column->addWidget(divider(this));
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(rowLabel(kNodeStyleRow, this));
    for (const QString& label : {kCopyStyleLabel, kPasteStyleLabel}) {
        auto* b = new QPushButton(label, this);
        b->setFocusPolicy(Qt::NoFocus);
        m_buttons.insert(label, b);
        styleRow->addWidget(b);
        // The model's answer is passed on as the notice, so the wording for one node, several
        // nodes or no copied style is decided there.
        connect(b, &QPushButton::clicked, this, [this, label] {
            emit messageShown(label == kCopyStyleLabel ? m_model.copyStyle(m_nodeId)
                                                       : m_model.pasteStyle(m_nodeId));
        });
    }
    styleRow->addStretch(1);
    column->addLayout(styleRow);

    // One builder serves both palettes, and `fill` picks which style property a click sets; the
    // other argument stays empty. The row label is part of the registered name, so a colour found
    // in both palettes still gets two separate entries.
    const auto colourRow = [&](const QString& label, const QStringList& palette, bool fill) {
        column->addWidget(divider(this));
        auto* row = new QHBoxLayout;
        row->addWidget(rowLabel(label, this));
        for (const QString& colour : palette) {
            auto* swatch = new QToolButton(this);
            swatch->setFixedSize(kSwatchSize, kSwatchSize);
            swatch->setFocusPolicy(Qt::NoFocus);
            swatch->setToolTip(colour);
            swatch->setAccessibleName(label + u' ' + colour);
            styleFormatSwatch(swatch, colour);
            m_buttons.insert(label + u' ' + colour, swatch);
            row->addWidget(swatch);
            connect(swatch, &QToolButton::clicked, this, [this, colour, fill] {
                if (fill)
                    m_model.updateNodeStyle(m_nodeId, colour, std::nullopt);
                else
                    m_model.updateNodeStyle(m_nodeId, std::nullopt, colour);
            });
        }
        row->addStretch(1);
        column->addLayout(row);
    };
    colourRow(kNodeFillRow, kFillPalette, true);
    colourRow(kOutlineRow, kOutlinePalette, false);
    column->addSpacing(4);
}

// Stores the icon name as a property only. styleFormatButton reads it later and makes the icon in
// the colour that fits the active state.
QToolButton* FormatToolbar::styleButton(const QString& name, const QString& icon)
{
    auto* b = new QToolButton(this);
    b->setFixedSize(kStyleButtonSize, kStyleButtonSize);
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("iconName", icon);
    b->setAccessibleName(name);
    m_buttons.insert(name, b);
    return b;
}

// When the node does not exist the id is still taken, but the buttons keep their last looks.
void FormatToolbar::showFor(const QString& nodeId)
{
    m_nodeId = nodeId;
    refreshLooks();
}

void FormatToolbar::refreshLooks()
{
    const mindmap::MindMapNode* node = m_model.node(m_nodeId);
    if (!node)
        return;
    const mindmap::NodeStyle& s = node->style;
    // The order matters: entries 0 to 3 match `names` below, 4 is the text block and 5 the pin. A
    // bold node without a text block, unpinned, gives true followed by five times false; another
    // node with the same six values needs no restyling.
    const std::array<bool, 6> shown = {
        s.isBold,        s.isItalic, s.isUnderline, s.isStrikethrough, !node->textBlock.isEmpty(),
        m_model.pinned()};
    // m_shown starts empty, so the first call for an existing node always styles the buttons.
    if (m_shown == shown)
        return;
    m_shown = shown;
    const QString names[] = {kSpanBold, kSpanItalic, kSpanUnderline, kSpanStrike};
    for (int i = 0; i < 4; ++i)
        styleFormatButton(m_buttons.value(names[i]), shown[size_t(i)]);
    const bool hasBlock = shown[4];
    auto* block = m_buttons.value(QStringLiteral("textBlock"));
    // The property has to be set before styleFormatButton, which picks the icon from it.
    block->setProperty("iconName", hasBlock ? QStringLiteral("description")
                                            : QStringLiteral("insert_drive_file"));
    styleFormatButton(block, hasBlock);
    stylePinButton(m_buttons.value(QStringLiteral("pin")), shown[5]);
}

void FormatToolbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->globalPosition().toPoint();
    event->accept();
}

void FormatToolbar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragFrom)
        return;
    // Global positions are used because the panel itself moves during the drag, which would shift
    // local ones. Going from (100, 100) to (110, 104) sends (10, 4), and the start is then moved
    // up so that the next step counts only new movement.
    const QPoint now = event->globalPosition().toPoint();
    const QPoint delta = now - *m_dragFrom;
    m_dragFrom = now;
    m_model.drag(QPointF(delta));
    event->accept();
}

void FormatToolbar::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any button ends the drag, not just the left one.
    m_dragFrom.reset();
    event->accept();
}

} // namespace tavora::mindmaps
