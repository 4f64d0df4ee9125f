/*
 * Builds a card of symbol buttons from a fixed table of code points, and a frame by which it can
 * be dragged. symbolCategories() turns the table into strings once; the SymbolPalette constructor
 * makes one chip per group, and a chip's click goes through showCategory() to buildKeys(), which
 * replaces the keys. A key's click hands its symbol to the insert callback, so the palette knows
 * nothing of the text that receives it. DraggableSymbolPalette puts a grip above the card and
 * reports its movements as deltas without moving itself; two free functions compute positions from
 * the size of the area.
 */
#include "symbol_palette.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <initializer_list>

#include "panels_look.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes {

namespace {

struct CategoryCodes {
    QString name;
    // An initializer_list only refers to its array, which here lives as long as the table, so
    // makeCategories() copies the codes into strings before it returns.
    std::initializer_list<char16_t> codes;
};

// Code points rather than glyphs: several of them look alike.
QList<SymbolCategory> makeCategories()
{
    // Row order is display order, and the first row is the group a new palette opens with. Names
    // must differ, since chips are stored and looked up by name. Similar shapes can be separate
    // keys: Greek mu is 0x03BC and the micro sign is 0x00B5. A code has to fit one char16_t, as
    // each becomes a string of a single QChar.
    const CategoryCodes table[] = {
        {QStringLiteral("Greek"),
         {0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8, 0x03B9, 0x03BA, 0x03BB,
          0x03BC, 0x03BD, 0x03BE, 0x03C0, 0x03C1, 0x03C3, 0x03C4, 0x03C6, 0x03C7, 0x03C8, 0x03C9,
          0x0393, 0x0394, 0x0398, 0x039B, 0x039E, 0x03A0, 0x03A3, 0x03A6, 0x03A8, 0x03A9}},
        {QStringLiteral("Math"),
         {0x002B, 0x2212, 0x00D7, 0x00F7, 0x00B1, 0x2213, 0x22C5, 0x2217, 0x221A, 0x221B,
          0x221C, 0x221E, 0x2211, 0x220F, 0x222B, 0x222C, 0x222E, 0x2202, 0x2207, 0x00B0,
          0x2032, 0x2033, 0x0025, 0x2030, 0x03C0, 0x212F, 0x210F, 0x221D, 0x2205, 0x2206}},
        {QStringLiteral("Relations"),
         {0x003D, 0x2260, 0x2248, 0x2261, 0x2264, 0x2265, 0x003C, 0x003E, 0x226A,
          0x226B, 0x221D, 0x2192, 0x2190, 0x2194, 0x21D2, 0x21D0, 0x21D4, 0x2191,
          0x2193, 0x21A6, 0x2208, 0x2209, 0x2282, 0x2283, 0x2286, 0x2287, 0x222A,
          0x2229, 0x2200, 0x2203, 0x2204, 0x00AC, 0x2234, 0x2235}},
        {QStringLiteral("Sets/Logic"),
         {0x211D, 0x2115, 0x2124, 0x211A, 0x2102, 0x2205, 0x2208, 0x2209,
          0x2282, 0x2286, 0x222A, 0x2229, 0x2227, 0x2228, 0x00AC, 0x2295,
          0x2297, 0x2200, 0x2203, 0x22A4, 0x22A5, 0x22A2, 0x22A8}},
        {QStringLiteral("Sci/Units"),
         {0x00B0, 0x2103, 0x2109, 0x00C5, 0x00B5, 0x03A9, 0x00B7, 0x00D7, 0x2070, 0x00B9, 0x00B2,
          0x00B3, 0x2074, 0x2075, 0x2076, 0x2077, 0x2078, 0x2079, 0x207F, 0x2080, 0x2081, 0x2082,
          0x2083, 0x2084, 0x208A, 0x208B, 0x00BD, 0x2153, 0x00BC, 0x00BE, 0x2030, 0x2113}},
        {QStringLiteral("Arrows"), {0x2192, 0x2190, 0x2191, 0x2193, 0x2194, 0x2195, 0x21D2, 0x21D0,
                                    0x21D1, 0x21D3, 0x21D4, 0x21A6, 0x21AA, 0x21A9, 0x27F6, 0x27F5,
                                    0x27F7, 0x279C, 0x27A4, 0x21BA, 0x21BB, 0x2934, 0x2935}},
        {QStringLiteral("Misc"),
         {0x2022, 0x25E6, 0x2023, 0x00B7, 0x2013, 0x2014, 0x2026, 0x201C, 0x201D,
          0x2018, 0x2019, 0x00AB, 0x00BB, 0x00A9, 0x00AE, 0x2122, 0x00A7, 0x00B6,
          0x2020, 0x2021, 0x2605, 0x2606, 0x2713, 0x2717, 0x2610, 0x2611, 0x2192}},
    };
    QList<SymbolCategory> categories;
    for (const CategoryCodes& row : table) {
        SymbolCategory category{row.name, {}};
        for (char16_t code : row.codes)
            category.symbols << QString(QChar(code));
        categories << category;
    }
    return categories;
}

constexpr int kPad = 12;

// The grey bar in the middle of the grip.
class GripBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(symbolGripBarColor());
        // Centred in the grip: at 340 by 22 the bar starts at (150, 9). Dividing by 2.0 keeps the
        // half pixel of an odd size.
        const QRectF bar((width() - 40) / 2.0, (height() - 4) / 2.0, 40, 4);
        p.drawRoundedRect(bar, 2, 2);
    }
};

} // namespace

const QList<SymbolCategory>& symbolCategories()
{
    // Built on the first call and kept until the program ends, so references and iterators into
    // the list stay valid between calls.
    static const QList<SymbolCategory> categories = makeCategories();
    return categories;
}

QPoint symbolPaletteDefaultPosition(int areaWidth, int areaHeight, int keyboardInset)
{
    // 170 is half of SymbolPalette::kWidth and 348 is that width plus the margin of 8, so a new
    // width must be carried over here. The outer max is applied last, which is why the left bound
    // wins: an area 300 wide gives min(-20, -48) = -48, raised to 8.
    const int left = std::max(8, std::min(areaWidth / 2 - 170, areaWidth - 348));
    const int top = std::max(8, std::min(areaHeight - 372 - keyboardInset, areaHeight - 120));
    return {left, top};
}

QPoint clampSymbolPaletteDrag(QPoint position, int areaWidth, int areaHeight)
{
    // The inner max keeps the upper limit from falling below 0, because std::clamp is undefined
    // when its limits are reversed. An area 40 wide thus allows only x = 0.
    return {std::clamp(position.x(), 0, std::max(0, areaWidth - 60)),
            std::clamp(position.y(), 0, std::max(0, areaHeight - 60))};
}

SymbolPalette::SymbolPalette(std::function<void(const QString&)> onInsert,
                             std::function<void()> onClose, QWidget* parent)
    : QFrame(parent), m_onInsert(std::move(onInsert)), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("symbolPalette"));
    styleSymbolCard(this);
    setFixedWidth(kWidth);
    setMaximumHeight(kMaxHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPad, 10, kPad, kPad);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* sign = new QLabel(this);
    sign->setFont(iconFont(20));
    sign->setText(iconText(u"functions"));
    styleSymbolSign(sign);
    header->addWidget(sign);
    auto* title = new QLabel(QStringLiteral("Insert symbol"), this);
    styleSymbolTitle(title);
    header->addWidget(title, 1);
    auto* close = new IconButton(QStringLiteral("close"), QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("symbolPaletteClose"));
    close->setGlyphSize(16);
    close->setFixedSize(26, 26);
    close->setColor(symbolCloseColor());
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a palette made without a close callback
        // ignores the click.
        if (m_onClose)
            m_onClose();
    });
    m_close = close;
    header->addWidget(close);
    column->addLayout(header);

    // The chips scroll sideways in one row.
    auto* chipScroll = new QScrollArea(this);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar under the chips: the wheel moves them sideways (see eventFilter).
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFocusPolicy(Qt::NoFocus);
    styleSymbolScroll(chipScroll);
    auto* chipRow = new QWidget(chipScroll);
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    for (const SymbolCategory& category : symbolCategories()) {
        auto* chip = new QToolButton(chipRow);
        chip->setText(category.name);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setCursor(Qt::PointingHandCursor);
        const QString name = category.name;
        connect(chip, &QAbstractButton::clicked, this, [this, name] { showCategory(name); });
        chips->addWidget(chip);
        m_chips.insert(category.name, chip);
    }
    // Takes up the spare width, so the chips stay together at the left when the row is wider than
    // they need.
    chips->addStretch(1);
    chipScroll->setWidget(chipRow);
    // Has to follow the loop: the size hint covers the chips only once they are in the layout.
    chipScroll->setFixedHeight(chipRow->sizeHint().height());
    // The filter sits on the viewport because a wheel event that a chip does not handle travels up
    // through the row to it.
    chipScroll->viewport()->installEventFilter(this);
    m_chipScroll = chipScroll;
    column->addWidget(chipScroll);

    // The keys flow into lines and scroll when they do not fit.
    auto* keyScroll = new QScrollArea(this);
    keyScroll->setFrameShape(QFrame::NoFrame);
    keyScroll->setWidgetResizable(true);
    keyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keyScroll->setFocusPolicy(Qt::NoFocus);
    styleSymbolScroll(keyScroll);
    m_keyArea = new QWidget(keyScroll);
    m_keyArea->setObjectName(QStringLiteral("symbolKeys"));
    m_grid = new QGridLayout(m_keyArea);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kKeyGap);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    keyScroll->setWidget(m_keyArea);
    column->addWidget(keyScroll, 1);

    // Comes last because it needs the chips, the key area and the grid: without its chip the name
    // would be rejected, and without the grid there would be nowhere to put the keys.
    showCategory(symbolCategories().front().name);
}

bool SymbolPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (m_chipScroll && watched == m_chipScroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar* bar = m_chipScroll->horizontalScrollBar();
        // A sideways delta is preferred and a vertical one is the fallback. A wheel step of -120
        // moves the row 60 to the right, and setValue() stops at the ends of the bar's range.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        // Consumed even at either end of the row, so the scroll area does not handle the same
        // wheel step again.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void SymbolPalette::showCategory(const QString& name)
{
    // An unknown name leaves the current group and its keys as they are.
    if (!m_chips.contains(name))
        return;
    m_category = name;
    // Each chip is restyled, so the one chosen before loses its mark without being remembered. The
    // hash order does not matter, as the layout holds the display order.
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        styleSymbolChip(it.value(), it.key() == m_category);
    buildKeys();
}

void SymbolPalette::buildKeys()
{
    // The old keys are destroyed at once, which also takes them out of the grid. Pointers taken
    // from keys() before a switch are then dangling, and an insert callback must not switch the
    // group while its key is still handling the click.
    qDeleteAll(m_keys);
    m_keys.clear();
    const auto found = std::find_if(symbolCategories().begin(), symbolCategories().end(),
                                    [&](const SymbolCategory& c) { return c.name == m_category; });
    if (found == symbolCategories().end())
        return;
    // The width left between the card's side margins is 340 - 24 = 316. A line of n keys has n - 1
    // gaps, so one gap is added before dividing: (316 + 6) / (38 + 6) gives 7 keys.
    const int inner = kWidth - 2 * kPad;
    const int perLine = std::max(1, (inner + kKeyGap) / (kKeySize + kKeyGap));
    int index = 0;
    for (const QString& symbol : found->symbols) {
        auto* key = new QToolButton(m_keyArea);
        key->setText(symbol);
        key->setFixedSize(kKeySize, kKeySize);
        key->setFocusPolicy(Qt::NoFocus);
        key->setCursor(Qt::PointingHandCursor);
        styleSymbolKey(key);
        connect(key, &QAbstractButton::clicked, this, [this, symbol] {
            if (m_onInsert)
                m_onInsert(symbol);
        });
        // Fills line by line: with 7 per line, index 33 lands in row 4, column 5.
        m_grid->addWidget(key, index / perLine, index % perLine);
        m_keys << key;
        ++index;
    }
}

DraggableSymbolPalette::DraggableSymbolPalette(std::function<void(const QString&)> onInsert,
                                               std::function<void()> onClose,
                                               std::function<void(QPoint)> onDragged,
                                               QWidget* parent)
    : QWidget(parent), m_onDragged(std::move(onDragged))
{
    setObjectName(QStringLiteral("symbolPaletteFrame"));
    setFixedWidth(SymbolPalette::kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_grip = new GripBar(this);
    m_grip->setObjectName(QStringLiteral("symbolPaletteGrip"));
    styleSymbolGrip(m_grip);
    m_grip->setFixedHeight(kGripHeight);
    m_grip->setCursor(Qt::SizeAllCursor);
    // The grip has no mouse handling of its own; its events are turned into drags in
    // eventFilter().
    m_grip->installEventFilter(this);
    column->addWidget(m_grip);
    m_palette = new SymbolPalette(std::move(onInsert), std::move(onClose), this);
    column->addWidget(m_palette);
}

bool DraggableSymbolPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_grip)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press of another button is consumed too, but starts no drag.
        if (mouse->button() == Qt::LeftButton)
            m_dragFrom = mouse->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragFrom)
            break;
        // Global coordinates, because the grip may move along with the palette during the drag,
        // which would shift positions measured relative to it.
        const QPoint at = mouse->globalPosition().toPoint();
        const QPoint delta = at - *m_dragFrom;
        // Moving the start along makes each delta a step since the last move, not since the press:
        // from x 400 to 410 and then 425 the callback gets 10 and 15.
        m_dragFrom = at;
        if (m_onDragged && !delta.isNull())
            m_onDragged(delta);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Later moves find no start point and go to the base class until the next left press.
        m_dragFrom.reset();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavora::notes
