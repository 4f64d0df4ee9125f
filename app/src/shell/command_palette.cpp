/*
 * Shows the command palette and turns keys, clicks and pointer moves into calls on a
 * CommandPaletteModel, which holds the query, the level, the results and the selection. Most input
 * ends in an Effect that apply() carries out: it either closes the dialog and runs the action, or
 * calls refresh() to bring the widgets in line with the model and lay the panel out again. Moving
 * the selection takes a shorter path that only restyles and scrolls, since a refresh rebuilds the
 * rows and returns to the top. The widgets therefore follow the model, and new state belongs there
 * first.
 */
#include "src/shell/command_palette.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "src/shell/shell_look.h"

namespace tavora {

// ---- The view

namespace {

// Carries a row's position in the results from rebuildRows() to eventFilter().
constexpr auto kRowIndexProperty = "paletteRowIndex";

class PanelFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& theme = Theme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(theme.palette.outline, 1));
        p.setBrush(theme.palette.surface);
        // The half-pixel inset centres the one-pixel outline on whole pixels: a panel 560 wide is
        // drawn from 0.5 to 559.5, so the line stays sharp and is not cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme.radii.large,
                          theme.radii.large);
    }
};

// A small rounded key cap ("Esc", "⌘1").
QLabel* shortcutBadge(const QString& text, bool muted, QWidget* parent)
{
    const auto& theme = Theme::of(parent);
#ifdef Q_OS_MACOS
    auto* badge = new QLabel(text, parent);
#else
    // Hints are written with the Command key; here Ctrl plays its part.
    QString shown = text;
    // The symbols are replaced one by one, so "⌘⇧K" becomes "Ctrl+Shift+K".
    shown.replace(QChar(0x2318), QStringLiteral("Ctrl+"))
        .replace(QChar(0x21E7), QStringLiteral("Shift+"));
    auto* badge = new QLabel(shown, parent);
#endif
    badge->setObjectName(QStringLiteral("shortcutBadge"));
    QFont font = theme.font(TextRole::Caption, QFont::Bold);
    badge->setFont(font);
    shelllook::styleShortcutBadge(badge, theme, muted);
    return badge;
}

QLabel* glyph(const QString& name, int size, QWidget* parent)
{
    auto* label = new QLabel(iconText(name), parent);
    label->setFont(iconFont(size));
    // A fixed width keeps the titles aligned whatever the shape of the glyph; a size of 20 takes
    // 24 pixels.
    label->setFixedWidth(size + 4);
    return label;
}

// A result row: selects itself on hover and chooses on a click, through the dialog.
class PaletteRow final : public QWidget {
public:
    PaletteRow(const PaletteCommand& command, QWidget* parent) : QWidget(parent)
    {
        // Makes Qt send the row the hover events that the dialog's event filter uses to select it.
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(12);
        m_icon = glyph(command.icon, 20, this);
        layout->addWidget(m_icon);
        m_title = new QLabel(command.title, this);
        m_title->setObjectName(QStringLiteral("paletteRowTitle"));
        // The stretch gives the title the spare width, which pushes the key hint and the chevron
        // to the right edge.
        layout->addWidget(m_title, 1);
        if (!command.shortcutHint.isEmpty())
            layout->addWidget(shortcutBadge(command.shortcutHint, false, this));
        if (command.hasChildren())
            layout->addWidget(glyph(QStringLiteral("chevron_right"), 18, this));
    }

    void setSelected(bool selected)
    {
        // A new row is already unselected, so without m_styled its first setSelected(false) would
        // return here and leave the title and icon without font and colour.
        if (m_selected == selected && m_styled)
            return;
        m_selected = selected;
        m_styled = true;
        const auto& theme = Theme::of(this);
        QFont f = theme.font(TextRole::Body, selected ? QFont::Bold : QFont::Normal);
        m_title->setFont(f);
        const QColor iconColor = selected ? theme.palette.primary : theme.palette.textMuted;
        QPalette pal = m_icon->palette();
        pal.setColor(QPalette::WindowText, iconColor);
        m_icon->setPalette(pal);
        shelllook::stylePaletteIcon(m_icon, iconColor);
        // The highlight behind the row is drawn in paintEvent(), so a change of state needs a
        // repaint as well.
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_selected)
            return;
        const auto& theme = Theme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.palette.primaryContainer);
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), theme.radii.small,
                          theme.radii.small);
    }

private:
    QLabel* m_icon;
    QLabel* m_title;
    bool m_selected = false;
    bool m_styled = false;
};

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    shelllook::stylePaletteDivider(line, Theme::of(parent));
    return line;
}

// Reduces Qt's key codes to those the model knows. Return and the keypad's Enter count as the same
// key; everything else becomes Other, which eventFilter() leaves to the query field.
CommandPaletteModel::Key keyOf(int key)
{
    switch (key) {
    case Qt::Key_Down:
        return CommandPaletteModel::Key::Down;
    case Qt::Key_Up:
        return CommandPaletteModel::Key::Up;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return CommandPaletteModel::Key::Enter;
    case Qt::Key_Escape:
        return CommandPaletteModel::Key::Escape;
    case Qt::Key_Backspace:
        return CommandPaletteModel::Key::Backspace;
    default:
        return CommandPaletteModel::Key::Other;
    }
}

} // namespace

CommandPaletteDialog::CommandPaletteDialog(QWidget* anchor, QList<PaletteCommand> commands,
                                           QList<FreeTextTemplate> templates,
                                           std::function<void(const QString&)> onAsk)
    : ModalOverlay(anchor), m_model(std::move(commands), std::move(templates), std::move(onAsk)),
      m_panel(new PanelFrame(this))
{
    setAccessibleName(QStringLiteral("Command palette"));
    // Starting from the present position keeps a row that appears under a resting pointer from
    // taking the selection when the palette opens.
    m_lastPointer = QCursor::pos();
    ensureIconFont();
    const auto& theme = Theme::of(anchor);
    auto* outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->setSpacing(0);

    auto* header = new QWidget(m_panel);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 12);
    headerLayout->setSpacing(8);
    m_leading = glyph(QStringLiteral("search"), 20, header);
    headerLayout->addWidget(m_leading);
    m_backButton = glyph(QStringLiteral("arrow_back"), 20, header);
    m_backButton->setCursor(Qt::PointingHandCursor);
    m_backButton->setToolTip(QStringLiteral("Back"));
    // The glyph is a plain label without a click signal, so eventFilter() watches for the mouse
    // release instead.
    m_backButton->installEventFilter(this);
    headerLayout->addWidget(m_backButton);
    m_levelTitle = new QLabel(header);
    m_levelTitle->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    headerLayout->addWidget(m_levelTitle);
    m_levelChevron = glyph(QStringLiteral("chevron_right"), 18, header);
    headerLayout->addWidget(m_levelChevron);
    m_field = new QLineEdit(header);
    m_field->setFrame(false);
    m_field->setFont(theme.font(TextRole::Title));
    // The filter sees key presses before the line edit does, so arrows, Enter and Escape can steer
    // the palette while the focus stays in the field.
    m_field->installEventFilter(this);
    headerLayout->addWidget(m_field, 1);
    headerLayout->addWidget(shortcutBadge(QStringLiteral("Esc"), true, header));
    outer->addWidget(header);
    outer->addWidget(divider(m_panel));

    m_empty = new QLabel(QStringLiteral("No commands found"), m_panel);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 20, 0, 20);
    setTextTone(m_empty, TextTone::Muted);
    outer->addWidget(m_empty);

    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(m_scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 4, 0, 4);
    m_listLayout->setSpacing(0);
    m_scroll->setWidget(m_list);
    // The rows sit on the panel's own surface.
    shelllook::stylePaletteList(m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    outer->addWidget(m_scroll, 1);

    m_toggleDivider = divider(m_panel);
    outer->addWidget(m_toggleDivider);
    m_toggle = new QWidget(m_panel);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->installEventFilter(this);
    auto* toggleLayout = new QHBoxLayout(m_toggle);
    toggleLayout->setContentsMargins(16, 10, 16, 4);
    m_toggleIcon = glyph(QStringLiteral("expand_more"), 18, m_toggle);
    toggleLayout->addWidget(m_toggleIcon);
    m_toggleLabel = new QLabel(m_toggle);
    setTextTone(m_toggleLabel, TextTone::Accent);
    toggleLayout->addWidget(m_toggleLabel, 1);
    outer->addWidget(m_toggle);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text the model already holds needs no new query and no rebuilding of the rows.
        if (text == m_model.query())
            return;
        m_model.setQuery(text);
        refresh();
    });
    refresh();
}

void CommandPaletteDialog::apply(const CommandPaletteModel::Effect& effect)
{
    if (effect.close) {
        // Close first; the action runs afterwards and is not waited for.
        auto run = effect.run;
        // The result is true when an action follows and false when the palette closes without one.
        // After this call only the local copy of the action is used, so it does not depend on the
        // effect or the dialog.
        done(QVariant(bool(run)));
        if (run)
            run();
        return;
    }
    refresh();
}

// Brings every visible part in line with the model. The rows are rebuilt and the visibilities set
// before layoutContent(), because the panel's height is measured from them.
void CommandPaletteDialog::refresh()
{
    // Setting the text moves the cursor to the end and clears the undo history, so it is done only
    // when the model changed the query itself, not while the user types.
    if (m_field->text() != m_model.query()) {
        const QSignalBlocker block(m_field);
        m_field->setText(m_model.query());
    }
    m_field->setPlaceholderText(m_model.hint());
    const bool root = m_model.atRoot();
    // The search icon and the back button, title and chevron exclude each other: the first shows
    // at the root, the others on a nested level.
    m_leading->setVisible(root);
    m_backButton->setVisible(!root);
    m_levelTitle->setVisible(!root);
    m_levelChevron->setVisible(!root);
    m_levelTitle->setText(m_model.levelTitle().value_or(QString()));
    rebuildRows();
    const bool toggle = m_model.showsToggle();
    m_toggleDivider->setVisible(toggle);
    m_toggle->setVisible(toggle);
    m_toggleLabel->setText(m_model.showAll() ? QStringLiteral("Show fewer")
                                             : QStringLiteral("Show all commands"));
    m_toggleIcon->setText(iconText(m_model.showAll() ? u"expand_less" : u"expand_more"));
    layoutContent();
}

void CommandPaletteDialog::rebuildRows()
{
    // Deletion waits for the event loop, so an old row may still receive events. Emptying m_rows
    // makes eventFilter() stop treating it as a result.
    for (auto* row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    // Taking an item out passes the layout item, not its widget, to the caller, who must delete
    // it. This also removes the previous stretch, which would otherwise pile up with each rebuild.
    while (auto* item = m_listLayout->takeAt(0))
        delete item;
    const auto& results = m_model.results();
    m_empty->setVisible(results.isEmpty());
    m_scroll->setVisible(!results.isEmpty());
    for (int i = 0; i < results.size(); ++i) {
        auto* row = new PaletteRow(results.at(i), m_list);
        row->setProperty(kRowIndexProperty, i);
        row->installEventFilter(this);
        m_listLayout->addWidget(row);
        m_rows.append(row);
    }
    // Takes up spare height below the rows, so that they keep their own height and stay at the
    // top.
    m_listLayout->addStretch(1);
    m_scroll->verticalScrollBar()->setValue(0);
    updateHighlight();
}

void CommandPaletteDialog::updateHighlight()
{
    // The cast relies on rebuildRows() adding nothing but PaletteRow objects to m_rows. Rows whose
    // state is unchanged return early, so a move restyles just the old and the new choice.
    for (int i = 0; i < m_rows.size(); ++i)
        static_cast<PaletteRow*>(m_rows.at(i))->setSelected(i == m_model.selected());
}

void CommandPaletteDialog::scrollToSelected()
{
    auto* bar = m_scroll->verticalScrollBar();
    // Aims to put the selected row at the top of the view, counting a fixed pitch per row rather
    // than measuring. Row 0 gives 0, and rows near the end stop at the scroll bar's maximum.
    const int target = std::clamp(m_model.selected() * kPaletteRowPitch, 0, bar->maximum());
    // Holding down an arrow key starts a new scroll before the last one ends; two at once would
    // pull the bar in different directions. The animation deletes itself when it stops, and the
    // QPointer then turns null.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->setDuration(80);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    m_scrollAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CommandPaletteDialog::fadeIn()
{
    auto* effect = new QGraphicsOpacityEffect(m_panel);
    effect->setOpacity(0.0);
    m_panel->setGraphicsEffect(effect);
    // The scrim and the panel start invisible together, so nothing flashes up at full strength
    // before the first step of the animation.
    m_scrimOpacity = 0.0;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(kFadeMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, effect](const QVariant& v) {
        m_scrimOpacity = v.toDouble();
        effect->setOpacity(v.toDouble());
        // The effect repaints the panel; this call repaints the overlay itself with the new scrim
        // opacity.
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, [this] {
        m_scrimOpacity = 1.0;
        m_panel->setGraphicsEffect(nullptr); // the effect renders off-screen; drop it when done
        update();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect CommandPaletteDialog::contentRect() const
{
    return m_panel->geometry();
}

void CommandPaletteDialog::layoutContent()
{
    // Leaves 24 pixels free on each side: an overlay 1000 wide gets the full 560, one 500 wide
    // gets 452, and one below 48 gets 0 rather than a negative width.
    const int width = std::min(kWidth, std::max(0, this->width() - 48));
    m_panel->setFixedWidth(width);
    const int rowsHeight = [this] {
        // Starts with the list layout's top and bottom margins, 4 pixels each.
        int h = 8;
        for (auto* row : m_rows)
            h += row->sizeHint().height();
        return h;
    }();
    // The list first gets the height of all its rows, so that the size hint below tells how tall
    // the panel would be without a limit.
    m_scroll->setFixedHeight(m_rows.isEmpty() ? 0 : rowsHeight);
    // The size hint must reflect the new list height and the visibilities set by refresh(), so the
    // layout is brought up to date before it is read.
    m_panel->layout()->activate();
    int height = m_panel->layout()->sizeHint().height();
    if (height > kMaxHeight) {
        // The excess comes out of the list alone, so the header and the toggle keep their size and
        // the rows scroll. With 600 pixels of rows and a panel of 720, the excess is 300: the list
        // gets 300 and the panel 420.
        m_scroll->setFixedHeight(std::max(0, rowsHeight - (height - kMaxHeight)));
        height = kMaxHeight;
    }
    // Centred a quarter of the way from the middle towards the top.
    const int centreY = this->height() * 3 / 8;
    // In an overlay 800 high, a panel of 420 has its centre at 300 and its top at 90. At a height
    // of 400 the top would be 150 - 210 = -60, so it is held at 0 and the query field stays in
    // view.
    const int top = std::max(0, centreY - height / 2);
    m_panel->setGeometry((this->width() - width) / 2, top, width, height);
}

// Handles the input of the field, the back button, the toggle and the rows. Returning true keeps
// an event from its widget; what is not dealt with here goes on to the widget or to ModalOverlay.
bool CommandPaletteDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto kind = keyOf(key->key());
        if (kind == CommandPaletteModel::Key::Other)
            return false;
        const int before = m_model.selected();
        const auto effect = m_model.handleKey(kind, key->isAutoRepeat());
        // A key the model does not take reaches the line edit, which treats it as ordinary
        // editing.
        if (!effect.handled)
            return false;
        if (kind == CommandPaletteModel::Key::Up || kind == CommandPaletteModel::Key::Down) {
            // A move that leaves the selection where it was, such as one the model refuses, starts
            // no scrolling.
            if (m_model.selected() != before) {
                updateHighlight();
                scrollToSelected();
            }
            return true;
        }
        // Enter, Escape and Backspace can close the palette or change its level, so they need the
        // full path through apply().
        apply(effect);
        return true;
    }
    if (watched == m_backButton && event->type() == QEvent::MouseButtonRelease) {
        apply(m_model.back());
        return true;
    }
    if (watched == m_toggle && event->type() == QEvent::MouseButtonRelease) {
        m_model.toggleShowAll();
        refresh();
        return true;
    }
    if (auto* row = qobject_cast<QWidget*>(watched); row && m_rows.contains(row)) {
        const int index = row->property(kRowIndexProperty).toInt();
        if (event->type() == QEvent::Enter || event->type() == QEvent::HoverMove) {
            // Rows rebuilt under a resting pointer while typing must not steal the keyboard's
            // choice: only a moving pointer selects.
            const QPoint pointer = QCursor::pos();
            if (pointer == m_lastPointer)
                return ModalOverlay::eventFilter(watched, event);
            m_lastPointer = pointer;
            if (m_model.selected() != index) {
                // Hovering selects without scrolling; otherwise the rows would slide away under
                // the pointer and another one would be selected.
                m_model.select(index);
                updateHighlight();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Deferred: choosing rebuilds the rows, this one included.
            QTimer::singleShot(0, this, [this, index] { apply(m_model.choose(index)); });
            return true;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

CommandPaletteDialog* openCommandPalette(QWidget* anchor, QList<PaletteCommand> commands,
                                         QList<FreeTextTemplate> templates,
                                         std::function<void(const QString&)> onAsk)
{
    auto* dialog = new CommandPaletteDialog(anchor, std::move(commands), std::move(templates),
                                            std::move(onAsk));
    dialog->open();
    dialog->fadeIn();
    // The focus is set once the dialog is open, so typing goes straight into the query.
    dialog->queryField()->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// The parameters are taken by value, so the coroutine owns them however long it is suspended. The
// dialog's result is dropped: the caller learns that the palette has closed, not whether a command
// was chosen.
QCoro::Task<> showCommandPalette(QWidget* anchor, QList<PaletteCommand> commands,
                                 QList<FreeTextTemplate> templates,
                                 std::function<void(const QString&)> onAsk)
{
    auto* dialog =
        openCommandPalette(anchor, std::move(commands), std::move(templates), std::move(onAsk));
    auto result = dialog->result();
    co_await std::move(result);
}

} // namespace tavora
