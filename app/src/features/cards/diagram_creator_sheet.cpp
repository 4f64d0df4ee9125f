/*
 * Builds the form for composing a diagram from a type, an optional title and numbered rows, with a
 * live preview. The rows and the chosen type are the shared state; buildDiagram turns them into
 * JSON whenever it is needed, so no second copy has to be kept in step. Each change ends in
 * refresh, which redraws the preview and switches the add button. Adding or removing a row goes
 * through rebuildRows first, so that the numbers are right. The finished JSON leaves through the
 * callback given to the constructor.
 */
#include "diagram_creator_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cards_look.h"
#include "diagram_renderer.h"
#include "src/shared/widgets/icon_button.h"

namespace tavora::cards {

namespace {

// Pairs of stored type and shown text, in chip order. The stored types must match the strings that
// buildDiagramJson and Diagram::typeLabel compare with.
const QList<std::pair<QString, QString>>& kinds()
{
    static const QList<std::pair<QString, QString>> list = {
        {QStringLiteral("steps"), QStringLiteral("Steps")},
        {QStringLiteral("timeline"), QStringLiteral("Timeline")},
        {QStringLiteral("flowchart"), QStringLiteral("Flowchart")},
        {QStringLiteral("concept_map"), QStringLiteral("Concept map")},
        {QStringLiteral("comparison"), QStringLiteral("Comparison")},
    };
    return list;
}

QLabel* heading(const QString& text, int px, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

DiagramCreatorSheet::DiagramCreatorSheet(std::function<void(Json)> onAdd, QWidget* parent)
    : QWidget(parent), m_onAdd(std::move(onAdd))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(heading(QStringLiteral("Add diagram"), 20, this));
    auto* notice = new QLabel(
        QStringLiteral("Saved on this device only — sync across devices coming soon."), this);
    notice->setWordWrap(true);
    layout->addWidget(notice);

    layout->addWidget(heading(QStringLiteral("Type"), 14, this));
    auto* kindRow = new QHBoxLayout;
    for (const auto& [type, text] : kinds()) {
        auto* chip = new QPushButton(text, this);
        chip->setCheckable(true);
        chip->setChecked(type == m_type);
        // The chip carries its own type, so setType can tell the chips apart without relying on
        // their order or shown text.
        chip->setProperty("diagramType", type);
        // The clicked signal is used because setChecked doesn't emit it. setType can therefore
        // change the chips without calling itself again.
        connect(chip, &QPushButton::clicked, this, [this, type] { setType(type); });
        kindRow->addWidget(chip);
        m_kinds.append(chip);
    }
    kindRow->addStretch(1);
    layout->addLayout(kindRow);

    m_title = new QLineEdit(this);
    m_title->setPlaceholderText(QStringLiteral("Title (optional)"));
    connect(m_title, &QLineEdit::textChanged, this, &DiagramCreatorSheet::refresh);
    layout->addWidget(m_title);

    auto* nodesRow = new QHBoxLayout;
    nodesRow->addWidget(heading(QStringLiteral("Nodes"), 14, this));
    nodesRow->addStretch(1);
    auto* addNodeButton = new QPushButton(QStringLiteral("Add node"), this);
    addNodeButton->setFlat(true);
    connect(addNodeButton, &QPushButton::clicked, this, &DiagramCreatorSheet::addNode);
    nodesRow->addWidget(addNodeButton);
    layout->addLayout(nodesRow);

    m_rowsLayout = new QVBoxLayout;
    layout->addLayout(m_rowsLayout);

    m_previewBox = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(m_previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(heading(QStringLiteral("Preview"), 14, m_previewBox));
    // Starts with an empty diagram; refresh supplies the real one once a row has a label.
    m_preview = new DiagramRenderer(Diagram{}, false, m_previewBox);
    previewLayout->addWidget(m_preview);
    layout->addWidget(m_previewBox);

    m_add = new QPushButton(QStringLiteral("Add to card"), this);
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // An empty callback would throw when called, so it is tested along with the rows.
        if (canAdd() && m_onAdd)
            m_onAdd(buildDiagram());
    });
    layout->addWidget(m_add);
    layout->addStretch(1);

    // This has to come last. addNode ends in refresh, which uses the title field, the preview and
    // the add button, so they must all exist by now.
    for (int i = 0; i < 3; ++i)
        addNode();
}

Json DiagramCreatorSheet::buildDiagram() const
{
    QList<DiagramRow> rows;
    // Blank rows are passed on too. buildDiagramJson skips them but numbers by row, so a node's id
    // equals the number on its badge.
    for (const Row& row : m_rows)
        rows.append({row.label->text(), row.detail->text()});
    return buildDiagramJson(m_type, m_title->text(), rows);
}

bool DiagramCreatorSheet::canAdd() const
{
    // A detail without a label isn't enough. The label is trimmed just as in buildDiagramJson, so
    // this is true exactly when the JSON would hold at least one node.
    for (const Row& row : m_rows)
        if (!row.label->text().trimmed().isEmpty())
            return true;
    return false;
}

void DiagramCreatorSheet::setType(const QString& type)
{
    m_type = type;
    // The clicked chip is set as well: a click on the chip already chosen would otherwise switch
    // it off and leave none marked.
    for (QPushButton* chip : std::as_const(m_kinds))
        chip->setChecked(chip->property("diagramType").toString() == type);
    refresh();
}

void DiagramCreatorSheet::addNode()
{
    auto* widget = new QWidget(this);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    auto* badge = new QLabel(widget);
    // rebuildRows finds the badge and the remove button by these object names, so a change here
    // must be made there too.
    badge->setObjectName(QStringLiteral("nodeNumber"));
    badge->setFixedSize(24, 24);
    badge->setAlignment(Qt::AlignCenter);
    styleCards(badge, CardsStyle::diagramBadge);
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* fields = new QVBoxLayout;
    auto* label = new QLineEdit(widget);
    label->setPlaceholderText(QStringLiteral("Label"));
    auto* detail = new QLineEdit(widget);
    detail->setPlaceholderText(QStringLiteral("Detail (optional)"));
    fields->addWidget(label);
    fields->addWidget(detail);
    row->addLayout(fields, 1);
    auto* remove = new IconButton(QStringLiteral("close"), QStringLiteral("Remove node"), widget);
    remove->setObjectName(QStringLiteral("removeNode"));
    remove->setColor(QColor::fromRgba(kRemoveColour));
    row->addWidget(remove, 0, Qt::AlignTop);
    connect(label, &QLineEdit::textChanged, this, &DiagramCreatorSheet::refresh);
    connect(detail, &QLineEdit::textChanged, this, &DiagramCreatorSheet::refresh);
    // The row is looked up by its widget at the time of the click, since an index stored now would
    // be wrong once an earlier row is removed.
    connect(remove, &QAbstractButton::clicked, this, [this, widget] {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].widget == widget) {
                removeNode(i);
                return;
            }
    });
    // The row must be in the list before rebuildRows runs, or it would get no number and be
    // missing from the preview.
    m_rows.append({widget, label, detail});
    m_rowsLayout->addWidget(widget);
    rebuildRows();
}

void DiagramCreatorSheet::removeNode(qsizetype index)
{
    // The last row can't be removed, so the form keeps a row to type into.
    if (m_rows.size() < 2 || index < 0 || index >= m_rows.size())
        return;
    Row row = m_rows.takeAt(index);
    row.widget->hide();
    // The call usually comes from a button inside this very widget, so deletion waits until
    // control is back in the event loop. Hiding it first takes it off the screen at once.
    row.widget->deleteLater();
    rebuildRows();
}

void DiagramCreatorSheet::rebuildRows()
{
    // All rows are renumbered, not just the new one: after removing row 1 of 3, the old rows 2 and
    // 3 show 1 and 2.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rows[i]
            .widget->findChild<QLabel*>(QStringLiteral("nodeNumber"))
            ->setText(QString::number(i + 1));
        // With a single row left the button is hidden, in line with the limit in removeNode.
        m_rows[i]
            .widget->findChild<IconButton*>(QStringLiteral("removeNode"))
            ->setVisible(m_rows.size() >= 2);
    }
    refresh();
}

void DiagramCreatorSheet::refresh()
{
    const Json diagram = buildDiagram();
    // This points into the diagram above, which therefore has to stay alive while it is used.
    const Json* nodes = optArray(diagram, "nodes");
    const bool hasNodes = nodes && !nodes->empty();
    m_previewBox->setVisible(hasNodes);
    // The preview uses the same reader as stored diagrams, so its caps apply: with more than 60
    // labelled rows the preview shows the first 60, though buildDiagram hands over all of them.
    if (hasNodes)
        m_preview->setDiagram(Diagram::fromJson(diagram));
    m_add->setEnabled(canAdd());
}

} // namespace tavora::cards
