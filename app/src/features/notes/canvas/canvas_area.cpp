/*
 * Shows one page as a scrolling sheet: a title row, a column of block views and a write-on area
 * below, with ink input and ink drawing laid over the whole sheet. A new state enters through
 * refresh(), which keeps the block chromes that still fit, builds those near the view and leaves a
 * null entry and a spacer for the rest. Scrolling, a timer started after painting, or a request by
 * block id fills these gaps later, and the scroll bar is then corrected so the visible blocks stay
 * put. In flow layout the page's nodes, m_chromes and the items of m_flow share one index, so they
 * must change together. User actions leave through the callbacks, and relayout() measures and
 * sizes everything.
 */
#include "canvas_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "../notes_look.h"
#include "block_chrome.h"
#include "block_renderer.h"
#include "canvas_geometry.h"
#include "ink_gestures.h"
#include "ink_layer.h"
#include "reminder_block_view.h"
#include "simple_block_views.h"
#include "src/features/notes/blocks/block_kind.h"
#include "src/features/notes/blocks/table/table_kind.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "text_block_view.h"

namespace tavora::notes::canvas {

namespace {

// Views built in one turn of the event loop after the first paint: well inside a frame.
constexpr qint64 kSliceMs = 6;
// The rows built with the view when it is shown smaller (or not yet laid out); beyond the
// first screen a quarter of the view more on each side, so that a short scroll meets built
// blocks.
constexpr int kMinWantedRows = 800;

// The height a block's view will roughly take at `width`, from its text: the scroll bar is
// about right before the view exists.
int estimatedHeight(const BlockNode& node, int width)
{
    // A node without content, or whose content has no kind, is measured as empty text instead of
    // being refused.
    const BlockContent* content = node.content.get();
    const BlockKind* kind = content ? content->kind() : nullptr;
    const QString text = kind ? kind->plainText(*content) : QString();
    const TextContent* textContent = TextContent::of(node);
    // The clamps keep an extreme stored size or spacing from giving a useless estimate; a block
    // that is not text is measured as 12 points at 1.4.
    const double points = textContent ? std::clamp(textContent->fontSize, 6.0, 96.0) : 12.0;
    const double spacing = textContent ? std::clamp(textContent->lineHeight, 1.0, 3.0) : 1.4;
    // Points become pixels at 96 per inch. At 12 points and a spacing of 1.5 a line is 12 * 4/3 *
    // 1.5 = 24 pixels; at width 744 a line holds 744 / (12 * 0.62) = 100 characters, so 250
    // characters take 3 lines and the block 3 * 24 + 12 = 84.
    const double line = points * 4.0 / 3.0 * spacing;
    const double perLine = std::max(1.0, double(std::max(width, 80)) / (points * 0.62));
    // Each paragraph is rounded up by itself, and an empty one still takes a line.
    double lines = 0;
    for (const QStringView paragraph : QStringView(text).split(u'\n'))
        lines += std::max(1.0, std::ceil(double(paragraph.size()) / perLine));
    // Blocks that are not text get more room for their own frame: with no text at all the result
    // is 22.4 + 48, cut to 70.
    const int extra = textContent ? 12 : 48;
    return int(std::clamp(lines * line + extra, 24.0, 2000.0));
}

} // namespace

// The sheet of paper; a press that no block took is a tap on the empty page.
class SheetWidget : public QWidget {
public:
    using QWidget::QWidget;
    QRgb background = kSheetColor;
    bool compact = false;
    // Set from the page on each refresh; off for handwritten pages, where a press on the paper
    // must not start text.
    bool takesEmptyTaps = true;
    bool gridPaper = false; // handwritten pages are squared
    std::function<void()> onEmptyTap;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintSheet(painter, QRectF(rect()), background, compact);
        if (!gridPaper)
            return;
        // Crisp one-pixel lines, not smeared over two.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor::fromRgba(kGridPaperLine), 1));
        constexpr int kStep = 24;
        // Lines start one step in, so none lies on the sheet's left or top edge: a sheet 100 wide
        // gets them at 24, 48, 72 and 96.
        for (int x = kStep; x < width(); x += kStep)
            painter.drawLine(x, 0, x, height());
        for (int y = kStep; y < height(); y += kStep)
            painter.drawLine(0, y, width(), y);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Other buttons, and presses on a page that takes no taps, go on to the base class, which
        // by default leaves them to the parent widget.
        if (takesEmptyTaps && event->button() == Qt::LeftButton && onEmptyTap) {
            event->accept();
            onEmptyTap();
            return;
        }
        QWidget::mousePressEvent(event);
    }
};

// The background around the sheet.
class CanvasBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgba(kCanvasBackground));
    }
};

// The reading-mode and handles chips of the title row.
class CanvasChip : public QAbstractButton {
public:
    // An empty icon name is allowed: the chip then has a fixed size and paints the letter R
    // instead of an icon.
    CanvasChip(QString icon, QWidget* parent) : QAbstractButton(parent), m_icon(std::move(icon))
    {
        setCursor(Qt::PointingHandCursor);
    }
    void setOn(bool on)
    {
        m_on = on;
        update();
    }
    bool isOn() const { return m_on; }
    void setIconName(QString icon)
    {
        m_icon = std::move(icon);
        update();
    }
    void setLabel(QString label)
    {
        // A new size hint asks the parents to lay out again, and every layout sets the label.
        if (label == m_label)
            return;
        m_label = std::move(label);
        updateGeometry();
        update();
    }
    QString label() const { return m_label; }
    QSize sizeHint() const override
    {
        if (m_icon.isEmpty())
            return QSize(34, 30);
        QFont f = font();
        f.setWeight(QFont::DemiBold);
        // The 6 is the gap between icon and label, so that the text begins at 12 + 18 + 6 = 36,
        // where paintEvent draws it. Without a label the chip shrinks to 42 pixels. The two
        // methods must change together.
        const int text = m_label.isEmpty() ? 0 : QFontMetrics(f).horizontalAdvance(m_label) + 6;
        return QSize(12 + 18 + text + 12, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintChip(painter, QRectF(rect()), m_on);
        if (m_icon.isEmpty()) {
            QFont f = font();
            f.setWeight(QFont::ExtraBold);
            painter.setFont(f);
            painter.setPen(QColor::fromRgba(m_on ? kChipOnText : kChipOffIcon));
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("R"));
            return;
        }
        painter.setFont(iconFont(18));
        painter.setPen(QColor::fromRgba(m_on ? kChipOnIcon : kChipOffIcon));
        painter.drawText(QRect(12, 0, 18, height()), Qt::AlignCenter, iconText(m_icon));
        if (!m_label.isEmpty()) {
            QFont f = font();
            f.setWeight(QFont::DemiBold);
            painter.setFont(f);
            painter.setPen(QColor::fromRgba(m_on ? kChipOnText : kChipOffText));
            painter.drawText(QRect(36, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft,
                             m_label);
        }
    }

private:
    QString m_icon;
    QString m_label;
    bool m_on = false;
};

// The area below the last block: a tap there writes on.
class TrailingWriteZone : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onTap;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepted even when no callback is set. An ignored press would go on to the sheet below,
        // whose empty tap ends in the same callback, and one press would count twice.
        event->accept();
        if (onTap)
            onTap();
    }
};

// Builds the fixed frame only; there are no block views until the first refresh(). Callbacks are
// tested at the time of each call, so the owner may leave out those it does not need.
CanvasArea::CanvasArea(CanvasController* controller, CanvasCallbacks callbacks, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("canvasArea"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("canvasScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The host does not follow the viewport by itself; relayout() gives it a fixed size from the
    // measured sheet.
    m_scroll->setWidgetResizable(false);
    outer->addWidget(m_scroll);

    m_host = new CanvasBackdrop;
    m_scroll->setWidget(m_host);
    // The viewport is watched for resizes and the host for its paints, which start the building of
    // waiting blocks.
    m_scroll->viewport()->installEventFilter(this);
    m_host->installEventFilter(this);
    m_buildTimer = new QTimer(this);
    m_buildTimer->setSingleShot(true);
    // With no interval the timer fires once the waiting events are handled, and being single shot
    // it must be started again by buildSlice() while gaps remain.
    m_buildTimer->setInterval(0);
    connect(m_buildTimer, &QTimer::timeout, this, &CanvasArea::buildSlice);
    // relayout() resizes the host and settleBuilt() sets the bar, and both can change its value.
    // Building from here at such a moment would enter the layout code a second time.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Not while the canvas itself moves the bar.
        if (!m_settling && !m_inRelayout)
            buildNearView();
    });

    m_sheet = new SheetWidget(m_host);
    m_sheet->setObjectName(QStringLiteral("canvasSheet"));
    m_sheet->onEmptyTap = [this] {
        if (m_callbacks.onTapEmptyArea)
            m_callbacks.onTapEmptyArea();
    };
    m_column = new QVBoxLayout(m_sheet);
    m_column->setSpacing(0);

    m_titleRow = new QWidget(m_sheet);
    auto* row = new QHBoxLayout(m_titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), m_titleRow);
    m_back->setObjectName(QStringLiteral("pageBackButton"));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onBack)
            m_callbacks.onBack();
    });
    row->addWidget(m_back);
    m_title = new QLineEdit(m_titleRow);
    m_title->setObjectName(QStringLiteral("pageTitleField"));
    m_title->setFrame(false);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(16);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_title->setTextMargins(0, 0, 0, 0);
    m_title->setPlaceholderText(QStringLiteral("Untitled"));
    styleTitleField(m_title);
    // textEdited comes from typing and not from setText(), so a title set by a refresh is not
    // reported back as an edit. The typed text is noted before the callback, so a refresh caused
    // by it finds the title unchanged.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_lastTitle = text;
        if (m_callbacks.onTitleChanged)
            m_callbacks.onTitleChanged(text);
    });
    row->addWidget(m_title, 1);
    // The empty icon name selects the painted letter.
    m_readingChip = new CanvasChip(QString(), m_titleRow);
    m_readingChip->setObjectName(QStringLiteral("readingModeChip"));
    connect(m_readingChip, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onToggleReadingMode)
            m_callbacks.onToggleReadingMode();
    });
    row->addWidget(m_readingChip);
    row->addSpacing(8);
    m_handlesChip = new CanvasChip(QStringLiteral("drag_indicator"), m_titleRow);
    m_handlesChip->setObjectName(QStringLiteral("handlesChip"));
    connect(m_handlesChip, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onToggleBlockHandles)
            m_callbacks.onToggleBlockHandles();
    });
    row->addWidget(m_handlesChip);
    m_column->addWidget(m_titleRow);
    m_column->addSpacing(18);

    m_blocks = new QWidget(m_sheet);
    m_blocks->setObjectName(QStringLiteral("canvasBlocks"));
    m_flow = new QVBoxLayout(m_blocks);
    m_flow->setContentsMargins(0, 0, 0, 0);
    // The spacers that stand for unbuilt blocks add this spacing to their own height, so read it
    // from the layout instead of repeating the number.
    m_flow->setSpacing(2);
    m_column->addWidget(m_blocks);

    auto* trailing = new TrailingWriteZone(m_sheet);
    trailing->setObjectName(QStringLiteral("trailingWriteZone"));
    trailing->setMinimumHeight(240);
    trailing->setCursor(Qt::IBeamCursor);
    trailing->onTap = [this] {
        if (m_callbacks.onTapEmptyArea)
            m_callbacks.onTapEmptyArea();
    };
    m_trailing = trailing;
    m_column->addWidget(m_trailing);
    // Takes up the height left over when the contents are shorter than the sheet's minimum height.
    m_column->addStretch(1);
    // Layout requests from the sheet and the column of blocks lead to a relayout() through
    // eventFilter().
    m_sheet->installEventFilter(this);
    m_blocks->installEventFilter(this);

    // The repaint hook reads m_inkSurface only when it is called, which is why it can be set here
    // although the surface is created a few lines below. Nothing may ask for a repaint in between.
    m_ink = std::make_unique<InkGestures>(InkGestures::Hooks{
        .repaint = [this] { m_inkSurface->update(); },
        .inkChanged =
            [this] {
                if (m_callbacks.onInkChanged)
                    m_callbacks.onInkChanged();
            },
        .scrollByDrag = [this](double deltaY) { scrollByDrag(deltaY); },
    });
    m_inkInput = new InkInput(*m_ink, m_sheet);
    m_inkSurface = new InkSurface(*m_ink, m_sheet);

    // The canvas also works without a controller; it then has no scroll target to follow.
    if (m_controller)
        connect(m_controller, &CanvasController::targetChanged, this, [this] {
            // After the next layout pass, so that a block just built has its place.
            QTimer::singleShot(0, this, &CanvasArea::scrollToTarget);
        });
}

CanvasArea::~CanvasArea()
{
    // Child widgets are destroyed by the base class after this object's members are gone, so this
    // is the last point at which the text views can be reached through m_chromes.
    for (BlockChrome* chrome : std::as_const(m_chromes))
        if (chrome)
            if (auto* text = qobject_cast<TextBlockView*>(chrome->view()))
                text->detach();
    // They hold the gestures, which go before the child widgets would.
    delete m_inkInput;
    delete m_inkSurface;
}

QAbstractButton* CanvasArea::handlesChip() const
{
    return m_handlesChip;
}

QAbstractButton* CanvasArea::readingChip() const
{
    return m_readingChip;
}

// Gaps are left out, so a position in this list is not a block's index in the page once something
// is still waiting.
QList<BlockChrome*> CanvasArea::chromes() const
{
    QList<BlockChrome*> built;
    built.reserve(m_chromes.size());
    for (BlockChrome* chrome : m_chromes)
        if (chrome)
            built.append(chrome);
    return built;
}

// Only looks: unlike chromeFor(), it does not build the block.
bool CanvasArea::isBuilt(const QString& blockId) const
{
    const int i = indexOf(blockId);
    return i >= 0 && i < m_chromes.size() && m_chromes[i];
}

bool CanvasArea::buildingPending() const
{
    // A null entry is a block shown only as a gap; an empty list therefore counts as finished.
    return m_chromes.contains(nullptr);
}

BlockChrome* CanvasArea::chromeFor(const QString& blockId)
{
    // Asking for a chrome may create it and run a whole relayout; use isBuilt() where that is not
    // wanted.
    return ensureBuilt(blockId);
}

TextBlockView* CanvasArea::textViewFor(const QString& blockId)
{
    BlockChrome* chrome = chromeFor(blockId);
    // Null both for an id that is not on the page and for a block whose view is not a text view.
    return chrome ? qobject_cast<TextBlockView*>(chrome->view()) : nullptr;
}

// Searches from the start and gives the first match, or -1 without a page. Indexes shift when
// blocks move, so callers look them up when needed and store the id instead.
int CanvasArea::indexOf(const QString& blockId) const
{
    if (!m_state.page)
        return -1;
    const auto& nodes = m_state.page->nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == blockId)
            return int(i);
    return -1;
}

// Joins the text settings that need a new view when they change; rebuildBlocks() and
// refreshBlocks() compare the result with the key stored at building. A font size going from 12 to
// 14 changes the key and the block is built anew, while a change of its words alone does not.
// Blocks that are not text share the empty key.
QString CanvasArea::styleKey(const BlockNode& block) const
{
    const TextContent* text = TextContent::of(block);
    if (!text)
        return QString();
    // A colour that is not set gives an empty field, which differs from a set colour of value 0.
    auto opt = [](const std::optional<Argb>& c) { return c ? QString::number(*c) : QString(); };
    return QStringList{QString::number(text->fontSize),
                       QString::number(int(text->blockType)),
                       QString::number(text->headingLevel),
                       QString::number(text->lineHeight),
                       text->linkPageId.value_or(QString()),
                       opt(text->background),
                       opt(text->accentColor),
                       text->isReminder ? QStringLiteral("r") : QString(),
                       QString::number(int(text->align))}
        .join(QLatin1Char('|'));
}

void CanvasArea::refresh(const CanvasState& state)
{
    // Dropping a block's views moves the keyboard, whose handlers can report a change that
    // refreshes again: that refresh waits for this one.
    if (m_refreshing) {
        // Only the latest state is kept, since each state describes the whole page.
        m_pendingRefresh = state;
        return;
    }
    m_refreshing = true;
    refreshNow(state);
    m_refreshing = false;
    if (m_pendingRefresh) {
        // The slot is emptied before the next pass starts, so that a request made during that pass
        // can be stored again.
        const CanvasState next = *std::exchange(m_pendingRefresh, std::nullopt);
        refresh(next);
    }
}

// Order matters here: the ink gets its page first, old chromes go before new ones are matched, and
// relayout() comes last because it measures what rebuildBlocks() has put into the column.
void CanvasArea::refreshNow(const CanvasState& state)
{
    const bool otherPage = !m_state.page || !state.page || state.page->id != m_pageId;
    m_state = state;
    DocumentPageData* page = m_state.page;
    // Done before the check for null, so that the ink lets go of the former page as well when
    // there is no new one.
    m_ink->setPage(page);
    m_ink->setTools(m_state.ink);
    if (!page) {
        syncInk();
        for (BlockChrome* chrome : std::as_const(m_chromes))
            if (chrome)
                dropChrome(chrome);
        m_chromes.clear();
        m_buildTimer->stop();
        return;
    }
    // The field is written only when the page or its title differs from what was last seen, and
    // only if the text differs too: setText() would move the cursor while the user types.
    if (otherPage || page->title != m_lastTitle) {
        if (m_title->text() != page->title)
            m_title->setText(page->title);
        m_lastTitle = page->title;
    }
    m_pageId = page->id;
    // A switch between flow and free layout builds every block anew.
    if (m_lastFreeLayout && *m_lastFreeLayout != page->freeLayout) {
        for (BlockChrome* chrome : std::as_const(m_chromes))
            if (chrome)
                dropChrome(chrome);
        m_chromes.clear();
    }
    m_lastFreeLayout = page->freeLayout;

    // Needs both a parent page to return to and a callback that does it.
    m_back->setVisible(page->parentPageId.has_value() && bool(m_callbacks.onBack));
    m_readingChip->setVisible(bool(m_callbacks.onToggleReadingMode));
    m_readingChip->setOn(m_state.readingMode);
    m_readingChip->setToolTip(m_state.readingMode ? QStringLiteral("Reading mode — tap to edit")
                                                  : QStringLiteral("Switch to reading mode"));
    m_handlesChip->setVisible(!m_state.readingMode);
    m_handlesChip->setOn(m_state.showBlockHandles);
    m_handlesChip->setToolTip(m_state.showBlockHandles ? QStringLiteral("Hide block drag handles")
                                                       : QStringLiteral("Show block drag handles"));
    m_sheet->background = page->backgroundColor.value_or(kSheetColor);
    m_sheet->takesEmptyTaps = !page->handwritten;
    if (m_sheet->gridPaper != page->handwritten) {
        m_sheet->gridPaper = page->handwritten;
        m_sheet->update();
    }
    m_trailing->setVisible(!m_state.readingMode && !page->freeLayout && !page->handwritten);
    rebuildBlocks();
    relayout();
}

void CanvasArea::dropChrome(BlockChrome* chrome)
{
    if (auto* text = qobject_cast<TextBlockView*>(chrome->view()))
        text->detach();
    // The keys are stored by pointer, so the entry must go with its chrome; a later chrome could
    // be given the same address and be matched against an old key.
    m_styleKeys.remove(chrome);
    // Hiding a block with the keyboard would hand the keyboard to the next one.
    if (QWidget* focused = QApplication::focusWidget(); focused && chrome->isAncestorOf(focused))
        focused->clearFocus();
    chrome->hide();
    // Losing its parent takes the chrome out of the column's layout at once, although the object
    // itself lives on until the event loop deletes it.
    chrome->setParent(nullptr);
    // Later: the chrome may be the sender of the event that led here.
    chrome->deleteLater();
}

// Matches every node with an old chrome or decides whether to build one, then drops the chromes
// nobody claimed and fills the column again in page order. Needs a page, and must run under
// m_refreshing, because dropping a chrome can move the keyboard and call back into refresh().
void CanvasArea::rebuildBlocks()
{
    DocumentPageData& page = *m_state.page;
    const auto mode = page.freeLayout ? BlockChrome::Mode::free : BlockChrome::Mode::flow;
    // Free pages place every block by hand and stay small: all are built.
    const bool lazy = mode == BlockChrome::Mode::flow;
    // The first screen paints sooner without the rows beyond it.
    const auto [wantedTop, wantedBottom] = wantedRows(false);
    const SheetGeometry sheet = sheetGeometry(m_scroll->viewport()->width());
    // Qt gives a child widget a width of 100 until a layout has placed it; up to that value the
    // width is worked out from the sheet instead.
    const int width =
        m_blocks->width() > 100 ? m_blocks->width() : int(sheet.width - 2 * sheet.padding);
    // Remembers the ids with a view even if their chrome no longer fits, as for a block whose font
    // size has changed.
    QSet<QString> hadView;
    QList<BlockChrome*> old;
    for (BlockChrome* chrome : std::as_const(m_chromes))
        if (chrome) {
            old.append(chrome);
            hadView.insert(chrome->blockId());
        }
    QList<BlockChrome*> kept;
    QList<int> gaps; // estimated heights, for the blocks left waiting
    // Adds up the blocks' heights, real where a chrome is kept and estimated elsewhere, to tell
    // which blocks fall into the wanted rows. With rows 1000 to 1800 wanted, a block at 950 with
    // height 84 reaches 1034 and is built, while one starting at 1800 waits.
    int y = 0;
    for (std::size_t i = 0; i < page.nodes.size(); ++i) {
        BlockNode& node = page.nodes[i];
        BlockChrome* found = nullptr;
        for (BlockChrome* chrome : std::as_const(old)) {
            // The id alone is not enough: a chrome stays tied to the content object it was built
            // for, so a node that got a new content object needs a new chrome.
            if (chrome->blockId() == node.id && chrome->content() == node.content.get() &&
                chrome->mode() == mode && m_styleKeys.value(chrome) == styleKey(node)) {
                found = chrome;
                break;
            }
        }
        int height = 0;
        if (found) {
            // A claimed chrome leaves the list, so no two nodes can share it and what remains is
            // to be dropped.
            old.removeOne(found);
            height = found->height();
        } else {
            height = estimatedHeight(node, width);
            // A block that had a view keeps one, so that its caret and focus stay in place.
            if (!lazy || hadView.contains(node.id) || (y + height >= wantedTop && y < wantedBottom))
                found = makeChrome(node, int(i));
        }
        // One entry for each node, null for a gap, keeps the indexes of m_chromes and the page
        // equal.
        kept.append(found);
        gaps.append(found ? 0 : height);
        y += height + m_flow->spacing();
    }
    for (BlockChrome* chrome : std::as_const(old))
        dropChrome(chrome);
    m_chromes = kept;
    // Notes the width the gaps were estimated for; relayout() estimates them again if the sheet
    // turns out to have another.
    m_gapWidth = width;

    // Deletes only the layout items; the widgets they refer to stay alive and are added again
    // below.
    while (m_flow->count() > 0)
        delete m_flow->takeAt(0);
    for (int i = 0; i < m_chromes.size(); ++i) {
        BlockChrome* chrome = m_chromes[i];
        if (!chrome) {
            // Gaps take no spacing of the column: theirs is in the height.
            m_flow->addSpacerItem(new QSpacerItem(0, gaps[i] + m_flow->spacing(),
                                                  QSizePolicy::Minimum, QSizePolicy::Fixed));
            continue;
        }
        // In free layout the chromes are plain children of m_blocks and are placed by
        // layoutFree().
        if (mode == BlockChrome::Mode::flow)
            m_flow->addWidget(chrome);
        applyState(chrome, i);
        chrome->show();
    }
    // Undoes the fixed height that layoutFree() sets, which would otherwise hold the column at its
    // former size.
    if (mode == BlockChrome::Mode::flow)
        m_blocks->setMinimumHeight(0), m_blocks->setMaximumHeight(QWIDGETSIZE_MAX);
    if (!buildingPending())
        m_buildTimer->stop();
}

// Brings a chrome and its view up to date with the state without building anything. It runs for
// kept chromes as well as new ones, so a setting shown here needs no place in styleKey(). The
// index must be valid for the page's nodes.
void CanvasArea::applyState(BlockChrome* chrome, int index)
{
    const DocumentPageData& page = *m_state.page;
    const BlockNode& node = page.nodes[std::size_t(index)];
    chrome->setSelected(m_state.selectedBlockId && *m_state.selectedBlockId == node.id);
    chrome->setPlainText(isPlainTextBlock(node));
    chrome->setHandlesShown(m_state.showBlockHandles);
    chrome->setReadOnly(m_state.readingMode);
    if (auto* text = qobject_cast<TextBlockView*>(chrome->view())) {
        // Worked out from the page and the index, not from the block alone, so it is set again on
        // every pass.
        text->setListNumber(listNumberFor(page, index));
        text->setSelected(chrome->isSelected());
        text->setReadOnly(m_state.readingMode);
        // A reminder is a text view with more to show, hence the check inside this branch.
        if (auto* reminder = qobject_cast<ReminderBlockView*>(text))
            reminder->syncFromContent();
    } else if (auto* simple = qobject_cast<SimpleBlockView*>(chrome->view())) {
        // These views edit their content in place; the host may have changed it too.
        simple->setSelected(chrome->isSelected());
        simple->setReadOnly(m_state.readingMode);
        simple->syncFromContent();
    }
}

// The short way for changes inside known blocks: their chromes get the new state and one
// relayout() follows. If the number of blocks differs, an id is unknown or a chrome no longer
// fits, it falls back to refresh(), and the blocks gathered so far are covered by that pass.
void CanvasArea::refreshBlocks(const QStringList& blockIds)
{
    if (m_refreshing || !m_state.page) {
        if (m_refreshing)
            m_pendingRefresh = m_state;
        return;
    }
    const DocumentPageData& page = *m_state.page;
    const auto mode = page.freeLayout ? BlockChrome::Mode::free : BlockChrome::Mode::flow;
    QList<int> indexes;
    bool whole = m_chromes.size() != int(page.nodes.size());
    for (const QString& id : blockIds) {
        const int i = whole ? -1 : indexOf(id);
        if (i < 0) {
            whole = true;
            break;
        }
        BlockChrome* chrome = m_chromes[i];
        if (!chrome)
            continue; // built from the block as it is when it is wanted
        const BlockNode& node = page.nodes[std::size_t(i)];
        // A block that needs a view of another make goes through the whole pass.
        if (chrome->blockId() != id || chrome->content() != node.content.get() ||
            chrome->mode() != mode || m_styleKeys.value(chrome) != styleKey(node)) {
            whole = true;
            break;
        }
        indexes.append(i);
    }
    if (whole) {
        refresh(m_state);
        return;
    }
    // Held during the update for the same reason as in refresh(): a request made by a view
    // meanwhile is stored and runs afterwards.
    m_refreshing = true;
    for (int i : std::as_const(indexes))
        applyState(m_chromes[i], i);
    relayout();
    m_refreshing = false;
    if (m_pendingRefresh) {
        const CanvasState next = *std::exchange(m_pendingRefresh, std::nullopt);
        refresh(next);
    }
}

// Gives the waiting gaps new heights after a change of width; built blocks are left alone. The
// width is noted first, so relayout() does not ask again until it changes.
void CanvasArea::estimateGaps(int width)
{
    m_gapWidth = width;
    if (!m_state.page)
        return;
    const auto& nodes = m_state.page->nodes;
    for (int i = 0; i < m_chromes.size() && i < m_flow->count(); ++i) {
        if (m_chromes[i] || std::size_t(i) >= nodes.size())
            continue;
        if (QSpacerItem* gap = m_flow->itemAt(i)->spacerItem())
            gap->changeSize(0, estimatedHeight(nodes[std::size_t(i)], width) + m_flow->spacing(),
                            QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    // Changing a spacer's size does not tell its layout, which would go on using the sizes it has
    // stored.
    m_flow->invalidate();
}

// Puts a chrome in the place of a gap, taking the spacer out before inserting at the same index so
// that the column and m_chromes stay in step. It neither measures the sheet nor corrects the
// scroll bar: callers take viewAnchor() before and call settleBuilt() once after their last block.
BlockChrome* CanvasArea::buildAt(int index)
{
    if (!m_state.page || index < 0 || index >= m_chromes.size() ||
        std::size_t(index) >= m_state.page->nodes.size())
        return nullptr;
    if (m_chromes[index])
        return m_chromes[index];
    BlockChrome* chrome = makeChrome(m_state.page->nodes[std::size_t(index)], index);
    m_chromes[index] = chrome;
    delete m_flow->takeAt(index);
    m_flow->insertWidget(index, chrome);
    applyState(chrome, index);
    chrome->show();
    return chrome;
}

BlockChrome* CanvasArea::ensureBuilt(const QString& blockId)
{
    const int index = indexOf(blockId);
    if (index < 0 || index >= m_chromes.size())
        return nullptr;
    if (m_chromes[index])
        return m_chromes[index];
    // Must be read before building, while the blocks still have their old places.
    const auto anchor = viewAnchor();
    BlockChrome* chrome = buildAt(index);
    settleBuilt(anchor);
    return chrome;
}

// Gives the rows to build, counted from the top of m_blocks, not of the host. With the bar at
// 1000, the blocks starting 100 below the host's top and a viewport 900 high, the plain range is
// 900 to 1800; with `ahead` a quarter of 900 is added at both ends, giving 675 to 2025.
std::pair<int, int> CanvasArea::wantedRows(bool ahead) const
{
    const int top = m_scroll->verticalScrollBar()->value() - m_blocks->mapTo(m_host, QPoint()).y();
    const int rows = std::max(m_scroll->viewport()->height(), kMinWantedRows);
    const int margin = ahead ? rows / 4 : 0;
    return {top - margin, top + rows + margin};
}

// The place of a block whether built or not: a gap answers with its spacer's geometry. That is
// only as good as the last layout pass, so callers test isValid() where it matters. The index must
// lie within m_chromes.
QRect CanvasArea::slotRect(int index) const
{
    if (m_chromes[index])
        return m_chromes[index]->geometry();
    QLayoutItem* item = index < m_flow->count() ? m_flow->itemAt(index) : nullptr;
    return item ? item->geometry() : QRect();
}

std::optional<std::pair<int, int>> CanvasArea::viewAnchor() const
{
    // The first block reaching into the view, and how far below the view's top it starts.
    const int top = m_scroll->verticalScrollBar()->value() - m_blocks->mapTo(m_host, QPoint()).y();
    // At the very top there is nothing to hold: the bar stays at 0 and whatever is built grows
    // downwards.
    if (m_scroll->verticalScrollBar()->value() == 0)
        return std::nullopt;
    for (int i = 0; i < m_chromes.size(); ++i) {
        const QRect place = slotRect(i);
        // The second value is negative for a block that begins above the view: one starting at 850
        // with the view's top at 900 gives -50.
        if (place.isValid() && place.bottom() >= top)
            return std::pair{i, place.top() - top};
    }
    return std::nullopt;
}

// Lays out after building and moves the bar so that the anchor block is where it was on the
// screen. If the block from the example in viewAnchor() moves from 850 to 880, with the blocks 100
// below the host's top, the bar goes to 880 + 50 + 100 = 1030 instead of 1000.
void CanvasArea::settleBuilt(std::optional<std::pair<int, int>> anchor)
{
    // Keeps the bar's change below from starting buildNearView().
    m_settling = true;
    // Must come before slotRect() is read, as it gives the blocks their new places and the bar its
    // new range.
    relayout();
    if (anchor && anchor->first < m_chromes.size()) {
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const int top =
            slotRect(anchor->first).top() - anchor->second + m_blocks->mapTo(m_host, QPoint()).y();
        const int shift = top - bar->value();
        if (shift != 0) {
            bar->setValue(top);
            // A scroll under way ends where its block has moved to.
            if (m_scrollAnimation) {
                // Both ends move by the same amount; otherwise the animation's next step would put
                // the bar back to a value from before the correction.
                m_scrollAnimation->setStartValue(m_scrollAnimation->startValue().toInt() + shift);
                m_scrollAnimation->setEndValue(m_scrollAnimation->endValue().toInt() + shift);
            }
        }
    }
    m_settling = false;
}

// Runs on each scroll and builds every gap that touches the wanted rows at once, without a time
// limit, because these are the rows about to be seen.
void CanvasArea::buildNearView()
{
    if (!m_state.page || !buildingPending())
        return;
    const auto [top, bottom] = wantedRows(true);
    const auto anchor = viewAnchor();
    bool built = false;
    for (int i = 0; i < m_chromes.size(); ++i) {
        if (m_chromes[i])
            continue;
        const QRect place = slotRect(i);
        if (place.isValid() && place.bottom() >= top && place.top() <= bottom) {
            buildAt(i);
            built = true;
        }
    }
    // One layout pass for all blocks built here, and none when the scroll met only built blocks.
    if (built)
        settleBuilt(anchor);
}

// Fills gaps for a few milliseconds at a time, then lets the event loop handle input and painting
// before the timer brings it back. The loop tests the time after building, so a block slower than
// the limit still gets done and each turn makes progress.
void CanvasArea::buildSlice()
{
    if (!m_state.page || !buildingPending())
        return;
    QElapsedTimer spent;
    spent.start();
    const auto anchor = viewAnchor();
    // Below the view first, where reading goes on.
    const int top = wantedRows(true).first;
    std::optional<int> next;
    do {
        next.reset();
        for (int i = 0; i < m_chromes.size() && !next; ++i)
            if (!m_chromes[i] && slotRect(i).top() >= top)
                next = i;
        // Reached with no result only when no gap is left at or below the wanted top. Going
        // backwards then takes the gap nearest above the view first.
        for (int i = int(m_chromes.size()) - 1; i >= 0 && !next; --i)
            if (!m_chromes[i])
                next = i;
        if (next)
            buildAt(*next);
    } while (next && spent.elapsed() < kSliceMs);
    // Blocks built above the view rarely have exactly their estimated height; the anchor hides the
    // difference.
    settleBuilt(anchor);
    if (buildingPending())
        m_buildTimer->start();
}

QNetworkAccessManager* CanvasArea::network()
{
    // One per window: the canvas lives as long as the editor screen.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}

// Wires a new view and its chrome to the callbacks. The index is not kept, because blocks can move
// while the chrome lives; the hooks that need a position look it up by id.
BlockChrome* CanvasArea::makeChrome(BlockNode& block, int index)
{
    Q_UNUSED(index);
    // The callbacks hold a copy of the id, not the node, which may have moved or gone by the time
    // they are called.
    const QString id = block.id;
    BlockViewInputs in;
    in.onSelect = [this, id] {
        if (m_callbacks.onSelectBlock)
            m_callbacks.onSelectBlock(id);
    };
    in.onSelectionChanged = [this, id](const DocumentSelection& selection) {
        if (m_callbacks.onSelectionChanged)
            m_callbacks.onSelectionChanged(id, selection);
    };
    in.onInlineCommand = [this, id](InlineCommand command) {
        if (m_callbacks.onInlineCommand)
            m_callbacks.onInlineCommand(id, command);
    };
    // Passes on the target's ids alone; the block that holds the link is not named.
    in.onNavigateToPage = [this](const QString& pageId, const std::optional<QString>& blockId) {
        if (m_callbacks.onNavigateToPage)
            m_callbacks.onNavigateToPage(pageId, blockId);
    };
    in.onChanged = [this](const QString& blockId, const QString& text) {
        if (m_callbacks.onBlockTextChanged)
            m_callbacks.onBlockTextChanged(blockId, text);
    };
    in.imageStore = m_imageStore;
    in.network = network();
    in.flashRepository = m_flashRepository;
    in.mathTypesetter = m_mathTypesetter;
    in.onTableResize = [this, id](double widthDelta, double heightDelta) {
        if (m_callbacks.onTableResize)
            m_callbacks.onTableResize(id, widthDelta, heightDelta);
    };
    in.onImagesDropped = [this, id](const QStringList& paths, int offset) {
        if (m_callbacks.onImagesDroppedOnText)
            m_callbacks.onImagesDroppedOnText(id, paths, offset);
    };
    in.onTextEnter = [this, id] {
        if (m_callbacks.onTextEnter)
            m_callbacks.onTextEnter(id);
    };
    in.onBackspaceAtEmpty = [this, id] {
        if (m_callbacks.onBackspaceAtEmpty)
            m_callbacks.onBackspaceAtEmpty(id);
    };
    in.onSlash = [this, id](const QString& typed) {
        if (m_callbacks.onSlash)
            m_callbacks.onSlash(id, typed);
    };
    // Collects the tables at each call, so it follows the page as it is now. The pointers lead
    // into the page's nodes and must not be kept beyond a change of that list.
    in.tableBlocks = [this] {
        std::vector<const BlockNode*> tables;
        if (m_state.page)
            for (const BlockNode& node : m_state.page->nodes)
                if (node.content && node.content->kind() == &TableKind::get())
                    tables.push_back(&node);
        return tables;
    };
    QWidget* view = makeBlockView(block, std::move(in), nullptr);

    BlockChrome::Hooks hooks;
    hooks.onDeleteBlock = [this](const QString& blockId) {
        if (m_callbacks.onDeleteBlock)
            m_callbacks.onDeleteBlock(blockId);
    };
    hooks.onDragBar = [this](const QString& blockId, QPointF delta) {
        const int i = indexOf(blockId);
        // The block may have left the page since the drag began; then there is nothing to move.
        if (i < 0 || !m_callbacks.onBlockMoved)
            return;
        m_callbacks.onBlockMoved(
            blockId, dragBlockTo(m_state.page->nodes[std::size_t(i)], i, m_blocks->width(), delta));
    };
    hooks.onResize = [this](const QString& blockId, double dx) {
        const int i = indexOf(blockId);
        if (i < 0 || !m_callbacks.onBlockResized)
            return;
        m_callbacks.onBlockResized(
            blockId, resizeBlockTo(m_state.page->nodes[std::size_t(i)], i, m_blocks->width(), dx));
    };
    hooks.onHandleReleased = [this](const QString& blockId, int globalY) {
        handleReleased(blockId, globalY);
    };
    auto* chrome = new BlockChrome(
        block, view, m_state.page->freeLayout ? BlockChrome::Mode::free : BlockChrome::Mode::flow,
        std::move(hooks), m_blocks);
    // Stored from the same node the view was made from, as later passes compare against it to
    // decide whether the view still fits.
    m_styleKeys.insert(chrome, styleKey(block));
    return chrome;
}

// Turns the release point into a place in the order. With three blocks 100 high, dragging the
// first and releasing at 180 finds two centres above that point, so the slot is 2, in front of the
// third block.
void CanvasArea::handleReleased(const QString& blockId, int globalY)
{
    const int oldIndex = indexOf(blockId);
    if (oldIndex < 0 || !m_callbacks.onReorderBlocks)
        return;
    const int y = m_blocks->mapFromGlobal(QPoint(0, globalY)).y();
    // The slot among the blocks before the dragged one is taken out.
    int slot = 0;
    // Gaps count too, through slotRect(), so a drop past unbuilt blocks gets the right slot.
    for (int i = 0; i < m_chromes.size(); ++i)
        if (slotRect(i).center().y() < y)
            ++slot;
    // The slots just before and just after the block itself both leave the order as it is: in the
    // example above, releasing at 120 gives slot 1.
    if (slot == oldIndex || slot == oldIndex + 1)
        return;
    m_callbacks.onReorderBlocks(oldIndex, slot);
}

// Places each chrome by hand from its node; does nothing in flow layout, where m_flow does this
// work.
void CanvasArea::layoutFree()
{
    if (!m_state.page || !m_state.page->freeLayout)
        return;
    const DocumentPageData& page = *m_state.page;
    const double width = m_blocks->width();
    m_blocks->setFixedHeight(int(freeLayoutHeight(page)));
    for (int i = 0; i < m_chromes.size(); ++i) {
        BlockChrome* chrome = m_chromes[i];
        if (!chrome)
            continue;
        const QRectF place = freeBlockPlace(page.nodes[std::size_t(i)], i, width);
        const int w = int(place.width());
        // Wrapped text is as high as its width makes it, so the chrome's layout is asked for the
        // height at the placed width where it can tell.
        const int h = chrome->layout()->hasHeightForWidth()
                          ? chrome->layout()->totalHeightForWidth(w)
                          : chrome->sizeHint().height();
        chrome->setGeometry(int(place.x()), int(place.y()), w, std::max(h, 40));
        // Raising in page order puts later blocks on top where blocks overlap.
        chrome->raise();
    }
}

// Measures from the inside out: block column, sheet, then host, and places free blocks and ink
// last because they need the final sizes. Runs for every resize and layout request, so it should
// change nothing that already fits.
void CanvasArea::relayout()
{
    // Restored on every way out; while set, movements of the scroll bar build nothing.
    const QScopedValueRollback inRelayout(m_inRelayout, true);
    ++m_relayouts;
    const SheetGeometry g = sheetGeometry(m_scroll->viewport()->width());
    m_compact = g.compact;
    m_sheet->compact = g.compact;
    const int pad = int(g.padding);
    m_column->setContentsMargins(pad, pad, pad, pad);
    m_handlesChip->setLabel(g.compact                  ? QString()
                            : m_state.showBlockHandles ? QStringLiteral("Handles on")
                                                       : QStringLiteral("Handles off"));
    const int sheetWidth = int(g.width);
    m_sheet->setFixedWidth(sheetWidth);
    // The page may have been built before it had its width (a busy machine paints late).
    if (buildingPending() && sheetWidth - 2 * pad != m_gapWidth)
        estimateGaps(sheetWidth - 2 * pad);
    // The column of blocks first: the sheet's measure would otherwise use its last size.
    m_flow->activate();
    m_column->activate();
    // The layout answers with a negative height when nothing in it depends on the width; the size
    // hint is used then.
    const int contentHeight = m_column->totalHeightForWidth(sheetWidth) > 0
                                  ? m_column->totalHeightForWidth(sheetWidth)
                                  : m_column->sizeHint().height();
    const int sheetHeight = std::max(int(g.minHeight), contentHeight);
    m_sheet->setFixedHeight(sheetHeight);
    const int hostWidth = m_scroll->viewport()->width();
    // The margins above and below the sheet belong to the host, so they scroll with the page.
    m_host->setFixedSize(hostWidth, int(g.marginTop + sheetHeight + g.marginBottom));
    m_sheet->move((hostWidth - sheetWidth) / 2, int(g.marginTop));
    layoutFree();
    syncInk();
    m_sheet->update();
}

// Stretches both ink widgets over the sheet and tells the input which areas belong to the title
// row and the blocks. Must follow each change of layout, as the areas are plain rectangles that do
// not move with the blocks.
void CanvasArea::syncInk()
{
    const QRect whole(QPoint(0, 0), m_sheet->size());
    m_inkInput->setGeometry(whole);
    m_inkSurface->setGeometry(whole);
    QRegion blockAreas(m_titleRow->geometry());
    for (int i = 0; i < m_chromes.size(); ++i) {
        BlockChrome* chrome = m_chromes[i];
        if (chrome && chrome->isVisible())
            blockAreas += QRect(chrome->mapTo(m_sheet, QPoint(0, 0)), chrome->size());
        else if (!chrome)
            blockAreas += slotRect(i).translated(m_blocks->mapTo(m_sheet, QPoint(0, 0)));
    }
    m_inkInput->sync(blockAreas);
    // The order leaves the drawing surface on top of the input widget, and both above the blocks.
    m_inkInput->raise();
    m_inkSurface->raise();
    m_inkSurface->update();
}

void CanvasArea::scrollByDrag(double deltaY)
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (!bar)
        return;
    // Content follows the pointer: dragging down by 30 takes a bar at 200 to 170. The result is
    // held within the bar's range.
    const int target =
        std::clamp(int(std::lround(bar->value() - deltaY)), bar->minimum(), bar->maximum());
    if (target != bar->value())
        bar->setValue(target);
}

void CanvasArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Only listens: each event still goes on to its widget through the base class.
bool CanvasArea::eventFilter(QObject* watched, QEvent* event)
{
    // Layout requests come in bursts and also from relayout() itself; the flag lets one waiting
    // pass answer them all.
    if ((watched == m_sheet || watched == m_blocks) && event->type() == QEvent::LayoutRequest &&
        !m_relayoutPending) {
        // One pass for any number of requests.
        m_relayoutPending = true;
        QTimer::singleShot(0, this, [this] {
            m_relayoutPending = false;
            relayout();
        });
    }
    // The viewport can change its width without a resize of this widget, as when the vertical
    // scroll bar appears.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        relayout();
    // The rest of the page is built once the first screen has painted.
    if (watched == m_host && event->type() == QEvent::Paint && buildingPending() &&
        !m_buildTimer->isActive())
        m_buildTimer->start();
    return QWidget::eventFilter(watched, event);
}

// Brings the controller's target block into view with a short animation; nothing happens when the
// target is not on this page.
void CanvasArea::scrollToTarget()
{
    if (!m_controller)
        return;
    const auto target = m_controller->targetBlockId();
    if (!target)
        return;
    // Built first, as the position read below holds only after the block and its neighbours have
    // been laid out.
    BlockChrome* chrome = ensureBuilt(*target);
    if (!chrome || !chrome->isVisible())
        return;
    const int top = chrome->mapTo(m_host, QPoint(0, 0)).y();
    // Leaves 12 percent of the view above the block: at a viewport height of 800 and a block at
    // 2000, the goal is 2000 - 96 = 1904.
    const int goal = top - int(0.12 * m_scroll->viewport()->height());
    QScrollBar* bar = m_scroll->verticalScrollBar();
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(320);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    // Near the end of the page the goal can lie past the bar's range; without the clamp the
    // animation would run on after the bar had stopped.
    animation->setEndValue(std::clamp(goal, bar->minimum(), bar->maximum()));
    // Kept so that settleBuilt() can shift the animation when blocks built on the way change the
    // heights.
    m_scrollAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Builds the block if needed and returns whether its view took the keyboard; false also stands for
// an unknown id.
bool CanvasArea::focusBlock(const QString& blockId)
{
    BlockChrome* chrome = chromeFor(blockId);
    QWidget* view = chrome ? chrome->view() : nullptr;
    if (auto* text = qobject_cast<TextBlockView*>(view)) {
        if (!text->hasContent())
            return false;
        text->focusAtEnd();
        return true;
    }
    auto* simple = qobject_cast<SimpleBlockView*>(view);
    return simple && simple->takeTyping();
}

bool CanvasArea::restoreSelection(const QString& blockId, const DocumentSelection& selection,
                                  bool takeFocus)
{
    // This builds a waiting block, so a selection can be restored far outside the view.
    TextBlockView* view = textViewFor(blockId);
    return view && view->restoreSelection(selection, takeFocus);
}

void CanvasArea::setTypingStyle(const QString& blockId,
                                const std::vector<Attribution>& attributions)
{
    if (TextBlockView* view = textViewFor(blockId))
        view->setTypingStyle(attributions);
}

// Gives a picture of the block as PNG at half its grabbed size, or nothing if the block is
// unknown, hidden or empty, or if saving fails.
std::optional<QByteArray> CanvasArea::captureBlock(const QString& blockId)
{
    BlockChrome* chrome = ensureBuilt(blockId);
    if (!chrome || !chrome->isVisible() || chrome->width() <= 0 || chrome->height() <= 0)
        return std::nullopt;
    const QPixmap shot = chrome->grab();
    if (shot.isNull())
        return std::nullopt;
    // The grab is in device pixels: a block of 300 by 100 on a screen with a ratio of 2 is grabbed
    // as 600 by 200 and saved as 300 by 100.
    const QImage half =
        shot.toImage().scaled(shot.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!half.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

} // namespace tavora::notes::canvas
