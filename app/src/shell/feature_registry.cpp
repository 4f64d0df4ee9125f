/*
 * Stores what features register and runs it on demand: factories and openers by screen id, and
 * ordered lists of builders, makers and index loads. Both screen registrations check hasScreen(),
 * so an id is in at most one of the two maps. open() looks for an opener first, then a page, then
 * falls back to a placeholder. Empty callables are turned away at registration, which is why the
 * later calls do not check for them.
 */
#include "src/shell/feature_registry.h"

#include <QPointer>

#include "src/core/log.h"
#include "src/routing/placeholder_page.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/window_states.h"

namespace tavora {

ScreenRequest screenRequest(const QString& screen, const QString& title, QVariantMap args)
{
    ScreenRequest request;
    request.screen = screen;
    request.title = title;
    request.args = std::move(args);
    return request;
}

bool FeatureRegistry::addPage(const QString& screen, PageFactory factory)
{
    if (hasScreen(screen) || !factory)
        return false;
    m_pages.insert(screen, std::move(factory));
    return true;
}

bool FeatureRegistry::addOpener(const QString& screen, ScreenOpener opener)
{
    if (hasScreen(screen) || !opener)
        return false;
    m_openers.insert(screen, std::move(opener));
    return true;
}

void FeatureRegistry::addCommands(CommandBuilder builder)
{
    // An empty builder is dropped here because calling an empty std::function in commands() would
    // throw.
    if (builder)
        m_commands.append(std::move(builder));
}

void FeatureRegistry::addSearchableScreen(SearchableScreen screen)
{
    m_searchable.append(std::move(screen));
}

void FeatureRegistry::addWindowState(WindowStateMaker maker)
{
    if (maker)
        m_windowStates.append(std::move(maker));
}

bool FeatureRegistry::addPaletteGroup(PaletteGroup group)
{
    if (group.id.isEmpty())
        return false;
    // The first group with an id stays; a later one neither replaces it nor merges with it.
    for (const PaletteGroup& known : std::as_const(m_groups))
        if (known.id == group.id)
            return false;
    m_groups.append(std::move(group));
    return true;
}

void FeatureRegistry::addFreeTextTemplates(TemplateBuilder builder)
{
    if (builder)
        m_templates.append(std::move(builder));
}

void FeatureRegistry::addIndexLoad(QString what, IndexLoad load)
{
    if (load)
        m_indexLoads.append({std::move(what), std::move(load)});
}

bool FeatureRegistry::hasScreen(const QString& screen) const
{
    return m_pages.contains(screen) || m_openers.contains(screen);
}

QWidget* FeatureRegistry::makePage(WindowTree& window, const ScreenRequest& request) const
{
    const auto found = m_pages.constFind(request.screen);
    return found == m_pages.constEnd() ? nullptr : (*found)(window, request);
}

QWidget* FeatureRegistry::makePageOrPlaceholder(WindowTree& window,
                                                const ScreenRequest& request) const
{
    // A registered factory that answers null also ends up with the placeholder.
    if (QWidget* page = makePage(window, request))
        return page;
    // Without a title the screen id is shown, so an untitled request for "quiz" is headed "quiz".
    return makePlaceholderPage(request.title.isEmpty() ? request.screen : request.title,
                               request.onBack);
}

QWidget* FeatureRegistry::open(WindowTree& window, PageStack& navigator,
                               ScreenRequest request) const
{
    // Comes before the default way back is set, so an opener receives `onBack` just as the caller
    // left it, possibly empty.
    if (const auto opener = m_openers.constFind(request.screen); opener != m_openers.constEnd()) {
        (*opener)(window, navigator, request);
        return nullptr;
    }
    // A caller's own `onBack` is kept. The default must be in place before the page is built,
    // because a factory may copy it into the page's signal handlers.
    if (!request.onBack) {
        // The page may keep this callback for longer than the navigator lives; the QPointer then
        // turns it into a no-op.
        const QPointer<PageStack> nav(&navigator);
        request.onBack = [nav] {
            if (nav)
                nav->pop();
        };
    }
    QWidget* page = makePageOrPlaceholder(window, request);
    navigator.push(page);
    return page;
}

QList<PaletteCommand> FeatureRegistry::commands(const CommandEnvironment& env) const
{
    QList<PaletteCommand> out;
    for (const CommandBuilder& build : m_commands)
        out += build(env);
    return out;
}

void FeatureRegistry::makeWindowStates(WindowStates& states) const
{
    for (const WindowStateMaker& make : m_windowStates)
        make(states);
}

bool FeatureRegistry::addAction(CommandAction action)
{
    if (action.id.isEmpty() || !action.run)
        return false;
    for (const CommandAction& known : std::as_const(m_actions))
        if (known.id == action.id)
            return false;
    m_actions.append(std::move(action));
    return true;
}

QList<FreeTextTemplate> FeatureRegistry::freeTextTemplates(const CommandEnvironment& env) const
{
    QList<FreeTextTemplate> out;
    for (const TemplateBuilder& build : m_templates)
        out += build(env);
    return out;
}

namespace {

// Takes both arguments by value so that the coroutine frame owns them. If `load` is a lambda
// coroutine, its captures live in the function object, which must last until the task ends.
QCoro::Task<> runIndexLoad(FeatureRegistry::IndexLoad load, QString what)
{
    try {
        // Called inside the try so that a load which throws before returning a task is logged too.
        auto task = load();
        co_await task;
    } catch (const std::exception& e) {
        logLine(LogKind::Failure,
                what + QStringLiteral(" failed: ") + redactSecrets(QString::fromUtf8(e.what())));
    }
}

} // namespace

QCoro::Task<> FeatureRegistry::loadIndexes() const
{
    // All start before any is awaited.
    std::vector<QCoro::Task<>> running;
    // A QCoro task runs at once up to its first suspension, so this loop already starts every
    // load.
    for (const auto& [what, load] : m_indexLoads)
        running.push_back(runIndexLoad(load, what));
    // Awaiting in turn costs no extra time, as the tasks are already under way. One that fails
    // with a std::exception has logged it and completes normally, so the rest are still awaited.
    for (auto& task : running)
        co_await task;
}

} // namespace tavora
