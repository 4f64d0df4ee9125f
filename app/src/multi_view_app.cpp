#include "multi_view_app.h"

#include <QVBoxLayout>

#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/features/focus/focus_session_provider.h"
#include "src/providers/home_state.h"
#include "src/shared/data/auth_service.h"

namespace tavora {

WindowTree::WindowTree(EngineContext& engine, FocusSessionProvider& focusProvider,
                       HomeState& homeState, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_focusProvider(focusProvider), m_homeState(homeState)
{
    setObjectName(QStringLiteral("tavoraRoot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_app = new ZendroApp(*this, this);
    layout->addWidget(m_app);
}

WindowTree* WindowTree::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* tree = qobject_cast<WindowTree*>(const_cast<QWidget*>(w)))
            return tree;
    return nullptr;
}

AuthService& WindowTree::authService() const
{
    return m_engine.service<AuthService>();
}

TavoraMultiViewRoot::TavoraMultiViewRoot(EngineContext& engine,
                                         FocusSessionProvider& focusProvider, ViewSource views)
    : m_engine(engine), m_focusProvider(focusProvider), m_viewSource(std::move(views))
{
    if (!m_viewSource) {
        m_viewSource = [&engine]() -> QList<QWidget*> {
            if (QWidget* view = engine.view())
                return {view};
            return {};
        };
    }
}

TavoraMultiViewRoot::~TavoraMultiViewRoot()
{
    // The engine is ending: the home states stop listening; the providers stay as they are
    // until their owners go.
    for (auto& [view, state] : m_states) {
        if (state.homeState)
            state.homeState->dispose();
        if (state.tree)
            delete state.tree.data();
    }
}

void TavoraMultiViewRoot::start()
{
    m_views = m_viewSource();
    for (QWidget* view : m_views)
        addView(view, true);
}

void TavoraMultiViewRoot::onViewsChanged()
{
    const QList<QWidget*> current = m_viewSource();
    const bool same = current.size() == m_views.size() &&
                      std::all_of(m_views.begin(), m_views.end(),
                                  [&current](QWidget* view) { return current.contains(view); });
    if (same)
        return;
    for (QWidget* view : QList<QWidget*>(m_views))
        if (!current.contains(view))
            removeView(view);
    for (QWidget* view : current)
        if (!m_views.contains(view))
            addView(view, false);
    m_views = current;
}

void TavoraMultiViewRoot::addView(QWidget* view, bool mayUseEntryProvider)
{
    ViewState state;
    // Only a view present at the start can be served by the entry point's provider.
    if (mayUseEntryProvider && view == m_engine.view()) {
        state.provider = &m_focusProvider;
    } else {
        state.ownProvider = std::make_unique<FocusSessionProvider>(m_engine);
        state.provider = state.ownProvider.get();
    }
    state.homeState = std::make_unique<HomeState>(m_engine);
    auto* tree = new WindowTree(m_engine, *state.provider, *state.homeState, view);
    if (!view->layout()) {
        auto* host = new QVBoxLayout(view);
        host->setContentsMargins(0, 0, 0, 0);
    }
    view->layout()->addWidget(tree);
    tree->show();
    state.tree = tree;
    connect(view, &QObject::destroyed, this, [this] { onViewsChanged(); }, Qt::QueuedConnection);
    m_states.emplace(view, std::move(state));
}

void TavoraMultiViewRoot::removeView(QWidget* view)
{
    auto found = m_states.find(view);
    if (found == m_states.end())
        return;
    ViewState& state = found->second;
    if (state.tree)
        delete state.tree.data();
    if (state.ownProvider)
        state.ownProvider->dispose();
    state.homeState->dispose();
    m_states.erase(found);
}

HomeState* TavoraMultiViewRoot::homeStateFor(QWidget* view) const
{
    const auto found = m_states.find(view);
    return found == m_states.end() ? nullptr : found->second.homeState.get();
}

FocusSessionProvider* TavoraMultiViewRoot::focusProviderFor(QWidget* view) const
{
    const auto found = m_states.find(view);
    return found == m_states.end() ? nullptr : found->second.provider;
}

WindowTree* TavoraMultiViewRoot::treeFor(QWidget* view) const
{
    const auto found = m_states.find(view);
    return found == m_states.end() ? nullptr : found->second.tree.data();
}

} // namespace tavora
