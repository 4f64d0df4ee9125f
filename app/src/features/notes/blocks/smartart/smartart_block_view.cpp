/*
 * Shows a SmartArt diagram together with the controls to edit it: a toolbar, a panel for its items
 * and a horizontally scrolling canvas. Edits go from the widgets to m_editor, whose onRebuild hook
 * leads back to rebuild(), which updates the controls and lays the diagram out again. The block
 * keeps that layout in m_result; SmartArtCanvas paints from it and sends clicks on picture slots
 * back to the block. The constructor must create toolbar, panel and canvas before the first
 * rebuild(), which touches all three.
 */
#include "src/features/notes/blocks/smartart/smartart_block_view.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/features/notes/canvas/smartart_look.h"
#include "src/features/notes/canvas/smartart_painter.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/notes_look.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::notes::canvas {

using smartart::SaElement;
using smartart::SaShapeKind;
using smartart::SmartArtLayout;

namespace {

// Widget sizes stay within what Qt and the page can take, whatever a diagram asks for.
constexpr double kMaxDiagramSide = 100000;

QColor look(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// Turns a layout length into a widget side by limiting it to 1 up to kMaxDiagramSide and rounding
// up: 240.2 gives 241, while 0 or a negative value gives 1. Non-finite values are caught first,
// because NaN would pass through the clamp and its conversion to int is undefined.
int diagramSide(double value)
{
    if (!std::isfinite(value))
        return 1;
    return int(std::ceil(std::clamp(value, 1.0, kMaxDiagramSide)));
}

// A drop-down pill of the toolbar: an icon, the current choice and a small arrow.
class SmartArtPill : public QAbstractButton {
public:
    SmartArtPill(const QString& glyph, QWidget* parent) : QAbstractButton(parent), m_glyph(glyph)
    {
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
        setFont(f);
        setFixedHeight(30);
    }
    void setLabel(const QString& text)
    {
        // The button's own text records what is shown, so the repeated calls from syncChrome cost
        // no new measuring or repaint.
        if (text == this->text())
            return;
        setText(text);
        // The fixed parts add up to 68 px. paintEvent starts the text at 34 and ends it 26 before
        // the right edge, 60 px in all, which leaves a label 8 px to spare. Change these numbers
        // together with those in paintEvent.
        setFixedWidth(QFontMetrics(font()).horizontalAdvance(text) + 16 + 18 + 6 + 18 + 10);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px outline on pixel centres, so it stays sharp and
        // inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(look(kSmartArtEdge), 1));
        p.setBrush(underMouse() || isDown() ? look(kSmartArtHover) : look(kSmartArtGround));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(iconFont(18));
        p.setPen(look(kSmartArtIcon));
        p.drawText(QRectF(10, 0, 18, height()), Qt::AlignCenter, iconText(m_glyph));
        p.drawText(QRectF(width() - 26, 0, 18, height()), Qt::AlignCenter,
                   iconText(u"arrow_drop_down"));
        p.setFont(font());
        p.setPen(look(kSmartArtInk));
        p.drawText(QRectF(34, 0, width() - 34 - 26, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
    }

private:
    QString m_glyph;
};

// Adds a second pixmap for the disabled state, so that the move buttons syncRows disables show the
// off colour. If no such icon can be made, Qt derives the disabled look from the normal one.
QIcon glyphIcon(QStringView name, int size)
{
    QIcon icon = makeIcon(name, look(kSmartArtIcon), size);
    const QIcon off = makeIcon(name, look(kSmartArtIconOff), size);
    if (!off.isNull())
        icon.addPixmap(off.pixmap(size), QIcon::Disabled);
    return icon;
}

// A flat text button with an icon in the theme's primary colour.
QToolButton* textButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont f = button->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    button->setFont(f);
    return button;
}

void setTextButton(QToolButton* button, QStringView glyph, const QString& text)
{
    // Equal text counts as nothing to do, so two states of a button must differ in their text to
    // get different icons, as Edit text and Done do.
    if (button->text() == text)
        return;
    const QColor ink = Theme::of(button).palette.primary;
    button->setIcon(makeIcon(glyph, ink, 18));
    QPalette pal = button->palette();
    pal.setColor(QPalette::ButtonText, ink);
    button->setPalette(pal);
    button->setText(text);
}

QToolButton* miniButton(const QIcon& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(tip);
    button->setFixedSize(26, 26);
    return button;
}

QIcon swatch(quint32 argb)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(QColor::fromRgba(argb));
    return QIcon(pixmap);
}

// The picker used when the services bring no pickImage hook. It fills in name and path but no
// bytes, and a cancelled dialog gives nullopt. The anchor is held by value as a QPointer, which
// turns null if the widget goes while the dialog is open.
QCoro::Task<std::optional<SmartArtBlockView::PickedImage>> pickImageFile(QPointer<QWidget> anchor)
{
    auto choosing =
        chooseFilesToOpen(anchor, QStringLiteral("Choose image"), QString(),
                          QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.webp)"), false);
    const QStringList chosen = co_await std::move(choosing);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return SmartArtBlockView::PickedImage{QFileInfo(chosen.first()).fileName(), chosen.first(),
                                             std::nullopt};
}

// The image scaled to cover `box`, centred; the caller clips.
void drawCovering(QPainter& p, const QImage& image, const QRectF& box)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    // The larger ratio is the one that leaves no gap. A 200 x 100 image in a 100 x 100 box gets
    // max(0.5, 1) = 1, is drawn 200 wide and hangs over by 50 px on either side.
    const double scale = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    p.drawImage(target, image);
}

} // namespace

// ---- SmartArtBlockView

SmartArtBlockView::SmartArtBlockView(SmartArtContent* content, Inputs inputs, Services services,
                                     QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content),
      m_services(std::move(services)),
      m_editor(*content, m_inputs.blockId,
               [this](const QString& blockId, const QString& text) {
                   // The hook is optional; without one an edit still changes the diagram but is
                   // reported to nobody.
                   if (m_inputs.onChanged)
                       m_inputs.onChanged(blockId, text);
               }),
      m_cache(m_services.store, m_services.network)
{
    setObjectName(QStringLiteral("smartart-block"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    buildToolbar();
    layout->addWidget(m_toolbar);
    buildPanel();
    layout->addWidget(m_panel);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("smartart-horizontal-") + m_inputs.blockId);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No vertical bar is needed, because rebuildDiagram makes the area as high as the diagram,
    // plus the horizontal bar when that one shows.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_canvas = new SmartArtCanvas(this, m_scroll->viewport());
    m_scroll->setWidget(m_canvas);
    m_canvas->setAutoFillBackground(false); // the block's white shows through
    layout->addWidget(m_scroll);
    layout->addStretch(1);

    // A picture can finish loading much later, so the hook goes through a guarded pointer. A
    // repaint is enough, since buildSmartArt works from the data and the width and not from loaded
    // pixels.
    const QPointer<SmartArtBlockView> self(this);
    m_cache.onLoaded = [self] {
        if (self)
            self->m_canvas->update();
    };
    m_editor.onRebuild = [this] { rebuild(); };
    rebuild();
}

SmartArtBlockView::~SmartArtBlockView()
{
    // Both hooks reach into this view. They are cleared here, before the members and child widgets
    // are torn down, so that a late call cannot land in a half-destroyed object.
    m_cache.onLoaded = nullptr;
    m_editor.onRebuild = nullptr;
}

void SmartArtBlockView::buildToolbar()
{
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("smartart-toolbar"));
    auto* row = new QHBoxLayout(m_toolbar);
    // The right end stays clear of the delete button the block's chrome puts there.
    row->setContentsMargins(10, 8, 48, 8);
    row->setSpacing(8);

    auto* layoutPill = new SmartArtPill(QStringLiteral("account_tree"), m_toolbar);
    layoutPill->setToolTip(QStringLiteral("Layout"));
    m_layoutPill = layoutPill;
    m_layoutMenu = new QMenu(this);
    m_layoutMenu->setObjectName(QStringLiteral("smartart-layout-menu"));
    // Empty until the first entry, so the first family gets a header without a separator above it.
    // A header is added whenever the family differs from the entry before, which gives one per
    // family only while the catalogue keeps a family's layouts together.
    std::optional<smartart::SmartArtFamily> family;
    for (const smartart::SmartArtLayoutInfo& info : smartart::smartArtCatalogue()) {
        if (family != info.family) {
            if (family)
                m_layoutMenu->addSeparator();
            QAction* header =
                m_layoutMenu->addAction(smartart::smartArtFamilyLabel(info.family).toUpper());
            // Being disabled also marks this as a header for syncChrome, which passes over
            // disabled actions when it sets the bold one.
            header->setEnabled(false);
            family = info.family;
        }
        QAction* action = m_layoutMenu->addAction(info.title);
        action->setData(int(info.layout));
        // Copied so that the handler, which runs long after the loop, does not depend on the
        // loop's reference.
        const SmartArtLayout chosen = info.layout;
        connect(action, &QAction::triggered, this, [this, chosen] {
            if (!m_readOnly)
                m_editor.setLayout(chosen);
        });
    }
    connect(m_layoutPill, &QAbstractButton::clicked, this, [this] {
        select();
        m_layoutMenu->popup(m_layoutPill->mapToGlobal(QPoint(0, m_layoutPill->height() + 4)));
    });
    row->addWidget(m_layoutPill);

    auto* themePill = new SmartArtPill(QStringLiteral("palette"), m_toolbar);
    themePill->setToolTip(QStringLiteral("Theme"));
    m_themePill = themePill;
    m_themeMenu = new QMenu(this);
    m_themeMenu->setObjectName(QStringLiteral("smartart-theme-menu"));
    for (const smartart::SmartArtTheme& theme : smartart::smartArtThemes()) {
        // A theme without colours gets the edge colour as its swatch, since front() on an empty
        // palette is undefined.
        QAction* action = m_themeMenu->addAction(
            swatch(theme.palette.isEmpty() ? kSmartArtEdge : theme.palette.front()), theme.name);
        action->setData(theme.id);
        const QString id = theme.id;
        connect(action, &QAction::triggered, this, [this, id] {
            if (!m_readOnly)
                m_editor.setTheme(id);
        });
    }
    connect(m_themePill, &QAbstractButton::clicked, this, [this] {
        select();
        m_themeMenu->popup(m_themePill->mapToGlobal(QPoint(0, m_themePill->height() + 4)));
    });
    row->addWidget(m_themePill);
    row->addStretch(1);

    auto* edit = textButton(m_toolbar);
    edit->setObjectName(QStringLiteral("smartart-edit-text"));
    m_editButton = edit;
    // The editing state lives in m_editor; rebuild() then shows or hides the panel and switches
    // the button between Edit text and Done.
    connect(m_editButton, &QAbstractButton::clicked, this, [this] {
        m_editor.setEditing(!m_editor.isEditing());
        rebuild();
    });
    row->addWidget(m_editButton);
}

void SmartArtBlockView::buildPanel()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("smartart-editor"));
    // A plain child widget leaves its background to the parent, so without this the Window colour
    // set below would not show.
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, look(kSmartArtPanel));
    m_panel->setPalette(pal);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Elements"), m_panel);
    caption->setTextFormat(Qt::PlainText);
    QFont bold = caption->font();
    bold.setPixelSize(13);
    bold.setWeight(QFont::DemiBold);
    caption->setFont(bold);
    header->addWidget(caption);
    header->addStretch(1);
    auto* mode = textButton(m_panel);
    mode->setObjectName(QStringLiteral("smartart-mode"));
    m_modeButton = mode;
    connect(m_modeButton, &QAbstractButton::clicked, this, [this] {
        m_editor.setAdvanced(!m_editor.isAdvanced());
        rebuild();
    });
    header->addWidget(m_modeButton);
    column->addLayout(header);

    m_outlineHint = new QLabel(QStringLiteral("One bullet per item · indent (2 spaces) to nest · "
                                              "\"Title — note\" adds a subtitle"),
                               m_panel);
    m_outlineHint->setTextFormat(Qt::PlainText);
    m_outlineHint->setWordWrap(true);
    QFont small = m_outlineHint->font();
    small.setPixelSize(12);
    m_outlineHint->setFont(small);
    styleLabelInk(m_outlineHint, kSmartArtMuted);
    column->addWidget(m_outlineHint);

    m_outlineField = new QTextEdit(m_panel);
    m_outlineField->setObjectName(QStringLiteral("smartart-outline"));
    m_outlineField->setAcceptRichText(false);
    m_outlineField->document()->setUndoRedoEnabled(false); // undo is the editor's
    m_outlineField->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_outlineField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document's size changes with wrapping as well as with typing, so the height follows the
    // layout's signal; a narrower panel refits the field too.
    connect(m_outlineField->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &SmartArtBlockView::fitOutlineField);
    connect(m_outlineField, &QTextEdit::textChanged, this, [this] {
        // syncOutlineField sets m_syncing while it replaces the text. Without this test that
        // replacement would be parsed as if the user had typed it.
        if (m_syncing || m_readOnly)
            return;
        m_editor.applyMarkdown(m_outlineField->toPlainText());
    });
    column->addWidget(m_outlineField);

    m_rowsHolder = new QWidget(m_panel);
    m_rowsLayout = new QVBoxLayout(m_rowsHolder);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    column->addWidget(m_rowsHolder);
    // Made once and shared by the rows, so they must exist before makeRow runs for the first time.
    m_upIcon = glyphIcon(u"arrow_upward", 16);
    m_downIcon = glyphIcon(u"arrow_downward", 16);
    m_removeIcon = glyphIcon(u"close", 16);

    m_moreRows = new QLabel(m_panel);
    m_moreRows->setTextFormat(Qt::PlainText);
    m_moreRows->setWordWrap(true);
    m_moreRows->setFont(small);
    styleLabelInk(m_moreRows, kSmartArtMuted);
    column->addWidget(m_moreRows);

    auto* add = textButton(m_panel);
    add->setObjectName(QStringLiteral("smartart-add-element"));
    setTextButton(add, u"add", QStringLiteral("Add element"));
    m_addElement = add;
    connect(m_addElement, &QAbstractButton::clicked, this, [this] {
        if (!m_readOnly)
            m_editor.addElement();
    });
    column->addWidget(m_addElement, 0, Qt::AlignLeft);
    column->addStretch(1);
}

// Builds the widgets of row i without their texts, which syncRows fills in. The handlers capture
// the position and not an item, so a row edits whatever item stands at i when the handler runs.
// This holds because syncRows adds and removes rows at the end only, which keeps each row's index
// equal to its place.
SmartArtBlockView::ElementRow SmartArtBlockView::makeRow(int i)
{
    ElementRow row;
    auto* box = new QFrame(m_rowsHolder);
    box->setObjectName(QStringLiteral("smartart-element-row"));
    box->setFrameShape(QFrame::StyledPanel);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, look(kSmartArtGround));
    box->setPalette(pal);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(8, 4, 4, 4);
    line->setSpacing(4);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(0);

    auto* title = new QLineEdit(box);
    title->setFrame(false);
    title->setPlaceholderText(QStringLiteral("Title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    styleSmartArtField(title, false);
    // textEdited fires for the user's typing but not for setText, so syncRows can refill the field
    // without a guard such as m_syncing.
    connect(title, &QLineEdit::textEdited, this, [this, i](const QString& text) {
        if (!m_readOnly)
            m_editor.setTitle(i, text);
    });
    fields->addWidget(title);

    auto* note = new QLineEdit(box);
    note->setFrame(false);
    note->setPlaceholderText(QStringLiteral("Subtitle (optional)"));
    QFont noteFont = note->font();
    noteFont.setPixelSize(12);
    note->setFont(noteFont);
    styleSmartArtField(note, true);
    connect(note, &QLineEdit::textEdited, this, [this, i](const QString& text) {
        if (!m_readOnly)
            m_editor.setNote(i, text);
    });
    fields->addWidget(note);
    line->addLayout(fields, 1);

    auto* up = miniButton(m_upIcon, QStringLiteral("Move up"), box);
    // The row buttons do not test m_readOnly themselves: syncChrome hides the whole panel while
    // the block is read-only, and syncRows disables the moves that would leave the list.
    connect(up, &QAbstractButton::clicked, this, [this, i] { m_editor.moveElement(i, -1); });
    auto* down = miniButton(m_downIcon, QStringLiteral("Move down"), box);
    connect(down, &QAbstractButton::clicked, this, [this, i] { m_editor.moveElement(i, 1); });
    auto* remove = miniButton(m_removeIcon, QStringLiteral("Remove"), box);
    connect(remove, &QAbstractButton::clicked, this, [this, i] { m_editor.deleteElement(i); });
    line->addWidget(up);
    line->addWidget(down);
    line->addWidget(remove);

    row.box = box;
    row.title = title;
    row.note = note;
    row.up = up;
    row.down = down;
    row.remove = remove;
    return row;
}

// Takes off the 1 px margin that the constructor's layout keeps on either side; a width below 2
// gives 0.
double SmartArtBlockView::availableWidth() const
{
    return std::max(0, width() - 2);
}

void SmartArtBlockView::rebuild()
{
    // Runs before anything here reads the editor's titles, notes or outline. syncChrome must
    // follow before the panel is tested, because it decides whether the panel shows.
    m_editor.ensureNodeCtrls();
    syncChrome();
    // isVisibleTo tells whether the panel would show once the block does, so it gives the right
    // answer even before the block is on screen. A hidden panel is not updated; the rebuild() that
    // shows it brings its fields up to date.
    if (m_panel->isVisibleTo(this)) {
        syncRows();
        syncOutlineField();
    }
    rebuildDiagram();
    update();
}

void SmartArtBlockView::syncChrome()
{
    // The toolbar needs a selected, writable block, and the panel needs editing mode as well.
    // Losing the selection therefore hides both without ending editing mode here, and selecting
    // the block again can bring the panel back.
    const bool editable = isSelected() && !m_readOnly;
    m_toolbar->setVisible(editable);
    const smartart::SmartArtContent& data = m_editor.data();
    // Both pills are kept under a base type; the casts rely on buildToolbar having stored a
    // SmartArtPill in each.
    static_cast<SmartArtPill*>(m_layoutPill)->setLabel(smartart::smartArtInfo(data.layout).title);
    static_cast<SmartArtPill*>(m_themePill)->setLabel(data.theme().name);
    // The current layout stands out in bold.
    for (QAction* action : m_layoutMenu->actions()) {
        if (!action->isEnabled() || action->isSeparator())
            continue;
        QFont f = m_layoutMenu->font();
        f.setBold(action->data().toInt() == int(data.layout));
        action->setFont(f);
    }
    const bool editing = m_editor.isEditing();
    setTextButton(static_cast<QToolButton*>(m_editButton), editing ? u"check" : u"edit",
                  editing ? QStringLiteral("Done") : QStringLiteral("Edit text"));
    const bool advanced = m_editor.isAdvanced();
    setTextButton(static_cast<QToolButton*>(m_modeButton), advanced ? u"list" : u"notes",
                  advanced ? QStringLiteral("Simple") : QStringLiteral("Advanced text"));
    m_outlineHint->setVisible(advanced);
    m_outlineField->setVisible(advanced);
    m_rowsHolder->setVisible(!advanced);
    m_moreRows->setVisible(!advanced && m_editor.titleTexts().size() > kMaxElementRows);
    m_addElement->setVisible(!advanced);
    m_panel->setVisible(editable && editing);
}

void SmartArtBlockView::syncRows()
{
    if (m_editor.isAdvanced())
        return;
    const QStringList& titles = m_editor.titleTexts();
    const QStringList& notes = m_editor.noteTexts();
    const int total = int(titles.size());
    // With a cap of 10, for example, 13 items would give 10 rows and a label for the 3 others,
    // which stay reachable through the outline text.
    const int n = std::min(total, kMaxElementRows);
    m_moreRows->setVisible(total > n);
    if (total > n)
        m_moreRows->setText(
            QStringLiteral("+%1 more elements — edit them in Advanced text").arg(total - n));
    // Rows are reused, and only the tail grows or shrinks, so a field being typed into normally
    // survives the sync.
    while (m_rows.size() < n) {
        ElementRow row = makeRow(int(m_rows.size()));
        m_rowsLayout->addWidget(row.box);
        m_rows.append(row);
    }
    while (m_rows.size() > n) {
        ElementRow row = m_rows.takeLast();
        if (row.box) {
            // A field being typed into hands its focus on before it goes.
            if (row.box->isAncestorOf(QApplication::focusWidget()))
                QApplication::focusWidget()->clearFocus();
            row.box->hide();
            // Deletion is put off because this can run inside a click on the row's own remove
            // button: the click calls deleteElement, whose rebuild leads here, and the button must
            // outlive its signal.
            row.box->deleteLater();
        }
    }
    for (int i = 0; i < n; ++i) {
        const ElementRow& row = m_rows[i];
        // Only a text that differs is put back, so that typing keeps its caret.
        if (row.title->text() != titles[i])
            row.title->setText(titles[i]);
        if (row.note->text() != notes[i])
            row.note->setText(notes[i]);
        row.up->setEnabled(i >= 1);
        // Compared with total and not with n, so the last visible row can still move down when
        // further items lie beyond the cap.
        row.down->setEnabled(i < total - 1);
        row.title->setReadOnly(m_readOnly);
        row.note->setReadOnly(m_readOnly);
    }
}

void SmartArtBlockView::syncOutlineField()
{
    if (!m_editor.isAdvanced())
        return;
    // Equal text is left alone, because setPlainText would send the caret back to the start in the
    // middle of typing.
    if (m_outlineField->toPlainText() != m_editor.outline()) {
        m_syncing = true;
        m_outlineField->setPlainText(m_editor.outline());
        m_syncing = false;
    }
    m_outlineField->setReadOnly(m_readOnly);
    fitOutlineField();
}

void SmartArtBlockView::fitOutlineField()
{
    const QFontMetrics metrics(m_outlineField->font());
    const double margin = m_outlineField->document()->documentMargin();
    const double lines = metrics.lineSpacing();
    const double text = m_outlineField->document()->size().height();
    // The height follows the text between 3 and kOutlineMaxLines lines, and that constant must be
    // at least 3 for the clamp to be valid. With 16 px lines and a margin of 4, the lower bound is
    // 3 * 16 + 8 = 56, so a single line still gets 56 px plus the frame.
    const double height =
        std::clamp(text, 3 * lines + 2 * margin, kOutlineMaxLines * lines + 2 * margin);
    const int frame = 2 * m_outlineField->frameWidth();
    const int wanted = int(std::ceil(height)) + frame;
    // Setting the height can change the document's layout and lead back here through
    // documentSizeChanged, so an unchanged value is skipped. The minimum is compared too, because
    // the current height may match by chance without having been fixed.
    if (m_outlineField->height() != wanted || m_outlineField->minimumHeight() != wanted)
        m_outlineField->setFixedHeight(wanted);
}

void SmartArtBlockView::rebuildDiagram()
{
    const smartart::SmartArtContent& data = m_editor.data();
    const double available = availableWidth();
    double w = smartart::smartArtRenderWidth(data, available);
    // A non-finite width would spoil the layout, so the available width takes its place, raised to
    // kSmartArtMinWidth if it is smaller.
    if (!std::isfinite(w))
        w = std::max(available, smartart::kSmartArtMinWidth);
    m_renderWidth = w;
    m_result = smartart::buildSmartArt(data, w);
    // Keeps the width that was available and not the one rendered, because resizeEvent compares
    // this with availableWidth() to see whether a new layout is due.
    m_builtFor = available;
    const int side = diagramSide(w);
    const int height = diagramSide(m_result.size.height());
    if (m_canvas->size() != QSize(side, height))
        m_canvas->setFixedSize(side, height);
    // The area grows by the bar's height only when the canvas is wider than the room. With 600
    // available, a 720 wide and 300 high diagram scrolls and gets 300 plus the bar, so the bar
    // does not cover its bottom edge.
    const bool scrolls = side > int(std::ceil(available));
    const int bar = scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    if (m_scroll->minimumHeight() != height + bar || m_scroll->maximumHeight() != height + bar)
        m_scroll->setFixedHeight(height + bar);
    m_canvas->resultChanged();
}

// Collects the elements that carry an image index and keeps their order in m_result. The canvas
// relies on that order: it draws from first to last and tests clicks from the last one back.
QList<SmartArtBlockView::ImageSlot> SmartArtBlockView::imageSlots() const
{
    QList<ImageSlot> imageSlotList;
    for (const SaElement& e : m_result.elements) {
        if (!e.imageIndex)
            continue;
        imageSlotList.append(ImageSlot{e.rect, *e.imageIndex, e.shape,
                                       QColor::fromRgba(e.textColor), QColor::fromRgba(e.fill)});
    }
    return imageSlotList;
}

// The picker opens only for a selected, writable block; otherwise the click goes to select(). The
// coroutine is detached, so the mouse handler does not wait for the user's choice.
void SmartArtBlockView::tapImageSlot(int nodeIndex)
{
    if (isSelected() && !m_readOnly)
        detach(pickImageFor(nodeIndex), QStringLiteral("[SmartArtBlock] choose picture"));
    else
        select();
}

QCoro::Task<> SmartArtBlockView::pickImageFor(int nodeIndex)
{
    // Without a store a chosen picture could not be kept, so no dialog is opened.
    if (!m_services.store)
        co_return;
    // The page may rebuild without this view while the picker is open; the hook is held here,
    // so that what it captured outlives the view it came with.
    const QPointer<SmartArtBlockView> self(this);
    const auto pick = m_services.pickImage;
    auto picking = pick ? pick(this) : pickImageFile(this);
    const std::optional<PickedImage> picked = co_await std::move(picking);
    // self is tested first, since the view may have gone during the wait and its members must not
    // be touched then. Either bytes or a path will do; with neither there is nothing to store.
    if (!self || !picked || (!picked->bytes && picked->path.isEmpty()))
        co_return;
    const QString name = picked->name.isEmpty() ? QFileInfo(picked->path).fileName() : picked->name;
    // The extension is what follows the last dot: "photo.final.png" gives "png", and a name
    // without a dot gives an empty extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    std::optional<QString> ref;
    try {
        ref = m_services.store->storePicked(picked->bytes, extension, picked->path);
    } catch (const std::exception& e) {
        // A picture that cannot be stored is logged, and the item keeps the image it had.
        logPlain(QStringLiteral("[SmartArtBlock] Picture not stored: ") +
                 QString::fromUtf8(e.what()));
        co_return;
    }
    if (ref)
        m_editor.setImage(nodeIndex, *ref);
}

void SmartArtBlockView::setReadOnly(bool readOnly)
{
    // The base class goes first, because rebuild() reads the new state to show or hide the
    // controls and to lock the fields.
    SimpleBlockView::setReadOnly(readOnly);
    rebuild();
}

void SmartArtBlockView::syncFromContent()
{
    rebuild();
}

void SmartArtBlockView::selectionChanged()
{
    // The selection decides whether the toolbar and panel show and whether the canvas offers its
    // empty picture slots, so the whole view is brought up to date.
    rebuild();
}

void SmartArtBlockView::resizeEvent(QResizeEvent* event)
{
    SimpleBlockView::resizeEvent(event);
    // rebuildDiagram itself changes heights, which can resize this view again. Only a new width
    // affects the layout, so a resize in height alone ends here and cannot go round in a loop.
    if (availableWidth() != m_builtFor)
        rebuildDiagram();
}

void SmartArtBlockView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(isSelected() ? primary() : look(kSmartArtFrame), 1));
    p.setBrush(look(kSmartArtGround));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---- SmartArtCanvas

SmartArtCanvas::SmartArtCanvas(SmartArtBlockView* block, QWidget* parent)
    : QWidget(parent), m_block(block)
{
    setObjectName(QStringLiteral("smartart-diagram"));
    setAutoFillBackground(false);
}

void SmartArtCanvas::resultChanged()
{
    // The painter was made from the earlier layout; dropping it makes the next paintEvent build
    // one from the new result.
    m_painter.reset();
    update();
}

void SmartArtCanvas::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Built on the first paint after a new layout and then reused, so a repaint after scrolling or
    // a loaded picture does not prepare it again.
    if (!m_painter)
        m_painter.emplace(m_block->result());
    m_painter->paint(p);

    const auto& nodes = m_block->editor().data().nodes;
    const bool selected = m_block->isSelected() && !m_block->isReadOnly();
    for (const SmartArtBlockView::ImageSlot& slot : m_block->imageSlots()) {
        // Slots outside the part being repainted are skipped, and with them the request to the
        // image cache.
        if (!slot.rect.intersects(QRectF(event->rect())) || slot.rect.isEmpty())
            continue;
        QPainterPath clip;
        if (slot.shape == SaShapeKind::circle)
            clip.addEllipse(slot.rect);
        else
            clip.addRoundedRect(slot.rect, 8, 8);
        // The index comes from the layout while the items are read live, so it is checked against
        // the list. An index out of range and an item without a picture both give an empty
        // reference and are treated as an empty slot.
        const QString ref = slot.nodeIndex >= 0 && slot.nodeIndex < int(nodes.size())
                                ? nodes[std::size_t(slot.nodeIndex)].imageRef.value_or(QString())
                                : QString();
        if (!ref.isEmpty()) {
            const ImageCache::Entry& entry = m_block->imageCache().get(ref);
            // Until the picture is ready, what m_painter drew in the slot stays visible; the
            // cache's onLoaded hook asks for another paint.
            if (entry.status != ImageCache::Status::ready)
                continue;
            p.save();
            p.setClipPath(clip);
            drawCovering(p, entry.image, slot.rect);
            p.restore();
            continue;
        }
        // The icon invites a click, so it appears only in the state in which tapImageSlot would
        // open the picker.
        if (!selected)
            continue;
        // The icon takes 0.34 of the slot's shorter side: a 100 x 60 slot gives 20.4, rounded to
        // 20 px. The lower limit of 1 is there because a font cannot have a pixel size of 0.
        const int size =
            std::max(1, int(std::lround(0.34 * std::min(slot.rect.width(), slot.rect.height()))));
        QColor ink = slot.textColor;
        ink.setAlphaF(0.9 * ink.alphaF());
        p.save();
        p.setClipPath(clip);
        // The badge's initials would show through the icon as a jumble of glyphs.
        if (slot.fill.alpha() > 0)
            p.fillPath(clip, slot.fill);
        p.setFont(iconFont(size));
        p.setPen(ink);
        p.drawText(slot.rect, Qt::AlignCenter, iconText(u"add_a_photo"));
        p.restore();
    }
}

void SmartArtCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QList<SmartArtBlockView::ImageSlot> imageSlotList = m_block->imageSlots();
    // The slot drawn last lies on top.
    for (auto it = imageSlotList.crbegin(); it != imageSlotList.crend(); ++it) {
        // The whole bounding rectangle counts, even for a round slot, so a click in its corner
        // still hits it.
        if (it->rect.contains(event->position())) {
            event->accept();
            m_block->tapImageSlot(it->nodeIndex);
            return;
        }
    }
    event->ignore(); // the block takes it and selects itself
}

} // namespace tavora::notes::canvas
