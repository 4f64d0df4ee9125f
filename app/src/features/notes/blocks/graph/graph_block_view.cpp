/*
 * Shows a graph block as a plot with view buttons over it and, while selected and editable, a
 * panel of fields and chips below. A control calls a GraphEditor method that changes the shared
 * GraphContent; commit() then runs sync() to bring the widgets into line and reports the change.
 * Selection, read-only and outside content changes go through sync() without a report. Function
 * rows and series cards are kept by id and reused, so a field survives the sync its own typing
 * causes. GraphPlot paints a cached image and sends presses and drags back to the block.
 */
#include "src/features/notes/blocks/graph/graph_block_view.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "src/features/notes/canvas/graph_look.h"
#include "src/features/notes/model/expression_eval.h"
#include "src/features/notes/notes_look.h"

namespace tavora::notes::canvas {

namespace {

// fromRgba() keeps the alpha byte; QColor's constructor from a QRgb would make the colour opaque.
QColor graphViewColour(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// sync() holds the stored height within these bounds when it sizes the plot.
constexpr double kMinPlotHeight = 60;
constexpr double kMaxPlotHeight = 4000;

QFont graphMonoFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Starts from the widget's own font, so the family follows the application and just size and
// weight are set.
QFont graphUiFont(const QWidget* widget, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// A small button drawn by a function: round view buttons, dots, eye, bin, close.
class GraphPaintedButton : public QAbstractButton {
public:
    using Paint = std::function<void(QPainter&, const QRectF&, const GraphPaintedButton&)>;
    // Without a focus policy a click leaves the keyboard in the field being edited, along with its
    // caret and selection. The symbol keys depend on that.
    GraphPaintedButton(QSize size, Paint paint, const QString& tooltip, QWidget* parent)
        : QAbstractButton(parent), m_paint(std::move(paint))
    {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
        setToolTip(tooltip);
        setFocusPolicy(Qt::NoFocus);
    }
    // Used by the paint functions of the colour dots. Setting it does not repaint, so whoever
    // changes it calls update() as well.
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, QRectF(rect()), *this);
    }

private:
    Paint m_paint;
};

// A rounded pill with a label: primary on a light tint while on, white with grey while off.
class GraphChip : public QAbstractButton {
public:
    GraphChip(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(graphUiFont(this, 12, QFont::DemiBold));
    }
    // Filled in by sync() for the panel's chips and by syncSeries() for those on a data set's
    // card.
    QColor primary;
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        // The label gets 11 on either side: a text 30 wide makes a chip of 52 by 26.
        return QSize(m.horizontalAdvance(text()) + 22, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset puts the one pixel outline on whole pixels and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = Qt::white;
        QColor edge = graphViewColour(kGraphChipOffEdge);
        QColor ink = graphViewColour(kGraphChipOffText);
        if (isChecked()) {
            fill = primary;
            fill.setAlphaF(0.12);
            edge = primary;
            ink = primary;
        }
        p.setPen(QPen(edge, 1));
        // The white pill goes first because the checked fill is 12% opaque; without it the panel's
        // background would show through the tint.
        p.setBrush(Qt::white);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, text());
    }
};

// A flat text button with a plus sign: "Add function", "Add data set".
class GraphAddButton : public QAbstractButton {
public:
    GraphAddButton(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFont(graphUiFont(this, 13, QFont::DemiBold));
    }
    QColor primary;
    QSize sizeHint() const override
    {
        // 34 is the 24 before the text, where the plus sign sits, and 10 after it.
        return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 34, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(primary, 1.8, Qt::SolidLine, Qt::RoundCap));
        // The arms reach from x = 8 to 18, which keeps the sign clear of the text that starts at
        // 24.
        const QPointF c(13, height() / 2.0);
        p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
        p.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
        p.setPen(primary);
        p.drawText(QRectF(24, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// Besides the disc, this leaves the icon pen and an empty brush on the painter. The caller draws
// its icon right after and relies on both.
void paintGraphRoundButton(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(graphViewColour(kGraphButtonEdge), 1));
    p.setBrush(graphViewColour(kGraphButtonFill));
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(graphViewColour(kGraphIcon), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
}

// Centres the dot in the button. Half of the two pixel white outline falls outside the diameter:
// 16 across becomes 18 with its ring, inside a button of 22.
void paintGraphDot(QPainter& p, const QRectF& r, const QColor& colour, double diameter)
{
    const QRectF dot(r.center().x() - diameter / 2, r.center().y() - diameter / 2, diameter,
                     diameter);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(colour);
    p.drawEllipse(dot);
}

void paintGraphBin(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(graphViewColour(kGraphIcon), 1.5));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // A can narrowing to its foot, with a lid and a handle.
    QPolygonF can;
    // An open line with y growing downwards: from the rim at (-5, -3) to the foot at y = 7, where
    // it is 8 wide instead of 10, and up again. The lid closes the top at y = -4.
    can << c + QPointF(-5, -3) << c + QPointF(-4, 7) << c + QPointF(4, 7) << c + QPointF(5, -3);
    p.drawPolyline(can);
    p.drawLine(c + QPointF(-7, -4), c + QPointF(7, -4));
    p.drawLine(c + QPointF(-2, -6), c + QPointF(2, -6));
    p.drawLine(c + QPointF(-1.5, 0), c + QPointF(-1.2, 4.5));
    p.drawLine(c + QPointF(1.5, 0), c + QPointF(1.2, 4.5));
}

void paintGraphEye(QPainter& p, const QRectF& r, bool crossed)
{
    p.setPen(QPen(graphViewColour(kGraphIcon), 1.5));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    QPainterPath eye;
    eye.moveTo(c + QPointF(-8, 0));
    // A quadratic curve rises half as far as its control point, so control points at -8 and 8 give
    // an eye 16 wide and 8 high.
    eye.quadTo(c + QPointF(0, -8), c + QPointF(8, 0));
    eye.quadTo(c + QPointF(0, 8), c + QPointF(-8, 0));
    p.drawPath(eye);
    p.drawEllipse(c, 2.5, 2.5);
    if (crossed)
        p.drawLine(c + QPointF(-7, 7), c + QPointF(7, -7));
}

QLabel* graphCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(graphUiFont(parent, 12, QFont::DemiBold));
    styleLabelInk(label, kGraphCaption);
    return label;
}

// Base and text colour are set together: with a dark theme, the palette's light text on this white
// base could not be read.
void setGraphFieldColours(QWidget* field)
{
    QPalette p = field->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, graphViewColour(kGraphText));
    field->setPalette(p);
}

// A row of widgets that wraps onto further lines when the width runs out.
class GraphWrapRow : public QWidget {
public:
    explicit GraphWrapRow(QWidget* parent) : QWidget(parent) {}
    // setParent() hides a widget, so it has to be shown again before relayout(), which passes over
    // hidden ones.
    void add(QWidget* w)
    {
        w->setParent(this);
        m_items.append(w);
        w->show();
        relayout(width());
    }
    void removeAll(const std::function<bool(QWidget*)>& test)
    {
        m_items.removeIf([&](const QPointer<QWidget>& w) { return !w || test(w); });
        relayout(width());
    }
    // Places the items from left to right, 6 apart, and starts a new line when the next would
    // cross the width. With a width of 200 and items 80 wide, two fit at x = 0 and 86; the third
    // would end at 252 and goes to x = 0 below. The new line starts 6 under the tallest item of
    // the one before.
    void relayout(int width)
    {
        int x = 0, y = 0, line = 0;
        for (const QPointer<QWidget>& w : m_items) {
            // isHidden() is asked rather than isVisible(), which is also false while the whole
            // panel is hidden and would make the row lose its height.
            if (!w || w->isHidden())
                continue;
            const QSize s = w->sizeHint().expandedTo(w->minimumSize());
            // The x > 0 test lets an item wider than the row stay on the line it begins, without
            // an empty line above it.
            if (x > 0 && x + s.width() > width)
                x = 0, y += line + 6, line = 0;
            w->setGeometry(x, y, s.width(), s.height());
            x += s.width() + 6;
            line = std::max(line, s.height());
        }
        const int h = y + line;
        // The parent layout is told when the height really differs. As resizeEvent() calls this
        // method, telling it each time would ask for another layout pass after each resize.
        if (h != m_height) {
            m_height = h;
            updateGeometry();
        }
    }
    bool hasHeightForWidth() const override { return true; }
    // Gives the height found by the last relayout(), whatever width is asked about. When a resize
    // changes that height, updateGeometry() makes the layout ask again.
    int heightForWidth(int) const override { return m_height; }
    QSize sizeHint() const override { return QSize(200, m_height); }
    QSize minimumSizeHint() const override { return QSize(0, m_height); }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(width()); }

private:
    QList<QPointer<QWidget>> m_items;
    int m_height = 0;
};

} // namespace

// Each pair is the caption on the key and the text it inserts: the root sign stands for "sqrt()".
// The order is that of the keys on screen and of m_symbolButtons.
const QList<std::pair<QString, QString>>& GraphBlockView::symbolKeys()
{
    static const QList<std::pair<QString, QString>> keys = {
        {QStringLiteral("x"), QStringLiteral("x")},
        {QStringLiteral("x\u00B2"), QStringLiteral("^2")},
        {QStringLiteral("x\u207F"), QStringLiteral("^")},
        {QStringLiteral("( )"), QStringLiteral("()")},
        {QStringLiteral("\u00F7"), QStringLiteral("/")},
        {QStringLiteral("\u221A"), QStringLiteral("sqrt()")},
        {QStringLiteral("\u03C0"), QStringLiteral("pi")},
        {QStringLiteral("e"), QStringLiteral("e")},
        {QStringLiteral("sin"), QStringLiteral("sin()")},
        {QStringLiteral("cos"), QStringLiteral("cos()")},
        {QStringLiteral("tan"), QStringLiteral("tan()")},
        {QStringLiteral("ln"), QStringLiteral("ln()")},
        {QStringLiteral("|x|"), QStringLiteral("abs()")},
    };
    return keys;
}

// `inputs` is moved into the base, so the editor takes the block id from m_inputs. `content` is
// dereferenced here and kept as a raw pointer: it must not be null and must outlive the view.
GraphBlockView::GraphBlockView(GraphContent* content, Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content),
      m_editor(*content, m_inputs.blockId)
{
    setObjectName(QStringLiteral("graph-block"));
    auto* layout = new QVBoxLayout(this);
    // Keeps the children off the frame that paintEvent() draws along the edge.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    m_plot = new GraphPlot(this, this);
    layout->addWidget(m_plot);
    // A child of the plot outside any layout, so that it floats over the graph.
    // GraphPlot::resizeEvent() moves the first direct child widget it finds, so this has to stay
    // the plot's only one.
    m_buttonColumn = new QWidget(m_plot);
    auto* column = new QVBoxLayout(m_buttonColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    enum class ViewIcon { plus, minus, frame, focus };
    const std::pair<ViewIcon, const char*> views[] = {{ViewIcon::plus, "Zoom in"},
                                                      {ViewIcon::minus, "Zoom out"},
                                                      {ViewIcon::frame, "Fit y to graph"},
                                                      {ViewIcon::focus, "Reset view"}};
    for (const auto& [icon, tip] : views) {
        // The two lambdas below outlive the loop and its local array, so they capture this copy.
        const ViewIcon kind = icon;
        auto* button = new GraphPaintedButton(
            QSize(30, 30),
            [kind](QPainter& p, const QRectF& r, const GraphPaintedButton&) {
                paintGraphRoundButton(p, r);
                const QPointF c = r.center();
                const QRectF icon(c.x() - 9, c.y() - 9, 18, 18);
                switch (kind) {
                case ViewIcon::plus:
                    p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
                    p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
                    break;
                case ViewIcon::minus:
                    p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
                    break;
                case ViewIcon::frame:
                    p.drawRoundedRect(icon.adjusted(3, 3, -3, -3), 2, 2);
                    break;
                case ViewIcon::focus:
                    p.drawEllipse(c, 2, 2);
                    // Qt counts arcs in sixteenths of a degree; 360 * 16 is the full circle.
                    p.drawArc(icon.adjusted(2, 2, -2, -2), 0, 360 * 16);
                    break;
                }
            },
            QString::fromLatin1(tip), m_buttonColumn);
        column->addWidget(button);
        m_viewButtons.append(button);
        connect(button, &QAbstractButton::clicked, this, [this, kind] {
            // The zoom factors are reciprocal, 0.8 * 1.25 = 1, so a step in and a step out cancel
            // each other.
            switch (kind) {
            case ViewIcon::plus:
                m_editor.zoom(0.8);
                break;
            case ViewIcon::minus:
                m_editor.zoom(1.25);
                break;
            case ViewIcon::frame:
                // When fitY() returns false the handler leaves before commit(), and nothing is
                // reported to the host.
                if (!m_editor.fitY())
                    return;
                break;
            case ViewIcon::focus:
                m_editor.resetView();
                break;
            }
            commit();
        });
    }
    // With no layout around it the column has to take its size itself; its width is needed to
    // place it at the right edge.
    m_buttonColumn->adjustSize();

    // ---- The editor below the plot.
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("graph-editor"));
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(12, 8, 12, 10);
    panel->setSpacing(6);
    // The rows get a box of their own, so that a row's index in this layout can equal the
    // function's index in the content. syncFunctions() relies on it.
    auto* functions = new QWidget(m_panel);
    m_functionsLayout = new QVBoxLayout(functions);
    m_functionsLayout->setContentsMargins(0, 0, 0, 0);
    m_functionsLayout->setSpacing(4);
    panel->addWidget(functions);
    auto* parameters = new QWidget(m_panel);
    m_parametersLayout = new QVBoxLayout(parameters);
    m_parametersLayout->setContentsMargins(0, 0, 0, 0);
    m_parametersLayout->setSpacing(2);
    panel->addWidget(parameters);

    auto* addRow = new QHBoxLayout;
    auto* addFunction = new GraphAddButton(QStringLiteral("Add function"), m_panel);
    m_addFunction = addFunction;
    connect(m_addFunction, &QAbstractButton::clicked, this, [this] {
        select();
        m_editor.addFunction();
        commit();
    });
    addRow->addWidget(m_addFunction);
    addRow->addStretch(1);
    auto* grid = new GraphChip(QStringLiteral("Grid"), m_panel);
    connect(grid, &QAbstractButton::clicked, this, [this] {
        m_editor.toggleGrid();
        commit();
    });
    m_chips.insert(QStringLiteral("Grid"), grid);
    addRow->addWidget(grid);
    auto* angle = new GraphChip(QStringLiteral("Rad"), m_panel);
    connect(angle, &QAbstractButton::clicked, this, [this] {
        m_editor.toggleDegrees();
        commit();
    });
    // Stored under a fixed key instead of its label, which changes between "Rad" and "Deg".
    m_chips.insert(QStringLiteral("angle"), angle);
    addRow->addWidget(angle);
    panel->addLayout(addRow);

    auto* keys = new QScrollArea(m_panel);
    keys->setFrameShape(QFrame::NoFrame);
    keys->setFixedHeight(34);
    keys->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keys->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keys->setFocusPolicy(Qt::NoFocus);
    auto* keyStrip = new QWidget(keys);
    auto* keyLayout = new QHBoxLayout(keyStrip);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    keyLayout->setSpacing(6);
    for (const auto& [caption, inserted] : symbolKeys()) {
        const QString text = inserted;
        // A key is at least 36 wide: a caption of 10 needs 26 and gets 36, one of 30 gets 46.
        auto* key = new GraphPaintedButton(
            QSize(std::max(36, QFontMetrics(graphMonoFont(13)).horizontalAdvance(caption) + 16),
                  32),
            [caption](QPainter& p, const QRectF& r, const GraphPaintedButton&) {
                p.setPen(QPen(graphViewColour(kGraphButtonEdge), 1));
                p.setBrush(graphViewColour(kGraphKeyFill));
                p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
                p.setFont(graphMonoFont(13));
                p.setPen(graphViewColour(kGraphIcon));
                p.drawText(r, Qt::AlignCenter, caption);
            },
            QString(), keyStrip);
        connect(key, &QAbstractButton::clicked, this, [this, text] { insertSymbol(text); });
        keyLayout->addWidget(key);
        m_symbolButtons.append(key);
    }
    // The scroll area is not set to resize its widget, so the strip must have its full size before
    // it is handed over.
    keyStrip->adjustSize();
    keys->setWidget(keyStrip);
    panel->addWidget(keys);

    auto* divider = new QFrame(m_panel);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, graphViewColour(kGraphDivider));
    divider->setPalette(dividerPalette);
    panel->addWidget(divider);

    auto* analysis = new GraphWrapRow(m_panel);
    m_analysisRow = analysis;
    analysis->add(graphCaption(QStringLiteral("Analysis:"), analysis));
    // Pointers to the editor's toggles let the four chips share one click handler.
    const std::pair<const char*, void (GraphEditor::*)()> toggles[] = {
        {"Roots", &GraphEditor::toggleRoots},
        {"Intersections", &GraphEditor::toggleIntersections},
        {"Tangent", &GraphEditor::toggleTangent},
        {"Area", &GraphEditor::toggleArea}};
    for (const auto& [label, toggle] : toggles) {
        const QString name = QString::fromLatin1(label);
        auto* chip = new GraphChip(name, analysis);
        const auto flip = toggle;
        connect(chip, &QAbstractButton::clicked, this, [this, flip, name] {
            (m_editor.*flip)();
            // The fields show the new values after a toggle.
            if (name == QLatin1String("Tangent"))
                dropNumberFields({"tanx"});
            else if (name == QLatin1String("Area"))
                dropNumberFields({"areaA", "areaB"});
            commit();
        });
        m_chips.insert(name, chip);
        analysis->add(chip);
        if (name == QLatin1String("Tangent")) {
            // An empty box that holds the place right after its chip. syncAnalysis() fills it
            // through makeNumberField() once there is a value to show.
            auto* box = new QWidget(analysis);
            m_numberBoxes.insert(QStringLiteral("tanx"), box);
            analysis->add(box);
        } else if (name == QLatin1String("Area")) {
            for (const char* key : {"areaA", "areaB"}) {
                auto* box = new QWidget(analysis);
                m_numberBoxes.insert(QString::fromLatin1(key), box);
                analysis->add(box);
            }
        }
    }
    panel->addWidget(analysis);

    auto* seriesHeader = new QHBoxLayout;
    seriesHeader->addWidget(graphCaption(QStringLiteral("Data points:"), m_panel));
    seriesHeader->addStretch(1);
    auto* addSeries = new GraphAddButton(QStringLiteral("Add data set"), m_panel);
    m_addSeries = addSeries;
    connect(m_addSeries, &QAbstractButton::clicked, this, [this] {
        select();
        m_editor.addDataSeries();
        commit();
    });
    seriesHeader->addWidget(m_addSeries);
    panel->addLayout(seriesHeader);
    auto* seriesBox = new QWidget(m_panel);
    m_seriesLayout = new QVBoxLayout(seriesBox);
    m_seriesLayout->setContentsMargins(0, 0, 0, 0);
    m_seriesLayout->setSpacing(6);
    panel->addWidget(seriesBox);
    layout->addWidget(m_panel);

    // Fills the empty panel from the content and sets what is visible, without reporting a change.
    sync();
}

// An unknown id yields a default row with no field, so callers such as insertSymbol() test the
// result for null.
QLineEdit* GraphBlockView::expressionField(const QString& functionId) const
{
    return m_functionRows.value(functionId).field;
}

QLabel* GraphBlockView::errorLabel(const QString& functionId) const
{
    return m_functionRows.value(functionId).error;
}

QAbstractButton* GraphBlockView::functionButton(const QString& functionId,
                                                const QString& tooltip) const
{
    // The colour dot has no tooltip and is found by the name "dot". The eye's tooltip switches
    // between "Hide" and "Show", so it is found under the one it has at the moment.
    const FunctionRow row = m_functionRows.value(functionId);
    for (QAbstractButton* b : {row.dot.data(), row.eye.data(), row.bin.data()})
        if (b && (b->toolTip() == tooltip || (tooltip == QLatin1String("dot") && b == row.dot)))
            return b;
    return nullptr;
}

QSlider* GraphBlockView::parameterSlider(const QString& name) const
{
    return m_parameterRows.value(name).slider;
}

QLabel* GraphBlockView::parameterLabel(const QString& name) const
{
    return m_parameterRows.value(name).label;
}

QStringList GraphBlockView::parameterOrder() const
{
    return m_parameterNames;
}

QLineEdit* GraphBlockView::numberField(const QString& key) const
{
    return m_numberFields.value(key);
}

QLineEdit* GraphBlockView::seriesNameField(const QString& seriesId) const
{
    return m_seriesCards.value(seriesId).name;
}

QPlainTextEdit* GraphBlockView::seriesPointsField(const QString& seriesId) const
{
    return m_seriesCards.value(seriesId).points;
}

QAbstractButton* GraphBlockView::seriesButton(const QString& seriesId, const QString& name) const
{
    // The names are the chips' labels and the close button's tooltip, apart from "dot"; other
    // names give null.
    const SeriesCard card = m_seriesCards.value(seriesId);
    if (name == QLatin1String("dot"))
        return card.dot;
    if (name == QLatin1String("Dots"))
        return card.dots;
    if (name == QLatin1String("Line"))
        return card.line;
    if (name == QLatin1String("Fit"))
        return card.fit;
    if (name == QLatin1String("Delete data set"))
        return card.close;
    return nullptr;
}

// The last step of an edit made in the view. sync() runs first, so the editor is refreshed and the
// widgets are current by the time the host hears of the change.
void GraphBlockView::commit()
{
    sync();
    reportChange(QString());
}

void GraphBlockView::sync()
{
    // Setting a slider's value emits the same signal as a drag. While this flag is up, the slider
    // and points handlers return at once, so that values written by sync do not come back as
    // edits.
    m_syncing = true;
    // Runs before the parts below, which question the editor, for example through isInvalid().
    m_editor.refresh();
    const bool editing = isSelected() && !m_readOnly;
    // A height that is not finite becomes 320, because converting NaN to int is undefined and
    // clamp() would let it through. The rest is clamped and rounded up: 20 gives 60, and 320.4
    // gives 321.
    m_plot->setFixedHeight(
        int(std::ceil(std::clamp(std::isfinite(m_content->height) ? m_content->height : 320.0,
                                 kMinPlotHeight, kMaxPlotHeight))));
    m_buttonColumn->setVisible(!m_readOnly);
    m_panel->setVisible(editing);
    const QColor ink = primary();
    // The cast holds because m_chips takes in nothing but GraphChip objects.
    for (QAbstractButton* b : std::as_const(m_chips))
        static_cast<GraphChip*>(b)->primary = ink;
    static_cast<GraphAddButton*>(m_addFunction)->primary = ink;
    static_cast<GraphAddButton*>(m_addSeries)->primary = ink;
    m_chips.value(QStringLiteral("Grid"))->setChecked(m_content->showGrid);
    QAbstractButton* angle = m_chips.value(QStringLiteral("angle"));
    angle->setText(m_content->degrees ? QStringLiteral("Deg") : QStringLiteral("Rad"));
    // The chip names the unit in use and is lit for either one. A checkable button flips itself
    // when clicked, so the check is put back here.
    angle->setChecked(true);
    // "Deg" and "Rad" can differ in width, so the layout has to ask for the size hint again.
    angle->updateGeometry();
    syncFunctions();
    syncParameters();
    syncAnalysis();
    syncSeries();
    m_plot->update();
    update();
    m_syncing = false;
}

// The handlers capture the function's id, not a pointer to it: the functions live in a vector,
// whose elements move when it grows or shrinks. Each click or edit looks the function up again
// through the editor.
GraphBlockView::FunctionRow GraphBlockView::makeFunctionRow(const QString& id)
{
    FunctionRow r;
    auto* row = new QWidget(m_panel);
    auto* box = new QVBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* dot = new GraphPaintedButton(
        QSize(22, 22),
        [](QPainter& p, const QRectF& rect, const GraphPaintedButton& b) {
            paintGraphDot(p, rect, b.colour, 16);
        },
        QString(), row);
    connect(dot, &QAbstractButton::clicked, this, [this, id] {
        if (m_editor.cycleFunctionColour(id))
            commit();
    });
    line->addWidget(dot);
    auto* y = new QLabel(QStringLiteral("y ="), row);
    y->setFont(graphMonoFont(14));
    line->addWidget(y);
    auto* field = new QLineEdit(row);
    field->setObjectName(QStringLiteral("graph-expression"));
    field->setFrame(false);
    field->setFont(graphMonoFont(14));
    field->setPlaceholderText(QStringLiteral("e.g.  x^2 + 1"));
    setGraphFieldColours(field);
    if (const PlotFunction* f = m_editor.function(id))
        field->setText(f->expression);
    // eventFilter() learns from this which field the symbol keys should write to.
    field->installEventFilter(this);
    // textEdited is sent for the user's typing but not for setText(), so syncFunctions() can fill
    // the field without causing an edit.
    connect(field, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        if (m_editor.setExpression(id, text))
            commit();
    });
    line->addWidget(field, 1);
    auto* eye = new GraphPaintedButton(
        QSize(28, 28),
        [this, id](QPainter& p, const QRectF& rect, const GraphPaintedButton&) {
            // Looked up at each paint so that the eye shows the present state. The function can be
            // gone while its row still waits to be deleted, hence the null test.
            const PlotFunction* f = m_editor.function(id);
            paintGraphEye(p, rect, f && !f->visible);
        },
        QStringLiteral("Hide"), row);
    connect(eye, &QAbstractButton::clicked, this, [this, id] {
        if (m_editor.toggleVisible(id))
            commit();
    });
    line->addWidget(eye);
    auto* bin = new GraphPaintedButton(
        QSize(28, 28),
        [](QPainter& p, const QRectF& rect, const GraphPaintedButton&) { paintGraphBin(p, rect); },
        QStringLiteral("Remove function"), row);
    connect(bin, &QAbstractButton::clicked, this, [this, id] {
        if (m_editor.deleteFunction(id))
            commit();
    });
    line->addWidget(bin);
    box->addLayout(line);
    auto* error = new QLabel(QStringLiteral("Invalid expression"), row);
    error->setTextFormat(Qt::PlainText);
    error->setFont(graphUiFont(row, 11));
    styleLabelInk(error, kGraphError);
    // 30 is the dot's width of 22 and the spacing of 8, which lines the message up with "y =".
    error->setContentsMargins(30, 0, 0, 0);
    box->addWidget(error);
    r.row = row;
    r.dot = dot;
    r.eye = eye;
    r.bin = bin;
    r.field = field;
    r.error = error;
    return r;
}

void GraphBlockView::syncFunctions()
{
    const std::vector<PlotFunction>& list = m_content->functions;
    // Drops rows whose function is gone. This can run inside the click of the row's own bin
    // button, so the row is hidden now and deleted later; deleting it at once would destroy the
    // button while it is still sending its signal.
    for (auto it = m_functionRows.begin(); it != m_functionRows.end();) {
        if (!m_editor.function(it.key())) {
            if (it->row)
                it->row->hide(), it->row->deleteLater();
            it = m_functionRows.erase(it);
        } else {
            ++it;
        }
    }
    for (const PlotFunction& f : list) {
        if (!m_functionRows.contains(f.id))
            m_functionRows.insert(f.id, makeFunctionRow(f.id));
    }
    for (int i = 0; i < int(list.size()); ++i) {
        const PlotFunction& f = list[std::size_t(i)];
        FunctionRow& row = m_functionRows[f.id];
        // Rows follow the list's order.
        if (m_functionsLayout->indexOf(row.row) != i) {
            // A row just made has index -1 and is inserted at i. Rows awaiting deletion still hold
            // their place: with a, b, c and a deleted, b moves from 1 to 0 and c from 2 to 1,
            // which pushes the hidden row for a to the end.
            m_functionsLayout->removeWidget(row.row);
            m_functionsLayout->insertWidget(i, row.row);
        }
        static_cast<GraphPaintedButton*>(row.dot.data())->colour = graphViewColour(f.color);
        row.dot->update();
        // The tooltip names what a click will do, not the present state.
        row.eye->setToolTip(f.visible ? QStringLiteral("Hide") : QStringLiteral("Show"));
        row.eye->update();
        // A field being typed in keeps the user's text.
        if (row.field->text() != f.expression && !row.field->hasFocus())
            row.field->setText(f.expression);
        row.field->setReadOnly(m_readOnly);
        row.error->setVisible(m_editor.isInvalid(f));
        // A child created after its parent was shown stays hidden until it is shown itself.
        row.row->show();
    }
}

GraphBlockView::ParameterRow GraphBlockView::makeParameterRow(const QString& name)
{
    ParameterRow r;
    auto* row = new QWidget(m_panel);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* label = new QLabel(row);
    label->setTextFormat(Qt::PlainText);
    label->setFont(graphMonoFont(13, QFont::DemiBold));
    label->setMinimumWidth(64);
    line->addWidget(label);
    auto* slider = new QSlider(Qt::Horizontal, row);
    // Hundredths of a unit: as smooth as a pointer moves.
    slider->setRange(int(GraphEditor::kParameterMin * 100), int(GraphEditor::kParameterMax * 100));
    slider->setFocusPolicy(Qt::NoFocus);
    // valueChanged also fires for the setValue() in syncParameters(). Without the m_syncing test,
    // a stored 2.346 would go to the slider as 235 and come back into the content as 2.35.
    connect(slider, &QSlider::valueChanged, this, [this, name](int value) {
        if (m_syncing)
            return;
        // Dividing by 100.0 keeps the fraction: position 250 is the value 2.5.
        if (m_editor.setParameter(name, value / 100.0))
            commit();
    });
    line->addWidget(slider, 1);
    r.row = row;
    r.label = label;
    r.slider = slider;
    return r;
}

void GraphBlockView::syncParameters()
{
    const QStringList names = m_content->parameters.keys(); // in name order
    // The rows are rebuilt when the set of names changes, and otherwise kept. Dragging a slider
    // leads back here through commit(), and a rebuild at that point would take the slider away
    // from under the pointer.
    if (names != m_parameterNames) {
        for (const ParameterRow& row : std::as_const(m_parameterRows))
            if (row.row)
                row.row->hide(), row.row->deleteLater();
        m_parameterRows.clear();
        for (const QString& name : names) {
            ParameterRow row = makeParameterRow(name);
            m_parametersLayout->addWidget(row.row);
            m_parameterRows.insert(name, row);
        }
        m_parameterNames = names;
    }
    for (const QString& name : names) {
        const double value = m_content->parameters.value(name);
        ParameterRow& row = m_parameterRows[name];
        // The label shows one decimal although the slider moves in hundredths, so 1.26 reads as
        // 1.3.
        row.label->setText(name + QStringLiteral(" = ") + QString::number(value, 'f', 1));
        // A value beyond the slider's range puts the handle at the end, while the content keeps
        // its own value.
        const double shown =
            std::clamp(value, GraphEditor::kParameterMin, GraphEditor::kParameterMax);
        // Rounded, not cut off: 0.29 * 100 falls just below 29 in floating point and would
        // otherwise land on 28.
        row.slider->setValue(int(std::lround(shown * 100)));
        row.slider->setEnabled(!m_readOnly);
        QPalette tint = row.slider->palette();
        tint.setColor(QPalette::Highlight, primary());
        tint.setColor(QPalette::Button, primary());
        row.slider->setPalette(tint);
    }
}

// Fills an empty box with a caption and a field. The member pointers choose the value to show and
// the setter to call, so one method serves the tangent and both ends of the area. The text is
// written here once and not by later syncs, which leaves a half typed "-" or "1." alone; to show a
// new value, the field is dropped and made again.
QLineEdit* GraphBlockView::makeNumberField(const QString& key, const QString& label,
                                           QWidget* parent,
                                           bool (GraphEditor::*setter)(const QString&),
                                           std::optional<double> GraphContent::*value)
{
    auto* line = new QHBoxLayout(parent);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    auto* caption = new QLabel(label, parent);
    caption->setFont(graphUiFont(parent, 12));
    line->addWidget(caption);
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setFont(graphMonoFont(12));
    // Wide and tall enough for the style's padding around a number such as "-12.5".
    field->setFixedWidth(96 - QFontMetrics(caption->font()).horizontalAdvance(label) - 2);
    setGraphFieldColours(field);
    const std::optional<double> current = m_content->*value;
    field->setText(current ? graphNumberText(*current) : QString());
    connect(field, &QLineEdit::textEdited, this, [this, setter](const QString& text) {
        if ((m_editor.*setter)(text))
            commit();
    });
    line->addWidget(field);
    // 96 covers the caption, the spacing of 2 and the field: a caption 14 wide leaves 80. Fixing
    // the size also sets the minimum size, which GraphWrapRow takes into account when it places
    // the box.
    parent->setFixedWidth(96);
    parent->setFixedHeight(32);
    m_numberFields.insert(key, field);
    return field;
}

// Removes the named fields but keeps their boxes, so the next syncAnalysis() builds them afresh
// from the content if they are to be shown. Keys without a field are passed over.
void GraphBlockView::dropNumberFields(std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString k = QString::fromLatin1(key);
        if (QLineEdit* field = m_numberFields.take(k)) {
            QWidget* box = m_numberBoxes.value(k);
            // The box is reused: empty it now, the widgets go later.
            const auto children = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (QWidget* child : children) {
                child->hide();
                // Detached at once, so that the box is empty for its next field even though the
                // old widgets are deleted later.
                child->setParent(nullptr);
                child->deleteLater();
            }
            // A widget accepts one layout at a time. With the old one still in place, the layout
            // that makeNumberField() creates would be refused.
            delete box->layout();
            Q_UNUSED(field);
        }
    }
}

void GraphBlockView::syncAnalysis()
{
    m_chips.value(QStringLiteral("Roots"))->setChecked(m_content->showRoots);
    m_chips.value(QStringLiteral("Intersections"))->setChecked(m_content->showIntersections);
    m_chips.value(QStringLiteral("Tangent"))->setChecked(m_content->tangentX.has_value());
    m_chips.value(QStringLiteral("Area"))->setChecked(m_content->areaFrom.has_value());
    // Both area fields depend on areaFrom, so "a=" and "b=" appear and vanish together whatever
    // areaTo holds.
    const struct {
        const char* key;
        const char* label;
        bool shown;
        bool (GraphEditor::*setter)(const QString&);
        std::optional<double> GraphContent::*value;
    } fields[] = {
        {"tanx", "x=", m_content->tangentX.has_value(), &GraphEditor::setTangentX,
         &GraphContent::tangentX},
        {"areaA", "a=", m_content->areaFrom.has_value(), &GraphEditor::setAreaFrom,
         &GraphContent::areaFrom},
        {"areaB", "b=", m_content->areaFrom.has_value(), &GraphEditor::setAreaTo,
         &GraphContent::areaTo},
    };
    for (const auto& f : fields) {
        const QString key = QString::fromLatin1(f.key);
        QWidget* box = m_numberBoxes.value(key);
        // A field is made at first need or after dropNumberFields(); one that exists keeps its
        // text.
        if (f.shown && !m_numberFields.contains(key))
            makeNumberField(key, QString::fromLatin1(f.label), box, f.setter, f.value);
        if (QLineEdit* field = m_numberFields.value(key))
            field->setReadOnly(m_readOnly);
        box->setVisible(f.shown);
    }
    // Showing or hiding a box does not change the row's width, so no resize event would bring the
    // items into their new places.
    static_cast<GraphWrapRow*>(m_analysisRow)->relayout(m_analysisRow->width());
}

// As with function rows, the handlers keep the id and look the data set up at each use. Text and
// points are filled in before their signals are connected, so making a card reports nothing.
GraphBlockView::SeriesCard GraphBlockView::makeSeriesCard(const QString& id)
{
    SeriesCard c;
    auto* card = new QFrame(m_panel);
    card->setFrameShape(QFrame::StyledPanel);
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(8, 6, 8, 8);
    box->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* dot = new GraphPaintedButton(
        QSize(20, 20),
        [](QPainter& p, const QRectF& rect, const GraphPaintedButton& b) {
            paintGraphDot(p, rect, b.colour, 14);
        },
        QString(), card);
    connect(dot, &QAbstractButton::clicked, this, [this, id] {
        if (m_editor.cycleSeriesColour(id))
            commit();
    });
    head->addWidget(dot);
    auto* name = new QLineEdit(card);
    name->setFrame(false);
    name->setFont(graphUiFont(card, 13, QFont::DemiBold));
    setGraphFieldColours(name);
    const GraphSeries* s = m_editor.series(id);
    name->setText(s ? s->name : QString());
    connect(name, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        if (m_editor.setSeriesName(id, text))
            commit();
    });
    head->addWidget(name, 1);
    const std::pair<const char*, bool (GraphEditor::*)(const QString&)> flags[] = {
        {"Dots", &GraphEditor::toggleSeriesDots},
        {"Line", &GraphEditor::toggleSeriesLine},
        {"Fit", &GraphEditor::toggleSeriesFit}};
    // Same order as `flags`: the indices 0, 1 and 2 become Dots, Line and Fit when the card is put
    // together below.
    QAbstractButton* chips[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* chip = new GraphChip(QString::fromLatin1(flags[i].first), card);
        const auto toggle = flags[i].second;
        connect(chip, &QAbstractButton::clicked, this, [this, id, toggle] {
            if ((m_editor.*toggle)(id))
                commit();
        });
        head->addWidget(chip);
        chips[i] = chip;
    }
    auto* close = new GraphPaintedButton(
        QSize(26, 26),
        [](QPainter& p, const QRectF& rect, const GraphPaintedButton&) {
            p.setPen(QPen(graphViewColour(kGraphIcon), 1.6, Qt::SolidLine, Qt::RoundCap));
            const QPointF c = rect.center();
            p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
            p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
        },
        QStringLiteral("Delete data set"), card);
    connect(close, &QAbstractButton::clicked, this, [this, id] {
        if (m_editor.deleteDataSeries(id))
            commit();
    });
    head->addWidget(close);
    box->addLayout(head);
    auto* points = new QPlainTextEdit(card);
    points->setFont(graphMonoFont(12));
    points->setPlaceholderText(QStringLiteral("x, y  (one point per line)"));
    setGraphFieldColours(points);
    // Between two and five lines high, plus 12 for the surroundings: a line spacing of 16 gives 44
    // to 92.
    const int lineHeight = QFontMetrics(points->font()).lineSpacing();
    points->setMinimumHeight(2 * lineHeight + 12);
    points->setMaximumHeight(5 * lineHeight + 12);
    points->setPlainText(s ? graphPointsText(s->points) : QString());
    // QPlainTextEdit has no signal for typing alone. textChanged also follows setPlainText(), so
    // the flag is what tells a sync from an edit.
    connect(points, &QPlainTextEdit::textChanged, this, [this, id, points] {
        if (m_syncing)
            return;
        if (m_editor.setSeriesPoints(id, points->toPlainText()))
            commit();
    });
    box->addWidget(points);
    c.card = card;
    c.dot = dot;
    c.name = name;
    c.dots = chips[0];
    c.line = chips[1];
    c.fit = chips[2];
    c.close = close;
    c.points = points;
    return c;
}

// Updates order, colour, chips and read-only state, but not the name or the points text. Those are
// written when the card is made and by syncFromContent(), so a line still being typed is not
// rewritten after each key.
void GraphBlockView::syncSeries()
{
    const std::vector<GraphSeries>& list = m_content->dataSeries;
    for (auto it = m_seriesCards.begin(); it != m_seriesCards.end();) {
        if (!m_editor.series(it.key())) {
            // Deleted later for the same reason as a function row: the call may come from the
            // card's own close button.
            if (it->card)
                it->card->hide(), it->card->deleteLater();
            it = m_seriesCards.erase(it);
        } else {
            ++it;
        }
    }
    const QColor ink = primary();
    for (int i = 0; i < int(list.size()); ++i) {
        const GraphSeries& s = list[std::size_t(i)];
        if (!m_seriesCards.contains(s.id))
            m_seriesCards.insert(s.id, makeSeriesCard(s.id));
        SeriesCard& card = m_seriesCards[s.id];
        if (m_seriesLayout->indexOf(card.card) != i) {
            m_seriesLayout->removeWidget(card.card);
            m_seriesLayout->insertWidget(i, card.card);
        }
        static_cast<GraphPaintedButton*>(card.dot.data())->colour = graphViewColour(s.color);
        card.dot->update();
        for (auto [chip, on] :
             {std::pair{card.dots.data(), s.showDots}, std::pair{card.line.data(), s.showLine},
              std::pair{card.fit.data(), s.fit}}) {
            // These chips are not in m_chips, so sync() does not reach them and their colour is
            // set here.
            static_cast<GraphChip*>(chip)->primary = ink;
            chip->setChecked(on);
        }
        card.name->setReadOnly(m_readOnly);
        card.points->setReadOnly(m_readOnly);
        card.card->show();
    }
}

void GraphBlockView::setReadOnly(bool readOnly)
{
    // The base call goes first, because sync() reads the read-only state when it decides what to
    // show.
    SimpleBlockView::setReadOnly(readOnly);
    sync();
}

void GraphBlockView::syncFromContent()
{
    // Other fields keep their text once made; after the host put back older content they
    // start again from it.
    for (auto it = m_seriesCards.cbegin(); it != m_seriesCards.cend(); ++it) {
        const SeriesCard& card = it.value();
        const GraphSeries* s = m_editor.series(it.key());
        // A card whose data set is gone is left for syncSeries(), which removes it when sync()
        // runs below.
        if (!s)
            continue;
        // Needed for setPlainText() below, whose textChanged would otherwise be taken for an edit
        // and reported.
        m_syncing = true;
        if (!card.name->hasFocus() && card.name->text() != s->name)
            card.name->setText(s->name);
        // Compares points instead of text, so that a text written differently but parsing to the
        // same points stays as typed.
        if (!card.points->hasFocus() && parseGraphPoints(card.points->toPlainText()) != s->points)
            card.points->setPlainText(graphPointsText(s->points));
        m_syncing = false;
    }
    // These fields have no text update of their own, so they are dropped, even one with focus, and
    // sync() makes them again with the present values.
    dropNumberFields({"tanx", "areaA", "areaB"});
    sync();
}

// The editor panel and the frame both depend on the selection.
void GraphBlockView::selectionChanged()
{
    sync();
}

void GraphBlockView::tapPlot()
{
    select();
}

void GraphBlockView::panBy(QPointF delta)
{
    // Hovering still works in a read-only block, but dragging must not move the stored view.
    if (m_readOnly)
        return;
    // The delta is in plot pixels, so the editor needs the plot's size along with it.
    m_editor.pan(delta, QSizeF(m_plot->size()));
    commit();
}

// Writes into the function whose field was used last, or into the last function if none has been
// used yet. If the remembered function is gone, the lookups give null and nothing is inserted.
void GraphBlockView::insertSymbol(const QString& text)
{
    if (m_readOnly || m_content->functions.empty())
        return;
    const QString target = m_activeFunctionId.value_or(m_content->functions.back().id);
    const PlotFunction* f = m_editor.function(target);
    QLineEdit* field = expressionField(target);
    if (!f || !field)
        return;
    // Without a selection, start and end are both the caret. With "x" selected in "x+1" they are 0
    // and 1, and the symbol is given that range to work on.
    int start = field->cursorPosition();
    int end = start;
    if (field->hasSelectedText()) {
        start = field->selectionStart();
        end = field->selectionEnd();
    }
    const GraphSymbolInsertion result = insertGraphSymbol(field->text(), start, end, text);
    field->setText(result.text);
    // setText() moves the caret to the end, so it is placed afterwards.
    field->setCursorPosition(result.caret);
    field->setFocus();
    // setText() does not emit textEdited, so the editor has to be given the new expression
    // directly.
    m_editor.setExpression(target, result.text);
    commit();
}

// Remembers the expression field last entered or clicked. The id stays after the focus leaves.
// Events are passed on to the base, not consumed.
bool GraphBlockView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        for (auto it = m_functionRows.cbegin(); it != m_functionRows.cend(); ++it) {
            if (it->field == watched) {
                m_activeFunctionId = it.key();
                break;
            }
        }
    }
    return SimpleBlockView::eventFilter(watched, event);
}

void GraphBlockView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 0.7 is half the 1.4 pen of the selected state, which keeps that thicker outline
    // inside the widget.
    p.setPen(isSelected() ? QPen(primary(), 1.4) : QPen(graphViewColour(kGraphFrame), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), 8, 8);
}

// ---- GraphPlot

GraphPlot::GraphPlot(GraphBlockView* block, QWidget* parent) : QWidget(parent), m_block(block)
{
    setObjectName(QStringLiteral("graph-plot"));
    // Without tracking, move events arrive just while a button is held, and the trace could not
    // follow a free pointer.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void GraphPlot::paintEvent(QPaintEvent*)
{
    GraphEditor& editor = m_block->editor();
    const ResolvedGraph& graph = editor.resolved();
    const qreal ratio = devicePixelRatioF();
    // The image is measured in device pixels: 300 by 200 at a ratio of 1.5 makes 450 by 300.
    // Moving to a screen with another ratio therefore changes the size and renews the image.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // The plot only changes with the graph: a pointer movement repaints the trace over it.
    if (m_layer.isNull() || m_layer.size() != pixels ||
        m_layerRevision != editor.resolvedRevision()) {
        m_layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is opened, so that paintGraph() can draw in the widget's own
        // coordinates.
        m_layer.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels and has to be cleared first.
        m_layer.fill(Qt::transparent);
        QPainter layer(&m_layer);
        // No pointer position is passed: the trace is drawn on the widget, over the image, and so
        // never ends up in the cache.
        paintGraph(layer, QRectF(rect()), graph, std::nullopt);
        m_layerRevision = editor.resolvedRevision();
        ++m_layerPaints;
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_layer);
    if (m_hoverX)
        paintGraphTrace(p, QRectF(rect()), graph, *m_hoverX);
}

void GraphPlot::resizeEvent(QResizeEvent* event)
{
    // The zoom buttons sit 6 from the right edge, below the block's delete button, which
    // covers the top right corner.
    if (QWidget* column = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        column->move(width() - column->width() - 6, 46);
    QWidget::resizeEvent(event);
}

void GraphPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // The base implementation ignores the press, so the block underneath still receives the
        // other buttons.
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Recorded before tapPlot(), which selects the block, so the drag is already under way when
    // the panel appears.
    m_dragFrom = event->position();
    m_block->tapPlot();
}

void GraphPlot::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    m_hoverX = pos.x();
    if (m_dragFrom && (event->buttons() & Qt::LeftButton)) {
        const QPointF delta = pos - *m_dragFrom;
        // The start moves along with the pointer, so each step reports the way since the last
        // event: from 100 to 105 to 112 gives 5 and then 7. A fixed start would add the earlier
        // distance again each time.
        m_dragFrom = pos;
        m_block->panBy(delta);
    }
    update();
}

void GraphPlot::mouseReleaseEvent(QMouseEvent* event)
{
    // Ends the drag; later moves just update the trace until the next left press.
    m_dragFrom.reset();
    QWidget::mouseReleaseEvent(event);
}

void GraphPlot::leaveEvent(QEvent* event)
{
    // Without a position, paintEvent() leaves out the trace once the pointer is outside.
    m_hoverX.reset();
    update();
    QWidget::leaveEvent(event);
}

} // namespace tavora::notes::canvas
