/*
 * Builds a fixed-height bar of buttons from a set of callbacks and repaints it from a view struct.
 * The constructor goes through addGroup, addBox, addRound and addMenuBox, which create a control
 * where there is something for it to call and file it by name in m_buttons and m_icons. setView()
 * then walks m_buttons, setting the enabled states first and painting second, because paintBox()
 * reads the enabled state. A click runs the callback or, for a drop-down, goes through openMenu(),
 * which asks menuEntries() for a new list. The names tie these steps together, so a control
 * renamed in the constructor must be renamed in setView() as well.
 */
#include "editor_toolbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "panels_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes {

namespace {

// The action may be empty: menuEntries() relies on that to drop entries that have nothing to call.
MenuItem entry(const QString& text, const QString& icon, const std::function<void()>& action)
{
    return MenuItem{.text = text, .iconName = icon, .action = action};
}

// A section title is a menu item that cannot be chosen. Being disabled also keeps it from counting
// as an entry in addMenuBox().
MenuItem header(const QString& text)
{
    return MenuItem{.text = text.toUpper(), .enabled = false};
}

// Rounds to whole points with halves going away from zero, so 12.4 gives "12 pt" and 12.5 gives
// "13 pt".
QString sizeText(double points)
{
    return QStringLiteral("%1 pt").arg(std::lround(points));
}

} // namespace

QString fmtDuration(int seconds)
{
    // Clamped before any division, so a negative time reads "00:00" and no part gets a minus sign.
    seconds = std::max(seconds, 0);
    const int hours = seconds / 3600;
    // Minutes left over after the whole hours. For 3729 seconds: hours = 1, minutes = 62 - 60 = 2,
    // rest = 3729 - 60 * 62 = 9, which gives "1:02:09".
    const int minutes = seconds / 60 - 60 * hours;
    const int rest = seconds - 60 * (seconds / 60);
    const QString tail = QStringLiteral("%1:%2")
                             .arg(minutes, 2, 10, QLatin1Char('0'))
                             .arg(rest, 2, 10, QLatin1Char('0'));
    // The hours are not padded and have no upper limit: 100 hours show as "100:00:00".
    return hours > 0 ? QString::number(hours) + u':' + tail : tail;
}

// The order matters here: all controls are created first, then setView() gives them their look,
// then the sizes are measured and fixed. The body reads m_actions, since the parameter has been
// moved from.
EditorToolbar::EditorToolbar(EditorToolbarActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    styleToolbarBar(this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 6, 16, 6);
    outer->setSpacing(8);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("toolbarScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the row grow to the width of the viewport, so the stretch at its end takes up the spare
    // room. When the row needs more than that, it scrolls sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* rowWidget = new QWidget(m_scroll);
    rowWidget->setAutoFillBackground(false);
    // The layout must be in place before the first button: addBox() adds to the layout of the
    // widget it is given.
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    if (m_actions.onBack)
        addRound(rowWidget, QStringLiteral("back"), QStringLiteral("arrow_back"),
                 QStringLiteral("Back"), m_actions.onBack);

    // The title block: the app's mark and the page's title.
    auto* logo = new QLabel(rowWidget);
    logo->setFixedSize(40, 40);
    logo->setAlignment(Qt::AlignCenter);
    logo->setFont(iconFont(22));
    logo->setText(iconText(u"description"));
    styleToolbarLogo(logo);
    row->addWidget(logo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* name = new QLabel(QStringLiteral("Mirel' Notes"), rowWidget);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    name->setFont(bold);
    titles->addWidget(name);
    m_title = new QLabel(rowWidget);
    m_title->setObjectName(QStringLiteral("editorTitle"));
    m_title->setTextFormat(Qt::PlainText); // titles come from documents
    // Keeps a long page title from pushing the buttons to the right out of view.
    m_title->setMaximumWidth(220);
    styleToolbarSubtitle(m_title);
    titles->addWidget(m_title);
    row->addLayout(titles);
    row->addSpacing(6);

    if (m_actions.onShowDocuments)
        addRound(rowWidget, QStringLiteral("documents"), QStringLiteral("grid_view"),
                 QStringLiteral("Documents (home)"), m_actions.onShowDocuments);
    if (m_actions.onOpenTutorial)
        addRound(rowWidget, QStringLiteral("tutorial"), QStringLiteral("help_outline"),
                 QStringLiteral("Guided tour"), m_actions.onOpenTutorial);
    // addBox() has already named the button "toolbar.undo"; this replaces the object name only.
    // The key in m_buttons stays "undo", and setView() and button() go by that key.
    if (QToolButton* undo = addRound(rowWidget, QStringLiteral("undo"), QStringLiteral("undo"),
                                     QStringLiteral("Undo (Ctrl+Z)"), m_actions.onUndo))
        undo->setObjectName(QStringLiteral("editorUndo"));
    if (QToolButton* redo = addRound(rowWidget, QStringLiteral("redo"), QStringLiteral("redo"),
                                     QStringLiteral("Redo (Ctrl+Shift+Z)"), m_actions.onRedo))
        redo->setObjectName(QStringLiteral("editorRedo"));
    if (m_actions.onOpenCommands)
        addRound(rowWidget, QStringLiteral("commands"), QStringLiteral("bolt"),
                 QStringLiteral("Commands (Cmd/Ctrl+K)"), m_actions.onOpenCommands);
    // Stands in the row itself, outside the groups, so it has no caption. The tooltip given here
    // is the one for the state "off"; setView() replaces it with each new view.
    if (QToolButton* free =
            addBox(rowWidget, QStringLiteral("freeLayout"), QStringLiteral("open_with"),
                   QStringLiteral("Free layout: off"), m_actions.onToggleFreeLayout))
        free->setObjectName(QStringLiteral("editorFreeLayout"));

    // The group is filled before it joins the row. Its buttons land in the inner row that
    // addGroup() set up, not directly in the group's column.
    QWidget* insert = addGroup(rowWidget, QStringLiteral("Insert"));
    addBox(insert, QStringLiteral("addPage"), QStringLiteral("note_add"),
           QStringLiteral("New page (Ctrl+Shift+L)"), m_actions.onAddPage);
    // The three drop-downs take a Menu value instead of a callback. Whether each is shown depends
    // on what menuEntries() finds for it.
    addMenuBox(insert, QStringLiteral("menu.insert"), QStringLiteral("account_tree"),
               QStringLiteral("SmartArt, Table, Diagram & Text box"), Menu::insert);
    addMenuBox(insert, QStringLiteral("menu.mindmap"), QStringLiteral("hub"),
               QStringLiteral("Mind map"), Menu::mindmap);
    addMenuBox(insert, QStringLiteral("menu.lists"), QStringLiteral("format_list_bulleted"),
               QStringLiteral("Lists & reminder"), Menu::lists);
    addBox(insert, QStringLiteral("graph"), QStringLiteral("show_chart"),
           QStringLiteral("Function graph"), m_actions.onInsertGraph);
    addBox(insert, QStringLiteral("chart"), QStringLiteral("bar_chart"),
           QStringLiteral("Data chart"), m_actions.onInsertChart);
    addBox(insert, QStringLiteral("attachFile"), QStringLiteral("attach_file"),
           QStringLiteral("Attach file (Ctrl+Shift+F)"), m_actions.onAttachFile);
    addBox(insert, QStringLiteral("record"), QStringLiteral("mic"), QStringLiteral("Record audio"),
           m_actions.onToggleRecording);
    row->addWidget(insert);

    QWidget* text = addGroup(rowWidget, QStringLiteral("Text"));
    addBox(text, QStringLiteral("heading"), QStringLiteral("title"),
           QStringLiteral("Heading (Ctrl+Shift+H)"), m_actions.onHeading);
    addBox(text, QStringLiteral("subheading"), QStringLiteral("notes"),
           QStringLiteral("Subheading (Ctrl+Shift+2)"), m_actions.onSubheading);
    row->addWidget(text);

    // Checked for the group as a whole, so that no "File" caption is left standing over an empty
    // row. With one of the two actions given, addBox() leaves out the other button.
    if (m_actions.onShowExportSheet || m_actions.onDesignStudySite) {
        QWidget* file = addGroup(rowWidget, QStringLiteral("File"));
        addBox(file, QStringLiteral("export"), QStringLiteral("share"),
               QStringLiteral("Export, print or share"), m_actions.onShowExportSheet);
        addBox(file, QStringLiteral("studySite"), QStringLiteral("public"),
               QStringLiteral("Design a Study Site"), m_actions.onDesignStudySite);
        row->addWidget(file);
    }

    // One of the three actions is enough to create the group, and with it the size label. With
    // none of them m_fontSize stays null, which setView() and users of fontSizeLabel() must allow
    // for.
    if (m_actions.onToggleBold || m_actions.onToggleItalic || m_actions.onToggleUnderline) {
        QWidget* format = addGroup(rowWidget, QStringLiteral("Format"));
        addBox(format, QStringLiteral("bold"), QStringLiteral("format_bold"),
               QStringLiteral("Bold (Ctrl+B)"), m_actions.onToggleBold);
        addBox(format, QStringLiteral("italic"), QStringLiteral("format_italic"),
               QStringLiteral("Italic (Ctrl+I)"), m_actions.onToggleItalic);
        addBox(format, QStringLiteral("underline"), QStringLiteral("format_underlined"),
               QStringLiteral("Underline (Ctrl+U)"), m_actions.onToggleUnderline);
        m_fontSize = new QLabel(format);
        m_fontSize->setObjectName(QStringLiteral("toolbarFontSize"));
        m_fontSize->setToolTip(QStringLiteral("Font size of the selection"));
        // A minimum width keeps the label from shrinking when it changes from a size to the dash,
        // so its neighbours move less.
        m_fontSize->setMinimumWidth(44);
        m_fontSize->setAlignment(Qt::AlignCenter);
        styleToolbarSubtitle(m_fontSize);
        // Beside the buttons, not under them: a third line would not fit the bar.
        qobject_cast<QWidget*>(format->property("toolbarRow").value<QObject*>())
            ->layout()
            ->addWidget(m_fontSize);
        row->addWidget(format);
    }
    // Takes the spare width, which keeps the groups packed to the left on a wide window.
    row->addStretch(1);
    outer->addWidget(m_scroll, 1);

    // The panel buttons stay in sight while the rest scrolls.
    m_panels = addGroup(this, QStringLiteral("Panels"));
    // This group is a child of the toolbar, not of the scrolled row, and gets its place in the
    // outer layout beside the scroll area.
    m_panels->setObjectName(QStringLiteral("toolbarPanels"));
    addBox(m_panels, QStringLiteral("navigator"), QStringLiteral("view_sidebar"),
           QStringLiteral("Show navigator"), m_actions.onToggleNavigator);
    addBox(m_panels, QStringLiteral("inspector"), QStringLiteral("tune"),
           QStringLiteral("Show inspector"), m_actions.onToggleInspector);
    outer->addWidget(m_panels);
    // Before the row is polished and sized: the buttons' tones pick the rules that size them.
    setView(m_view);
    // Qt wants the layout installed on the widget before it is handed to the scroll area, which
    // takes ownership of it here.
    m_scroll->setWidget(rowWidget);

    // The sideways scroll bar takes its height from the row, so the row keeps room for it
    // whether or not it shows: the buttons are never cut and the bar never jumps.
    const int rowHeight = rowWidget->sizeHint().height();
    // Taken from the size hint, because the bar itself may be hidden and have no useful height
    // yet.
    const int barHeight = m_scroll->horizontalScrollBar()->sizeHint().height();
    m_scroll->setFixedHeight(rowHeight + barHeight);
    const QMargins margins = outer->contentsMargins();
    // The tallest of three needs wins. With vertical margins of 6 + 6, a row of 74 and a scroll
    // bar of 14 need 88 + 12 = 100, which beats kHeight (92); a row of 60 needs 86, and kHeight
    // holds unless the panel group is taller.
    setFixedHeight(std::max({kHeight, m_scroll->height() + margins.top() + margins.bottom(),
                             m_panels->sizeHint().height() + margins.top() + margins.bottom()}));
}

// Makes a caption with an empty button row below it and returns the outer widget. The caller has
// to add that widget to a layout; the inner row is reached through the "toolbarRow" property,
// which addBox() and the font size label read back as a QObject pointer.
QWidget* EditorToolbar::addGroup(QWidget* parent, const QString& caption)
{
    auto* group = new QWidget(parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption, group);
    styleToolbarCaption(label);
    column->addWidget(label);
    auto* buttons = new QWidget(group);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    column->addWidget(buttons);
    // Children go to the row under the caption.
    group->setProperty("toolbarRow", QVariant::fromValue<QObject*>(buttons));
    return group;
}

// Creates a button, files it under its name and returns it, or returns null when there is no
// action. Names must be unique: a second insert under the same name replaces the first in the
// hash, and setView() would no longer reach the earlier button.
QToolButton* EditorToolbar::addBox(QWidget* row, const QString& name, const QString& icon,
                                   const QString& tooltip, const std::function<void()>& action)
{
    // An empty std::function throws when called, so a button without an action must not come into
    // being.
    if (!action)
        return nullptr;
    // A group carries "toolbarRow" and its inner row becomes the host. A plain widget lacks the
    // property, the cast yields null and the widget itself is the host; it then needs a layout of
    // its own.
    QWidget* host = row;
    if (auto* inner = qobject_cast<QWidget*>(row->property("toolbarRow").value<QObject*>()))
        host = inner;
    auto* button = new QToolButton(host);
    button->setObjectName(QStringLiteral("toolbar.%1").arg(name));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIconSize(QSize(18, 18));
    button->setFixedHeight(kBoxSize);
    button->setMinimumWidth(kBoxSize);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus); // the text block keeps the keyboard
    host->layout()->addWidget(button);
    m_buttons.insert(name, button);
    m_icons.insert(name, icon);
    // The lambda holds its own copy of the action. The toolbar is the receiver, which is what lets
    // addMenuBox() remove this connection again.
    connect(button, &QToolButton::clicked, this, [action] { action(); });
    // Its tone and icon come with the first setView().
    return button;
}

// Goes through addBox(), so a round button is filed, enabled and painted like the others; just the
// styling differs. paintBox() leaves the tone style alone on buttons whose "round" property is
// set.
QToolButton* EditorToolbar::addRound(QWidget* row, const QString& name, const QString& icon,
                                     const QString& tooltip, const std::function<void()>& action)
{
    QToolButton* button = addBox(row, name, icon, tooltip, action);
    if (button)
        styleToolbarRoundButton(button);
    return button;
}

// Builds on addBox() and then swaps the click handler for one that opens the menu. Returns null
// when the menu has nothing to choose from.
QToolButton* EditorToolbar::addMenuBox(QWidget* row, const QString& name, const QString& icon,
                                       const QString& tooltip, Menu menu)
{
    // Dividers are nullopt and headers are disabled, so neither makes a menu worth showing.
    bool any = false;
    for (const auto& item : menuEntries(menu))
        any = any || (item && item->enabled);
    if (!any)
        return nullptr;
    // The empty lambda is there to get past the check for a missing action in addBox(). The icon
    // set by paintBox() stays in front; the arrow is the button's text, drawn with the icon font.
    QToolButton* button = addBox(row, name, icon, tooltip, [] {});
    // Drops each connection from this button to the toolbar, here the one to the empty lambda. It
    // has to come before the connect below, or it would remove that one too.
    button->disconnect(this);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setText(iconText(u"arrow_drop_down"));
    button->setFont(iconFont(16));
    // No QMenu is set on the button, so a press still ends in clicked() and the menu comes from
    // openMenu().
    connect(button, &QToolButton::clicked, this, [this, menu, button] { openMenu(menu, button); });
    return button;
}

// Lists entries, headers and dividers in display order. With just onInsertTable and onInsertImage
// given, Menu::insert yields five items: "SMARTART", Table, a divider, "IMAGE", Image.
std::vector<std::optional<MenuItem>> EditorToolbar::menuEntries(Menu menu) const
{
    std::vector<std::optional<MenuItem>> items;
    // Sections keep their header only when they hold an entry; nullopt is a divider.
    auto section = [&items](const QString& title, std::vector<MenuItem> entries) {
        // Runs before the emptiness check, so a section whose entries all lack an action adds
        // neither header nor divider.
        std::erase_if(entries, [](const MenuItem& e) { return !e.action; });
        if (entries.empty())
            return;
        // A divider goes in only when something stands above it, so the list neither starts with
        // one nor has two in a row.
        if (!items.empty())
            items.emplace_back(std::nullopt);
        if (!title.isEmpty())
            items.emplace_back(header(title));
        for (MenuItem& e : entries)
            items.emplace_back(std::move(e));
    };
    const EditorToolbarActions& a = m_actions;
    switch (menu) {
    case Menu::insert:
        section(
            QStringLiteral("SmartArt"),
            {entry(QStringLiteral("SmartArt diagram"), QStringLiteral("account_tree"),
                   a.onInsertSmartArt),
             entry(QStringLiteral("Table"), QStringLiteral("table_chart"), a.onInsertTable),
             entry(QStringLiteral("Equation"), QStringLiteral("functions"), a.onInsertEquation),
             entry(QStringLiteral("Flashcards"), QStringLiteral("style"), a.onInsertFlashcards)});
        section(QStringLiteral("Image"),
                {entry(QStringLiteral("Image"), QStringLiteral("image"), a.onInsertImage),
                 entry(QStringLiteral("Generate image (AI)"), QStringLiteral("auto_awesome"),
                       a.onGenerateImage)});
        section(
            QStringLiteral("Diagram"),
            {entry(QStringLiteral("Shapes canvas"), QStringLiteral("schema"), a.onInsertDiagram),
             entry(QStringLiteral("Text box"), QStringLiteral("sticky_note_2"),
                   a.onInsertTextBox)});
        break;
    case Menu::mindmap: {
        // Both stay empty when the action is missing. Wrapping an empty function in a lambda would
        // give an action that looks present, so section() would keep the entry and choosing it
        // would throw.
        std::function<void()> inlineMap, embedded;
        if (a.onInsertMindmap) {
            inlineMap = [f = a.onInsertMindmap] { f(MindmapMode::diagram); };
            embedded = [f = a.onInsertMindmap] { f(MindmapMode::embedded); };
        }
        section(
            QString(),
            {entry(QStringLiteral("Inline mind map"), QStringLiteral("hub"), inlineMap),
             entry(QStringLiteral("Embedded mind map"), QStringLiteral("bubble_chart"), embedded)});
        break;
    }
    case Menu::lists:
        section(QString(), {entry(QStringLiteral("Bullet list"),
                                  QStringLiteral("format_list_bulleted"), a.onBulletList),
                            entry(QStringLiteral("Numbered list"),
                                  QStringLiteral("format_list_numbered"), a.onNumberedList),
                            entry(QStringLiteral("Reminder / task"), QStringLiteral("task_alt"),
                                  a.onReminder)});
        break;
    }
    return items;
}

// Shows a new popup below the anchor and closes the one before it, so the toolbar has one menu
// open at a time.
void EditorToolbar::openMenu(Menu menu, QToolButton* anchor)
{
    if (m_openMenu)
        m_openMenu->close();
    auto* popup = new PopupMenu(window());
    popup->setObjectName(QStringLiteral("toolbarMenu"));
    // The list is a temporary that the loop keeps alive, so its items can be moved into the popup.
    for (auto& item : menuEntries(menu)) {
        if (item)
            popup->addItem(std::move(*item));
        else
            popup->addSeparator();
    }
    // The popup is deleted once it has closed. m_openMenu is a QPointer and turns null by itself
    // at that point, which is why openMenu() needs no reset.
    connect(popup, &PopupMenu::closed, popup, &QObject::deleteLater);
    m_openMenu = popup;
    // The point (0, height) is the button's lower left corner, where the menu's position is
    // anchored.
    popup->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// Gives one button its tone and icon. The enabled state must be set beforehand, as it is part of
// the look and of the icon colour.
void EditorToolbar::paintBox(const QString& name, bool active, bool accent)
{
    QToolButton* button = m_buttons.value(name);
    if (!button)
        return;
    // Recording comes before the other tones and also swaps the icon for the stop mark further
    // down.
    const bool recording = name == QLatin1String("record") && active;
    const ToolbarTone tone = recording ? ToolbarTone::recording
                             : active  ? (accent ? ToolbarTone::accent : ToolbarTone::active)
                                       : ToolbarTone::plain;
    // Style sheets are costly and the bar is brought up to date at every keystroke: only a
    // changed look is applied.
    const int look = int(tone) * 2 + (button->isEnabled() ? 1 : 0);
    if (button->property("look").toInt() == look + 1)
        return;
    // Stored plus one, because a property that was never set reads as 0. Look 0 is a valid look,
    // and without the shift a button's first painting could be skipped.
    button->setProperty("look", look + 1);
    if (!button->property("round").toBool())
        setToolbarTone(button, tone);
    const QString icon = recording ? QStringLiteral("stop") : m_icons.value(name);
    button->setIcon(makeIcon(icon, toolbarIconColor(button, tone, button->isEnabled()), 18));
}

void EditorToolbar::setView(const EditorToolbarView& view)
{
    // The bar is brought up to date after every keystroke and save, mostly to the same view.
    if (m_viewShown && view == m_view)
        return;
    // The constructor passes m_view itself, which equals m_view by nature. Without this flag that
    // first call would return early and leave the buttons without tone or icon.
    m_viewShown = true;
    m_view = view;
    m_title->setText(view.pageTitle.isEmpty() ? QStringLiteral("Untitled") : view.pageTitle);
    // A first pass over the buttons for the enabled state alone. Names not listed below follow
    // view.editable, and so does a newly added button until it gets a case here.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const QString& name = it.key();
        // Undo, redo and the panel toggles work on a read-only note too.
        bool enabled = view.editable;
        if (name == QLatin1String("undo"))
            enabled = view.canUndo;
        else if (name == QLatin1String("redo"))
            enabled = view.canRedo;
        else if (name == QLatin1String("back") || name == QLatin1String("documents") ||
                 name == QLatin1String("inspector") || name == QLatin1String("navigator"))
            enabled = true;
        else if (name == QLatin1String("bold") || name == QLatin1String("italic") ||
                 name == QLatin1String("underline"))
            enabled = view.editable && view.hasText;
        else if (name == QLatin1String("record"))
            enabled = view.editable || view.recording; // a running one can always be stopped
        it.value()->setEnabled(enabled);
    }
    // Only the layout, panel and format buttons are ever shown active.
    const QHash<QString, bool> active = {
        {QStringLiteral("freeLayout"), view.freeLayout},
        {QStringLiteral("inspector"), view.inspectorVisible},
        {QStringLiteral("navigator"), view.navigatorVisible},
        {QStringLiteral("bold"), view.hasText && view.bold},
        {QStringLiteral("italic"), view.hasText && view.italic},
        {QStringLiteral("underline"), view.hasText && view.underline},
        {QStringLiteral("record"), view.recording},
    };
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        // Buttons missing from the table count as not active.
        const bool on = active.value(it.key(), false);
        it.value()->setProperty("active", on);
        paintBox(it.key(), on, it.key() == QLatin1String("freeLayout"));
    }
    if (QToolButton* free = m_buttons.value(QStringLiteral("freeLayout")))
        free->setToolTip(view.freeLayout ? QStringLiteral("Free layout: on (drag blocks anywhere)")
                                         : QStringLiteral("Free layout: off"));
    // The seconds are part of the view, so each tick gets past the equality check. From 306 to 307
    // seconds paintBox() finds the look unchanged and the text moves on to "05:07".
    if (QToolButton* record = m_buttons.value(QStringLiteral("record"))) {
        // While recording the button is a red chip: the stop mark and the time so far.
        record->setToolTip(view.recording ? QStringLiteral("Stop recording")
                                          : QStringLiteral("Record audio"));
        record->setAccessibleName(record->toolTip());
        record->setToolButtonStyle(view.recording ? Qt::ToolButtonTextBesideIcon
                                                  : Qt::ToolButtonIconOnly);
        record->setText(view.recording ? fmtDuration(view.recordingSeconds) : QString());
    }
    if (QToolButton* navigator = m_buttons.value(QStringLiteral("navigator")))
        navigator->setToolTip(view.navigatorVisible ? QStringLiteral("Hide navigator")
                                                    : QStringLiteral("Show navigator"));
    if (QToolButton* inspector = m_buttons.value(QStringLiteral("inspector")))
        inspector->setToolTip(view.inspectorVisible ? QStringLiteral("Hide inspector")
                                                    : QStringLiteral("Show inspector"));
    // The label exists only with the format group. A selection without a size of its own falls
    // back to the block's, so the defaults with a text block active read "12 pt".
    if (m_fontSize)
        m_fontSize->setText(view.hasText ? sizeText(view.fontSize.value_or(view.blockFontSize))
                                         : QStringLiteral("–"));
}

} // namespace tavora::notes
