/*
 * Builds the drawing controls: small painted buttons, and the toolbar, inspector and action column
 * that arrange them. A click only calls into the shared NotesEditorState; it does not change the
 * marks of the control itself. The looks come back through refresh(), which reads the state and
 * hands each button its icon, mark or colour, so refresh() has to run after the state changes. The
 * panels and their click handlers hold the state by reference or pointer, so it must outlive them.
 */
#include "ink_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "notes_editor_look.h"
#include "notes_editor_state.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::notes {

namespace {

constexpr int kIconPx = 22;

QColor primaryOf(const QWidget* widget)
{
    return Theme::of(widget).palette.primary;
}

// A plain child widget does not fill its own background, so the line appears only because
// autoFillBackground is on and the palette's Window colour is the divider's colour.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedSize(1, 28);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kInkControlDivider));
    line->setPalette(palette);
    return line;
}

} // namespace

// The fixed size is derived from m_pad, which the initialiser list has already set. A later icon
// change never alters the size, since the hint depends only on the icon size and the pad.
CircleButton::CircleButton(const QString& icon, const QString& tooltip, int pad, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_pad(pad)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void CircleButton::setActive(bool active)
{
    // The panels' refresh() calls this whether or not anything changed; the early return keeps an
    // unchanged button from being repainted.
    if (active == m_active)
        return;
    m_active = active;
    update();
}

void CircleButton::setIconName(const QString& icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

QSize CircleButton::sizeHint() const
{
    // Room for the raised look's shadow below the circle.
    const int side = kIconPx + 2 * m_pad;
    // With a pad of 12 the circle is 22 + 24 = 46 wide and the widget 50; with a pad of 6 they are
    // 34 and 38.
    return {side + 4, side + 4};
}

void CircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = kIconPx + 2 * m_pad;
    // The circle starts 2 from the left and 1 from the top. For a side of 46 it ends at 47, and
    // its shadow, shifted down by 2, at 49, so both fit in the 50 high widget. Changing these
    // offsets means changing the 4 in sizeHint() too.
    const QRectF circle(2, 1, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kInkControlShadow));
    painter.drawEllipse(circle.translated(0, 2));
    painter.setBrush(m_active ? primaryOf(this) : QColor::fromRgba(kInkControlGround));
    painter.drawEllipse(circle);
    painter.setFont(iconFont(kIconPx));
    painter.setPen(m_active ? QColor(Qt::white) : QColor::fromRgba(kInkControlIcon));
    // The icon is a glyph of the icon font, so it is drawn as centred text and takes its colour
    // from the pen set just above, not from the brush.
    painter.drawText(circle, Qt::AlignCenter, iconText(m_icon));
}

// Makes a button whose click runs onTap; an empty function is accepted and does nothing. The
// callback is moved into a connection tied to the button, so it goes away with it. An empty key
// leaves the object name unset. With a null parent the caller owns the result.
CircleButton* circleButton(bool active, const QString& icon, std::function<void()> onTap,
                           const QString& tooltip, const QString& key, int pad, QWidget* parent)
{
    auto* button = new CircleButton(icon, tooltip, pad, parent);
    button->setActive(active);
    if (!key.isEmpty())
        button->setObjectName(key);
    QObject::connect(button, &QAbstractButton::clicked, button, [tap = std::move(onTap)] {
        if (tap)
            tap();
    });
    return button;
}

PenSwatch::PenSwatch(Argb color, QWidget* parent) : QAbstractButton(parent), m_color(color)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // QColor::name() gives the #rrggbb form, so the tooltip leaves out the colour's alpha.
    setToolTip(QColor::fromRgba(color).name());
}

void PenSwatch::setMarked(bool marked)
{
    if (marked == m_marked)
        return;
    m_marked = marked;
    update();
}

void PenSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = m_marked ? 3 : 1.5;
    painter.setPen(QPen(QColor::fromRgba(m_marked ? kPenSwatchMarked : kPenSwatchBorder), border));
    painter.setBrush(QColor::fromRgba(m_color));
    // A pen stroke lies half on each side of the outline, so the circle is inset by half the
    // border: 1.5 when marked, 0.75 otherwise. The outer edge then stays at the widget's edge in
    // both looks and is not cut off.
    painter.drawEllipse(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2));
}

WidthButton::WidthButton(double width, QWidget* parent) : QAbstractButton(parent), m_width(width)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Width %1").arg(width));
}

void WidthButton::setLook(bool marked, Argb dotColor)
{
    // Both values are compared because the dot's colour can change while the mark stays, as when
    // another pen colour is picked.
    if (marked == m_marked && dotColor == m_dot)
        return;
    m_marked = marked;
    m_dot = dotColor;
    update();
}

void WidthButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_marked) {
        painter.setBrush(QColor::fromRgba(kPenWidthShade));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    // drawEllipse() with a centre takes radii, hence the halving below. Width 4 gives a dot 9.6
    // across; a width above 15 would outgrow the 36 wide button.
    const double diameter = m_width * 2.4;
    painter.setBrush(QColor::fromRgba(m_dot));
    painter.drawEllipse(QRectF(rect()).center(), diameter / 2, diameter / 2);
}

// Builds the row from left to right, one swatch per offered colour and one button per offered
// width, in the order EditorInk lists them. Looks given here are placeholders; the refresh() at
// the end replaces them with the state's, so it must come after every button exists.
PenToolbar::PenToolbar(NotesEditorState& state, QWidget* parent) : QFrame(parent), m_state(state)
{
    setObjectName(QStringLiteral("penToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 14, 8);
    row->setSpacing(6);
    // The handlers copy this pointer to the state, and each calls ink() afresh at the time of the
    // click.
    NotesEditorState* s = &m_state;
    m_tool = circleButton(
        false, QStringLiteral("edit"), [s] { s->ink().toggleHighlighter(); }, QStringLiteral("Pen"),
        QStringLiteral("penToolButton"), 6, this);
    row->addWidget(m_tool);
    row->addWidget(divider(this));
    // The colour is captured by value, so each swatch keeps its own after the loop has moved on.
    for (Argb color : EditorInk::penColors()) {
        auto* swatch = new PenSwatch(color, this);
        connect(swatch, &QAbstractButton::clicked, this,
                [s, color] { s->ink().setPenColor(color); });
        m_swatches.append(swatch);
        row->addWidget(swatch);
    }
    row->addWidget(divider(this));
    for (double width : EditorInk::penWidths()) {
        auto* button = new WidthButton(width, this);
        connect(button, &QAbstractButton::clicked, this,
                [s, width] { s->ink().setPenWidth(width); });
        m_widths.append(button);
        row->addWidget(button);
    }
    row->addWidget(divider(this));
    m_eraser = circleButton(
        false, QStringLiteral("cancel"), [s] { s->ink().toggleEraser(); }, QStringLiteral("Eraser"),
        QStringLiteral("penEraserButton"), 6, this);
    row->addWidget(m_eraser);
    m_clear = circleButton(
        false, QStringLiteral("delete_outline"), [s] { s->ink().clearInk(); },
        QStringLiteral("Clear ink on this page"), QStringLiteral("penClearButton"), 6, this);
    row->addWidget(m_clear);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("penDoneButton"));
    done->setFlat(true);
    done->setCursor(Qt::PointingHandCursor);
    connect(done, &QAbstractButton::clicked, this, [s] { s->ink().finishPen(); });
    m_done = done;
    row->addWidget(done);
    refresh();
}

// Reads the whole pen state anew, so it can be called after any change and any number of times. It
// relies on m_tool, m_eraser and m_done being set.
void PenToolbar::refresh()
{
    const bool highlighter = m_state.ink().highlighter();
    m_tool->setIconName(highlighter ? QStringLiteral("brush") : QStringLiteral("edit"));
    m_tool->setToolTip(highlighter ? QStringLiteral("Highlighter") : QStringLiteral("Pen"));
    m_tool->setActive(highlighter);
    const bool erasing = m_state.ink().eraser();
    for (PenSwatch* swatch : std::as_const(m_swatches))
        swatch->setMarked(!erasing && swatch->color() == m_state.ink().penColor());
    // Widths are compared exactly, so a pen width that is not among the offered ones marks no
    // button. While erasing none is marked either, and the dots take the erasing colour instead of
    // the pen's.
    for (WidthButton* button : std::as_const(m_widths))
        button->setLook(!erasing && button->penWidth() == m_state.ink().penWidth(),
                        erasing ? kPenWidthErasing : m_state.ink().penColor());
    m_eraser->setActive(erasing);
    m_done->setVisible(!m_state.ink().currentPageHandwritten());
    // Hiding or showing "Done" changes the width the row asks for, so the bar is resized to fit
    // its visible buttons.
    adjustSize();
}

void PenToolbar::paintEvent(QPaintEvent*)
{
    // A white bar with fully rounded ends, raised above the page.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The inset leaves 3 below the bar, and the shadow, shifted down by 2, ends 1 above the
    // widget's lower edge.
    const QRectF bar = QRectF(rect()).adjusted(2, 1, -2, -3);
    // Half the height gives fully round ends up to a bar height of 56: a bar of 50 gets radius 25.
    // A taller one stays at 28 and has straight parts at its sides.
    const double radius = std::min(28.0, bar.height() / 2);
    painter.setBrush(QColor::fromRgba(kInkControlShadow));
    painter.drawRoundedRect(bar.translated(0, 2), radius, radius);
    painter.setBrush(QColor::fromRgba(kInkControlGround));
    painter.drawRoundedRect(bar, radius, radius);
}

// Makes only the header with the pin and close buttons. The closing refresh(false) therefore runs
// without a body and returns before it reaches m_eraser, which is still null. Both callbacks may
// be empty.
PenInspector::PenInspector(NotesEditorState& state, std::function<void()> onClose,
                           std::function<void()> onTogglePin, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kInkControlGround));
    setPalette(palette);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(iconText(u"gesture"), this);
    icon->setFont(iconFont(20));
    header->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Pen"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // The stretch gives the title all spare width, which pushes the pin and close buttons to the
    // right edge.
    header->addWidget(title, 1);
    m_pin = new IconButton(QStringLiteral("push_pin"), QStringLiteral("Pin"), this);
    m_pin->setObjectName(QStringLiteral("penInspectorPin"));
    connect(m_pin, &QAbstractButton::clicked, this, [tap = std::move(onTogglePin)] {
        if (tap)
            tap();
    });
    header->addWidget(m_pin);
    m_close = new IconButton(QStringLiteral("close"), QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("penInspectorClose"));
    connect(m_close, &QAbstractButton::clicked, this, [tap = std::move(onClose)] {
        if (tap)
            tap();
    });
    header->addWidget(m_close);
    outer->addLayout(header);
    refresh(false);
}

// Builds the body once; m_scroll doubles as the sign that it exists, so later calls return at
// once. The buttons act on the state just as the toolbar's do, so a choice made in either panel
// reaches the other through refresh().
void PenInspector::ensureBody()
{
    if (m_scroll)
        return;
    // The cast holds because the constructor installed a QVBoxLayout on this widget; changing the
    // outer layout there means changing this line.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the scroll area, which lets the hint at its end wrap instead
    // of forcing a wider panel.
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    NotesEditorState* s = &m_state;
    column->addWidget(new QLabel(QStringLiteral("Color"), body));
    auto* colours = new QHBoxLayout;
    colours->setSpacing(8);
    for (Argb color : EditorInk::penColors()) {
        auto* swatch = new PenSwatch(color, body);
        connect(swatch, &QAbstractButton::clicked, this,
                [s, color] { s->ink().setPenColor(color); });
        m_swatches.append(swatch);
        colours->addWidget(swatch);
    }
    colours->addStretch(1);
    column->addLayout(colours);
    column->addWidget(new QLabel(QStringLiteral("Width"), body));
    auto* widths = new QHBoxLayout;
    for (double width : EditorInk::penWidths()) {
        auto* button = new WidthButton(width, body);
        connect(button, &QAbstractButton::clicked, this,
                [s, width] { s->ink().setPenWidth(width); });
        m_widths.append(button);
        widths->addWidget(button);
    }
    widths->addStretch(1);
    column->addLayout(widths);
    auto* eraser = new QPushButton(QStringLiteral("Eraser"), body);
    eraser->setObjectName(QStringLiteral("penInspectorEraser"));
    connect(eraser, &QAbstractButton::clicked, this, [s] { s->ink().toggleEraser(); });
    m_eraser = eraser;
    column->addWidget(eraser);
    auto* clear = new QPushButton(QStringLiteral("Clear"), body);
    clear->setObjectName(QStringLiteral("penInspectorClear"));
    connect(clear, &QAbstractButton::clicked, this, [s] { s->ink().clearInk(); });
    m_clear = clear;
    column->addWidget(clear);
    auto* hint =
        new QLabel(QStringLiteral("Handwritten mode: write anywhere on the grid. Use the + "
                                  "button to add a textbox, or the toolbar to insert "
                                  "tables, images, graphs, etc."),
                   body);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
    // The scroll area takes ownership of the body here. QScrollArea needs the body's layout in
    // place before this call.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // Must stay last: with m_scroll set, refresh() goes on to the swatches, widths and m_eraser.
    // It brings in whatever was chosen before the body existed, and passes the remembered pin
    // state so that the header keeps its look.
    refresh(m_pinned);
}

// The body is made before the base class handles the event, so the first showing already carries
// the marks of the current state.
void PenInspector::showEvent(QShowEvent* event)
{
    ensureBody();
    QWidget::showEvent(event);
}

// Not const, since asking may build the body. This lets a caller reach the buttons of a panel that
// was never shown, where m_swatches would still be empty.
const QList<PenSwatch*>& PenInspector::swatches()
{
    ensureBody();
    return m_swatches;
}

const QList<WidthButton*>& PenInspector::widthButtons()
{
    ensureBody();
    return m_widths;
}

QAbstractButton* PenInspector::eraserButton()
{
    ensureBody();
    return m_eraser;
}

QAbstractButton* PenInspector::clearButton()
{
    ensureBody();
    return m_clear;
}

void PenInspector::refresh(bool pinned)
{
    // Kept even while there is no body, because ensureBody() hands it back to this method later.
    m_pinned = pinned;
    // m_pin is stored as a QAbstractButton but always created as an IconButton, which has the
    // setColor() needed here.
    auto* pin = static_cast<IconButton*>(m_pin);
    pin->setColor(pinned ? primaryOf(this) : QColor());
    pin->setToolTip(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
    // A dynamic property, so that the pin state can be read from the button itself.
    m_pin->setProperty("pinned", pinned);
    if (!m_scroll)
        return; // the pen's settings are shown when the body is made
    const bool erasing = m_state.ink().eraser();
    for (PenSwatch* swatch : std::as_const(m_swatches))
        swatch->setMarked(!erasing && swatch->color() == m_state.ink().penColor());
    for (WidthButton* button : std::as_const(m_widths))
        button->setLook(!erasing && button->penWidth() == m_state.ink().penWidth(),
                        erasing ? kPenWidthErasing : m_state.ink().penColor());
    m_eraser->setText(erasing ? QStringLiteral("Eraser on") : QStringLiteral("Eraser"));
}

// Makes all five buttons up front; refresh() later only changes their looks, roles and visibility.
// "Ask Mirel" gets an empty handler and is left alone by refresh().
InkActionColumn::InkActionColumn(NotesEditorState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("inkActionColumn"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    NotesEditorState* s = &m_state;
    m_askMirel = circleButton(
        false, QStringLiteral("chat"), [] {}, QStringLiteral("Ask Mirel"),
        QStringLiteral("askMirelFab"), 12, this);
    m_symbols = circleButton(
        false, QStringLiteral("functions"), [s] { s->symbols().toggle(); },
        QStringLiteral("Insert symbols / equation characters"), QStringLiteral("equationFab"), 12,
        this);
    // A tap must not take the caret from the text block the symbols go into.
    m_symbols->setFocusPolicy(Qt::NoFocus);
    m_handwriting = circleButton(
        false, QStringLiteral("gesture"), [s] { s->ink().toggleHandwritten(); },
        QStringLiteral("Switch to handwritten mode"), QStringLiteral("handwritingFab"), 12, this);
    m_pen = circleButton(
        false, QStringLiteral("edit"),
        [this, s] {
            // The role is read from the property at the time of the click, not from the page. The
            // tap thus does what the button showed at the last refresh(): add a textbox on a
            // handwritten page, switch pen mode otherwise.
            if (m_pen->property("addsTextbox").toBool())
                s->inserting().addTextbox();
            else
                s->ink().togglePenMode();
        },
        QStringLiteral("Pen / draw"), QStringLiteral("penFab"), 12, this);
    m_move = circleButton(
        false, QStringLiteral("open_with"), [s] { s->ink().toggleMoveInk(); },
        QStringLiteral("Move handwriting"), QStringLiteral("moveInkFab"), 12, this);
    column->addWidget(m_askMirel);
    column->addWidget(m_symbols);
    column->addWidget(m_handwriting);
    column->addWidget(m_pen);
    column->addWidget(m_move);
    refresh(false);
}

// Settles what each button shows for the current page. In compact reading the symbols, handwriting
// and move buttons are hidden, leaving the pen and "Ask Mirel".
void InkActionColumn::refresh(bool compactReading)
{
    const bool handwritten = m_state.ink().currentPageHandwritten();
    m_symbols->setVisible(!compactReading);
    m_symbols->setActive(m_state.symbols().shown());
    m_handwriting->setVisible(!compactReading);
    m_handwriting->setActive(handwritten);
    m_handwriting->setIconName(handwritten ? QStringLiteral("keyboard")
                                           : QStringLiteral("gesture"));
    m_handwriting->setToolTip(handwritten ? QStringLiteral("Switch to typed mode")
                                          : QStringLiteral("Switch to handwritten mode"));
    // Compact reading wins over the handwritten page: there the button stays "Pen / draw" and its
    // tap switches pen mode.
    const bool textbox = handwritten && !compactReading;
    m_pen->setProperty("addsTextbox", textbox);
    m_pen->setIconName(textbox ? QStringLiteral("add") : QStringLiteral("edit"));
    m_pen->setToolTip(textbox ? QStringLiteral("Add textbox") : QStringLiteral("Pen / draw"));
    // The object name follows the role, so a lookup by "penFab" finds nothing while the button
    // adds textboxes.
    m_pen->setObjectName(textbox ? QStringLiteral("addTextboxFab") : QStringLiteral("penFab"));
    // Adding a textbox is a single action and not a mode, so in that role the button is never
    // shown as active.
    m_pen->setActive(!textbox && m_state.ink().penMode());
    m_move->setVisible(!compactReading && m_state.ink().currentPageHasInk());
    m_move->setActive(m_state.ink().moveInk());
    // Hidden buttons take no room in the layout, so the column is resized to fit those left
    // visible.
    adjustSize();
}

} // namespace tavora::notes
