#include "src/features/notes/blocks/mindmap/mindmap_block.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "src/core/async.h"
#include "src/features/mindmaps/block/mindmap_block_editor.h"
#include "src/features/mindmaps/block/mindmap_title_field.h"
#include "src/features/mindmaps/block/mindmap_widget.h"
#include "src/features/mindmaps/canvas/mindmap_canvas.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/features/notes/notes_look.h"
#include "src/shared/widgets/icon_button.h"

namespace tavora::notes::canvas {

namespace {

constexpr int kFrameGap = 6;
constexpr double kFrameRadius = 10;
constexpr int kToolbarInset = 4;
constexpr int kToolbarGlyph = 18;
constexpr int kChromeButtonSpace = 48;
// A stored height from outside stays within what a page can show.
constexpr double kMinHeight = 120;
constexpr double kMaxHeight = 2400;

bool cleanModeOf(const mindmap::MindMapData& map)
{
    if (!map.metadata.is_object())
        return false;
    const auto found = map.metadata.find("cleanMode");
    return found != map.metadata.end() && found->is_boolean() && found->get<bool>();
}

// White with a rounded outline; the canvas inside is clipped to the same shape.
class DiagramFrame : public QWidget {
public:
    DiagramFrame(QWidget* parent) : QWidget(parent) {}
    QColor outline;
    QWidget* canvas = nullptr;
    QWidget* toolbar = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(QColor::fromRgba(kMindmapFrameBackground));
        painter.drawRoundedRect(box, kFrameRadius, kFrameRadius);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (canvas) {
            canvas->setGeometry(rect().adjusted(1, 1, -1, -1));
            QPainterPath shape;
            shape.addRoundedRect(QRectF(canvas->rect()), kFrameRadius - 1, kFrameRadius - 1);
            canvas->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        }
        if (toolbar) {
            toolbar->adjustSize();
            toolbar->move(width() - toolbar->width() - kToolbarInset, kToolbarInset);
            toolbar->raise();
        }
    }
};

class FloatingToolbar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kMindmapToolbarBackground));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

void seedDiagramTemplate(mindmap::MindMapService& service)
{
    static constexpr std::array<const char16_t*, 10> kSides{u"right", u"left",  u"right", u"left",
                                                            u"right", u"left",  u"right", u"left",
                                                            u"top",   u"bottom"};
    const QString root = service.data().rootNode().id;
    for (const char16_t* side : kSides) {
        mindmap::MindMapService::AddOptions options;
        options.direction = QString::fromUtf16(side);
        service.addNode(QString(), root, QString(), options);
    }
}

MindmapBlock::MindmapBlock(MindmapContent* content, Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content)
{
    setObjectName(QStringLiteral("mindmap-block"));
    m_service = std::make_shared<mindmap::MindMapService>(m_content->mapData);
    // Only a block the editor has just inserted gets the starter branches: a stored map whose
    // branches were deleted on purpose stays as it is.
    const bool seed = m_content->seedOnFirstShow && m_content->mode == MindmapMode::diagram &&
                      m_service->data().rootNode().childrenIds.isEmpty();
    m_content->seedOnFirstShow = false;
    if (seed)
        seedDiagramTemplate(*m_service);
    // Until an edit the content stays as read; the seed is an edit, reported as one below so
    // that the page is saved and the history records it.
    m_reportedRevision = m_service->revision();
    m_selectedNodeId = m_service->data().rootNode().id;
    // Every edit, from the inline canvas or the full editor, reaches the document.
    connect(m_service.get(), &mindmap::MindMapService::changed, this, [this] {
        notifyChanged();
        refresh();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    build();
    if (seed)
        notifyChanged();
}

MindmapBlock::~MindmapBlock()
{
    // The canvas and the card read the service until they are gone (a body replaced just
    // before may still wait for its deletion).
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void MindmapBlock::build()
{
    if (m_body) {
        // The press that led here may come from inside the old body.
        m_body->hide();
        m_body->deleteLater();
    }
    m_title = nullptr;
    m_frame = nullptr;
    m_canvas = nullptr;
    m_toolbar = nullptr;
    m_card = nullptr;
    m_builtMode = m_content->mode;
    m_body = m_content->mode == MindmapMode::diagram ? buildDiagram() : buildEmbedded();
    layout()->addWidget(m_body);
    watchPresses(m_body);
    setReadOnly(isReadOnly());
}

double MindmapBlock::blockHeight(double fallback) const
{
    const std::optional<double> stored = m_content->heightOverride;
    if (!stored || !std::isfinite(*stored))
        return fallback;
    return std::clamp(*stored, kMinHeight, kMaxHeight);
}

QWidget* MindmapBlock::buildDiagram()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, kFrameGap);
    column->setSpacing(kFrameGap);
    m_title = new mindmaps::DiagramTitleField(
        m_service->data().title, [this](const QString& text) { renameMap(text); }, body);
    column->addWidget(m_title);
    column->addWidget(buildDiagramCanvas(blockHeight(kDiagramHeight)));
    return body;
}

QWidget* MindmapBlock::buildDiagramCanvas(double height)
{
    auto* frame = new DiagramFrame(this);
    frame->setObjectName(QStringLiteral("mindmap-diagram-frame"));
    frame->setFixedHeight(int(std::lround(height)));
    m_frame = frame;
    auto* canvas = new mindmaps::MindMapCanvas(*m_service, frame);
    canvas->setDocumentBlock(true);
    canvas->setFocusOnStart(false);
    canvas->setModes(mindmaps::MindMapCanvas::Modes{.clean = cleanModeOf(m_service->data())});
    canvas->setSelectedNodeId(m_selectedNodeId);
    connect(canvas, &mindmaps::MindMapCanvas::nodeSelected, this, [this](const QString& id) {
        m_selectedNodeId = id;
        select();
    });
    // The canvas reports a marquee and deleting its selection; what changed the map is
    // already reported, so only a change not yet reported goes out.
    connect(canvas, &mindmaps::MindMapCanvas::selectionChanged, this, [this] {
        if (m_service->revision() != m_reportedRevision)
            notifyChanged();
    });
    m_canvas = canvas;
    frame->canvas = canvas;
    frame->toolbar = buildToolbar(frame);
    selectionChanged();
    return frame;
}

QWidget* MindmapBlock::buildToolbar(QWidget* parent)
{
    auto* bar = new FloatingToolbar(parent);
    bar->setObjectName(QStringLiteral("mindmap-block-toolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    const auto add = [&](const QString& icon, const QString& tooltip, auto action) {
        auto* button = new IconButton(icon, tooltip, bar);
        button->setGlyphSize(kToolbarGlyph);
        button->setFixedSize(kToolbarGlyph + 12, kToolbarGlyph + 12);
        connect(button, &QAbstractButton::clicked, this, action);
        row->addWidget(button);
    };
    add(QStringLiteral("fit_screen"), QStringLiteral("Fit to page"), [this] { fitToPage(); });
    add(QStringLiteral("open_in_full"), QStringLiteral("Open as full mindmap"),
        [this] { detach(openFullEditor(), QStringLiteral("open mindmap block editor")); });
    add(QStringLiteral("picture_in_picture"), QStringLiteral("Convert to embedded mindmap"),
        [this] { convertToEmbedded(); });
    m_toolbar = bar;
    return bar;
}

QWidget* MindmapBlock::buildEmbedded()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, kFrameGap, 0, kFrameGap);
    m_card = new mindmaps::MindMapWidget(
        *m_service, blockHeight(kEmbeddedHeight),
        [this] { detach(openFullEditor(), QStringLiteral("open mindmap block editor")); },
        [this](const QString& text) { renameMap(text); }, body);
    // The page's delete button stands over the card's top right corner.
    m_card->setHeaderEndSpace(kChromeButtonSpace);
    column->addWidget(m_card);
    return body;
}

void MindmapBlock::watchPresses(QWidget* root)
{
    root->installEventFilter(this);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool MindmapBlock::eventFilter(QObject* watched, QEvent* event)
{
    // A press anywhere in the block makes it the active block first, then goes on as usual.
    if (event->type() == QEvent::MouseButtonPress)
        select();
    else if (event->type() == QEvent::ChildAdded)
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    return SimpleBlockView::eventFilter(watched, event);
}

void MindmapBlock::showEvent(QShowEvent* event)
{
    SimpleBlockView::showEvent(event);
    if (!m_fitPending)
        return;
    m_fitPending = false;
    // After the first frame, when the canvas has its size.
    QTimer::singleShot(0, this, [this] { fitToPage(); });
}

void MindmapBlock::selectionChanged()
{
    if (auto* frame = static_cast<DiagramFrame*>(m_frame)) {
        QColor active = primary();
        active.setAlphaF(0.5);
        frame->outline = isSelected() ? active : QColor::fromRgba(kMindmapFrameIdle);
        frame->update();
    }
}

QAbstractButton* MindmapBlock::toolbarButton(const QString& tooltip) const
{
    if (!m_toolbar)
        return nullptr;
    for (auto* button : m_toolbar->findChildren<QAbstractButton*>())
        if (button->toolTip() == tooltip)
            return button;
    return nullptr;
}

void MindmapBlock::renameMap(const QString& text)
{
    // As typed: the empty title is allowed and shows the hint. The service's change report
    // writes it into the document.
    m_service->setTitle(text);
}

void MindmapBlock::notifyChanged()
{
    m_content->mapData = m_service->data();
    m_reportedRevision = m_service->revision();
    reportChange(QString());
}

QCoro::Task<> MindmapBlock::openFullEditor()
{
    select();
    const QPointer<MindmapBlock> self(this);
    // The editor keeps the service alive even if the block goes away meanwhile.
    std::shared_ptr<mindmap::MindMapService> service = m_service;
    auto editing =
        m_opener ? m_opener(this, service) : mindmaps::openMindMapBlockEditor(this, service);
    co_await std::move(editing);
    // A block that has left the page may have taken its content with it; the edits it saw
    // were reported as they happened.
    if (!self)
        co_return;
    refresh();
    notifyChanged();
}

void MindmapBlock::convertToEmbedded()
{
    m_content->mode = MindmapMode::embedded;
    build();
    notifyChanged();
}

void MindmapBlock::fitToPage()
{
    if (m_canvas)
        m_canvas->fitAllNodes();
}

void MindmapBlock::refresh()
{
    if (m_title)
        m_title->setTitle(m_service->data().title);
    if (m_card)
        m_card->rebuild();
    if (m_canvas)
        m_canvas->setModes(mindmaps::MindMapCanvas::Modes{.clean = cleanModeOf(m_service->data())});
}

void MindmapBlock::syncFromContent()
{
    if (m_builtMode != m_content->mode)
        build();
    else
        refresh();
}

void MindmapBlock::setReadOnly(bool readOnly)
{
    SimpleBlockView::setReadOnly(readOnly);
    if (m_title)
        m_title->setReadOnly(readOnly);
    if (m_card)
        m_card->titleField()->setReadOnly(readOnly);
}

} // namespace tavora::notes::canvas
