/*
 * Shows a search panel over a dimmed area and turns typing, arrow keys, hovering and clicks into
 * calls on CommandPaletteModel, which holds the entries, query, order and selection.
 * PaletteListModel takes a snapshot of the filtered indexes for the list view, and a delegate
 * paints each row from the entry behind it. A change that can alter the listed rows must be
 * followed by refresh(), while a change of selection only needs the list repainted. Closing is
 * left to the onClose callback, which may take the palette away.
 */
#include "command_palette.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "panels_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes {

// The filtered entries as list rows.
class PaletteListModel : public QAbstractListModel {
public:
    // Holds a reference to the palette's model, so entries are read live while m_rows stays as the
    // last reload() left it.
    explicit PaletteListModel(const CommandPaletteModel& palette, QObject* parent)
        : QAbstractListModel(parent), m_palette(palette)
    {
    }

    // The rows are indexes into entries(). After the entries, query or order change this must run
    // before a row is read, or a row could name another entry or one past the end.
    void reload()
    {
        beginResetModel();
        m_rows = m_palette.filtered();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat, so a valid parent, which would be a row, has no children.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const CommandEntry& e = m_palette.entries()[m_rows[index.row()]];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return e.title;
        return {};
    }
    // Gives null for a row out of range. The pointer leads into the model's own entries, so it
    // must not be kept past a setEntries().
    const CommandEntry* entry(int row) const
    {
        return row >= 0 && row < m_rows.size() ? &m_palette.entries()[m_rows[row]] : nullptr;
    }

private:
    const CommandPaletteModel& m_palette;
    QList<int> m_rows;
};

namespace {

// Paints a row from its entry and takes the highlight from the palette model's selection, since
// the view's own selection is switched off.
class PaletteRowDelegate : public QStyledItemDelegate {
public:
    PaletteRowDelegate(const PaletteListModel& rows, const CommandPaletteModel& palette,
                       QObject* parent)
        : QStyledItemDelegate(parent), m_rows(rows), m_palette(palette)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const CommandEntry* e = m_rows.entry(index.row());
        if (!e)
            return;
        PaletteRowPaint row;
        row.title = e->title;
        row.subtitle = e->subtitle.value_or(QString());
        row.icon = e->icon;
        row.color = e->color;
        row.shortcut = e->shortcut.value_or(QString());
        row.selected = index.row() == m_palette.selected();
        paintPaletteRow(*painter, option.rect, row, option.font);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The height must stay kRowHeight, because place() and scrollToSelected() work out list
        // heights and scroll positions from it.
        return QSize(CommandPalette::kPanelWidth, CommandPalette::kRowHeight);
    }

private:
    const PaletteListModel& m_rows;
    const CommandPaletteModel& m_palette;
};

QFrame* paletteDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    stylePaletteDivider(line);
    return line;
}

} // namespace

CommandPalette::CommandPalette(QList<CommandEntry> entries, QString initialQuery,
                               CommandPaletteCallbacks callbacks, QWidget* parent)
    : QWidget(parent), m_model(std::move(entries), std::move(initialQuery)),
      m_callbacks(std::move(callbacks)), m_panel(new QFrame(this))
{
    setObjectName(QStringLiteral("commandPalette"));
    stylePalettePanel(m_panel);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The search row.
    auto* searchRow = new QWidget(m_panel);
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(8);
    auto* searchIcon = new QLabel(iconText(u"search"), searchRow);
    searchIcon->setFont(iconFont(20));
    stylePaletteMuted(searchIcon);
    row->addWidget(searchIcon);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(QStringLiteral("paletteSearch"));
    m_search->setPlaceholderText(QStringLiteral("Type a command\u2026"));
    m_search->setMaxLength(CommandPaletteModel::kMaxQueryLength);
    stylePaletteSearch(m_search);
    // Set before textChanged is connected further down. Otherwise a starting query would call
    // refresh() while the list and the rows below it do not exist yet.
    m_search->setText(m_model.query());
    m_search->setCursorPosition(int(m_search->text().size()));
    row->addWidget(m_search, 1);
    const auto segment = [&](const QString& label, CommandSort sort) {
        auto* button = new QToolButton(searchRow);
        button->setText(label);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The buttons and the list refuse focus, so a click on them leaves the keyboard in the
        // search field and typing can go on.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, sort] {
            m_model.setSort(sort);
            refresh();
        });
        row->addWidget(button);
        return button;
    };
    m_frequency = segment(QStringLiteral("Frequency"), CommandSort::frequency);
    m_frequency->setObjectName(QStringLiteral("paletteSortFrequency"));
    m_alpha = segment(QStringLiteral("A\u2013Z"), CommandSort::alpha);
    m_alpha->setObjectName(QStringLiteral("paletteSortAlpha"));
    column->addWidget(searchRow);
    column->addWidget(paletteDivider(m_panel));

    // The list, or the note that nothing matches.
    m_listModel = new PaletteListModel(m_model, this);
    m_list = new QListView(m_panel);
    m_list->setObjectName(QStringLiteral("paletteList"));
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(new PaletteRowDelegate(*m_listModel, m_model, m_list));
    // Lets the view measure one row for all, which holds because the delegate gives every row the
    // same size.
    m_list->setUniformItemSizes(true);
    // With this mode the scroll bar counts pixels, which scrollToSelected() relies on for its
    // target.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    // Without mouse tracking the view would report entered rows only while a button is held down.
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // Hovering moves the same selection as the arrow keys. It repaints but does not scroll, so the
    // list does not slide away under the pointer.
    connect(m_list, &QListView::entered, this, [this](const QModelIndex& index) {
        if (index.row() == m_model.selected())
            return;
        m_model.setSelected(index.row());
        m_list->viewport()->update();
    });
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex& index) { runRow(index.row()); });
    column->addWidget(m_list);
    m_empty = new QLabel(QStringLiteral("No matching commands"), m_panel);
    m_empty->setObjectName(QStringLiteral("paletteEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(kRowHeight);
    stylePaletteMuted(m_empty);
    column->addWidget(m_empty);

    // "More" / "Show less", then the shortcuts row.
    m_moreDivider = paletteDivider(m_panel);
    column->addWidget(m_moreDivider);
    m_more = new QPushButton(m_panel);
    m_more->setObjectName(QStringLiteral("paletteMore"));
    m_more->setFocusPolicy(Qt::NoFocus);
    m_more->setCursor(Qt::PointingHandCursor);
    stylePaletteFooterRow(m_more);
    m_more->setMinimumHeight(40);
    auto* moreRow = new QHBoxLayout(m_more);
    moreRow->setContentsMargins(14, 0, 14, 0);
    m_moreLeft = new QLabel(m_more);
    // The labels lie on top of the button, so they let the mouse through for its clicks and hover
    // to work.
    m_moreLeft->setAttribute(Qt::WA_TransparentForMouseEvents);
    moreRow->addWidget(m_moreLeft, 1);
    m_moreRight = new QLabel(m_more);
    m_moreRight->setAttribute(Qt::WA_TransparentForMouseEvents);
    stylePaletteMuted(m_moreRight);
    moreRow->addWidget(m_moreRight);
    connect(m_more, &QPushButton::clicked, this, [this] {
        m_model.toggleShowAll();
        refresh();
    });
    column->addWidget(m_more);
    column->addWidget(paletteDivider(m_panel));
    m_shortcuts = new QPushButton(m_panel);
    m_shortcuts->setObjectName(QStringLiteral("paletteShortcuts"));
    m_shortcuts->setFocusPolicy(Qt::NoFocus);
    m_shortcuts->setCursor(Qt::PointingHandCursor);
    stylePaletteFooterRow(m_shortcuts);
    auto* shortcutsRow = new QHBoxLayout(m_shortcuts);
    shortcutsRow->setContentsMargins(14, 0, 14, 0);
    auto* keyboard = new QLabel(iconText(u"keyboard"), m_shortcuts);
    keyboard->setFont(iconFont(18));
    stylePaletteMuted(keyboard);
    shortcutsRow->addWidget(keyboard);
    shortcutsRow->addWidget(new QLabel(QStringLiteral("Show keyboard shortcuts"), m_shortcuts), 1);
    auto* popular = new QLabel(QStringLiteral("20 popular keys"), m_shortcuts);
    stylePaletteMuted(popular);
    shortcutsRow->addWidget(popular);
    // Finds all the labels made above, including the one that has no variable of its own.
    for (QLabel* label : m_shortcuts->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shortcuts->setMinimumHeight(44);
    connect(m_shortcuts, &QPushButton::clicked, this, [this] {
        // Copied first because onClose may destroy the palette, and m_callbacks with it. The copy
        // can still be called afterwards.
        const auto show = m_callbacks.onShowShortcuts;
        if (m_callbacks.onClose)
            m_callbacks.onClose();
        if (show)
            show();
    });
    column->addWidget(m_shortcuts);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.setQuery(text);
        refresh();
    });
    // The filter sees the arrows, Enter and Escape before the line edit does. The palette also
    // filters itself, for key presses sent to it directly.
    m_search->installEventFilter(this);
    installEventFilter(this);
    setFocusProxy(m_search);

    // Watching the parent lets the palette cover it again after each resize.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // Has to come after all the widgets are made, since refresh() touches nearly every one of
    // them.
    refresh();
    // The search field takes the keyboard once the palette is on screen.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            m_search->setFocus(Qt::OtherFocusReason);
    });
}

CommandPalette::~CommandPalette()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

void CommandPalette::setEntries(QList<CommandEntry> entries)
{
    m_model.setEntries(std::move(entries));
    // The listed indexes still refer to the old entries, so the rows are rebuilt at once.
    refresh();
}

QToolButton* CommandPalette::sortSegment(CommandSort sort) const
{
    return sort == CommandSort::alpha ? m_alpha : m_frequency;
}

QString CommandPalette::moreRowText() const
{
    // Reads the labels as refresh() last set them. While the row is hidden they keep their earlier
    // text, and while all entries are shown the right end is the icon's text.
    return m_moreLeft->text() + QLatin1Char(' ') + m_moreRight->text();
}

QStringList CommandPalette::listedTitles() const
{
    QStringList titles;
    for (int i : m_model.filtered())
        titles << m_model.entries()[i].title;
    return titles;
}

void CommandPalette::runRow(std::optional<int> row)
{
    // The entry is held here as a copy, so it outlasts the palette if running it closes the
    // palette. Without a matching entry nothing runs and the palette stays open.
    const std::optional<CommandEntry> entry = m_model.chosen(row);
    if (!entry)
        return;
    CommandPaletteModel::run(*entry, m_callbacks.onClose, m_callbacks.onWillRun);
}

// The order matters: the rows are reloaded before they are counted, visibility is set before
// place() adds up the visible parts, and the scroll position comes last because its range depends
// on the list's new height.
void CommandPalette::refresh()
{
    m_listModel->reload();
    const int count = m_listModel->rowCount();
    m_list->setVisible(count > 0);
    m_empty->setVisible(count == 0);
    const bool more = m_model.showsMoreRow();
    m_moreDivider->setVisible(more);
    m_more->setVisible(more);
    if (more) {
        m_moreLeft->setText(m_model.showAll() ? QStringLiteral("Show less")
                                              : QStringLiteral("More"));
        // The same label shows either an icon or plain words, so its font is switched along with
        // its text.
        m_moreRight->setFont(m_model.showAll() ? iconFont(18) : font());
        m_moreRight->setText(m_model.showAll()
                                 ? iconText(u"expand_less")
                                 : QStringLiteral("%1 more").arg(m_model.hiddenCount()));
    }
    stylePaletteSortSegment(m_frequency, QStringLiteral("bolt"),
                            m_model.sort() == CommandSort::frequency);
    stylePaletteSortSegment(m_alpha, QStringLiteral("sort_by_alpha"),
                            m_model.sort() == CommandSort::alpha);
    place();
    scrollToSelected();
    m_list->viewport()->update();
}

// Sizes the panel to its content under a cap and centres it across. In an area of 1000 by 700 the
// width is 560 and the cap 460. If the other parts take 150, ten rows want 480 but get 310, so the
// panel is 460 high, its left edge at 220 and its top at 66.
void CommandPalette::place()
{
    const QRect area = rect();
    const int width = std::min(kPanelWidth, std::max(0, area.width() - 32));
    // Everything but the list, then as many rows as fit under the cap.
    int chrome = 0;
    // isVisibleTo() asks whether a part would show along with the panel. isVisible() would be
    // false for all of them until the palette itself is on screen, and the first layout would
    // count nothing.
    for (QWidget* child : m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != m_list && child->isVisibleTo(m_panel))
            chrome += child->sizeHint().height();
    const int cap = std::min(kMaxPanelHeight, std::max(0, area.height() - 32));
    const int rows = m_listModel->rowCount();
    // When the other parts alone exceed the cap the list shrinks to 0. With few rows it takes just
    // their height, for example 144 for three.
    const int listHeight = std::clamp(cap - chrome, 0, rows * kRowHeight);
    m_list->setFixedHeight(listHeight);
    const int height = std::min(cap, chrome + (rows > 0 ? listHeight : 0));
    // A little above the middle: at -0.45 on a -1..1 scale.
    const int top = int((area.height() - height) * (1.0 - 0.45) / 2.0);
    m_panel->setGeometry((area.width() - width) / 2, std::max(0, top), width, height);
}

// Hides QWidget::move() within this class: delta steps the selection and has nothing to do with
// the widget's position.
void CommandPalette::move(int delta)
{
    if (!m_model.move(delta))
        return;
    m_list->viewport()->update();
    scrollToSelected();
}

void CommandPalette::scrollToSelected()
{
    QScrollBar* bar = m_list->verticalScrollBar();
    // Keeps two rows in view above the selected one where possible. Row 5 gives 240 - 96 = 144,
    // rows 0 to 2 give 0, and near the end the bar's maximum holds it back.
    const int target = std::clamp(m_model.selected() * kRowHeight - 2 * kRowHeight, 0,
                                  std::max(0, bar->maximum()));
    if (bar->value() == target)
        return;
    // Before the palette is on screen there is no slide to see, so the list starts at its place
    // directly.
    if (!isVisible()) {
        bar->setValue(target);
        return;
    }
    // No start value is set, so the slide begins at the bar's current value. The animation deletes
    // itself when it stops, and the bar owns it until then.
    auto* slide = new QPropertyAnimation(bar, "value", bar);
    slide->setDuration(120);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void CommandPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kPaletteScrim));
}

// Presses on blank parts of the panel can be passed up to this widget too, so the position decides
// whether the press was really outside.
void CommandPalette::mousePressEvent(QMouseEvent* event)
{
    // A tap on the dim layer, outside the panel.
    if (!m_panel->geometry().contains(event->position().toPoint()) && m_callbacks.onClose)
        m_callbacks.onClose();
}

void CommandPalette::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // Setting the geometry leads to resizeEvent(), which lays the panel out again. Returning
        // false lets the parent handle its own resize as well.
        setGeometry(parentWidget()->rect());
        return false;
    }
    // Returning true keeps the handled keys from the line edit, while all other keys go on to it
    // as typing.
    if ((watched == m_search || watched == this) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            move(1);
            return true;
        case Qt::Key_Up:
            move(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            runRow();
            return true;
        case Qt::Key_Escape:
            if (m_callbacks.onClose)
                m_callbacks.onClose();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavora::notes
