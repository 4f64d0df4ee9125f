/*
 * Builds a row of command buttons, mode switches and dividers that scrolls sideways, and redraws
 * the switches from the page's flags. Buttons and switches are made along one path, which ties the
 * click to a signal and files the widget under its label; labels must therefore be unique, as
 * later lookups go by them. A press sends its signal, and a switch changes its look once the page
 * answers through setFlags. The widgets are also listed in the order they were added, dividers
 * included, so the row can be read back from left to right.
 */
#include "mindmap_toolbar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>

#include "src/features/mindmaps/mindmaps_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::mindmaps {

namespace {

constexpr int kToolbarHeight = 50;
constexpr int kIconSize = 20;
constexpr int kPropertiesGap = 16;
// Used both as a divider's object name and as its text in entries().
const QString kDividerEntry = QStringLiteral("|");

// Finds the flag behind a switch's label. A label that belongs to no switch gives false.
bool flagOf(const MindMapToolbar::Flags& f, const QString& label)
{
    if (label == kToolSelect)
        return f.isSelectMode;
    if (label == kToolAmend)
        return f.isAmendMode;
    if (label == kToolLink)
        return f.isLinkMode;
    if (label == kToolLines)
        return f.cleanMode;
    if (label == kToolFocus)
        return f.isFocusMode;
    return label == kToolTest && f.isTestMode;
}

} // namespace

MindMapToolbar::MindMapToolbar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kToolbarHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Wider than the window: the row scrolls sideways.
    auto* scroll = new QScrollArea(this);
    // Lets the strip grow to the full width of the view, so the stretch at its end can keep the
    // buttons to the left.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* strip = new QWidget(scroll);
    // Has to exist before the first button or divider is added, because they take their parent
    // from this layout.
    m_row = new QHBoxLayout(strip);
    m_row->setContentsMargins(8, 0, 8, 0);
    m_row->setSpacing(2);
    scroll->setWidget(strip);
    outer->addWidget(scroll);
    styleMindMapToolbar(this);

    addButton(kToolAddNode, QStringLiteral("add"), &MindMapToolbar::addNodeRequested);
    addButton(kToolAddText, QStringLiteral("text_fields"), &MindMapToolbar::addTextRequested);
    addButton(kToolDelete, QStringLiteral("delete"), &MindMapToolbar::deleteRequested);
    addDivider();
    // Sends the same signal as the Link switch below, but as a plain button it shows no flag and
    // can be greyed.
    addButton(kToolConnect, QStringLiteral("link"), &MindMapToolbar::linkModeToggleRequested);
    addDivider();
    addButton(kToolExport, QStringLiteral("download"), &MindMapToolbar::exportRequested);
    addSwitch(kToolSelect, QStringLiteral("crop_square"), QStringLiteral("select_all"),
              &MindMapToolbar::selectModeToggleRequested);
    addSwitch(kToolAmend, QStringLiteral("edit"), QStringLiteral("note_add"),
              &MindMapToolbar::amendModeToggleRequested);
    addSwitch(kToolLink, QStringLiteral("link"), QStringLiteral("link"),
              &MindMapToolbar::linkModeToggleRequested);
    addSwitch(kToolLines, QStringLiteral("crop_square"), QStringLiteral("view_agenda"),
              &MindMapToolbar::cleanModeToggleRequested);
    addDivider();
    addSwitch(kToolFocus, QStringLiteral("crop"), QStringLiteral("crop"),
              &MindMapToolbar::focusModeToggleRequested);
    addSwitch(kToolTest, QStringLiteral("quiz"), QStringLiteral("quiz"),
              &MindMapToolbar::testModeToggleRequested);
    // Always built in its place and merely hidden outside test mode, so the row never has to be
    // put together again.
    addButton(kToolVerify, QStringLiteral("task_alt"), &MindMapToolbar::verifyRequested);
    addDivider();
    addButton(kToolOrganise, QStringLiteral("auto_awesome"), &MindMapToolbar::organiseRequested);
    m_row->addSpacing(kPropertiesGap);
    addButton(kToolProperties, QStringLiteral("settings"),
              &MindMapToolbar::propertiesToggleRequested);
    m_row->addStretch(1);
    // Comes last because it looks up the switches and the Verify button by label, and they must
    // all have been added by then.
    showSwitches();
}

QToolButton* MindMapToolbar::addButton(const QString& label, const QString& icon,
                                       void (MindMapToolbar::*signal)())
{
    auto* button = new QToolButton(m_row->parentWidget());
    button->setText(label);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setIcon(makeToolbarIcon(icon, false, kIconSize));
    // Remembered so that setAvailable can draw the same icon again, greyed or not.
    button->setProperty("iconName", icon);
    connect(button, &QAbstractButton::clicked, this, signal);
    m_row->addWidget(button);
    m_buttons.insert(label, button);
    m_order.append(button);
    return button;
}

// Qt runs slots in the order they were connected, so the request from addButton goes out first and
// the reset below runs second. If the page answers at once with setFlags, the reset already shows
// the new flag; if not, it undoes the check mark that Qt set on the click.
QToolButton* MindMapToolbar::addSwitch(const QString& label, const QString& offIcon,
                                       const QString& onIcon, void (MindMapToolbar::*signal)())
{
    QToolButton* button = addButton(label, offIcon, signal);
    button->setCheckable(true);
    m_switchIcons.insert(label, {offIcon, onIcon});
    // The page decides: a click shows the flag it had until the page sets the new one.
    connect(button, &QAbstractButton::clicked, this,
            [this, button, label] { button->setChecked(flagOf(m_flags, label)); });
    return button;
}

void MindMapToolbar::addDivider()
{
    auto* line = new QFrame(m_row->parentWidget());
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(kToolbarHeight - 20);
    line->setObjectName(kDividerEntry);
    m_row->addWidget(line);
    m_order.append(line);
}

QAbstractButton* MindMapToolbar::button(const QString& label) const
{
    return m_buttons.value(label);
}

QStringList MindMapToolbar::entries() const
{
    QStringList out;
    for (QWidget* w : m_order) {
        // Asks whether the entry itself was hidden, not whether it is on screen, so the list is
        // right even before the toolbar is shown.
        if (w->isHidden())
            continue;
        const auto* button = qobject_cast<QToolButton*>(w);
        // A divider is a QFrame, so the cast gives null and the marker is listed instead.
        out.append(button ? button->text() : kDividerEntry);
    }
    return out;
}

void MindMapToolbar::setFlags(const Flags& flags)
{
    m_flags = flags;
    showSwitches();
}

void MindMapToolbar::setAvailable(const QString& label, bool available)
{
    QToolButton* button = m_buttons.value(label);
    // Switches are left out because showSwitches draws their icons and would paint over a greyed
    // one at the next change of flags.
    if (!button || m_switchIcons.contains(label))
        return;
    button->setEnabled(available);
    // The icon is a picture: it greys with the text only when drawn so.
    const QString icon = button->property("iconName").toString();
    if (!icon.isEmpty())
        button->setIcon(makeToolbarIcon(icon, false, kIconSize, !available));
}

void MindMapToolbar::showSwitches()
{
    for (auto it = m_switchIcons.cbegin(); it != m_switchIcons.cend(); ++it) {
        QToolButton* button = m_buttons.value(it.key());
        const bool on = flagOf(m_flags, it.key());
        // Setting the check mark from code does not emit clicked, so showing the page's flags
        // sends no request back to the page.
        button->setChecked(on);
        button->setIcon(makeToolbarIcon(on ? it.value().second : it.value().first, on, kIconSize));
        button->setToolTip(it.key() + (on ? QStringLiteral(" (On)") : QStringLiteral(" (Off)")));
        button->setProperty("on", on);
        styleMindMapToolbarSwitch(button);
    }
    m_buttons.value(kToolVerify)->setVisible(m_flags.isTestMode);
}

} // namespace tavora::mindmaps
