/*
 * Builds a scrolling side panel of block, typography and alignment controls and mirrors the
 * editor's state in it. State comes in through setView, which writes an InspectorView into the
 * widgets, and user input leaves through the optional functions in m_actions, without the panel
 * changing m_view itself. The constructor registers labels, buttons and colour dots by name, and
 * setView finds them again under the same names. setKindWidget separately swaps in a widget made
 * by the active block's kind. Two free functions derive a block type and an alignment from a
 * selection.
 */
#include "inspector_panel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "../notes_editor_state.h"
#include "panels_look.h"
#include "src/features/notes/blocks/block_kind.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::notes {

namespace {

// Each pair holds the shown text and the item data. The data goes to onBlockType, and setView
// looks entries up by it, so the values must stay the same strings that inspectorBlockTypeValue
// returns.
const std::array<std::pair<const char*, const char*>, 3> kBlockTypes = {{
    {"Body text", "body"},
    {"Heading 1", "h1"},
    {"Heading 2", "h2"},
}};

// Shown text first, then the item data that goes to onFontFamily and that setView searches for. A
// view with "Times" selects the entry "Times New Roman"; a view with "Times New Roman" matches no
// data and leaves the box without a selection.
const std::array<std::pair<const char*, const char*>, 6> kFontFamilies = {{
    {"Default", "Default"},
    {"Helvetica", "Helvetica"},
    {"Georgia", "Georgia"},
    {"Times New Roman", "Times"},
    {"Courier New", "Courier"},
    {"Monaco", "Monaco"},
}};

// A round colour choice.
class ColorDot : public QAbstractButton {
public:
    // An empty colour stands for the "None" choice. The ring also decides the size: 32 px with it,
    // 26 px without.
    ColorDot(std::optional<Argb> color, bool ring, QWidget* parent)
        : QAbstractButton(parent), m_color(color), m_ring(ring)
    {
        setFixedSize(ring ? 32 : 26, ring ? 32 : 26);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // A click does not toggle the dot. The mark changes only through setMarked, which setView
        // calls once it is given the new colour.
        setCheckable(false);
    }
    std::optional<Argb> color() const { return m_color; }
    void setMarked(bool marked)
    {
        // setView visits the dots at each refresh, so an unchanged dot is left without a repaint.
        if (marked != m_marked) {
            m_marked = marked;
            // ColorDot is local to this file; the dynamic property lets code that only knows
            // QAbstractButton read the mark.
            setProperty("marked", marked);
            update();
        }
    }
    bool isMarked() const { return m_marked; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // White is just the fill handed over for the empty choice; the last argument tells the
        // painting function that there is no colour. fromRgba keeps the alpha of a real colour.
        paintColorDot(painter, rect(), m_color ? QColor::fromRgba(*m_color) : QColor(Qt::white),
                      m_ring, m_marked, !m_color);
    }

private:
    std::optional<Argb> m_color;
    bool m_ring;
    bool m_marked = false;
};

// The attributions at one offset of a text node.
std::vector<AttributionSpan> spansAt(const DocNode& node, int offset)
{
    return node.text.spansInRange(offset, offset);
}

// Sizes from a document are checked where they enter; a stray NaN still must not reach the
// sliders.
double finiteOr(double value, double fallback)
{
    // Replaces infinities as well as NaN. The clamping in setView would not help with NaN, because
    // std::clamp passes it through and lround has no defined result for it.
    return std::isfinite(value) ? value : fallback;
}

QString pointsText(double points)
{
    // Rounds to whole points with halves going away from zero: 11.5 reads "12 pt" and 11.4 reads
    // "11 pt".
    return QStringLiteral("%1 pt").arg(std::lround(points));
}

} // namespace

// Looks for a heading attribution at the lower of the two selection offsets in the base node, so
// the direction of the selection does not matter: base 9 with extent 4 reads offset 4. No block, a
// block without text, a selection in another block and a bare caret all give "body".
QString inspectorBlockTypeValue(const BlockNode* block,
                                const std::optional<TextSelection>& selection)
{
    const QString body = QStringLiteral("body");
    if (!block || block->type != BlockType::text || !TextContent::of(*block))
        return body;
    if (!selection || selection->blockId != block->id || selection->isCollapsed())
        return body;
    const DocNode* node = TextContent::of(*block)->document.nodeById(selection->baseNodeId);
    if (!node || !node->isParagraph())
        return body;
    for (const AttributionSpan& span :
         spansAt(*node, std::min(selection->baseOffset, selection->extentOffset))) {
        // Other heading levels do not end the search. If no later span matches either, the result
        // is "body", as the list has no entry for them.
        if (const auto* heading = std::get_if<HeadingAttribution>(&span.attribution)) {
            if (heading->value == 1)
                return QStringLiteral("h1");
            if (heading->value == 2)
                return QStringLiteral("h2");
        }
    }
    return body;
}

// Unlike inspectorBlockTypeValue, this accepts a collapsed selection, so a caret in an aligned
// paragraph reports the alignment. An empty result means no selection, no paragraph at its base,
// or no usable alignment attribution there.
std::optional<TextAlign> inspectorSelectionAlignment(const TextContent& text,
                                                     const std::optional<TextSelection>& selection)
{
    if (!selection)
        return std::nullopt;
    const DocNode* node = text.document.nodeById(selection->baseNodeId);
    if (!node || !node->isParagraph())
        return std::nullopt;
    // Keeps the offset inside the text even if the selection is out of step with it: in a text of
    // length 5, offset 8 reads position 5.
    const int offset = std::clamp(std::min(selection->baseOffset, selection->extentOffset), 0,
                                  node->text.length());
    for (const AttributionSpan& span : spansAt(*node, offset)) {
        if (const auto* align = std::get_if<AlignmentAttribution>(&span.attribution)) {
            switch (align->value) {
            case TextAlign::left:
            case TextAlign::center:
            case TextAlign::right:
            case TextAlign::justify:
                return align->value;
            // Leaves only the switch, not the loop, so a later span can still supply one of the
            // four values.
            default:
                break;
            }
        }
    }
    return std::nullopt;
}

// Builds the groups from top to bottom in the order they appear. Each action is tested before it
// is called, so any of them may be left empty.
InspectorPanel::InspectorPanel(InspectorActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    styleInspectorPanel(this);
    setFixedWidth(kWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The panel has a fixed width, so content scrolls vertically only and long labels wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    styleInspectorScroll(scroll);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("inspectorContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // QScrollArea expects the widget's layout to be in place before setWidget. Rows added to the
    // column afterwards still resize the content, because the area is set to widget-resizable.
    scroll->setWidget(content);

    // Registers the label under its bare name, while the object name gets a prefix: "paper"
    // becomes "inspector.paper". setView fetches labels by the bare name and expects to find them,
    // so a name changed here must change there too.
    auto newLabel = [this](const QString& name, QWidget* parent) {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText); // page titles come from documents
        label->setWordWrap(true);
        label->setObjectName(QStringLiteral("inspector.%1").arg(name));
        m_labels.insert(name, label);
        return label;
    };

    // Header.
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Inspector"), content);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    header->addWidget(title, 1);
    // Copies onTap into the connection when the button is built, whereas the other controls read
    // m_actions at the moment they are used.
    auto headerButton = [this, content, header](const QString& name, const QString& icon,
                                                std::function<void()> onTap) {
        auto* button = new QToolButton(content);
        button->setObjectName(QStringLiteral("inspector.%1").arg(name));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(makeIcon(icon, palette().color(QPalette::ButtonText), 20));
        connect(button, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
            if (onTap)
                onTap();
        });
        header->addWidget(button);
        m_buttons.insert(name, button);
        return button;
    };
    // Gets no tooltip here, because its text and icon colour depend on the docked state and are
    // set by setView.
    headerButton(QStringLiteral("dock"), QStringLiteral("push_pin"), m_actions.onToggleDock);
    headerButton(QStringLiteral("close"), QStringLiteral("close"), m_actions.onClose)
        ->setToolTip(QStringLiteral("Close inspector"));
    column->addLayout(header);
    column->addSpacing(8);

    // Selection.
    auto* selection = new QWidget(content);
    auto* selectionColumn = new QVBoxLayout(selection);
    selectionColumn->setContentsMargins(0, 0, 0, 0);
    selectionColumn->addWidget(newLabel(QStringLiteral("selection"), selection));
    m_blockType = new QComboBox(selection);
    m_blockType->setObjectName(QStringLiteral("inspector.blockType"));
    m_blockType->setFocusPolicy(Qt::NoFocus);
    for (const auto& [text, value] : kBlockTypes)
        m_blockType->addItem(QString::fromLatin1(text), QString::fromLatin1(value));
    // activated is emitted only for a choice made by the user, even if the same entry is picked
    // again. Setting the index from setView therefore does not come back as an action.
    connect(m_blockType, &QComboBox::activated, this, [this](int index) {
        if (m_actions.onBlockType && index >= 0)
            m_actions.onBlockType(m_blockType->itemData(index).toString());
    });
    selectionColumn->addWidget(m_blockType);
    column->addWidget(titledGroup(QStringLiteral("Selection"), selection));

    // Filled by the active block's kind when it has settings of its own.
    m_kindHost = new QWidget(content);
    m_kindHost->setObjectName(QStringLiteral("inspectorKindWidget"));
    auto* kindColumn = new QVBoxLayout(m_kindHost);
    kindColumn->setContentsMargins(0, 0, 0, 0);
    // Stays hidden while empty, so it takes no room in the column; setKindWidget shows it when
    // there is a widget to hold.
    m_kindHost->hide();
    column->addWidget(m_kindHost);

    // Document.
    auto* document = new QWidget(content);
    auto* documentColumn = new QVBoxLayout(document);
    documentColumn->setContentsMargins(0, 0, 0, 0);
    documentColumn->addWidget(newLabel(QStringLiteral("document"), document));
    QLabel* paper = newLabel(QStringLiteral("paper"), document);
    paper->setText(QStringLiteral("Paper: A4 · Margins: 1 in · Portrait"));
    styleInspectorMuted(paper);
    documentColumn->addWidget(paper);
    column->addWidget(titledGroup(QStringLiteral("Document"), document));

    // Typography: no control in it takes the keyboard.
    auto* typography = new QWidget(content);
    auto* typographyColumn = new QVBoxLayout(typography);
    typographyColumn->setContentsMargins(0, 0, 0, 0);
    // The hint and the controls share one card, and setView shows one or the other depending on
    // hasText.
    QLabel* typographyHint = newLabel(QStringLiteral("typographyHint"), typography);
    typographyHint->setText(QStringLiteral("Select a text block to edit styles."));
    typographyColumn->addWidget(typographyHint);
    m_typography = new QWidget(typography);
    m_typography->setFocusPolicy(Qt::NoFocus);
    auto* controls = new QVBoxLayout(m_typography);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    // Adds a caption, a value label and a slider. The slider comes in as a reference to a pointer,
    // so the call fills the member itself, which must happen before the connect that follows each
    // call. The value label is registered as the name plus "Value", for example "fontSizeValue".
    auto sliderRow = [&](const QString& name, QSlider*& slider, int maximum) {
        auto* row = new QHBoxLayout;
        row->addWidget(newLabel(name, m_typography), 1);
        QLabel* value = newLabel(name + QStringLiteral("Value"), m_typography);
        value->setWordWrap(false);
        row->addWidget(value);
        controls->addLayout(row);
        slider = new QSlider(Qt::Horizontal, m_typography);
        slider->setObjectName(QStringLiteral("inspector.%1Slider").arg(name));
        slider->setFocusPolicy(Qt::NoFocus);
        slider->setRange(0, maximum);
        controls->addWidget(slider);
    };
    // The slider counts whole points above the minimum: step 0 is kMinFontSize and step 6 is
    // kMinFontSize + 6.
    sliderRow(QStringLiteral("fontSize"), m_fontSizeSlider, int(kMaxFontSize - kMinFontSize));
    // valueChanged fires for each step of a drag and also when code sets the value, which is why
    // setView blocks the signal.
    connect(m_fontSizeSlider, &QSlider::valueChanged, this, [this](int step) {
        if (m_actions.onFontSize)
            m_actions.onFontSize(kMinFontSize + step);
    });
    controls->addWidget(newLabel(QStringLiteral("fontFamilyTitle"), m_typography));
    m_labels.value(QStringLiteral("fontFamilyTitle"))->setText(QStringLiteral("Font family"));
    m_fontFamily = new QComboBox(m_typography);
    m_fontFamily->setObjectName(QStringLiteral("inspector.fontFamily"));
    m_fontFamily->setFocusPolicy(Qt::NoFocus);
    for (const auto& [text, value] : kFontFamilies)
        m_fontFamily->addItem(QString::fromLatin1(text), QString::fromLatin1(value));
    connect(m_fontFamily, &QComboBox::activated, this, [this](int index) {
        if (m_actions.onFontFamily && index >= 0)
            m_actions.onFontFamily(m_fontFamily->itemData(index).toString());
    });
    controls->addWidget(m_fontFamily);
    sliderRow(QStringLiteral("lineHeight"), m_lineHeightSlider, kLineHeightSteps);
    // Spreads the steps evenly over the range: half of kLineHeightSteps gives the height midway
    // between minimum and maximum. Multiplying by the floating-point range first keeps the
    // division from being done in integers.
    connect(m_lineHeightSlider, &QSlider::valueChanged, this, [this](int step) {
        if (m_actions.onLineHeight)
            m_actions.onLineHeight(kMinLineHeight +
                                   (kMaxLineHeight - kMinLineHeight) * step / kLineHeightSteps);
    });
    auto colorTitle = [&](const QString& name, const QString& text) {
        QLabel* label = newLabel(name, m_typography);
        label->setText(text);
        controls->addWidget(label);
    };
    colorTitle(QStringLiteral("textColorTitle"), QStringLiteral("Text color"));
    controls->addWidget(colorRow(QStringLiteral("text"), false));
    colorTitle(QStringLiteral("backgroundTitle"), QStringLiteral("Background"));
    controls->addWidget(colorRow(QStringLiteral("background"), true));
    colorTitle(QStringLiteral("highlightTitle"), QStringLiteral("Highlight"));
    controls->addWidget(colorRow(QStringLiteral("highlight"), true));
    auto* stylesHost = new QWidget(m_typography);
    auto* styles = new WrapLayout(stylesHost, 8, 8);
    styles->setContentsMargins(0, 0, 0, 0);
    styles->addWidget(miniButton(QStringLiteral("bold"), QStringLiteral("format_bold"),
                                 QStringLiteral("Bold"), [this] {
                                     if (m_actions.onToggleBold)
                                         m_actions.onToggleBold();
                                 }));
    styles->addWidget(miniButton(QStringLiteral("italic"), QStringLiteral("format_italic"),
                                 QStringLiteral("Italic"), [this] {
                                     if (m_actions.onToggleItalic)
                                         m_actions.onToggleItalic();
                                 }));
    styles->addWidget(miniButton(QStringLiteral("underline"), QStringLiteral("format_underlined"),
                                 QStringLiteral("Underline"), [this] {
                                     if (m_actions.onToggleUnderline)
                                         m_actions.onToggleUnderline();
                                 }));
    controls->addWidget(stylesHost);
    typographyColumn->addWidget(m_typography);
    column->addWidget(titledGroup(QStringLiteral("Typography"), typography));

    // Layout.
    auto* layout = new QWidget(content);
    auto* layoutColumn = new QVBoxLayout(layout);
    layoutColumn->setContentsMargins(0, 0, 0, 0);
    QLabel* layoutHint = newLabel(QStringLiteral("layoutHint"), layout);
    layoutHint->setText(QStringLiteral("Select a block to align text."));
    layoutColumn->addWidget(layoutHint);
    m_layout = new QWidget(layout);
    auto* alignRow = new QHBoxLayout(m_layout);
    alignRow->setContentsMargins(0, 0, 0, 0);
    alignRow->setSpacing(8);
    const std::array<std::tuple<const char*, const char*, TextAlign>, 4> aligns = {{
        {"alignLeft", "format_align_left", TextAlign::left},
        {"alignCenter", "format_align_center", TextAlign::center},
        {"alignRight", "format_align_right", TextAlign::right},
        {"alignJustify", "format_align_justify", TextAlign::justify},
    }};
    // The init-capture copies the alignment, so each button keeps its own value after the loop has
    // moved on.
    for (const auto& [name, icon, align] : aligns)
        alignRow->addWidget(miniButton(QString::fromLatin1(name), QString::fromLatin1(icon),
                                       QString(), [this, a = align] {
                                           if (m_actions.onAlign)
                                               m_actions.onAlign(a);
                                       }));
    alignRow->addStretch(1);
    layoutColumn->addWidget(m_layout);
    column->addWidget(titledGroup(QStringLiteral("Layout"), layout));
    column->addStretch(1);

    // Must stay last: setView uses labels, buttons, dots and members from the groups built above.
    // It brings them in line with the initial m_view before the panel is first shown.
    setView(m_view);
}

// Wraps body in a captioned card, and the card in an outer widget with 8 px above and below. Those
// margins separate the groups, since the column itself has no spacing. The caller has to add the
// returned outer widget to its layout, not body.
QWidget* InspectorPanel::titledGroup(const QString& title, QWidget* body)
{
    auto* card = new QFrame(body->parentWidget());
    styleInspectorCard(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* caption = new QLabel(title, card);
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPixelSize(14);
    caption->setFont(bold);
    column->addWidget(caption);
    body->setParent(card);
    column->addWidget(body);
    // After the move, body's parent is the card and the card's parent is the widget body came
    // from, so margin becomes a child of that widget. Adding the card to the layout below then
    // moves it into margin.
    auto* margin = new QWidget(body->parentWidget()->parentWidget());
    auto* around = new QVBoxLayout(margin);
    around->setContentsMargins(0, 8, 0, 8);
    around->addWidget(card);
    return margin;
}

// Makes the dots for one colour row and needs m_typography to exist as their host's parent. A
// clearable row starts with a "None" dot and uses the fill colours; the other kind uses the text
// colours and the larger ringed dots.
QWidget* InspectorPanel::colorRow(const QString& row, bool clearable)
{
    auto* host = new QWidget(m_typography);
    host->setFocusPolicy(Qt::NoFocus);
    auto* line = new WrapLayout(host, 6, 6);
    line->setContentsMargins(0, 0, 0, 0);
    QList<QAbstractButton*> dots;
    auto add = [&](std::optional<Argb> color) {
        auto* dot = new ColorDot(color, !clearable, host);
        dot->setObjectName(QStringLiteral("inspector.%1Dot").arg(row));
        if (color)
            dot->setToolTip(QColor::fromRgba(*color).name());
        else
            dot->setToolTip(QStringLiteral("None"));
        // The row name chooses the action, and a name other than "text" or "background" counts as
        // highlight. Background and highlight also pass on an empty colour, which is how "None" is
        // reported.
        connect(dot, &QAbstractButton::clicked, this, [this, row, color] {
            if (row == QLatin1String("text")) {
                if (m_actions.onTextColor && color)
                    m_actions.onTextColor(*color);
            } else if (row == QLatin1String("background")) {
                if (m_actions.onBackground)
                    m_actions.onBackground(color);
            } else if (m_actions.onHighlight) {
                m_actions.onHighlight(color);
            }
        });
        line->addWidget(dot);
        dots.append(dot);
    };
    if (clearable) {
        add(std::nullopt);
        for (Argb color : kInspectorFillColors)
            add(color);
    } else {
        for (Argb color : kInspectorTextColors)
            add(color);
    }
    // setView casts the buttons in these lists back to ColorDot, so nothing else may be stored in
    // them.
    m_dots.insert(row, dots);
    return host;
}

// The button starts as a child of the panel and moves to the host of the layout it is added to.
// With a label it shows text beside the icon, without one the icon alone.
QToolButton* InspectorPanel::miniButton(const QString& name, const QString& icon,
                                        const QString& label, std::function<void()> onTap)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("inspector.%1").arg(name));
    button->setProperty("iconName", icon);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(16, 16));
    if (!label.isEmpty()) {
        button->setText(label);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    // The alignment buttons pass no label. Dropping the five letters of "align" from the name
    // turns "alignLeft" into the tooltip "Left".
    button->setToolTip(label.isEmpty() ? name.mid(5) : label);
    connect(button, &QToolButton::clicked, this, std::move(onTap));
    // Starts with the inactive style, which agrees with the unset "active" property that setView
    // reads as false. The first refresh then restyles only the buttons that are on.
    styleMiniButton(button, false);
    m_buttons.insert(name, button);
    return button;
}

// Shows the settings widget of the block's kind, or none for a null block. Content address and
// block id together identify what the current widget was built for: the same pair keeps the widget
// and its state, while new content under the same id rebuilds it.
void InspectorPanel::setKindWidget(BlockNode* block)
{
    const BlockContent* content = block ? block->content.get() : nullptr;
    const QString blockId = block ? block->id : QString();
    if (content == m_kindContent && blockId == m_kindBlockId)
        return;
    m_kindContent = content;
    m_kindBlockId = blockId;
    // Later: the change may come from inside a handler of the old widget.
    if (m_kindWidget) {
        // Deletion waits for the event loop, so without hiding it the old widget would share the
        // host with the new one until then.
        m_kindWidget->hide();
        m_kindWidget->deleteLater();
    }
    const BlockKind* kind = content ? content->kind() : nullptr;
    // A kind is reached only through a block's content, so block is not null here when kind is
    // set. makeInspector may return null, and the host is then hidden.
    m_kindWidget = kind ? kind->makeInspector(*block, m_kindHost) : nullptr;
    if (m_kindWidget)
        m_kindHost->layout()->addWidget(m_kindWidget);
    m_kindHost->setVisible(m_kindWidget != nullptr);
}

// Refreshes the panel from one snapshot of the editor's state. Signals of the sliders and boxes
// are blocked while their values are set, so that showing a state is not reported as an edit.
void InspectorPanel::setView(const InspectorView& view)
{
    m_view = view;
    QToolButton* dock = m_buttons.value(QStringLiteral("dock"));
    dock->setToolTip(view.docked ? QStringLiteral("Undock") : QStringLiteral("Dock to side"));
    dock->setIcon(makeIcon(u"push_pin",
                           view.docked ? panelPrimary(this) : palette().color(QPalette::Mid), 20));
    dock->setProperty("active", view.docked);

    QLabel* selection = m_labels.value(QStringLiteral("selection"));
    selection->setVisible(!view.hasText);
    m_blockType->setVisible(view.hasText);
    if (!view.blockKind)
        selection->setText(QStringLiteral("Nothing selected"));
    else
        selection->setText(QStringLiteral("Type: ") + blockTypeName(*view.blockKind));
    {
        const QSignalBlocker quiet(m_blockType);
        // A value outside the list selects no entry.
        m_blockType->setCurrentIndex(m_blockType->findData(view.blockTypeValue));
    }

    m_labels.value(QStringLiteral("document"))
        ->setText(QStringLiteral("%1 · %2 page%3")
                      .arg(view.pageTitle)
                      .arg(view.pageCount)
                      .arg(view.pageCount == 1 ? QString() : QStringLiteral("s")));

    m_labels.value(QStringLiteral("typographyHint"))->setVisible(!view.hasText);
    m_typography->setVisible(view.hasText);
    m_labels.value(QStringLiteral("layoutHint"))->setVisible(!view.hasText);
    m_layout->setVisible(view.hasText);

    // A size given for the selection wins over the block's own size, and 12 replaces a value that
    // is not finite.
    const double size = finiteOr(view.fontSize.value_or(view.blockFontSize), 12);
    m_labels.value(QStringLiteral("fontSize"))
        ->setText(QStringLiteral("Font size ") + pointsText(size));
    m_labels.value(QStringLiteral("fontSizeValue"))->setText(pointsText(size));
    {
        // Unblocked, setValue would call onFontSize and report the rounded or clamped size as if
        // the user had chosen it. The scope lifts the block right after the update.
        const QSignalBlocker quiet(m_fontSizeSlider);
        // The slider shows the nearest step inside its range, while the labels keep the size
        // before clamping. A size above kMaxFontSize thus reads as it is with the handle at the
        // end.
        m_fontSizeSlider->setValue(
            int(std::lround(std::clamp(size, kMinFontSize, kMaxFontSize) - kMinFontSize)));
    }
    const double height = finiteOr(view.lineHeight.value_or(view.blockLineHeight), 1.4);
    // Two decimals at all times: 1.4 reads "1.40", and "x1.40" in the value label.
    const QString heightText = QString::number(height, 'f', 2);
    m_labels.value(QStringLiteral("lineHeight"))
        ->setText(QStringLiteral("Line height ") + heightText);
    m_labels.value(QStringLiteral("lineHeightValue"))->setText(QStringLiteral("x") + heightText);
    {
        const QSignalBlocker quiet(m_lineHeightSlider);
        const double clamped = std::clamp(height, kMinLineHeight, kMaxLineHeight);
        // Inverse of the slider's handler: a height a quarter of the way up the range lands on a
        // quarter of kLineHeightSteps, rounded to the nearest step. A change to one formula needs
        // the same change in the other.
        m_lineHeightSlider->setValue(int(std::lround(
            (clamped - kMinLineHeight) / (kMaxLineHeight - kMinLineHeight) * kLineHeightSteps)));
    }
    {
        const QSignalBlocker quiet(m_fontFamily);
        // A view without a font family selects the "Default" entry.
        m_fontFamily->setCurrentIndex(
            m_fontFamily->findData(view.fontFamily.value_or(QStringLiteral("Default"))));
    }

    // Marks the dot whose colour equals the current one exactly, alpha included. A colour missing
    // from the row leaves it without a mark, and so does an empty one, as the "None" dot has no
    // colour to compare.
    auto mark = [this](const QString& row, std::optional<Argb> current) {
        for (QAbstractButton* button : m_dots.value(row)) {
            auto* dot = static_cast<ColorDot*>(button);
            dot->setMarked(dot->color() && current && *dot->color() == *current);
        }
    };
    mark(QStringLiteral("text"), view.textColor);
    mark(QStringLiteral("background"), view.background);
    mark(QStringLiteral("highlight"), view.highlight);

    auto active = [this](const QString& name, bool on) {
        QToolButton* button = m_buttons.value(name);
        if (button->property("active").toBool() == on)
            return; // style sheets are costly; the panel is refreshed at every keystroke
        // The property records which style was applied last, and the test above relies on it, so
        // both must be changed together.
        button->setProperty("active", on);
        styleMiniButton(button, on);
    };
    active(QStringLiteral("bold"), view.bold);
    active(QStringLiteral("italic"), view.italic);
    active(QStringLiteral("underline"), view.underline);
    // The four buttons compare the same value with different alignments, so at most one of them is
    // on.
    active(QStringLiteral("alignLeft"), view.alignment == TextAlign::left);
    active(QStringLiteral("alignCenter"), view.alignment == TextAlign::center);
    active(QStringLiteral("alignRight"), view.alignment == TextAlign::right);
    active(QStringLiteral("alignJustify"), view.alignment == TextAlign::justify);
}

} // namespace tavora::notes
