/*
 * Shows a chart block as title, plot and legend, with an editor panel below while the block is
 * selected and not read-only. An edit is written straight into the ChartContent and then goes
 * through commit(), where refresh() resolves the data anew and brings the widgets in line before
 * the change is reported. Edits that add or remove rows or series go through structuralCommit(),
 * which also makes the grid of fields be rebuilt. ChartArea and ChartLegend keep no data of their
 * own and ask the block for it when they paint.
 */
#include "src/features/notes/blocks/chart/chart_block_view.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/features/notes/blocks/chart/chart_data.h"
#include "src/features/notes/notes_look.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::notes::canvas {

namespace {

// Drawn sizes only: a stored height out of reach is shown within it and stays as it is.
constexpr double kMinAreaHeight = 80;
constexpr double kMaxAreaHeight = 4000;

// Replaces the colour's alpha and does not multiply it: a half transparent colour given 0.12 comes
// out at 0.12.
QColor tinted(const QColor& colour, double opacity)
{
    QColor c = colour;
    c.setAlphaF(opacity);
    return c;
}

// A small painted chip: a kind's icon or a toggle's label, drawn active or not.
class ChartChip : public QAbstractButton {
public:
    using Icon = std::function<void(QPainter&, const QRectF&)>;

    // The icon form. paintEvent() tells the two forms apart by whether m_icon is set, so an empty
    // function here would be drawn as a label.
    ChartChip(Icon icon, QWidget* parent) : QAbstractButton(parent), m_icon(std::move(icon))
    {
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
    }
    ChartChip(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        // As wide as the text plus 12 pixels on each side; the width is taken once, so a label
        // changed later would not resize the chip.
        setFixedSize(QFontMetrics(f).horizontalAdvance(label) + 24, 26);
        setCursor(Qt::PointingHandCursor);
    }
    void setActive(bool active)
    {
        // The class is local to this source, so the property is how code outside can read the
        // state.
        setProperty("active", active);
        // refresh() sets the chips on every commit, so a repaint is asked for only when the state
        // changes.
        if (m_active != active)
            m_active = active, update();
    }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = Theme::of(this).palette.primary;
        const QColor ink = m_active ? primary : QColor::fromRgba(chart::kChipIcon);
        // Half a pixel in on each side keeps the one pixel outline inside the widget and on whole
        // pixels.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_active ? primary : QColor::fromRgba(chart::kChipEdge), 1));
        p.setBrush(m_active ? tinted(primary, 0.12) : QColor(Qt::white));
        // A label chip gets fully round ends: 26 pixels high less the inset is 25, so the radius
        // is 12.5. Icon chips keep a radius of 8.
        p.drawRoundedRect(r, m_icon ? 8 : r.height() / 2, m_icon ? 8 : r.height() / 2);
        if (m_icon) {
            p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            // An 18 by 18 box around the centre, the size the offsets in paintKindIcon() are
            // written for.
            m_icon(p, QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18));
        } else {
            p.setPen(ink);
            p.drawText(r, Qt::AlignCenter, text());
        }
    }

private:
    Icon m_icon;
    bool m_active = false;
};

// The cast is unchecked, so pass only buttons that were created as ChartChip.
ChartChip* chip(QAbstractButton* button)
{
    return static_cast<ChartChip*>(button);
}

// Draws with the pen the caller has set, at offsets meant for an 18 by 18 box; another size would
// not scale the strokes between its edges.
void paintKindIcon(QPainter& p, const QRectF& r, ChartType kind)
{
    switch (kind) {
    case ChartType::bar:
        p.drawLine(QPointF(r.left() + 2, r.bottom() - 1), QPointF(r.right() - 1, r.bottom() - 1));
        // Each pair is a bar's x and the y of its top. Bars stand on y 15, so tops of 9, 4 and 11
        // give heights of 6, 11 and 4.
        for (auto [x, top] : {std::pair{5.0, 9.0}, {9.5, 4.0}, {14.0, 11.0}})
            p.drawLine(QPointF(r.left() + x, r.bottom() - 3), QPointF(r.left() + x, r.top() + top));
        break;
    case ChartType::line: {
        const QPointF pts[] = {{r.left() + 1, r.bottom() - 3},
                               {r.left() + 6, r.top() + 9},
                               {r.left() + 10, r.top() + 12},
                               {r.right() - 1, r.top() + 3}};
        p.drawPolyline(pts, 4);
        break;
    }
    case ChartType::pie:
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        p.drawLine(r.center(), QPointF(r.center().x(), r.top() + 2));
        p.drawLine(r.center(), QPointF(r.right() - 2, r.center().y()));
        break;
    case ChartType::scatter:
        // The dots are filled in the pen's colour, as the caller leaves the brush empty.
        p.setBrush(p.pen().color());
        for (auto [x, y] : {std::pair{4.0, 13.0}, {8.0, 7.0}, {12.0, 11.0}, {14.5, 4.0}})
            p.drawEllipse(QPointF(r.left() + x, r.top() + y), 1.6, 1.6);
        break;
    case ChartType::histogram:
        for (auto [x, top] : {std::pair{3.0, 10.0}, {7.0, 4.0}, {11.0, 7.0}, {15.0, 12.0}}) {
            p.drawLine(QPointF(r.left() + x, r.bottom() - 1), QPointF(r.left() + x, r.top() + top));
        }
        break;
    case ChartType::box:
        for (double x : {3.0, 9.0, 15.0})
            p.drawRect(QRectF(r.left() + x - 1.5, r.top() + 3, 3, 12));
        break;
    }
}

// Plain text format keeps markup in the text from being read as rich text.
QLabel* mutedLabel(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    styleLabelInk(label, chart::kMutedLabel);
    return label;
}

// The fallback text is shown when no icon can be made for the name, so that the button is not left
// blank.
QToolButton* smallButton(const QString& icon, const QString& fallback, const QString& tip,
                         QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    const QIcon glyph = makeIcon(icon, QColor::fromRgba(chart::kChipIcon), 16);
    if (glyph.isNull())
        button->setText(fallback);
    else
        button->setIcon(glyph);
    button->setToolTip(tip);
    button->setFixedSize(24, 24);
    return button;
}

// Joins the numbers with underscores: "v" with 2, 1 and 5 gives "v2_1_5". Without the separator
// {1, 23} and {12, 3} would give the same key.
QString key(const char* prefix, std::initializer_list<int> parts)
{
    QString k = QString::fromLatin1(prefix);
    bool first = true;
    for (int part : parts) {
        if (!first)
            k += u'_';
        k += QString::number(part);
        first = false;
    }
    return k;
}

// Gives nothing when the dialog is cancelled or the file cannot be opened or is too large; the
// last two are logged. An empty file gives empty bytes, which importCsv() drops as well. The
// anchor is a QPointer because its widget may go while the dialog is open.
QCoro::Task<std::optional<QByteArray>> pickCsvFile(QPointer<QWidget> anchor)
{
    auto choosing = chooseFilesToOpen(anchor, QStringLiteral("Import CSV file"), QString(),
                                      QStringLiteral("CSV (*.csv *.txt)"), false);
    const QStringList chosen = co_await std::move(choosing);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    const QString path = chosen.first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logTagged(u"ChartBlock", QStringLiteral("could not open ") + path);
        co_return std::nullopt;
    }
    if (file.size() > chart::kMaxCsvBytes) {
        logTagged(u"ChartBlock", QStringLiteral("CSV file too large: ") + path);
        co_return std::nullopt;
    }
    // The limit is passed again so that a file that grew after the size check still cannot be read
    // beyond it.
    co_return file.read(chart::kMaxCsvBytes);
}

} // namespace

// ---- ChartBlockView

ChartBlockView::ChartBlockView(ChartContent* content, Inputs inputs, TableBlocks tableBlocks,
                               QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content),
      m_tableBlocks(std::move(tableBlocks)), m_pickCsv(pickCsvFile)
{
    // The content is used through a plain pointer in each refresh and edit, so it must not be null
    // and must outlive the view.
    setObjectName(QStringLiteral("chart-block"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_titleLabel->setWordWrap(true);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    m_titleLabel->setFont(titleFont);
    layout->addWidget(m_titleLabel);

    m_area = new ChartArea(this);
    layout->addWidget(m_area);
    m_legend = new ChartLegend(this);
    layout->addWidget(m_legend);

    m_editor = new QWidget(this);
    m_editor->setObjectName(QStringLiteral("chart-editor"));
    // A plain child widget paints no background by itself; without this the panel colour set below
    // would not show.
    m_editor->setAutoFillBackground(true);
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(chart::kEditorPanel));
    m_editor->setPalette(pal);
    layout->addWidget(m_editor);
    // Has to run before refresh(), which uses the editor's widgets without checking that they
    // exist.
    buildEditor();
    refresh();
}

// Put together from the content at each call, so painting sees the present settings; the chart's
// data, in contrast, is resolved once per refresh() into m_data.
chart::ChartOptions ChartBlockView::options() const
{
    return chart::ChartOptions{m_content->type, m_content->bins, m_content->showMean,
                               m_content->showMedian};
}

// Runs once, from the constructor. It leaves m_gridHolder empty, since the grid depends on the
// content and is built by refresh() when needed. The handlers write to the content and commit, and
// leave it to refresh() to update the chips and fields.
void ChartBlockView::buildEditor()
{
    auto* column = new QVBoxLayout(m_editor);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(8);

    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(6);
    // The order must follow the numeric values of ChartType: refresh() marks chip i active when
    // int(type) equals i.
    const std::pair<ChartType, const char*> all[] = {{ChartType::bar, "bar"},
                                                     {ChartType::line, "line"},
                                                     {ChartType::pie, "pie"},
                                                     {ChartType::scatter, "scatter"},
                                                     {ChartType::histogram, "histogram"},
                                                     {ChartType::box, "box"}};
    for (const auto& [kind, name] : all) {
        // Copied for the lambdas below, which run long after `all` has gone out of scope.
        const ChartType k = kind;
        auto* button =
            new ChartChip([k](QPainter& p, const QRectF& r) { paintKindIcon(p, r, k); }, m_editor);
        button->setToolTip(QString::fromLatin1(name));
        connect(button, &QAbstractButton::clicked, this, [this, k] {
            m_content->type = k;
            commit();
        });
        kinds->addWidget(button);
        m_kindChips.append(button);
    }
    m_titleField = new QLineEdit(m_editor);
    m_titleField->setObjectName(QStringLiteral("chart-title-field"));
    m_titleField->setFrame(false);
    m_titleField->setPlaceholderText(QStringLiteral("Chart title"));
    m_titleField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_titleField->setText(m_content->title);
    // textEdited comes from typing and not from setText(), so the text refresh() puts in does not
    // come back as another edit.
    connect(m_titleField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_content->title = text;
        commit();
    });
    kinds->addWidget(m_titleField, 1);
    column->addLayout(kinds);

    auto* divider = new QFrame(m_editor);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, QColor::fromRgba(chart::kEditorDivider));
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    auto* source = new QHBoxLayout;
    source->setSpacing(6);
    m_inlineChip = new ChartChip(QStringLiteral("Inline data"), m_editor);
    connect(m_inlineChip, &QAbstractButton::clicked, this, [this] {
        m_content->linkedTableId.reset();
        // Series already in the content are kept, so unlinking a table brings earlier inline data
        // back. Only a chart without series is seeded, and its new shape calls for a new grid.
        if (m_content->series.empty()) {
            chart::seedInline(*m_content);
            ++m_gridGeneration;
        }
        commit();
    });
    m_linkChip = new ChartChip(QStringLiteral("Link table / CSV"), m_editor);
    connect(m_linkChip, &QAbstractButton::clicked, this, &ChartBlockView::chooseDataSource);
    m_tablePicker = new QComboBox(m_editor);
    m_tablePicker->setObjectName(QStringLiteral("chart-table-picker"));
    m_tablePicker->setFrame(false);
    m_tablePicker->setPlaceholderText(QStringLiteral("Pick table"));
    QFont pickerFont = m_tablePicker->font();
    pickerFont.setPixelSize(12);
    m_tablePicker->setFont(pickerFont);
    // activated comes from the user's choice, not from the clearing and refilling in refresh(),
    // which would otherwise commit again from within a commit.
    connect(m_tablePicker, &QComboBox::activated, this, [this](int index) {
        const QString id = m_tablePicker->itemData(index).toString();
        if (id.isEmpty())
            return;
        m_content->linkedTableId = id;
        commit();
    });
    source->addWidget(m_inlineChip);
    source->addWidget(m_linkChip);
    source->addStretch(1);
    source->addWidget(m_tablePicker);
    column->addLayout(source);

    m_gridHolder = new QWidget(m_editor);
    auto* holderLayout = new QVBoxLayout(m_gridHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_gridHolder);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(6);
    stats->addWidget(mutedLabel(QStringLiteral("Stats:"), 12, m_editor));
    m_meanChip = new ChartChip(QStringLiteral("Mean"), m_editor);
    connect(m_meanChip, &QAbstractButton::clicked, this, [this] {
        m_content->showMean = !m_content->showMean;
        commit();
    });
    m_medianChip = new ChartChip(QStringLiteral("Median"), m_editor);
    connect(m_medianChip, &QAbstractButton::clicked, this, [this] {
        m_content->showMedian = !m_content->showMedian;
        commit();
    });
    stats->addWidget(m_meanChip);
    stats->addWidget(m_medianChip);
    m_binsRow = new QWidget(m_editor);
    auto* bins = new QHBoxLayout(m_binsRow);
    bins->setContentsMargins(8, 0, 0, 0);
    bins->setSpacing(4);
    bins->addWidget(mutedLabel(QStringLiteral("Bins"), 12, m_binsRow));
    m_binsMinus = smallButton(QStringLiteral("remove"), QStringLiteral("−"), QString(), m_binsRow);
    m_binsLabel = new QLabel(m_binsRow);
    m_binsLabel->setObjectName(QStringLiteral("chart-bins"));
    QFont binsFont = m_binsLabel->font();
    binsFont.setWeight(QFont::DemiBold);
    m_binsLabel->setFont(binsFont);
    m_binsPlus = smallButton(QStringLiteral("add"), QStringLiteral("+"), QString(), m_binsRow);
    const auto step = [this](int delta) {
        // From the stored number clamped into range, so a stored 1 steps to 2 either way.
        const std::int64_t from = std::clamp<std::int64_t>(m_content->bins, 1, 31);
        // A stored 100 counts as 31: minus gives 30, and plus gives 32, which is cut to 30.
        // Clamping before adding also keeps an extreme stored number from overflowing.
        m_content->bins = std::clamp<std::int64_t>(from + delta, 2, 30);
        commit();
    };
    connect(m_binsMinus, &QAbstractButton::clicked, this, [step] { step(-1); });
    connect(m_binsPlus, &QAbstractButton::clicked, this, [step] { step(1); });
    bins->addWidget(m_binsMinus);
    bins->addWidget(m_binsLabel);
    bins->addWidget(m_binsPlus);
    stats->addWidget(m_binsRow);
    stats->addStretch(1);
    column->addLayout(stats);
}

// Files the field in m_fields under its key, where gridMatchesContent() looks for it. The
// read-only mode is taken at this moment, which is why setReadOnly() has the grid built again.
QLineEdit* ChartBlockView::makeGridField(const QString& fieldKey, const QString& text,
                                         QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(fieldKey);
    field->setFrame(false);
    QFont f = field->font();
    f.setPixelSize(12);
    field->setFont(f);
    field->setReadOnly(m_readOnly);
    m_fields.insert(fieldKey, field);
    return field;
}

// Throws the whole grid away and builds it from the content. Column 0 holds the categories, the
// next ones a series each, and the last the add and delete buttons: with three series, values are
// in columns 1 to 3 and buttons in 4. Row 0 holds the series names, so category r is in row r + 1.
void ChartBlockView::rebuildGrid()
{
    m_builtGeneration = m_gridGeneration;
    m_deleteRows.clear();
    // The old fields leave the map before their grid is deleted, so that no key leads to a deleted
    // widget.
    for (auto it = m_fields.begin(); it != m_fields.end();)
        it = it.key() == QLatin1String("title") ? std::next(it) : m_fields.erase(it);
    delete m_grid;
    m_grid = new QWidget(m_gridHolder);
    m_grid->setObjectName(QStringLiteral("chart-grid"));
    m_gridHolder->layout()->addWidget(m_grid);
    auto* outer = new QVBoxLayout(m_grid);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(6);
    table->setVerticalSpacing(2);
    outer->addLayout(table);

    // The generation is part of each field's key, so fields of different builds do not share a
    // name.
    const int g = m_gridGeneration;
    const int seriesCount = int(m_content->series.size());
    auto* label = mutedLabel(QStringLiteral("Label"), 11, m_grid);
    label->setFixedWidth(84);
    table->addWidget(label, 0, 0);
    for (int s = 0; s < seriesCount; ++s) {
        QLineEdit* name =
            makeGridField(key("sname", {s, g}), m_content->series[std::size_t(s)].name, m_grid);
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        // The index is captured as it is now and holds as long as this grid stands; changes of
        // shape build new fields with new indexes. After typing, the field and the content agree,
        // so commit() leaves the grid alone and the cursor stays where it is.
        connect(name, &QLineEdit::textEdited, this, [this, s](const QString& text) {
            chart::setSeriesName(*m_content, s, text);
            commit();
        });
        table->addWidget(name, 0, 1 + s);
        table->setColumnStretch(1 + s, 1);
    }
    m_addSeries = smallButton(QStringLiteral("add"), QStringLiteral("+"),
                              QStringLiteral("Add series"), m_grid);
    connect(m_addSeries, &QAbstractButton::clicked, this, [this] {
        chart::addSeries(*m_content);
        structuralCommit();
    });
    table->addWidget(m_addSeries, 0, 1 + seriesCount);

    for (int r = 0; r < m_content->categories.size(); ++r) {
        QLineEdit* category = makeGridField(key("cat", {r, g}), m_content->categories[r], m_grid);
        // As wide as the "Label" heading, so the series columns share the remaining width.
        category->setFixedWidth(84);
        connect(category, &QLineEdit::textEdited, this, [this, r](const QString& text) {
            chart::setCategory(*m_content, r, text);
            commit();
        });
        table->addWidget(category, 1 + r, 0);
        for (int s = 0; s < seriesCount; ++s) {
            QLineEdit* value =
                makeGridField(key("v", {r, s, g}), chart::valueFieldText(*m_content, r, s), m_grid);
            // Only a hint to on-screen keyboards; it rejects no input, so chart::setValue() has to
            // cope with any text.
            value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            connect(value, &QLineEdit::textEdited, this, [this, r, s](const QString& text) {
                chart::setValue(*m_content, r, s, text);
                commit();
            });
            table->addWidget(value, 1 + r, 1 + s);
        }
        auto* remove = smallButton(QStringLiteral("close"), QStringLiteral("×"),
                                   QStringLiteral("Delete row"), m_grid);
        // Rows below the deleted one move up, so their captured indexes no longer fit and the grid
        // must be built anew.
        connect(remove, &QAbstractButton::clicked, this, [this, r] {
            chart::deleteRow(*m_content, r);
            structuralCommit();
        });
        table->addWidget(remove, 1 + r, 1 + seriesCount);
        // One button per row, so the length of this list is the number of rows built, which
        // gridMatchesContent() compares.
        m_deleteRows.append(remove);
    }
    auto* addRow = new QPushButton(QStringLiteral("Add row"), m_grid);
    addRow->setFlat(true);
    addRow->setCursor(Qt::PointingHandCursor);
    addRow->setIcon(makeIcon(QStringLiteral("add"), Theme::of(this).palette.primary, 16));
    connect(addRow, &QAbstractButton::clicked, this, [this] {
        chart::addRow(*m_content);
        structuralCommit();
    });
    m_addRow = addRow;
    auto* addRowLine = new QHBoxLayout;
    addRowLine->addWidget(addRow);
    addRowLine->addStretch(1);
    outer->addLayout(addRowLine);
    // Covers the grid's buttons in one go; the line edits took their mode in makeGridField().
    for (QAbstractButton* b : m_grid->findChildren<QAbstractButton*>())
        b->setEnabled(!m_readOnly);
    m_grid->show(); // at once, not when the layout gets round to it
}

// Tells whether the fields on screen can stay. Keeping them matters while the user types, since a
// rebuild would take away the focused field. Content changed elsewhere is noticed too, by
// comparing each name, category and value.
bool ChartBlockView::gridMatchesContent() const
{
    if (m_builtGeneration != m_gridGeneration || !m_grid)
        return false;
    const int g = m_gridGeneration;
    const int seriesCount = int(m_content->series.size());
    // Series keys run from 0 without gaps, so two lookups settle their number. For a grid built
    // with three series, content with two finds a field at index 2, one too many, and content with
    // four finds none at index 3.
    if (m_deleteRows.size() != m_content->categories.size() ||
        field(key("sname", {seriesCount, g})) ||
        (seriesCount > 0 && !field(key("sname", {seriesCount - 1, g}))))
        return false;
    for (int s = 0; s < seriesCount; ++s) {
        const QLineEdit* name = field(key("sname", {s, g}));
        if (!name || name->text() != m_content->series[std::size_t(s)].name)
            return false;
    }
    for (int r = 0; r < m_content->categories.size(); ++r) {
        const QLineEdit* category = field(key("cat", {r, g}));
        if (!category || category->text() != m_content->categories[r])
            return false;
        for (int s = 0; s < seriesCount; ++s) {
            const QLineEdit* value = field(key("v", {r, s, g}));
            const std::vector<double>& values = m_content->series[std::size_t(s)].values;
            // A series may have fewer values than there are categories; the missing ones count as
            // 0.
            const double stored = std::size_t(r) < values.size() ? values[std::size_t(r)] : 0;
            // A field shows what was typed ("1e3"); it matches while it reads as the value.
            if (!value || chart::readValue(value->text()) != stored)
                return false;
        }
    }
    return true;
}

// The one way from the content to the widgets, run after edits, outside changes and changes of
// selection or mode. It writes nothing to the content. The data is resolved first because the
// legend's visibility, its height and the plot depend on it.
void ChartBlockView::refresh()
{
    const std::vector<const BlockNode*> tables =
        m_tableBlocks ? m_tableBlocks() : std::vector<const BlockNode*>();
    m_data = chart::resolve(*m_content, tables);

    // Trimmed only to decide visibility: a title of blanks hides the label, while other titles are
    // shown as typed.
    const QString title = m_content->title.trimmed();
    m_titleLabel->setText(m_content->title);
    m_titleLabel->setVisible(!title.isEmpty());
    // NaN would pass through std::clamp and make the conversion to int undefined, so a height that
    // is not finite becomes 300. A stored 20 is drawn as 80.
    m_area->setFixedHeight(
        int(std::clamp(std::isfinite(m_content->height) ? m_content->height : 300.0, kMinAreaHeight,
                       kMaxAreaHeight)));
    m_area->update();
    m_legend->setVisible(chart::showsLegend(m_content->showLegend, m_content->type, m_data));
    // The legend's height depends on the series, so the layout has to ask for it again.
    m_legend->updateGeometry();
    m_legend->update();

    const bool editing = isSelected() && !m_readOnly;
    m_editor->setVisible(editing);
    for (int i = 0; i < m_kindChips.size(); ++i)
        chip(m_kindChips[i])->setActive(int(m_content->type) == i);
    // Setting the same text again would move the cursor to the end while the user types.
    if (m_titleField->text() != m_content->title)
        m_titleField->setText(m_content->title);
    const bool linked = m_content->linkedTableId.has_value();
    chip(m_inlineChip)->setActive(!linked);
    chip(m_linkChip)->setActive(linked);
    m_tablePicker->setVisible(linked);
    // Filled afresh each time, since tables may have been added, removed or renamed since the last
    // refresh.
    m_tablePicker->clear();
    int current = -1;
    for (const BlockNode* block : tables) {
        m_tablePicker->addItem(chart::tableLabel(*block), block->id);
        if (linked && block->id == *m_content->linkedTableId)
            current = m_tablePicker->count() - 1;
    }
    // Stays -1 when nothing is linked or the linked table is not in the list, and the picker then
    // shows its placeholder. It is set in that case too, so that no first item is left selected.
    m_tablePicker->setCurrentIndex(current);
    m_gridHolder->setVisible(!linked);
    // Built only while shown: a large chart's grid holds many fields.
    if (editing && !linked && !gridMatchesContent())
        rebuildGrid();
    chip(m_meanChip)->setActive(m_content->showMean);
    chip(m_medianChip)->setActive(m_content->showMedian);
    m_binsRow->setVisible(m_content->type == ChartType::histogram);
    // The number as stored, even outside 2 to 30; a step button brings it into range.
    m_binsLabel->setText(QString::number(m_content->bins));
    // The frame is drawn in another colour and width when selected, so it needs a repaint as well.
    update();
}

// For edits that keep the grid's shape. The view is refreshed before the report, so whatever the
// report sets off finds it in step with the content.
void ChartBlockView::commit()
{
    refresh();
    reportChange(QString());
}

// For edits that change the rows or series. The generation must rise before commit(), whose
// refresh() then finds the built grid outdated; while the grid is hidden, the rebuild waits until
// it is shown.
void ChartBlockView::structuralCommit()
{
    ++m_gridGeneration;
    commit();
}

// Offers the document's tables and a CSV import. The dialog's answer reaches applyDataSource()
// through the finished handler: nothing for Cancel, "__csv__" for an import, or "link:" followed
// by a table's id.
void ChartBlockView::chooseDataSource()
{
    // One dialog at a time; an answered one only waits to be deleted.
    if (m_readOnly || (m_dialog && !m_dialog->isDone()))
        return;
    const std::vector<const BlockNode*> tables =
        m_tableBlocks ? m_tableBlocks() : std::vector<const BlockNode*>();
    auto* dialog = new DialogCard(this, QStringLiteral("Chart data source"), QString());
    dialog->setObjectName(QStringLiteral("chart-data-source"));
    m_dialog = dialog;
    // Starts from the present link, so its radio button is checked and "Link table" can be pressed
    // at once.
    m_dialogChoice = m_content->linkedTableId;
    QVBoxLayout* body = dialog->body();
    auto* heading = new QLabel(QStringLiteral("Link a table in this document"), dialog->card());
    QFont headingFont = heading->font();
    headingFont.setPixelSize(13);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    body->addWidget(heading);
    QPushButton* link = nullptr;
    auto* group = new QButtonGroup(dialog);
    if (tables.empty()) {
        body->addWidget(
            mutedLabel(QStringLiteral("No tables in this document yet."), 13, dialog->card()));
    } else {
        auto* scroll = new QScrollArea(dialog->card());
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setMaximumHeight(200);
        auto* list = new QWidget(scroll);
        auto* listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(0);
        for (const BlockNode* block : tables) {
            auto* radio = new QRadioButton(chart::tableLabel(*block), list);
            // The id travels with the button, so no handler holds on to a BlockNode that may be
            // gone before the dialog is answered.
            radio->setProperty("blockId", block->id);
            radio->setChecked(m_dialogChoice && *m_dialogChoice == block->id);
            group->addButton(radio);
            listLayout->addWidget(radio);
        }
        scroll->setWidget(list);
        body->addWidget(scroll);
    }
    auto* divider = new QFrame(dialog->card());
    divider->setFrameShape(QFrame::HLine);
    body->addWidget(divider);
    auto* csv = new QPushButton(QStringLiteral("Import CSV file…"), dialog->card());
    csv->setObjectName(QStringLiteral("chart-import-csv"));
    csv->setIcon(makeIcon(QStringLiteral("upload"), Theme::of(this).palette.primary, 18));
    connect(csv, &QPushButton::clicked, dialog,
            [dialog] { dialog->done(QStringLiteral("__csv__")); });
    body->addWidget(csv);
    // An invalid answer, which applyDataSource() ignores.
    dialog->addButton(QStringLiteral("Cancel"), QVariant(), false);
    link = dialog->addButton(QStringLiteral("Link table"), QStringLiteral("link"), true);
    link->setEnabled(m_dialogChoice.has_value());
    connect(group, &QButtonGroup::buttonClicked, dialog, [this, link](QAbstractButton* b) {
        m_dialogChoice = b->property("blockId").toString();
        link->setEnabled(true);
    });
    const QPointer<ChartBlockView> self(this);
    connect(dialog, &ModalOverlay::finished, this, [self](const QVariant& result) {
        if (!self)
            return;
        QVariant answer = result;
        // The button can only carry the fixed word "link", as it is made before the user picks;
        // the chosen id is added here, at the time of the answer.
        if (result.toString() == QLatin1String("link"))
            answer = self->m_dialogChoice
                         ? QVariant(QStringLiteral("link:") + *self->m_dialogChoice)
                         : QVariant();
        self->applyDataSource(answer);
    });
    dialog->open();
}

// Read-only is checked again because the mode may have changed while the dialog was open. Linking
// sets just the table's id; the inline series stay in the content for a later return to inline
// data.
void ChartBlockView::applyDataSource(const QVariant& result)
{
    if (!result.isValid() || m_readOnly)
        return;
    const QString answer = result.toString();
    if (answer == QLatin1String("__csv__")) {
        detach(importCsv(), QStringLiteral("[ChartBlock] import CSV"));
    } else if (answer.startsWith(QLatin1String("link:"))) {
        // Skips the five characters of "link:", so "link:t7" gives "t7".
        m_content->linkedTableId = answer.mid(5);
        commit();
    }
}

QCoro::Task<> ChartBlockView::importCsv()
{
    if (!m_pickCsv)
        co_return;
    // The page may rebuild without this view while the picker is open; the picker is held
    // here, so that what it captured outlives the view it came with.
    const QPointer<ChartBlockView> self(this);
    const CsvPicker pick = m_pickCsv;
    auto picking = pick(this);
    const std::optional<QByteArray> bytes = co_await std::move(picking);
    // The view may be gone after the wait, so `self` is tested before anything else. A cancelled
    // choice, an unreadable file and an empty one all leave the chart as it was.
    if (!self || !bytes || bytes->isEmpty())
        co_return;
    importCsvBytes(*bytes);
}

// True once the data is in the content and committed. Bytes over the limit, or ones
// chart::applyCsv() turns down, give false and report no change.
bool ChartBlockView::importCsvBytes(const QByteArray& bytes)
{
    // Checked here as well as in pickCsvFile(), since the bytes can come from another caller or
    // picker.
    if (bytes.size() > chart::kMaxCsvBytes) {
        logTagged(u"ChartBlock", QStringLiteral("CSV file too large"));
        return false;
    }
    if (!chart::applyCsv(*m_content, chart::parseCsv(bytes)))
        return false;
    // An import can bring other rows and series, so the old fields cannot be kept.
    structuralCommit();
    return true;
}

void ChartBlockView::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    SimpleBlockView::setReadOnly(readOnly);
    // Makes gridMatchesContent() fail. If the editor is hidden now, the mark stays and the grid is
    // rebuilt when it is next shown.
    m_builtGeneration = -1; // fields take the new mode
    refresh();
}

// Needs no new generation: gridMatchesContent() compares the fields with the content and finds
// what changed.
void ChartBlockView::syncFromContent()
{
    refresh();
}

// Selection shows or hides the editor, so the grid may be built here for the first time.
void ChartBlockView::selectionChanged()
{
    refresh();
}

void ChartBlockView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected();
    const double width = selected ? 1.4 : 1;
    // Half the pen's width in on each side, 0.7 when selected, so that the outline is not cut at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.setPen(QPen(selected ? primary() : QColor::fromRgba(chart::kChartFrame), width));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 8, 8);
}

// ---- ChartArea

ChartArea::ChartArea(ChartBlockView* block) : QWidget(block), m_block(block)
{
    setObjectName(QStringLiteral("chart-area"));
}

void ChartArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Uses the data of the last refresh(), so painting does not go through the document's tables
    // again.
    chart::paintChart(p, QRectF(rect()), m_block->resolved(), m_block->options());
}

// ---- ChartLegend

ChartLegend::ChartLegend(ChartBlockView* block) : QWidget(block), m_block(block)
{
    setObjectName(QStringLiteral("chart-legend"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the layout would not ask heightForWidth(), and a legend wrapping onto more
    // rows would not get its height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ChartLegend::heightForWidth(int width) const
{
    // Rounded up, so that a fraction of a pixel does not cut the last row.
    return int(std::ceil(chart::legendHeight(m_block->resolved().series, width)));
}

// Before the legend has a width, 400 is assumed for working out the height.
QSize ChartLegend::sizeHint() const
{
    return QSize(200, heightForWidth(width() > 0 ? width() : 400));
}

void ChartLegend::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The same series heightForWidth() measures, so the drawing fits the height asked for.
    chart::paintLegend(p, QRectF(rect()), m_block->resolved().series);
}

} // namespace tavora::notes::canvas
