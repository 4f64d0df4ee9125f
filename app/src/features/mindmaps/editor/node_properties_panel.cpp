/*
 * Builds the panel's widgets and keeps them in step with the model. User input travels from a
 * widget signal to a model call, and afterEdit announces the result if something was written. Map
 * changes travel the other way: the service's changed signal runs render, which reloads the model
 * and copies the node's values into the widgets. Filling a widget must not look like user input,
 * so handlers either listen to signals Qt does not emit for values set by code or check
 * m_rendering. All widgets must exist before the first render.
 */
#include "node_properties_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "node_properties_look.h"
#include "src/core/async.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::mindmaps {

using mindmap::NodeShape;

namespace {

constexpr int kSwatchSize = 40;
constexpr int kSwatchGap = 8;
// Also the divisor that turns a swatch's index into its row and column in the colour dialog.
constexpr int kSwatchesPerRow = 6;
constexpr int kNotesLines = 4;
// Field texts typed here are the user's, but a pasted novel must not reach the map whole.
constexpr int kMaxFieldLength = 10'000;
constexpr int kMaxTagLength = 200;

// The order here is the order of the combo box rows, and a chosen row is used directly as an index
// into this array. Rows must therefore be added from this array alone, without extra or sorted
// entries.
constexpr NodeShape kShapes[] = {NodeShape::rectangle, NodeShape::roundedRectangle,
                                 NodeShape::ellipse,   NodeShape::circle,
                                 NodeShape::diamond,   NodeShape::hexagon,
                                 NodeShape::triangle,  NodeShape::star,
                                 NodeShape::cloud,     NodeShape::none};

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // By default QLabel guesses whether its text is rich text. Plain text is forced so that
    // characters resembling markup are shown as they are.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    return label;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

NodePropertiesPanel::NodePropertiesPanel(mindmap::MindMapService* service, const QString& nodeId,
                                         QWidget* parent)
    : QWidget(parent), m_model(service, nodeId)
{
    // The widgets come first because setService ends in a render, which uses them. The model
    // already has the service at this point; the call is still needed to connect the changed
    // signal and fill the fields.
    build();
    setService(service);
}

// The model's pointer to the service turns null when the service is destroyed, so the check covers
// a map that went first. The child widgets are deleted later, by the QWidget destructor, so a
// render set off by this commit still finds them.
NodePropertiesPanel::~NodePropertiesPanel()
{
    // Typing not yet written is kept; the map outlives the panel.
    if (m_model.service())
        m_model.commitAll();
}

void NodePropertiesPanel::build()
{
    m_stack = new QStackedLayout(this);
    m_notFound = new QLabel(kNodeNotFound, this);
    m_notFound->setTextFormat(Qt::PlainText);
    m_notFound->setAlignment(Qt::AlignCenter);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    scroll->setWidget(content);
    // The scroll area has to be added first: render finds it again as widget 0 of the stack and
    // switches between it and the "not found" label.
    m_stack->addWidget(scroll);
    m_stack->addWidget(m_notFound);

    column->addWidget(heading(kNodePropertiesHeading, content));

    column->addWidget(caption(QStringLiteral("Label"), content));
    m_label = new QLineEdit(content);
    m_label->setMaxLength(kMaxFieldLength);
    m_label->setAccessibleName(QStringLiteral("Label"));
    column->addWidget(m_label);
    // textEdited is emitted for the user's typing but not for setText, so a render that fills the
    // field does not come back here as an edit.
    connect(m_label, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.editLabel(text); });
    // Fires on Enter and on loss of focus, so one edit can trigger it twice. The second commit
    // finds the text equal to the node's and writes nothing.
    connect(m_label, &QLineEdit::editingFinished, this,
            [this] { afterEdit(m_model.commitLabel()); });

    column->addWidget(caption(QStringLiteral("Emoji"), content));
    m_emoji = new QLineEdit(content);
    m_emoji->setPlaceholderText(kEmojiHint);
    m_emoji->setAccessibleName(QStringLiteral("Emoji"));
    // This bound counts UTF-16 units, not visible characters; the limit of two graphemes comes
    // from editEmoji. The units add up quickly: a family of four emoji with three joiners is one
    // grapheme but takes 4 * 2 + 3 = 11 units.
    m_emoji->setMaxLength(64);
    column->addWidget(m_emoji);
    connect(m_emoji, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString held = m_model.editEmoji(text);
        // When the model cuts the text, the field is set back to what was kept. setText does not
        // emit textEdited, so this does not call itself.
        if (held != text)
            m_emoji->setText(held);
    });
    connect(m_emoji, &QLineEdit::editingFinished, this,
            [this] { afterEdit(m_model.commitEmoji()); });

    column->addWidget(caption(QStringLiteral("Notes"), content));
    m_notes = new QPlainTextEdit(content);
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    // Tab moves on to the next field instead of inserting a tab character, and leaving the field
    // is what commits the notes.
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * kNotesLines + 12);
    // QPlainTextEdit has no editingFinished signal, so the end of a notes edit is recognised by
    // its focus-out event in eventFilter.
    m_notes->installEventFilter(this);
    column->addWidget(m_notes);
    // Unlike textEdited, textChanged also fires when the text is set by code, so changes made
    // during a render have to be ignored here.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (m_rendering)
            return;
        QString text = m_notes->toPlainText();
        // A stored text longer than the cap may be edited; only typing cannot grow it past.
        const qsizetype cap = std::max<qsizetype>(kMaxFieldLength, m_model.notesBaseLength());
        if (text.size() > cap)
            text.truncate(cap);
        m_model.editNotes(text);
    });

    m_completed = new QCheckBox(QStringLiteral("Completed"), content);
    column->addWidget(m_completed);
    // clicked is not emitted by setChecked, so showing the node's state in render writes nothing
    // back.
    connect(m_completed, &QCheckBox::clicked, this,
            [this](bool on) { afterEdit(m_model.setCompleted(on)); });

    column->addWidget(divider(content));
    column->addWidget(heading(QStringLiteral("Style"), content));
    const auto colourRow = [&](const QString& text, bool isText) {
        auto* row = new QHBoxLayout;
        row->addWidget(caption(text, content), 1);
        auto* swatch = new QToolButton(content);
        swatch->setFixedSize(kSwatchSize, kSwatchSize);
        swatch->setAccessibleName(text);
        swatch->setToolTip(text);
        row->addWidget(swatch);
        column->addLayout(row);
        // The button's handler runs long after build has returned, so it takes isText by value,
        // while the enclosing lambda may refer to build's locals.
        connect(swatch, &QToolButton::clicked, this, [this, isText] { openColourDialog(isText); });
        return swatch;
    };
    m_background = colourRow(QStringLiteral("Background Color"), false);
    m_textColour = colourRow(QStringLiteral("Text Color"), true);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(caption(QStringLiteral("Font Size"), content));
    m_fontSize = new QSlider(Qt::Horizontal, content);
    m_fontSize->setRange(kMinPanelFontSize, kMaxPanelFontSize);
    m_fontSize->setSingleStep(1);
    m_fontSize->setPageStep(1);
    m_fontSize->setAccessibleName(QStringLiteral("Font Size"));
    sizeRow->addWidget(m_fontSize, 1);
    m_fontSizeValue = caption(QString(), content);
    sizeRow->addWidget(m_fontSizeValue);
    column->addLayout(sizeRow);
    // A drag writes once, where it ends, not one undo step per position passed.
    connect(m_fontSize, &QSlider::valueChanged, this, [this](int value) {
        m_fontSizeValue->setText(QString::number(value));
        if (!m_rendering && !m_fontSize->isSliderDown())
            afterEdit(m_model.setFontSize(value));
    });
    connect(m_fontSize, &QSlider::sliderReleased, this,
            [this] { afterEdit(m_model.setFontSize(m_fontSize->value())); });

    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(caption(QStringLiteral("Shape"), content));
    m_shape = new QComboBox(content);
    m_shape->setAccessibleName(QStringLiteral("Shape"));
    for (NodeShape shape : kShapes)
        m_shape->addItem(QString(mindmap::nodeShapeName(shape)), int(shape));
    shapeRow->addWidget(m_shape, 1);
    column->addLayout(shapeRow);
    // activated reports a choice by the user and not setCurrentIndex, so render can select a row
    // without writing the shape.
    connect(m_shape, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(std::size(kShapes)))
            afterEdit(m_model.setShape(kShapes[index]));
    });

    column->addWidget(divider(content));
    column->addWidget(heading(QStringLiteral("Tags"), content));
    m_tags = new QWidget(content);
    m_tagRows = new QVBoxLayout(m_tags);
    m_tagRows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tags);
    m_addTag = new QToolButton(content);
    m_addTag->setText(QStringLiteral("+ Add Tag"));
    column->addWidget(m_addTag, 0, Qt::AlignLeft);
    connect(m_addTag, &QToolButton::clicked, this, &NodePropertiesPanel::openAddTagDialog);
    column->addStretch(1);
}

void NodePropertiesPanel::setNodeId(const QString& id)
{
    if (id == m_model.nodeId())
        return;
    // The model writes pending typing to the old node before it switches, so the render has to
    // follow this call to show the new node's values.
    m_model.setNodeId(id);
    render();
}

void NodePropertiesPanel::setService(mindmap::MindMapService* service)
{
    // The old service can be reached only until the model takes the new one, so its signals are
    // disconnected first. Otherwise the panel would go on rendering at changes of a map it no
    // longer shows.
    if (m_model.service())
        disconnect(m_model.service(), nullptr, this, nullptr);
    m_model.setService(service);
    if (service)
        connect(service, &mindmap::MindMapService::changed, this, &NodePropertiesPanel::render);
    render();
}

void NodePropertiesPanel::commitEdits()
{
    m_model.commitAll();
}

bool NodePropertiesPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and then passed on, so the editor still does its own focus-out
    // handling.
    if (watched == m_notes && event->type() == QEvent::FocusOut)
        afterEdit(m_model.commitNotes());
    return QWidget::eventFilter(watched, event);
}

// The commits and setters return whether they wrote. Passing that result through here keeps edited
// silent when a value was already there.
void NodePropertiesPanel::afterEdit(bool wrote)
{
    if (wrote)
        emit edited();
}

// Runs at every change of the map, including those this panel causes, so it must not write to the
// map itself. Without a node it only switches to the "not found" label and leaves the other
// widgets as they were.
void NodePropertiesPanel::render()
{
    const mindmap::MindMapNode* node = m_model.node();
    m_stack->setCurrentWidget(node ? m_stack->widget(0) : m_notFound);
    if (!node)
        return;
    // Set before the first widget is touched and cleared on both ways out below. If it stayed
    // true, later typing in the notes and slider steps would be ignored.
    m_rendering = true;
    m_model.reload();
    showFields();
    m_completed->setChecked(node->isCompleted);
    const mindmap::NodeStyle& style = node->style;
    const std::pair colours{storedColor(style.backgroundColor), storedColor(style.textColor)};
    // Compared as the colours shown, not as stored text: "#ffcdd2" and "#FFCDD2" give the same
    // pair and cause no restyling.
    if (m_shownColours != colours) {
        m_shownColours = colours;
        styleColourSwatch(m_background, colours.first, false);
        styleColourSwatch(m_textColour, colours.second, false);
    }
    // While the user holds the handle, a map change must not pull it away from the pointer.
    if (!m_fontSize->isSliderDown())
        m_fontSize->setValue(fontSliderValue(style.fontSize));
    // Written explicitly because setValue emits valueChanged only on a change. The slider stands
    // at 10 once its range is set, so a first node with size 10 would otherwise leave the number
    // empty.
    m_fontSizeValue->setText(QString::number(m_fontSize->value()));
    m_shape->setCurrentIndex(m_shape->findData(int(style.shape)));

    // Before the first render m_shownTags holds no list at all, which differs even from an empty
    // one, so the first pass always goes on.
    if (m_shownTags == node->tags) {
        m_rendering = false;
        return;
    }
    m_shownTags = node->tags;
    while (QLayoutItem* item = m_tagRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& tag : node->tags) {
        auto* chip = new QToolButton(m_tags);
        chip->setText(tag);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setLayoutDirection(Qt::RightToLeft); // the delete mark after the tag
        chip->setIcon(makeIcon(u"close", palette().color(QPalette::WindowText), 14));
        chip->setToolTip(QStringLiteral("Remove ") + tag);
        chip->setAccessibleName(tag);
        m_tagRows->addWidget(chip, 0, Qt::AlignLeft);
        connect(chip, &QToolButton::clicked, this,
                [this, tag] { afterEdit(m_model.removeTag(tag)); });
    }
    m_rendering = false;
}

// Relies on render having set m_rendering, since setPlainText fires the notes' textChanged
// handler.
void NodePropertiesPanel::showFields()
{
    // The cap never cuts a stored label: that would lose its end at the next edit.
    m_label->setMaxLength(std::max(kMaxFieldLength, int(m_model.labelText().size())));
    if (m_label->text() != m_model.labelText())
        m_label->setText(m_model.labelText());
    if (m_emoji->text() != m_model.emojiText())
        m_emoji->setText(m_model.emojiText());
    // Setting a text resets the cursor and the field's own undo history, so it is done only on a
    // real difference. A render caused by another control then leaves the notes being typed alone.
    if (m_notes->toPlainText() != m_model.notesText())
        m_notes->setPlainText(m_model.notesText());
}

void NodePropertiesPanel::openColourDialog(bool text)
{
    const mindmap::MindMapNode* node = m_model.node();
    // One colour dialog at a time. The guarded pointer becomes null when the dialog is deleted,
    // which lets the next click open a new one.
    if (!node || m_colourDialog)
        return;
    const QString rowLabel =
        text ? QStringLiteral("Text Color") : QStringLiteral("Background Color");
    const QString current = text ? node->style.textColor : node->style.backgroundColor;
    auto* dialog = new DialogCard(this, QStringLiteral("Select ") + rowLabel, QString());
    m_colourDialog = dialog;
    auto* grid = new QWidget(dialog->card());
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(kSwatchGap);
    layout->setContentsMargins(0, 0, 0, 0);
    const QStringList& swatches = propertySwatches();
    for (int i = 0; i < swatches.size(); ++i) {
        const QString value = swatches[i];
        auto* swatch = new QToolButton(grid);
        swatch->setFixedSize(kSwatchSize, kSwatchSize);
        swatch->setAccessibleName(value);
        swatch->setToolTip(value);
        // Compared as written: lower-case text of the same colour marks none.
        styleColourSwatch(swatch, storedColor(value), value == current);
        // Fills row by row: index 7 lands in row 1, column 1, and the 18 swatches make three full
        // rows.
        layout->addWidget(swatch, i / kSwatchesPerRow, i % kSwatchesPerRow);
        connect(swatch, &QToolButton::clicked, dialog, [this, dialog, value, text] {
            afterEdit(text ? m_model.setTextColor(value) : m_model.setBackgroundColor(value));
            dialog->dismiss();
        });
    }
    dialog->body()->addWidget(grid);
    dialog->open();
}

// The prompt is answered later, when the panel may be gone or show another node. The answer is
// used only if the panel still exists and its node is the one remembered here. An empty answer is
// let through, and addTag ignores it.
void NodePropertiesPanel::openAddTagDialog()
{
    const QPointer<NodePropertiesPanel> self(this);
    const QString nodeId = m_model.nodeId();
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine's frame. Captures would live in the lambda object, which is
    // destroyed while the coroutine is still waiting.
    detach(
        [](QPointer<NodePropertiesPanel> self, QString nodeId) -> QCoro::Task<> {
            PromptOptions options{.title = QStringLiteral("Add Tag"),
                                  .message = QStringLiteral("Tag name"),
                                  .placeholder = QStringLiteral("Enter tag"),
                                  .confirmLabel = QStringLiteral("Add"),
                                  .cancelLabel = QStringLiteral("Cancel"),
                                  .maxLength = kMaxTagLength,
                                  .allowEmpty = true};
            auto asking = prompt(self, std::move(options));
            const std::optional<QString> typed = co_await std::move(asking);
            // The tag goes to the node it was asked for, even when the selection moved on.
            if (!self || !typed || self->m_model.nodeId() != nodeId)
                co_return;
            self->afterEdit(self->m_model.addTag(*typed));
        }(self, nodeId),
        QStringLiteral("add mindmap tag"));
}

} // namespace tavora::mindmaps
