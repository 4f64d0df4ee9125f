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
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "../interactions/site_link.h"
#include "../paint/site_painters.h"
#include "site_blocks_look.h"
#include "site_picture_fetch.h"
#include "site_picture_source.h"
#include "src/core/async.h"

namespace tavora::sites {
namespace {

QString cappedSiteText(const QString& text)
{
    return text.size() > kMaxSiteTextLength ? text.left(kMaxSiteTextLength) : text;
}

QLabel* plainSiteLabel(const QString& text, std::uint32_t color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(cappedSiteText(text));
    setSiteTextColor(label, color);
    return label;
}

QFrame* sitePanel(const SiteBlockContext& context, const QString& kind, QWidget* parent,
                  std::optional<std::uint32_t> fill = std::nullopt)
{
    const StudySiteScale scale(context.config, context.narrow ? 0 : 1000);
    auto* panel = new QFrame(parent);
    panel->setObjectName(kind);
    // A card is as tall as what it holds; spare page height is not its to take.
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const bool flat = context.config.cardStyle == studysite::StudySiteCardStyle::flat;
    const std::uint32_t color =
        fill.value_or(flat ? context.theme.surfaceTint : context.theme.surface);
    styleSitePanel(panel, color,
                   flat ? std::nullopt : std::optional<std::uint32_t>(context.theme.outline),
                   int(std::lround(scale.radius(18))));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 16, 16, 16);
    return panel;
}

QWidget* sitePlaceholder(const SiteBlockContext& context, const QString& title,
                         const QString& message, QWidget* parent)
{
    QFrame* panel = sitePanel(context, QStringLiteral("sitePlaceholder"), parent);
    auto* titleLabel = plainSiteLabel(title, context.theme.text, panel);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::ExtraBold);
    titleLabel->setFont(bold);
    panel->layout()->addWidget(titleLabel);
    panel->layout()->addWidget(plainSiteLabel(message, context.theme.mutedText, panel));
    return panel;
}

// A box that hands its whole rect to one of the site painters.
class SitePaintedBox : public QWidget {
public:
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

QWidget* paintedSiteBlock(const SiteBlockContext& context, const QString& kind,
                          std::function<void(QPainter&, const QRectF&)> paintFn, int height,
                          QWidget* parent)
{
    QFrame* panel = sitePanel(context, kind, parent);
    panel->layout()->addWidget(new SitePaintedBox(std::move(paintFn), height, panel));
    return panel;
}

int clampedHeight(double height, int low, int high)
{
    if (!std::isfinite(height))
        return low;
    return int(std::clamp(height, double(low), double(high)));
}

QWidget* textSiteBlock(const notes::TextContent& text, const SiteBlockContext& context,
                       QWidget* parent)
{
    if (text.linkPageId) {
        const auto target =
            std::find_if(context.pages.begin(), context.pages.end(),
                         [&](const SitePageRef& page) { return page.id == *text.linkPageId; });
        if (target == context.pages.end())
            return nullptr;
        const QString title = target->title.trimmed();
        auto* button = new QPushButton(
            title.isEmpty() ? QStringLiteral("Open page") : cappedSiteText(title), parent);
        button->setObjectName(QStringLiteral("sitePageLink"));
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
    const bool heading = text.headingLevel >= 1;
    QLabel* label = plainSiteLabel(plain, context.theme.text, parent);
    QFont font = label->font();
    int size = 17;
    if (text.headingLevel == 1)
        size = context.narrow ? 28 : 36;
    else if (text.headingLevel == 2)
        size = context.narrow ? 22 : 27;
    font.setPixelSize(size);
    font.setWeight(heading ? QFont::Black : QFont::Medium);
    font.setItalic(text.blockType == notes::TextBlockType::quote);
    label->setFont(font);
    label->setObjectName(heading ? QStringLiteral("siteHeading") : QStringLiteral("siteText"));
    if (text.background) {
        styleSiteHighlightedText(label, context.theme.text, *text.background,
                                 text.accentColor.value_or(context.theme.accent));
    }
    return label;
}

QWidget* tableSiteBlock(const notes::TableContent& table, const SiteBlockContext& context,
                        QWidget* parent)
{
    QFrame* panel = sitePanel(context, QStringLiteral("siteTable"), parent);
    const int rows = std::min(table.rows(), notes::TableContent::kMaxRows);
    const int columns = std::min(table.columns(), notes::TableContent::kMaxColumns);
    auto* grid = new QTableWidget(rows, columns, panel);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int r = 0; r < rows; ++r) {
        const auto& row = table.cells[size_t(r)];
        for (int c = 0; c < columns && c < int(row.size()); ++c) {
            auto* item = new QTableWidgetItem(cappedSiteText(row[size_t(c)]));
            QFont font = grid->font();
            font.setWeight(r == 0 ? QFont::ExtraBold : QFont::Medium);
            item->setFont(font);
            item->setBackground(
                QColor::fromRgba(r == 0 ? context.theme.outline : context.theme.surface));
            item->setForeground(QColor::fromRgba(context.theme.text));
            grid->setItem(r, c, item);
        }
    }
    grid->resizeColumnsToContents();
    grid->resizeRowsToContents();
    // As tall as its rows: the card scrolls sideways only.
    int tableHeight = 2 * grid->frameWidth() + grid->horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < rows; ++r)
        tableHeight += grid->rowHeight(r);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setFixedHeight(tableHeight);
    panel->layout()->addWidget(grid);
    return panel;
}

QCoro::Task<> loadSitePictureInto(QPointer<QLabel> tile, QNetworkAccessManager* network, QUrl url,
                                  QSize size)
{
    auto fetching = fetchSitePicture(network, std::move(url));
    const std::optional<QImage> image = co_await fetching;
    if (!tile || !image)
        co_return;
    tile->setPixmap(QPixmap::fromImage(
        image->scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
}

QWidget* imageSiteBlock(const notes::ImageContent& image, const SiteBlockContext& context,
                        QWidget* parent)
{
    if (image.imagePaths.isEmpty())
        return sitePlaceholder(context, QStringLiteral("Image"),
                               QStringLiteral("The image is unavailable in this publication."),
                               parent);
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("siteImage"));
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    const int height = clampedHeight(image.height, 180, 520);
    const int shown = std::min<int>(3, int(image.imagePaths.size()));
    for (int i = 0; i < shown; ++i) {
        auto* tile = new QLabel(strip);
        tile->setObjectName(QStringLiteral("siteImageTile"));
        tile->setFixedHeight(height);
        // Equal widths whatever the picture's size; the label crops what does not fit.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        tile->setMinimumWidth(1);
        tile->setAlignment(Qt::AlignCenter);
        tile->setTextFormat(Qt::PlainText);
        styleSitePictureTile(tile, context.theme.surfaceTint, context.theme.mutedText);
        const SitePictureSource source = sitePictureSource(image.imagePaths[i], context.assets);
        if (const auto* asset = std::get_if<PictureFromAsset>(&source)) {
            if (const auto decoded = decodeSitePicture(asset->bytes))
                tile->setPixmap(QPixmap::fromImage(decoded->scaled(
                    QSize(400, height), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
            else
                tile->setText(QStringLiteral("Broken image"));
        } else if (const auto* web = std::get_if<PictureFromNetwork>(&source)) {
            if (context.network)
                detach(loadSitePictureInto(QPointer<QLabel>(tile), context.network, web->url,
                                           QSize(400, height)),
                       QStringLiteral("site picture"));
        } else if (std::holds_alternative<PictureWithoutSource>(source)) {
            tile->setText(QStringLiteral("Broken image"));
        }
        if (i == 2 && image.imagePaths.size() > 3) {
            // Over the picture, so the third tile keeps it.
            auto* overlay =
                new QLabel(QStringLiteral("+%1").arg(image.imagePaths.size() - 3), tile);
            overlay->setObjectName(QStringLiteral("siteImageOverflow"));
            overlay->setAlignment(Qt::AlignCenter);
            styleSiteOverflowTile(overlay);
            auto* cover = new QVBoxLayout(tile);
            cover->setContentsMargins(0, 0, 0, 0);
            cover->addWidget(overlay);
        }
        row->addWidget(tile, 1);
    }
    column->addLayout(row);
    if (!image.caption.trimmed().isEmpty()) {
        QLabel* caption = plainSiteLabel(image.caption, context.theme.mutedText, strip);
        QFont italic = caption->font();
        italic.setItalic(true);
        caption->setFont(italic);
        column->addWidget(caption);
    }
    return strip;
}

QWidget* chartSiteBlock(const notes::ChartContent& chart, const SiteBlockContext& context,
                        QWidget* parent)
{
    if (chart.series.empty() || chart.series.front().values.empty())
        return sitePlaceholder(context, QStringLiteral("Chart"),
                               QStringLiteral("No chart data yet."), parent);
    const auto& values = chart.series.front().values;
    double max = 0;
    bool anyFinite = false;
    for (double v : values) {
        if (std::isfinite(v)) {
            max = anyFinite ? std::max(max, v) : v;
            anyFinite = true;
        }
    }
    QFrame* panel = sitePanel(context, QStringLiteral("siteChart"), parent);
    if (!chart.title.trimmed().isEmpty())
        panel->layout()->addWidget(plainSiteLabel(chart.title, context.theme.text, panel));
    const int count = std::min<int>(int(values.size()), kSitePaintMaxItems);
    for (int i = 0; i < count; ++i) {
        const double v = values[size_t(i)];
        const double fraction = (max > 0 && std::isfinite(v)) ? std::clamp(v / max, 0.0, 1.0) : 0.0;
        auto* line = new QWidget(panel);
        auto* rowLayout = new QHBoxLayout(line);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        const QString label = i < chart.categories.size() ? chart.categories[i]
                                                          : QStringLiteral("Item %1").arg(i + 1);
        QLabel* name = plainSiteLabel(label, context.theme.mutedText, line);
        name->setWordWrap(false);
        name->setFixedWidth(90);
        name->setText(name->fontMetrics().elidedText(cappedSiteText(label), Qt::ElideRight, 90));
        rowLayout->addWidget(name);
        const std::uint32_t track = context.theme.outline;
        const std::uint32_t fill = context.theme.accent;
        rowLayout->addWidget(new SitePaintedBox(
                                 [track, fill, fraction](QPainter& p, const QRectF& r) {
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
        QLabel* number = plainSiteLabel(siteChartValueText(v), context.theme.text, line);
        QFont bold = number->font();
        bold.setWeight(QFont::ExtraBold);
        number->setFont(bold);
        rowLayout->addWidget(number);
        panel->layout()->addWidget(line);
    }
    return panel;
}

QWidget* labelPanel(const SiteBlockContext& context, const QString& kind, const QString& text,
                    QWidget* parent, std::optional<std::uint32_t> fill = std::nullopt)
{
    QFrame* panel = sitePanel(context, kind, parent, fill);
    QLabel* label = plainSiteLabel(text, context.theme.text, panel);
    panel->layout()->addWidget(label);
    return panel;
}

QWidget* mindmapSiteBlock(const notes::MindmapContent& map, const SiteBlockContext& context,
                          QWidget* parent)
{
    QFrame* panel = sitePanel(context, QStringLiteral("siteMindmap"), parent);
    QLabel* header = plainSiteLabel(map.mapData.title, context.theme.text, panel);
    QFont heavy = header->font();
    heavy.setWeight(QFont::Black);
    header->setFont(heavy);
    panel->layout()->addWidget(header);
    for (const SiteMindmapRow& row : siteMindmapRows(map.mapData)) {
        QLabel* label = plainSiteLabel(row.text, context.theme.text, panel);
        QFont font = label->font();
        font.setWeight(row.depth == 0 ? QFont::Black : QFont::DemiBold);
        label->setFont(font);
        label->setContentsMargins(20 * row.depth, 0, 0, 0);
        panel->layout()->addWidget(label);
    }
    return panel;
}

} // namespace

std::vector<SiteMindmapRow> siteMindmapRows(const mindmap::MindMapData& map)
{
    std::vector<SiteMindmapRow> rows;
    if (!map.contains(mindmap::kRootId))
        return rows;
    QSet<QString> visited;
    // An explicit stack: a site's map may be deep enough to exhaust the call stack.
    std::vector<std::pair<const mindmap::MindMapNode*, int>> pending{{&map.rootNode(), 0}};
    while (!pending.empty() && int(rows.size()) < kMaxSiteMindmapRows) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (visited.contains(node->id))
            continue;
        visited.insert(node->id);
        const QString label = node->plainLabel();
        rows.push_back({node->emoji.isEmpty() ? label : node->emoji + u' ' + label,
                        std::min(depth, kMaxSiteMindmapDepth)});
        for (auto it = node->childrenIds.crbegin(); it != node->childrenIds.crend(); ++it) {
            if (const mindmap::MindMapNode* child = map.node(*it))
                pending.emplace_back(child, depth + 1);
        }
    }
    return rows;
}

ResolvedDeck siteFlashcardDeck(const notes::FlashcardContent& block, const OwnSetLookup& ownSet)
{
    if (block.linkedSetId && !block.linkedSetId->isEmpty() && ownSet) {
        if (std::optional<FlashSet> live = ownSet(*block.linkedSetId))
            return {std::move(*live), ResolvedDeck::Source::ownLibrary};
    }
    FlashSet own;
    own.id = block.id();
    own.name = block.title;
    const size_t count = std::min(block.cards.size(), size_t(kMaxSnapshotCards));
    for (size_t i = 0; i < count; ++i) {
        const notes::NoteFlashcard& source = block.cards[i];
        FlashCard card;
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
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QWidget* makeSiteBlock(const notes::BlockNode& block, const SiteBlockContext& context,
                       QWidget* parent)
{
    const notes::BlockContent* content = block.content.get();
    if (!content)
        return nullptr;
    if (const auto* text = dynamic_cast<const notes::TextContent*>(content))
        return textSiteBlock(*text, context, parent);
    if (const auto* table = dynamic_cast<const notes::TableContent*>(content))
        return tableSiteBlock(*table, context, parent);
    if (const auto* image = dynamic_cast<const notes::ImageContent*>(content))
        return imageSiteBlock(*image, context, parent);
    if (const auto* file = dynamic_cast<const notes::FileContent*>(content)) {
        QFrame* panel = sitePanel(context, QStringLiteral("siteFile"), parent);
        panel->layout()->addWidget(plainSiteLabel(file->fileName, context.theme.text, panel));
        panel->layout()->addWidget(plainSiteLabel(QStringLiteral("Attached learning material"),
                                                  context.theme.mutedText, panel));
        return panel;
    }
    if (const auto* code = dynamic_cast<const notes::CodeContent*>(content)) {
        QFrame* panel = sitePanel(context, QStringLiteral("siteCode"), parent);
        QLabel* label = plainSiteLabel(code->code, context.theme.text, panel);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(14);
        label->setFont(mono);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        panel->layout()->addWidget(label);
        return panel;
    }
    if (const auto* quote = dynamic_cast<const notes::QuoteContent*>(content))
        return labelPanel(context, QStringLiteral("siteQuote"), quote->text, parent,
                          quote->backgroundColor);
    if (const auto* divider = dynamic_cast<const notes::DividerContent*>(content)) {
        auto* line = new QFrame(parent);
        line->setObjectName(QStringLiteral("siteDivider"));
        line->setFixedHeight(std::clamp(
            int(std::lround(std::isfinite(divider->thickness) ? divider->thickness : 1.0)), 1, 24));
        styleSiteRule(line, context.theme.outline);
        return line;
    }
    if (const auto* math = dynamic_cast<const notes::MathContent*>(content)) {
        QFrame* panel = sitePanel(context, QStringLiteral("siteMath"), parent);
        QLabel* label = plainSiteLabel(math->latex, context.theme.text, panel);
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
    if (const auto* graph = dynamic_cast<const notes::GraphContent*>(content)) {
        if (graph->functions.empty() && graph->dataSeries.empty())
            return sitePlaceholder(
                context, QStringLiteral("Graph"),
                QStringLiteral("Add a function or data series to see the graph."), parent);
        auto painter = std::make_shared<StudySiteGraphPainter>(*graph, context.theme);
        return paintedSiteBlock(
            context, QStringLiteral("siteGraph"),
            [painter](QPainter& p, const QRectF& r) { painter->paint(p, r); },
            clampedHeight(graph->height, 180, 480), parent);
    }
    if (const auto* chart = dynamic_cast<const notes::ChartContent*>(content))
        return chartSiteBlock(*chart, context, parent);
    if (const auto* diagram = dynamic_cast<const notes::DiagramContent*>(content)) {
        if (diagram->shapes.empty())
            return sitePlaceholder(context, QStringLiteral("Diagram"),
                                   QStringLiteral("This diagram has no shapes yet."), parent);
        auto painter = std::make_shared<StudySiteDiagramPainter>(
            diagram->shapes, QColor::fromRgba(context.theme.text));
        return paintedSiteBlock(
            context, QStringLiteral("siteDiagram"),
            [painter](QPainter& p, const QRectF& r) { painter->paint(p, r); },
            clampedHeight(diagram->height, 180, 620), parent);
    }
    if (const auto* drawing = dynamic_cast<const notes::DrawingContent*>(content)) {
        if (drawing->strokes.empty())
            return sitePlaceholder(context, QStringLiteral("Drawing"),
                                   QStringLiteral("This annotation has no ink yet."), parent);
        auto painter = std::make_shared<StudySiteDrawingPainter>(
            drawing->strokes, QColor::fromRgba(context.theme.text));
        return paintedSiteBlock(
            context, QStringLiteral("siteDrawing"),
            [painter](QPainter& p, const QRectF& r) { painter->paint(p, r); }, 240, parent);
    }
    if (const auto* spacer = dynamic_cast<const notes::SpacerContent*>(content)) {
        auto* space = new QWidget(parent);
        space->setObjectName(QStringLiteral("siteSpacer"));
        space->setFixedHeight(clampedHeight(spacer->height, 8, 240));
        return space;
    }
    if (dynamic_cast<const notes::PageBreakContent*>(content)) {
        auto* separator = new QWidget(parent);
        separator->setObjectName(QStringLiteral("sitePageBreak"));
        auto* row = new QHBoxLayout(separator);
        auto lineIn = [&] {
            auto* line = new QFrame(separator);
            line->setFixedHeight(1);
            styleSiteRule(line, context.theme.outline);
            return line;
        };
        row->addWidget(lineIn(), 1);
        row->addWidget(
            plainSiteLabel(QStringLiteral("New section"), context.theme.mutedText, separator));
        row->addWidget(lineIn(), 1);
        return separator;
    }
    if (const auto* cards = dynamic_cast<const notes::FlashcardContent*>(content))
        return new SiteDeckBlock(cards->title, siteFlashcardDeck(*cards, context.ownSet), context,
                                 parent);
    if (const auto* map = dynamic_cast<const notes::MindmapContent*>(content))
        return mindmapSiteBlock(*map, context, parent);
    // SmartArt has their own renderers elsewhere; any other class shows
    // nothing.
    return nullptr;
}

SiteQuizBlock::SiteQuizBlock(const studysite::StudySiteWidget& widget,
                             const SiteBlockContext& context, QWidget* parent)
    : QWidget(parent), m_check(widget.options), m_theme(context.theme)
{
    setObjectName(QStringLiteral("siteQuiz"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plainSiteLabel(widget.title, context.theme.text, this));
    if (!widget.body.trimmed().isEmpty())
        layout->addWidget(plainSiteLabel(widget.body, context.theme.mutedText, this));
    for (int i = 0; i < m_check.options().size(); ++i) {
        auto* button = new QPushButton(cappedSiteText(m_check.options()[i].label), this);
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        layout->addWidget(button);
        m_buttons.append(button);
    }
    m_feedback = plainSiteLabel(QString(), context.theme.text, this);
    m_feedback->setObjectName(QStringLiteral("siteQuizFeedback"));
    layout->addWidget(m_feedback);
    refresh();
}

void SiteQuizBlock::choose(int index)
{
    if (m_check.choose(index))
        refresh();
}

void SiteQuizBlock::refresh()
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QuizCheck::Look look = m_check.lookOf(i);
        m_buttons[i]->setProperty("look", look == QuizCheck::Look::right   ? "right"
                                          : look == QuizCheck::Look::wrong ? "wrong"
                                                                           : "unanswered");
        m_buttons[i]->setEnabled(!m_check.isAnswered());
        styleSiteQuizOption(m_buttons[i], look);
    }
    m_feedback->setText(m_check.feedback());
    m_feedback->setVisible(m_check.isAnswered());
}

SiteDeckBlock::SiteDeckBlock(const studysite::StudySiteWidget& widget,
                             const SiteBlockContext& context, QWidget* parent)
    : SiteDeckBlock(widget.title, resolveDeck(widget, context.ownSet), context, parent)
{
}

SiteDeckBlock::SiteDeckBlock(const QString& title, const std::optional<ResolvedDeck>& deck,
                             const SiteBlockContext& context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("siteDeck"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plainSiteLabel(title, context.theme.text, this));
    if (!deck) {
        layout->addWidget(
            plainSiteLabel(QString::fromUtf16(kDeckUnavailable), context.theme.mutedText, this));
        return;
    }
    m_study.setSet(deck->set);
    if (m_study.isEmpty()) {
        layout->addWidget(
            plainSiteLabel(QString::fromUtf16(kDeckWithoutCards), context.theme.mutedText, this));
        return;
    }
    m_position = plainSiteLabel(QString(), context.theme.mutedText, this);
    m_question = plainSiteLabel(QString(), context.theme.text, this);
    m_question->setObjectName(QStringLiteral("siteDeckQuestion"));
    m_answer = plainSiteLabel(QString(), context.theme.text, this);
    m_answer->setObjectName(QStringLiteral("siteDeckAnswer"));
    m_choiceBox = new QWidget(this);
    new QVBoxLayout(m_choiceBox);
    m_reveal = new QPushButton(QStringLiteral("Show answer"), this);
    connect(m_reveal, &QPushButton::clicked, this, &SiteDeckBlock::reveal);
    auto* steps = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("Previous"), this);
    auto* forward = new QPushButton(QStringLiteral("Next"), this);
    connect(back, &QPushButton::clicked, this, &SiteDeckBlock::previous);
    connect(forward, &QPushButton::clicked, this, &SiteDeckBlock::next);
    steps->addWidget(back);
    steps->addWidget(m_position, 1, Qt::AlignCenter);
    steps->addWidget(forward);
    layout->addWidget(m_question);
    layout->addWidget(m_choiceBox);
    layout->addWidget(m_answer);
    layout->addWidget(m_reveal);
    layout->addLayout(steps);
    if (deck->canOpen() && context.onOpenDeck) {
        auto* open = new QPushButton(QStringLiteral("Open deck"), this);
        const QString setId = deck->set.id;
        connect(open, &QPushButton::clicked, this,
                [open = context.onOpenDeck, setId] { open(setId); });
        layout->addWidget(open);
    }
    refresh();
}

void SiteDeckBlock::choose(int index)
{
    if (m_study.choose(index))
        refresh();
}

void SiteDeckBlock::reveal()
{
    m_study.reveal();
    refresh();
}

void SiteDeckBlock::next()
{
    m_study.next();
    refresh();
}

void SiteDeckBlock::previous()
{
    m_study.previous();
    refresh();
}

void SiteDeckBlock::refresh()
{
    const FlashCard* card = m_study.current();
    if (!card || !m_question)
        return;
    m_position->setText(m_study.position());
    m_question->setText(cappedSiteText(card->question));
    m_answer->setText(cappedSiteText(card->answer));
    m_answer->setVisible(m_study.isAnswerShown());
    m_reveal->setVisible(m_study.canReveal());
    // The tapped button may be among these: it goes once its click has returned.
    for (QPushButton* old : std::as_const(m_choices)) {
        old->hide();
        old->deleteLater();
    }
    m_choices.clear();
    if (m_study.offersChoices()) {
        for (int i = 0; i < m_study.choices().size(); ++i) {
            auto* button = new QPushButton(cappedSiteText(m_study.choices()[i]), m_choiceBox);
            connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
            const DeckStudy::ChoiceLook look = m_study.lookOf(i);
            styleSiteQuizOption(
                button, look == DeckStudy::ChoiceLook::right   ? QuizCheck::Look::right
                        : look == DeckStudy::ChoiceLook::wrong ? QuizCheck::Look::wrong
                                                               : QuizCheck::Look::unanswered);
            button->setEnabled(!m_study.selectedChoice().has_value());
            m_choiceBox->layout()->addWidget(button);
            m_choices.append(button);
        }
    }
}

SiteRevealBlock::SiteRevealBlock(const studysite::StudySiteWidget& widget,
                                 const SiteBlockContext& context, QWidget* parent)
    : QWidget(parent), m_title(cappedSiteText(widget.title))
{
    setObjectName(widget.type == studysite::StudySiteWidgetType::accordion
                      ? QStringLiteral("siteAccordion")
                      : QStringLiteral("siteReveal"));
    auto* layout = new QVBoxLayout(this);
    m_header = new QPushButton(m_title, this);
    connect(m_header, &QPushButton::clicked, this, &SiteRevealBlock::toggle);
    layout->addWidget(m_header);
    m_body = plainSiteLabel(widget.body, context.theme.text, this);
    m_body->setObjectName(QStringLiteral("siteRevealBody"));
    m_body->setVisible(false);
    layout->addWidget(m_body);
}

void SiteRevealBlock::toggle()
{
    m_toggle.toggle();
    m_body->setVisible(m_toggle.isOpen());
}

SiteChecklistBlock::SiteChecklistBlock(const studysite::StudySiteWidget& widget,
                                       const SiteBlockContext& context, QWidget* parent)
    : QWidget(parent), m_checklist(widget.items.mid(0, 500))
{
    setObjectName(QStringLiteral("siteChecklist"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plainSiteLabel(widget.title, context.theme.text, this));
    for (int i = 0; i < m_checklist.items().size(); ++i) {
        auto* box = new QCheckBox(cappedSiteText(m_checklist.items()[i]), this);
        connect(box, &QCheckBox::toggled, this,
                [this, i](bool on) { m_checklist.setTicked(i, on); });
        layout->addWidget(box);
    }
}

QWidget* makeSiteInteraction(const studysite::StudySiteWidget& widget,
                             const SiteBlockContext& context, QWidget* parent)
{
    using Type = studysite::StudySiteWidgetType;
    switch (widget.type) {
    case Type::quiz:
        return new SiteQuizBlock(widget, context, parent);
    case Type::reveal:
    case Type::accordion:
        return new SiteRevealBlock(widget, context, parent);
    case Type::checklist:
        return new SiteChecklistBlock(widget, context, parent);
    case Type::button: {
        const SiteButtonAction action = siteButtonAction(widget);
        if (const auto* empty = std::get_if<ButtonWithoutTarget>(&action))
            return sitePlaceholder(context, cappedSiteText(widget.title), empty->message, parent);
        const QString title = widget.title.trimmed().isEmpty() ? QStringLiteral("Open")
                                                               : cappedSiteText(widget.title);
        auto* button = new QPushButton(title, parent);
        button->setObjectName(QStringLiteral("siteButton"));
        QObject::connect(button, &QPushButton::clicked, button, [action, context] {
            if (const auto* page = std::get_if<ButtonGoesToPage>(&action)) {
                if (context.onSelectPage)
                    context.onSelectPage(page->pageId);
            } else if (const auto* open = std::get_if<ButtonAsksToOpen>(&action)) {
                if (context.confirmOpen && context.openUrl &&
                    context.confirmOpen(open->shownTarget))
                    context.openUrl(open->url);
            }
        });
        return button;
    }
    case Type::deck:
        return new SiteDeckBlock(widget, context, parent);
    }
    return nullptr;
}

} // namespace tavora::sites
