/*
 * Keeps the script of the notes editor's tour and moves an index through it. start, next, back and
 * end change m_running and m_index and emit changed, so a listener reads the new state through
 * current. report turns an editor event into next when the current step waits for that event.
 * Apart from this, widgets are registered under names, and rectFor turns a step's target name into
 * a screen rectangle at the moment of the call.
 */
#include "app_tutorial_service.h"

namespace tavora::onboarding {

namespace {

// Wraps a literal in a filled optional, so that table rows can mix it with none in the same
// columns.
std::optional<QString> text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

QList<AppTutorialStep> AppTutorialService::stepsFor(bool macKeys)
{
    // The prose shows both shortcuts on a Mac, while paletteKey below holds just one, because a
    // hint has to stay short.
    const QString palette = macKeys ? QStringLiteral("⌘K / Ctrl+K") : QStringLiteral("Ctrl+K");
    const QString newPage = macKeys ? QStringLiteral("⌘⇧L") : QStringLiteral("Ctrl+Shift+L");
    const QString paletteKey = macKeys ? QStringLiteral("⌘K") : QStringLiteral("Ctrl+K");
    const std::nullopt_t none = std::nullopt;
    // Each row fills AppTutorialStep in declaration order: title, body, target, awaitEvent,
    // spotlight, hint. Target and awaitEvent have the same type, so swapping them still compiles.
    // The row order is the tour order, and the number of rows must match kStepCount.
    return {
        {QStringLiteral("Welcome to Mirel' Notes"),
         QStringLiteral("Let's learn by doing — I'll point to things and you try them. Tap Next "
                        "to begin."),
         none, none, true, none},
        {QStringLiteral("Write anywhere"),
         QStringLiteral("Click an empty spot on the page and type a few words to create your "
                        "first text."),
         text(u"canvas"), text(u"typed"), true, none},
        {QStringLiteral("The insert menu"),
         QStringLiteral("Type a “/” in your text — an insert menu pops up with every block type "
                        "(headings, lists, tables, equations…)."),
         text(u"canvas"), text(u"slashOpened"), false, text(u"/")},
        {QStringLiteral("Insert a block"),
         QStringLiteral("Pick anything from the menu — try a Heading or a Table — to drop it "
                        "into the page."),
         none, text(u"slashInserted"), false, none},
        {QStringLiteral("Symbols & equations"),
         QStringLiteral("Tap the Σ button to open the symbol palette — Greek letters, math "
                        "operators and arrows you can mix into normal text. (Tip: tapping a "
                        "button again closes the panel it opened, so the screen stays tidy.)"),
         text(u"equationFab"), text(u"symbolPaletteOpened"), true, none},
        {QStringLiteral("Drop in a symbol"),
         QStringLiteral("Tap any symbol — it goes straight into your text. When you're done, tap "
                        "the Σ button again to close the palette so it doesn't crowd the page."),
         none, text(u"symbolInserted"), false, none},
        {QStringLiteral("Draw & handwrite"),
         QStringLiteral("Tap the pen to draw over the page. On iPad / phone, one finger draws "
                        "and two fingers scroll. Toggle it again to stop."),
         text(u"penFab"), text(u"drawingToggled"), true, none},
        {QStringLiteral("Reorder blocks"),
         QStringLiteral("Turn on block handles, then you can drag blocks to reorder them."),
         text(u"handlesChip"), text(u"handlesToggled"), true, none},
        {QStringLiteral("Find every feature"),
         QStringLiteral("Open the command palette to search all commands. Use %1, or the ⚡ "
                        "button. It also has a “Show keyboard shortcuts” button.")
             .arg(palette),
         none, text(u"commandsOpened"), false, paletteKey},
        {QStringLiteral("Your toolbar"),
         QStringLiteral("Up here is the toolbar — quick buttons to insert tables, images, "
                        "equations, graphs and to format text."),
         text(u"toolbar"), none, true, none},
        {QStringLiteral("Navigator & sidebar"),
         QStringLiteral("This button opens the side panel: an outline of your headings (tap one "
                        "to jump to it) plus the list of all your documents and pages to switch "
                        "between."),
         text(u"navigatorBtn"), none, true, none},
        {QStringLiteral("Embed sub-pages"),
         QStringLiteral("To embed a page inside this one, use the New page button in the Insert "
                        "group of the toolbar, press %1, or open the command palette (%2) / type "
                        "“/” and choose “New page”. It appears as a link you click to open the "
                        "sub-page.")
             .arg(newPage, paletteKey),
         none, none, true, QStringLiteral("%1  ·  /  or  %2").arg(newPage, paletteKey)},
        {QStringLiteral("Import & export"),
         QStringLiteral("This button exports or shares your work as a PDF or .vidazurero file, "
                        "and imports Word, PDF and Pages documents."),
         text(u"export"), none, true, none},
        {QStringLiteral("You're ready!"),
         QStringLiteral("That's the essentials. Reopen this tour anytime from the “?” button. "
                        "For mind maps, open one and try its dedicated tutorial."),
         none, none, true, none},
    };
}

AppTutorialService::AppTutorialService(bool macKeys, QObject* parent)
    : QObject(parent), m_steps(stepsFor(macKeys))
{
}

std::optional<AppTutorialStep> AppTutorialService::current() const
{
    // The index can equal the list size once the tour has run out, and at() must not be called
    // with it.
    if (!m_running || m_index < 0 || m_index >= m_steps.size())
        return std::nullopt;
    return m_steps.at(m_index);
}

// Emits even when the tour already stands on its first step, so a restart always reaches the
// listeners.
void AppTutorialService::start()
{
    m_running = true;
    m_index = 0;
    emit changed();
}

void AppTutorialService::next()
{
    if (!m_running)
        return;
    // On the last of 14 steps the index goes from 13 to 14, which is no valid step. end() then
    // clears m_running before changed is emitted, so listeners never see a running tour without a
    // step.
    ++m_index;
    if (m_index < m_steps.size())
        emit changed();
    else
        end();
}

void AppTutorialService::back()
{
    if (!m_running || m_index <= 0)
        return;
    --m_index;
    emit changed();
}

void AppTutorialService::end()
{
    // A second end() stays silent. The index is left as it is, so index() still tells where the
    // tour stopped.
    if (!m_running)
        return;
    m_running = false;
    emit changed();
}

void AppTutorialService::report(const QString& event)
{
    const std::optional<AppTutorialStep> step = current();
    // An empty awaitEvent equals no string, so steps that move on by their button ignore every
    // report. An idle tour has no current step and drops the report too. One report calls next()
    // at most once, even if the following step waits for the same event.
    if (step && step->awaitEvent == event)
        next();
}

void AppTutorialService::setTarget(const QString& name, QWidget* widget)
{
    // A second widget under the same name replaces the first. The QPointer becomes null when its
    // widget is destroyed, so the owner need not unregister it. No changed signal is sent.
    m_targets.insert(name, widget);
}

QWidget* AppTutorialService::target(const QString& name) const
{
    // An unknown name and a destroyed widget both give null.
    return m_targets.value(name);
}

std::optional<QRect> AppTutorialService::rectFor(const std::optional<QString>& name) const
{
    if (!name)
        return std::nullopt;
    QWidget* widget = target(*name);
    // isVisible() is also false while an ancestor is hidden, so a target in a closed panel has no
    // rectangle.
    if (!widget || !widget->isVisible() || widget->size().isEmpty())
        return std::nullopt;
    // The position is computed for this moment, so a caller has to ask again after the window
    // moves or resizes.
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace tavora::onboarding
