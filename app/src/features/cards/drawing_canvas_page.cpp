/*
 * Implements a freehand drawing page. Mouse strokes collect as points in DrawingArea, the slider
 * and a swatch dialog set one pen for the whole picture, and saving renders the area into a PNG in
 * the temporary directory. The page reports its result once through m_onDone: the exported file
 * after a save, or nothing when the user goes back. The colour dialog is awaited in a coroutine,
 * so the page may be gone by the time it answers.
 */
#include "drawing_canvas_page.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "cards_look.h"
#include "page_bar.h"
#include "src/core/async.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialog_answer.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::cards {

namespace {

// Shows its swatch and a check mark when chosen.
class Swatch : public QAbstractButton {
public:
    Swatch(const QColor& color, QWidget* parent) : QAbstractButton(parent), m_color(color)
    {
        setCheckable(true);
        // Makes the swatches under one parent behave like radio buttons, so at most one is
        // checked.
        setAutoExclusive(true);
        setFixedSize(36, 36);
        setToolTip(color.name());
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 31), 1));
        p.setBrush(m_color);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        if (isChecked()) {
            p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The points are absolute and fit the fixed 36 × 36 size; changing that size means
            // moving them.
            p.drawPolyline(QPolygonF({QPointF(11, 18), QPointF(16, 23), QPointF(25, 13)}));
        }
    }

private:
    QColor m_color;
};

// Gives no value when cancelled, which the caller must tell apart from choosing the initial colour
// again.
QCoro::Task<std::optional<QColor>> askColor(QWidget* anchor, QColor initial)
{
    auto* dialog = new QDialog(dialogOwner(anchor));
    dialog->setWindowTitle(QStringLiteral("Pick color"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QStringLiteral("Pick color"), dialog));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    QList<Swatch*> swatches;
    const QList<QColor> colors = penSwatches();
    for (qsizetype i = 0; i < colors.size(); ++i) {
        auto* swatch = new Swatch(colors[i], dialog);
        swatch->setChecked(colors[i] == initial);
        // Five swatches to a row: index 7 lands in row 1, column 2.
        grid->addWidget(swatch, int(i / 5), int(i % 5));
        swatches.append(swatch);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(l10n(anchor)->cancel(), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Select"), QDialogButtonBox::AcceptRole);
    // Read on accepting: the dialog and its swatches go once it answered.
    auto chosen = std::make_shared<QColor>(initial);
    // If no swatch is checked, because the initial colour is not among them, accepting returns
    // that initial colour.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, swatches, chosen] {
        for (Swatch* swatch : swatches)
            if (swatch->isChecked()) {
                *chosen = swatch->color();
                break;
            }
        dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    auto answer = dialogAccepted(dialog);
    if (!co_await answer)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace

QList<QColor> penSwatches()
{
    QList<QColor> out;
    // fromRgba() keeps the alpha byte, so each constant must include it; with alpha 0 the pen
    // would be invisible.
    for (QRgb rgb : kPenSwatches)
        out.append(QColor::fromRgba(rgb));
    return out;
}

QString drawingFileName(qint64 microsSinceEpoch)
{
    return QStringLiteral("drawing_") + QString::number(microsSinceEpoch) + QStringLiteral(".png");
}

std::optional<DrawingExport> exportDrawing(QWidget* area, qreal pixelRatio,
                                           const QString& directory, qint64 microsSinceEpoch)
{
    // An area without size, as before its first layout, has nothing to export.
    if (!area || area->size().isEmpty())
        return std::nullopt;
    // Sized in device pixels: a 300 × 200 area at ratio 2 gives 600 × 400.
    QImage image(area->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // Must be set before render(), which paints in logical coordinates; otherwise the drawing
    // would fill only the top left quarter at ratio 2.
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage holds uninitialised memory.
    image.fill(Qt::white);
    area->render(&image);
    // Also succeeds when the directory already exists.
    if (!QDir().mkpath(directory))
        return std::nullopt;
    const QString fileName = drawingFileName(microsSinceEpoch);
    const QString path = QDir(directory).filePath(fileName);
    if (!image.save(path, "PNG"))
        return std::nullopt;
    return DrawingExport{path, fileName};
}

DrawingArea::DrawingArea(QWidget* parent) : QWidget(parent)
{
    // Tells Qt not to clear the background, so paintEvent() has to cover the whole rectangle
    // itself, as its fillRect() does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

// Points carry no colour of their own, so this recolours the strokes already drawn as well.
void DrawingArea::setPenColor(const QColor& color)
{
    m_color = color;
    update();
}

void DrawingArea::setPenWidth(double width)
{
    // Matches the slider's range of 10 to 120 tenths; 20 would become 12 and 0.5 would become 1.
    m_width = std::clamp(width, 1.0, 12.0);
    update();
}

void DrawingArea::clear()
{
    m_points.clear();
    update();
}

void DrawingArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // An empty entry ends a stroke: A, B, empty, C, D draws A–B and C–D but never joins B to C.
    for (qsizetype i = 0; i + 1 < m_points.size(); ++i)
        if (m_points[i] && m_points[i + 1])
            p.drawLine(*m_points[i], *m_points[i + 1]);
}

void DrawingArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_points.append(event->position());
    update();
}

void DrawingArea::mouseMoveEvent(QMouseEvent* event)
{
    // Only a left press starts a drag, so moves with another button held add no points.
    if (!m_dragging)
        return;
    m_points.append(event->position());
    update();
}

void DrawingArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    // Without this separator the next press would be joined to the end of this stroke. No repaint
    // is needed, as nothing visible changes.
    m_points.append(std::nullopt);
}

DrawingCanvasPage::DrawingCanvasPage(std::function<qint64()> microsNow, Done onDone,
                                     QWidget* parent)
    : QWidget(parent), m_microsNow(std::move(microsNow)), m_onDone(std::move(onDone))
{
    // Lets the page take keyboard focus, which keyPressEvent() needs to see Escape.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new PageBar(QStringLiteral("Add drawing"), this);
    auto* barLayout = bar->row();
    auto* clearButton = new IconButton(QStringLiteral("delete"), QStringLiteral("Clear"), bar);
    auto* saveButton = new IconButton(QStringLiteral("check"), l10n(this)->save(), bar);
    saveButton->setObjectName(QStringLiteral("drawingSave"));
    barLayout->addWidget(clearButton);
    barLayout->addWidget(saveButton);
    layout->addWidget(bar);

    m_area = new DrawingArea(this);
    layout->addWidget(m_area, 1);

    auto* tools = new QWidget(this);
    auto* toolLayout = new QHBoxLayout(tools);
    toolLayout->setContentsMargins(12, 12, 12, 12);
    toolLayout->setSpacing(12);
    m_slider = new QSlider(Qt::Horizontal, tools);
    m_slider->setRange(10, 120); // tenths of a pixel, so the width moves continuously
    // Set before valueChanged is connected, so the area is not told; this 3.0 has to agree with
    // its own starting width.
    m_slider->setValue(30);
    auto* brush = new IconButton(QStringLiteral("palette"), QStringLiteral("Pen colour"), tools);
    toolLayout->addWidget(m_slider, 1);
    toolLayout->addWidget(brush);
    layout->addWidget(tools);

    connect(bar, &PageBar::back, this, &DrawingCanvasPage::back);
    connect(clearButton, &QAbstractButton::clicked, m_area, &DrawingArea::clear);
    connect(saveButton, &QAbstractButton::clicked, this, &DrawingCanvasPage::save);
    connect(brush, &QAbstractButton::clicked, this,
            [this] { detach(pickColor(), QStringLiteral("pen colour")); });
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int tenths) { m_area->setPenWidth(tenths / 10.0); });
}

void DrawingCanvasPage::save()
{
    const qreal ratio = m_area->devicePixelRatioF();
    auto exported = exportDrawing(m_area, ratio, QDir::tempPath(), m_microsNow());
    // A failed export leaves m_onDone in place, so the user can try saving again.
    if (!exported) {
        if (SnackBarHost* snacks = SnackBarHost::of(this))
            snacks->showMessage(QStringLiteral("Failed to save drawing"));
        return;
    }
    // Empties the member before the call, so a further save or back cannot report twice, and the
    // callback may destroy the page because nothing here touches it afterwards.
    if (m_onDone)
        std::exchange(m_onDone, {})(std::move(exported));
}

void DrawingCanvasPage::back()
{
    if (m_onDone)
        std::exchange(m_onDone, {})(std::nullopt);
}

QCoro::Task<> DrawingCanvasPage::pickColor()
{
    // The page can be destroyed while the dialog is open, so `self` is checked before m_area is
    // used; a cancelled dialog leaves the pen as it was.
    QPointer<DrawingCanvasPage> self(this);
    auto asking = askColor(this, m_area->penColor());
    const std::optional<QColor> color = co_await asking;
    if (self && color)
        m_area->setPenColor(*color);
}

void DrawingCanvasPage::keyPressEvent(QKeyEvent* event)
{
    // Escape ends here and is not passed on to the parent.
    if (event->key() == Qt::Key_Escape) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tavora::cards
