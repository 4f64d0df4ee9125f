/*
 * Builds the widget for one block of a study-site page. makeSiteBlock finds the content type and
 * passes it on to a builder, which reads colours, spacing and callbacks from the SiteBlockContext
 * and returns a child of the given parent, or null when there is nothing to show. Drawn content
 * goes through a box that calls a paint function, while SmartArt has its own scroll area that lays
 * itself out again for each new width. The context is only borrowed during the call, so handlers
 * and paint functions that run later hold copies of what they need. makeEditableSiteBlock adds an
 * edit button on top of the finished widget.
 */
#include "site_blocks.h"

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "../interactions/site_link.h"
#include "../paint/site_painters.h"
#include "site_blocks_look.h"
#include "site_picture_source.h"
#include "site_picture_strip.h"
#include "src/features/notes/canvas/smartart_painter.h"
#include "src/features/notes/model/smartart/smartart_layout.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::sites {
namespace {

// A box that hands its whole rect to one of the site painters.
class SitePaintedBox : public QWidget {
public:
    // The height is fixed and the width is left to the layout, down to 60 pixels. paintFn runs on
    // every repaint, long after the builder has returned, so it must own or share what it draws.
    SitePaintedBox(std::function<void(QPainter&, const QRectF&)> paintFn, int height,
                   QWidget* parent)
        : QWidget(parent), m_paint(std::move(paintFn))
    {
        setFixedHeight(height);
        setMinimumWidth(60);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(rect());
        m_paint(painter, QRectF(rect()));
    }

private:
    std::function<void(QPainter&, const QRectF&)> m_paint;
};

// Puts a painted box into a site panel. The panel owns the box and `parent` owns the panel, so the
// caller has nothing to delete.
QWidget* paintedSiteBlock(const SiteBlockContext& context, const QString& kind,
                          std::function<void(QPainter&, const QRectF&)> paintFn, int height,
                          QWidget* parent, const QString& boxName = {})
{
    SiteCard* panel = makeSitePanel(context, kind, parent);
    auto* box = new SitePaintedBox(std::move(paintFn), height, panel);
    box->setObjectName(boxName);
    panel->layout()->addWidget(box);
    return panel;
}

int clampedHeight(double height, int low, int high)
{
    // This test has to come before the clamp: std::clamp lets NaN through, and converting NaN to
    // int is undefined. With limits 180 and 520, a height of 1000 gives 520, and NaN or infinity
    // gives 180.
    if (!std::isfinite(height))
        return low;
    return int(std::clamp(height, double(low), double(high)));
}

// The block's heading level: its own, or, for a body block, the heading the editor's
// heading style puts over its text (every visible character of each paragraph with text).
int siteHeadingLevel(const notes::TextContent& text)
{
    // A level set on the block itself wins, and the attributions in its text are then not looked
    // at.
    if (text.headingLevel >= 1)
        return text.headingLevel;
    int level = 0;
    for (const notes::DocNode& node : text.document.nodes()) {
        if (!node.isParagraph() || node.text.text().trimmed().isEmpty())
            continue;
        int nodeLevel = 0;
        // Level 1 is tried first, so a paragraph that carries both attributions in full counts as
        // level 1. Spaces are passed over, so an unmarked gap between two marked words does not
        // turn the paragraph into body text.
        for (const int candidate : {1, 2}) {
            const QString& plain = node.text.text();
            bool all = true;
            for (int i = 0; all && i < plain.size(); ++i)
                all = plain[i].isSpace() ||
                      node.text.hasAttributionAt(i, notes::HeadingAttribution{candidate});
            if (all) {
                nodeLevel = candidate;
                break;
            }
        }
        if (nodeLevel == 0)
            return 0; // some text is body text: the block is
        // The higher number wins, which is the smaller heading: paragraphs of level 1 and level 2
        // make the block level 2.
        level = std::max(level, nodeLevel);
    }
    return level;
}

// Gives a button for a page link and a label for other text. The result is null for blank text and
// for a link whose page is not in context.pages, so callers must check it.
QWidget* textSiteBlock(const notes::TextContent& text, const SiteBlockContext& context,
                       QWidget* parent)
{
    // The link decides before the text is read: a linked block shows the title of its target, and
    // its own text does not appear.
    if (text.linkPageId) {
        const auto target =
            std::find_if(context.pages.begin(), context.pages.end(),
                         [&](const SitePageRef& page) { return page.id == *text.linkPageId; });
        if (target == context.pages.end())
            return nullptr;
        const QString title = target->title.trimmed();
        auto* button = new QPushButton(
            title.isEmpty() ? QStringLiteral("Open page") : siteButtonText(title, 160), parent);
        button->setObjectName(QStringLiteral("sitePageLink"));
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(
            makeIcon(QStringLiteral("arrow_forward"), QColor::fromRgba(context.theme.accent), 18));
        styleSiteOutlinedButton(
            button, context.theme.accent, context.theme.outline,
            int(std::lround(14 * cardStyleRadiusFactor(context.config.cardStyle))), true);
        // The id and the callback are copied into the handler, because a click comes after this
        // call, when the context and the iterator into its pages may be gone. Without a callback a
        // click does nothing.
        const QString pageId = target->id;
        QObject::connect(button, &QPushButton::clicked, button,
                         [select = context.onSelectPage, pageId] {
                             if (select)
                                 select(pageId);
                         });
        return button;
    }
    const QString plain = text.plainText();
    if (plain.trimmed().isEmpty())
        return nullptr;
    const int headingLevel = siteHeadingLevel(text);
    const bool heading = headingLevel >= 1;
    QLabel* label = siteTextLabel(plain, context.theme.text, parent);
    QFont font = label->font();
    // Sizes are in pixels. A heading level above 2 keeps the body size of 17 and stands out by its
    // weight alone.
    int size = 17;
    if (headingLevel == 1)
        size = context.narrow ? 28 : 36;
    else if (headingLevel == 2)
        size = context.narrow ? 22 : 27;
    font.setPixelSize(size);
    font.setWeight(heading ? QFont::Black : QFont::Medium);
    font.setItalic(text.blockType == notes::TextBlockType::quote);
    label->setFont(font);
    label->setObjectName(heading ? QStringLiteral("siteHeading") : QStringLiteral("siteText"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A little air between paragraphs; headings keep more below than above.
    label->setContentsMargins(0, heading ? 4 : 0, 0, heading ? 8 : 6);
    // A fill changes what the text is read against, so the text colour is worked out again from
    // the theme's text colour, the fill and the page background.
    if (text.background) {
        styleSiteHighlightedText(
            label, siteTextOnFill(context.theme.text, *text.background, context.theme.background),
            *text.background, text.accentColor.value_or(context.theme.accent));
    }
    return label;
}

QWidget* tableSiteBlock(const notes::TableContent& table, const SiteBlockContext& context,
                        QWidget* parent)
{
    SiteCard* panel = makeSitePanel(context, QStringLiteral("siteTable"), parent);
    // The limits apply before the grid is created, so rows and columns beyond them get no items at
    // all.
    const int rows = std::min(table.rows(), notes::TableContent::kMaxRows);
    const int columns = std::min(table.columns(), notes::TableContent::kMaxColumns);
    auto* grid = new QTableWidget(rows, columns, panel);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int r = 0; r < rows; ++r) {
        const auto& row = table.cells[size_t(r)];
        // A row may hold fewer cells than the table has columns. The second test keeps the read
        // inside the row and leaves the remaining cells without an item.
        for (int c = 0; c < columns && c < int(row.size()); ++c) {
            auto* item = new QTableWidgetItem(siteCappedText(row[size_t(c)]));
            QFont font = grid->font();
            // The first row is drawn as the header, with a heavier font and the outline colour
            // behind it.
            font.setWeight(r == 0 ? QFont::ExtraBold : QFont::Medium);
            item->setFont(font);
            item->setBackground(
                QColor::fromRgba(r == 0 ? context.theme.outline : context.theme.surface));
            item->setForeground(QColor::fromRgba(context.theme.text));
            grid->setItem(r, c, item);
        }
    }
    // Both calls need the items and their fonts in place, and they must come before the sums
    // below, which read the resulting row heights and column widths.
    grid->resizeColumnsToContents();
    grid->resizeRowsToContents();
    // As tall as its rows: the card scrolls sideways only.
    int tableHeight = 2 * grid->frameWidth() + grid->horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < rows; ++r)
        tableHeight += grid->rowHeight(r);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setFixedHeight(tableHeight);
    // As wide as its columns, narrower when the card is: then it scrolls sideways.
    int tableWidth = 2 * grid->frameWidth();
    for (int c = 0; c < columns; ++c)
        tableWidth += grid->columnWidth(c);
    grid->setMaximumWidth(tableWidth);
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The minimum must not exceed the maximum set above. A table 600 wide may shrink to 120, while
    // one 90 wide stays at 90.
    grid->setMinimumWidth(std::min(tableWidth, 120));
    styleSiteTable(grid, context.theme.outline, context.theme.surface);
    panel->layout()->addWidget(grid);
    return panel;
}

QWidget* imageSiteBlock(const notes::ImageContent& image, const SiteBlockContext& context,
                        QWidget* parent)
{
    if (image.imagePaths.isEmpty())
        return makeSitePlaceholder(
            context, QStringLiteral("image_not_supported"), QStringLiteral("Image"),
            QStringLiteral("The image is unavailable in this publication."), parent);
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("siteImage"));
    // Maximum makes the size hint the upper limit, so the block takes no spare height from the
    // page.
    block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, int(std::lround(16 * siteSpacing(context))));
    column->setSpacing(8);
    std::vector<SitePictureSource> sources;
    // Pictures past the limit are left out. The type is spelled out because std::min needs both
    // arguments to have the same one.
    const qsizetype count = std::min<qsizetype>(image.imagePaths.size(), kMaxSitePicturesPerBlock);
    sources.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        sources.push_back(sitePictureSource(image.imagePaths[i], context.assets));
    // The strip gets the sources by move and the network access as a plain pointer, which it does
    // not own and which may be null.
    column->addWidget(new SitePictureStrip(std::move(sources),
                                           clampedHeight(image.height, 180, 520), context.theme,
                                           context.network, block));
    if (!image.caption.trimmed().isEmpty()) {
        QLabel* caption = siteTextLabel(image.caption, context.theme.mutedText, block);
        QFont italic = caption->font();
        italic.setItalic(true);
        caption->setFont(italic);
        caption->setObjectName(QStringLiteral("siteImageCaption"));
        column->addWidget(caption);
    }
    return block;
}

// Draws the first series only, as one line per value with its name, a bar and the number. Further
// series are not shown.
QWidget* chartSiteBlock(const notes::ChartContent& chart, const SiteBlockContext& context,
                        QWidget* parent)
{
    if (chart.series.empty() || chart.series.front().values.empty())
        return makeSitePlaceholder(context, QStringLiteral("bar_chart"), QStringLiteral("Chart"),
                                   QStringLiteral("No chart data yet."), parent);
    const auto& values = chart.series.front().values;
    double max = 0;
    bool anyFinite = false;
    // The scan covers all values, also those past the row limit below, so a large value without a
    // row of its own still shortens the visible bars. The first finite value replaces the starting
    // 0: for -5 and -3 the maximum is -3, and the bars stay empty.
    for (double v : values) {
        if (std::isfinite(v)) {
            max = anyFinite ? std::max(max, v) : v;
            anyFinite = true;
        }
    }
    SiteCard* panel = makeSitePanel(context, QStringLiteral("siteChart"), parent);
    if (!chart.title.trimmed().isEmpty())
        panel->layout()->addWidget(siteTextLabel(chart.title, context.theme.text, panel));
    const int count = std::min<int>(int(values.size()), kSitePaintMaxItems);
    for (int i = 0; i < count; ++i) {
        const double v = values[size_t(i)];
        // Testing for a positive maximum avoids a division by zero, and the finite test keeps NaN
        // out of the bar's geometry. With a maximum of 8, a value of 2 fills 0.25 of the track and
        // -4 is clamped to 0.
        const double fraction = (max > 0 && std::isfinite(v)) ? std::clamp(v / max, 0.0, 1.0) : 0.0;
        auto* line = new QWidget(panel);
        auto* rowLayout = new QHBoxLayout(line);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // There may be fewer categories than values. The value at index 2 is then named "Item 3".
        const QString label = i < chart.categories.size() ? chart.categories[i]
                                                          : QStringLiteral("Item %1").arg(i + 1);
        QLabel* name = siteTextLabel(label, context.theme.mutedText, line);
        name->setWordWrap(false);
        // Every name gets the same width, so that all bars start at the same place. The text is
        // set a second time because shortening it needs the font metrics of the finished label.
        name->setFixedWidth(90);
        name->setText(name->fontMetrics().elidedText(siteCappedText(label), Qt::ElideRight, 90));
        rowLayout->addWidget(name);
        // The colours are copied out because the paint function runs later, when `context` may no
        // longer exist.
        const std::uint32_t track = context.theme.outline;
        const std::uint32_t fill = context.theme.accent;
        rowLayout->addWidget(new SitePaintedBox(
                                 [track, fill, fraction](QPainter& p, const QRectF& r) {
                                     // Centres a bar 12 high in the box of 16: the middle is at 8,
                                     // so the bar runs from 2 to 14.
                                     const QRectF bar(r.left(), r.center().y() - 6, r.width(), 12);
                                     p.setPen(Qt::NoPen);
                                     p.setBrush(QColor::fromRgba(track));
                                     p.drawRoundedRect(bar, 6, 6);
                                     p.setBrush(QColor::fromRgba(fill));
                                     p.drawRoundedRect(
                                         QRectF(bar.left(), bar.top(), bar.width() * fraction, 12),
                                         6, 6);
                                 },
                                 16, line),
                             1);
        QLabel* number = siteTextLabel(siteChartValueText(v), context.theme.text, line);
        QFont bold = number->font();
        bold.setWeight(QFont::ExtraBold);
        number->setFont(bold);
        rowLayout->addWidget(number);
        panel->layout()->addWidget(line);
    }
    return panel;
}

QWidget* quoteSiteBlock(const notes::QuoteContent& quote, const SiteBlockContext& context,
                        QWidget* parent)
{
    // The panel is filled with the quote's own colour, and the text colour below is worked out
    // from that same fill. Change the two together, or the text may become hard to read.
    SiteCard* panel =
        makeSitePanel(context, QStringLiteral("siteQuote"), parent, quote.backgroundColor);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(siteIconLabel(QStringLiteral("format_quote"), context.theme.accent, 26, panel),
                   0, Qt::AlignTop);
    QLabel* text = siteTextLabel(
        quote.text,
        siteTextOnFill(context.theme.text, quote.backgroundColor, context.theme.background), panel,
        16);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    panel->column()->addLayout(row);
    return panel;
}

// Shows the file's name with a fixed line under it. Nothing on the card reacts to a click.
QWidget* fileSiteBlock(const notes::FileContent& file, const SiteBlockContext& context,
                       QWidget* parent)
{
    SiteCard* panel = makeSitePanel(context, QStringLiteral("siteFile"), parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(siteIconLabel(QStringLiteral("attach_file"), context.theme.accent, 24, panel), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(siteTextLabel(file.fileName, context.theme.text, panel, 0, QFont::Bold));
    texts->addWidget(siteTextLabel(QStringLiteral("Attached learning material"),
                                   context.theme.mutedText, panel));
    row->addLayout(texts, 1);
    panel->column()->addLayout(row);
    return panel;
}

// The labels belong to `panel` at once, but the returned row has no owner until the caller adds it
// to a layout.
QHBoxLayout* siteBlockHeader(const QString& icon, const QString& title,
                             const SiteBlockContext& context, QWidget* panel)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(siteIconLabel(icon, context.theme.accent, 22, panel), 0, Qt::AlignTop);
    QLabel* label = siteTextLabel(title, context.theme.text, panel, 17, QFont::Black);
    label->setObjectName(QStringLiteral("siteBlockTitle"));
    row->addWidget(label, 1);
    return row;
}

QWidget* mindmapSiteBlock(const notes::MindmapContent& map, const SiteBlockContext& context,
                          QWidget* parent)
{
    SiteCard* panel = makeSitePanel(context, QStringLiteral("siteMindmap"), parent);
    panel->column()->setSpacing(8);
    panel->column()->addLayout(
        siteBlockHeader(QStringLiteral("hub"), map.mapData.title, context, panel));
    const int radius = int(std::lround(12 * cardStyleRadiusFactor(context.config.cardStyle)));
    // The tree arrives as a flat list with parents before their children, so the indent is all
    // that shows the nesting.
    for (const SiteMindmapRow& row : siteMindmapRows(map.mapData)) {
        const bool root = row.depth == 0;
        QLabel* label = siteTextLabel(row.text, context.theme.text, panel, 0,
                                      root ? QFont::Black : QFont::DemiBold);
        label->setObjectName(QStringLiteral("siteMindmapNode"));
        styleSiteBox(label, root ? context.theme.outline : context.theme.surfaceTint, radius,
                     context.theme.text);
        auto* line = new QHBoxLayout;
        // Each level moves the label 20 pixels to the right, so depth 3 starts at 60.
        // siteMindmapRows limits the depth, which keeps the indent bounded.
        line->setContentsMargins(20 * row.depth, 0, 0, 0);
        line->addWidget(label, 1);
        panel->column()->addLayout(line);
    }
    return panel;
}

// The painted diagram, laid out again whenever the width it may take changes.
class SiteSmartArtCanvas : public QWidget {
public:
    explicit SiteSmartArtCanvas(QWidget* parent) : QWidget(parent) {}

    // Replaces the painter together with the layout it holds and asks for a repaint. It does not
    // resize the canvas, so the caller has to set a size that fits the new result.
    void setResult(notes::smartart::SaLayoutResult result)
    {
        m_painter.emplace(std::move(result));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Until the first result arrives there is no painter, and the canvas stays blank.
        if (!m_painter)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(rect());
        m_painter->paint(painter);
    }

private:
    std::optional<notes::canvas::SmartArtPainter> m_painter;
};

// Scrolls a diagram sideways when it needs more room than the page gives. A new width leads from
// resizeEvent to relayout, which picks the render width, builds the layout, sizes the canvas and
// then fixes the height of this widget.
class SiteSmartArtScroll : public QScrollArea {
public:
    SiteSmartArtScroll(notes::smartart::SmartArtContent content, QWidget* parent)
        : QScrollArea(parent), m_content(std::move(content))
    {
        // Its own scroll state, never another block's.
        setObjectName(QStringLiteral("study-site-smartart-horizontal-") + m_content.id);
        setFrameShape(QFrame::NoFrame);
        // The canvas must keep the size relayout gives it. If the area resized it to the viewport,
        // a wide diagram would have nothing to scroll.
        setWidgetResizable(false);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(60);
        // The card shows through; a style sheet here would also restyle the scroll bar.
        viewport()->setAutoFillBackground(false);
        m_canvas = new SiteSmartArtCanvas(this);
        // The scroll area takes ownership of the canvas here, so m_canvas is a plain pointer that
        // needs no delete.
        setWidget(m_canvas);
        m_canvas->setAutoFillBackground(false); // setWidget turned it on
        relayout();
    }

    double renderWidth() const { return m_renderWidth; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // relayout changes the height, which brings another resize event. Comparing only the width
        // keeps that event from starting a new layout.
        if (width() != m_builtFor)
            relayout();
    }

private:
    void relayout()
    {
        // Stored before the height is fixed below, because setFixedHeight can deliver a resize
        // event at once. With the old width still stored, that event would call relayout again
        // from inside itself.
        m_builtFor = width();
        // At least 1, so the layout is not asked to fit a width of zero.
        const double available = std::max(1, width());
        double w = notes::smartart::smartArtRenderWidth(m_content, available);
        // A width that is not finite cannot be turned into a pixel size, so the visible width is
        // used instead, or the minimum width if that is larger.
        if (!std::isfinite(w))
            w = std::max(available, notes::smartart::kSmartArtMinWidth);
        m_renderWidth = w;
        notes::smartart::SaLayoutResult result = notes::smartart::buildSmartArt(m_content, w);
        const double resultHeight = result.size.height();
        // Rounded up so that the last partial pixel row is not cut off: 240.2 becomes 241. The
        // limit of 20000 bounds the widget's size, and a height that is not finite becomes 1.
        const int height = std::isfinite(resultHeight)
                               ? int(std::ceil(std::clamp(resultHeight, 1.0, 20000.0)))
                               : 1;
        const int side = int(std::ceil(w));
        m_canvas->setFixedSize(side, height);
        m_canvas->setResult(std::move(result));
        // The bar takes its space from inside the widget, so its height is added when it will
        // show. In a widget 300 wide, a diagram 480 wide scrolls and gets the extra height; one
        // 300 wide does not.
        const bool scrolls = side > width();
        setFixedHeight(height + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0));
    }

    // An own copy, since every change of width builds the layout from it again, after the block
    // that supplied it may be gone.
    notes::smartart::SmartArtContent m_content;
    SiteSmartArtCanvas* m_canvas = nullptr;
    double m_renderWidth = 0;
    // The width of the latest layout. It starts at -1, which no widget has as its width.
    int m_builtFor = -1;
};

// The header shows the title of the layout kind, looked up from art.data.layout.
QWidget* smartArtSiteBlock(const notes::SmartArtContent& art, const SiteBlockContext& context,
                           QWidget* parent)
{
    SiteCard* panel = makeSitePanel(context, QStringLiteral("siteSmartArt"), parent);
    panel->column()->addLayout(siteBlockHeader(QStringLiteral("account_tree"),
                                               notes::smartart::smartArtInfo(art.data.layout).title,
                                               context, panel));
    panel->column()->addWidget(new SiteSmartArtScroll(art.data, panel));
    return panel;
}

// A compact filled pencil over the top right corner of its block; the block clips it.
class SiteEditButton : public QToolButton {
public:
    // The button is a child of the block but not part of its layout, so it has to place itself and
    // takes no room from the content.
    SiteEditButton(QWidget* block, std::function<void()> onEdit, std::uint32_t fill)
        : QToolButton(block)
    {
        setObjectName(QStringLiteral("siteEditBlock"));
        setToolTip(QString::fromUtf16(kSiteEditBlockTip));
        setCursor(Qt::PointingHandCursor);
        setIcon(makeIcon(QStringLiteral("edit"), QColor::fromRgba(kSiteOnAccent), 16));
        setIconSize(QSize(16, 16));
        setFixedSize(28, 28);
        styleSiteEditButton(this, fill);
        connect(this, &QToolButton::clicked, this, std::move(onEdit));
        // The button hears of size changes only through this filter. Without it the button would
        // stay where it was when the block grows or shrinks.
        block->installEventFilter(this);
        place();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event is only observed: the base class result is returned, so the block still
        // handles its own resize.
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QToolButton::eventFilter(watched, event);
    }

private:
    void place()
    {
        // Keeps 6 pixels to the right and top edges: in a block 400 wide the button of 28 sits at
        // x = 366. A block narrower than 34 would give a negative x, so it is held at 0.
        move(std::max(0, parentWidget()->width() - width() - 6), 6);
        raise();
    }
};

} // namespace

// Walks the map from the root, each node before its children and siblings in the order of
// childrenIds. Without a root the list is empty.
std::vector<SiteMindmapRow> siteMindmapRows(const mindmap::MindMapData& map)
{
    std::vector<SiteMindmapRow> rows;
    if (!map.contains(mindmap::kRootId))
        return rows;
    // Nodes are remembered by id, so a cycle ends and a node listed under two parents gets one
    // row, at the place reached first.
    QSet<QString> visited;
    // An explicit stack: a site's map may be deep enough to exhaust the call stack.
    std::vector<std::pair<const mindmap::MindMapNode*, int>> pending{{&map.rootNode(), 0}};
    while (!pending.empty() && int(rows.size()) < kMaxSiteMindmapRows) {
        // The pair is copied, not referenced, because pop_back destroys the entry on the next
        // line.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (visited.contains(node->id))
            continue;
        visited.insert(node->id);
        const QString label = node->plainLabel();
        // Only the depth stored in the row is limited. Nodes below the limit are still listed, all
        // with the same indent.
        rows.push_back({node->emoji.isEmpty() ? label : node->emoji + u' ' + label,
                        std::min(depth, kMaxSiteMindmapDepth)});
        // The stack returns the last entry first, so children go on in reverse. For children A and
        // B, B is pushed before A; A and everything below it then come out before B.
        for (auto it = node->childrenIds.crbegin(); it != node->childrenIds.crend(); ++it) {
            // Child ids without a node in the map are skipped.
            if (const mindmap::MindMapNode* child = map.node(*it))
                pending.emplace_back(child, depth + 1);
        }
    }
    return rows;
}

// Prefers the visitor's own set that the block links to and falls back to the cards stored in the
// block. The returned source tells the caller which of the two it got.
ResolvedDeck siteFlashcardDeck(const notes::FlashcardContent& block, const OwnSetLookup& ownSet)
{
    // This needs a link that is not empty and a lookup function. When the lookup finds no set,
    // control falls through to the stored cards.
    if (block.linkedSetId && !block.linkedSetId->isEmpty() && ownSet) {
        if (std::optional<FlashSet> live = ownSet(*block.linkedSetId))
            return {std::move(*live), ResolvedDeck::Source::ownLibrary};
    }
    FlashSet own;
    // The fallback deck has no library set behind it, so it goes by the id of the block.
    own.id = block.id();
    own.name = block.title;
    const size_t count = std::min(block.cards.size(), size_t(kMaxSnapshotCards));
    for (size_t i = 0; i < count; ++i) {
        const notes::NoteFlashcard& source = block.cards[i];
        FlashCard card;
        // A card's linked id is used when it has one that is not empty, otherwise its own id.
        card.id = source.linkedId && !source.linkedId->isEmpty() ? *source.linkedId : source.id;
        card.question = source.question;
        card.answer = source.answer;
        own.cards.append(card);
    }
    return {std::move(own), ResolvedDeck::Source::siteSnapshot};
}

QString siteChartValueText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("–");
    // Writes the fewest digits that read back as the same double, so 0.1 stays "0.1". Whole
    // numbers then get a decimal: 12 becomes "12.0", while text with a point or an exponent is
    // left as it is.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

// Tries one content type after another and returns at the first match. Null tells the caller to
// leave the block out: it has no content, its type is not handled here, or its builder found
// nothing to show.
QWidget* makeSiteBlock(const notes::BlockNode& block, const SiteBlockContext& context,
                       QWidget* parent)
{
    const notes::BlockContent* content = block.content.get();
    if (!content)
        return nullptr;
    if (const auto* text = notes::TextContent::of(content))
        return textSiteBlock(*text, context, parent);
    if (const auto* table = notes::TableContent::of(content))
        return tableSiteBlock(*table, context, parent);
    if (const auto* image = notes::ImageContent::of(content))
        return imageSiteBlock(*image, context, parent);
    if (const auto* file = notes::FileContent::of(content))
        return fileSiteBlock(*file, context, parent);
    if (const auto* code = notes::CodeContent::of(content)) {
        SiteCard* panel = makeSitePanel(context, QStringLiteral("siteCode"), parent);
        QLabel* label = siteTextLabel(code->code, context.theme.text, panel);
        QFont mono(QStringLiteral("monospace"));
        // The hint tells Qt which kind of font to fall back on when the system has no family of
        // that name.
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(14);
        label->setFont(mono);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        panel->layout()->addWidget(label);
        return panel;
    }
    if (const auto* quote = notes::QuoteContent::of(content))
        return quoteSiteBlock(*quote, context, parent);
    if (const auto* divider = notes::DividerContent::of(content)) {
        auto* line = new QFrame(parent);
        line->setObjectName(QStringLiteral("siteDivider"));
        // Rounded first and clamped afterwards, so that a thin line does not vanish: 0.2 rounds to
        // 0 and is raised to 1, and 40 is cut to 24. A thickness that is not finite counts as 1.
        line->setFixedHeight(std::clamp(
            int(std::lround(std::isfinite(divider->thickness) ? divider->thickness : 1.0)), 1, 24));
        styleSiteRule(line, context.theme.outline);
        return line;
    }
    if (const auto* math = notes::MathContent::of(content)) {
        SiteCard* panel = makeSitePanel(context, QStringLiteral("siteMath"), parent);
        // The LaTeX source goes into the label as text; this branch does not typeset it.
        QLabel* label = siteTextLabel(math->latex, context.theme.text, panel);
        QFont serif(QStringLiteral("serif"));
        serif.setStyleHint(QFont::Serif);
        serif.setPixelSize(20);
        serif.setItalic(true);
        label->setFont(serif);
        label->setAlignment(Qt::AlignCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        panel->layout()->addWidget(label);
        return panel;
    }
    if (const auto* graph = notes::GraphContent::of(content)) {
        // Either list is enough for a graph; the placeholder appears only when both are empty.
        if (graph->functions.empty() && graph->dataSeries.empty())
            return makeSitePlaceholder(
                context, QStringLiteral("show_chart"), QStringLiteral("Graph"),
                QStringLiteral("Add a function or data series to see the graph."), parent);
        // The painter is shared because std::function needs a callable it can copy. The lambda
        // inside the box keeps it alive for as long as the box may repaint.
        auto painter = std::make_shared<StudySiteGraphPainter>(*graph, context.theme);
        return paintedSiteBlock(
            context, QStringLiteral("siteGraph"),
            [painter](QPainter& p, const QRectF& r) { painter->paint(p, r); },
            clampedHeight(graph->height, 180, 480), parent,
            // Its own clip, never another graph's.
            QStringLiteral("study-site-graph-clip-") + graph->id());
    }
    if (const auto* chart = notes::ChartContent::of(content))
        return chartSiteBlock(*chart, context, parent);
    if (const auto* diagram = notes::DiagramContent::of(content)) {
        if (diagram->shapes.empty())
            return makeSitePlaceholder(context, QStringLiteral("schema"), QStringLiteral("Diagram"),
                                       QStringLiteral("This diagram has no shapes yet."), parent);
        auto painter = std::make_shared<StudySiteDiagramPainter>(
            diagram->shapes, QColor::fromRgba(context.theme.text));
        return paintedSiteBlock(
            context, QStringLiteral("siteDiagram"),
            [painter](QPainter& p, const QRectF& r) { painter->paint(p, r); },
            clampedHeight(diagram->height, 180, 620), parent);
    }
    if (const auto* drawing = notes::DrawingContent::of(content)) {
        if (drawing->strokes.empty())
            return makeSitePlaceholder(context, QStringLiteral("gesture"),
                                       QStringLiteral("Drawing"),
                                       QStringLiteral("This annotation has no ink yet."), parent);
        // Unlike graphs and diagrams, a drawing does not bring its height along: the box below is
        // always 240 high.
        auto painter = std::make_shared<StudySiteDrawingPainter>(
            drawing->strokes, QColor::fromRgba(context.theme.text));
        return paintedSiteBlock(
            context, QStringLiteral("siteDrawing"),
            [painter](QPainter& p, const QRectF& r) { painter->paint(p, r); }, 240, parent);
    }
    if (const auto* spacer = notes::SpacerContent::of(content)) {
        auto* space = new QWidget(parent);
        space->setObjectName(QStringLiteral("siteSpacer"));
        // A spacer takes between 8 and 240 pixels, and 8 when its height is not finite.
        space->setFixedHeight(clampedHeight(spacer->height, 8, 240));
        return space;
    }
    if (notes::PageBreakContent::of(content)) {
        auto* separator = new QWidget(parent);
        separator->setObjectName(QStringLiteral("sitePageBreak"));
        auto* row = new QHBoxLayout(separator);
        // Makes a new line on each call, since a widget can stand in a layout only once. Both
        // lines get stretch 1 and so share the free width, which keeps the label in the middle.
        auto lineIn = [&] {
            auto* line = new QFrame(separator);
            line->setFixedHeight(1);
            styleSiteRule(line, context.theme.outline);
            return line;
        };
        row->addWidget(lineIn(), 1);
        row->addWidget(
            siteTextLabel(QStringLiteral("New section"), context.theme.mutedText, separator));
        row->addWidget(lineIn(), 1);
        return separator;
    }
    if (const auto* cards = notes::FlashcardContent::of(content)) {
        // A copy: the deck resolves it again on every change of the visitor's library.
        auto copy = std::make_shared<notes::FlashcardContent>(cards->id(), cards->cards);
        // The constructor takes just the id and the cards, so these two are carried over by hand.
        // Without linkedSetId the deck would not find the visitor's own set and would show the
        // stored cards.
        copy->title = cards->title;
        copy->linkedSetId = cards->linkedSetId;
        // The function is called again after this builder has returned, so it holds the copy and
        // its own copy of the lookup instead of a reference to `context`.
        return new SiteDeckBlock(
            cards->title,
            [copy, ownSet = context.ownSet]() -> std::optional<ResolvedDeck> {
                return siteFlashcardDeck(*copy, ownSet);
            },
            context, parent);
    }
    if (const auto* map = notes::MindmapContent::of(content))
        return mindmapSiteBlock(*map, context, parent);
    if (const auto* art = notes::SmartArtContent::of(content))
        return smartArtSiteBlock(*art, context, parent);
    return nullptr;
}

// Gives the same widget as makeSiteBlock when no edit callback is set, and null when the block
// shows nothing, so an empty block gets no edit button.
QWidget* makeEditableSiteBlock(const notes::BlockNode& block, const SiteBlockContext& context,
                               QWidget* parent)
{
    QWidget* widget = makeSiteBlock(block, context, parent);
    if (!widget || !context.onEditBlock)
        return widget;
    // The widget owns the button, so the pointer is not kept. The handler stores the address of
    // `block` and not a copy: the node must stay alive and in place for as long as the widget can
    // be clicked.
    new SiteEditButton(
        widget, [onEdit = context.onEditBlock, node = &block] { onEdit(*node); },
        context.theme.accent);
    return widget;
}

} // namespace tavora::sites
