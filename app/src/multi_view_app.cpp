/*
 * Builds and removes the widget tree of each window as the platform's set of views changes.
 * start() takes the first views; onViewsChanged() compares a fresh list with the last one and
 * touches just the views that came or went. Each WindowTree holds plain references to a home state
 * and feature objects owned by m_states, so these must outlive the tree. Screens climb to their
 * tree through of(), and work the first screen can do without waits until the view has painted.
 */
#include "multi_view_app.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/providers/home_state.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/profile_service.h"
#include "src/shared/data/qt_connectivity_monitor.h"
#include "src/shared/services/design_preference_service.h"
#include "src/shared/services/mirel_audio_service.h"
#include "src/shell/feature_registry.h"
#include "src/shell/window_states.h"

namespace tavora {

namespace {

// Runs `then` in a turn of its own after `view`'s first paint, unless `owner` went first.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* view, QObject* owner, std::function<void()> then)
        : QObject(owner), m_then(std::move(then))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Removed at the first paint, so later paints can't queue `then` again.
            watched->removeEventFilter(this);
            // The filter runs before the view handles its paint, so the zero timer puts `then`
            // after it. With this object as context, the call is dropped if the owner is deleted
            // meanwhile.
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

} // namespace

WindowTree::WindowTree(EngineContext& engine, const FeatureRegistry& features, HomeState& homeState,
                       WindowStates& states, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_features(features), m_homeState(homeState),
      m_states(states)
{
    setObjectName(QStringLiteral("tavoraRoot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_app = new ZendroApp(*this, this);
    layout->addWidget(m_app);
}

WindowTree* WindowTree::of(const QWidget* widget)
{
    // Starts at the widget itself, so a tree passed in finds itself; a null widget skips the loop.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* tree = qobject_cast<WindowTree*>(const_cast<QWidget*>(w)))
            return tree;
    return nullptr;
}

AuthService& WindowTree::authService() const
{
    return m_engine.service<AuthService>();
}

TavoraMultiViewRoot::TavoraMultiViewRoot(EngineContext& engine, const FeatureRegistry& features,
                                         ViewSource views)
    : m_engine(engine), m_features(features), m_viewSource(std::move(views))
{
    if (!m_viewSource) {
        // Asked anew on each call, so a view attached after construction is found; an engine
        // without a widget view gives an empty list.
        m_viewSource = [&engine]() -> QList<QWidget*> {
            if (auto* view = qobject_cast<QWidget*>(engine.view()))
                return {view};
            return {};
        };
    }
}

TavoraMultiViewRoot::~TavoraMultiViewRoot()
{
    // The engine is ending: the home states stop listening; the features' per-window objects
    // are destroyed without their removal steps.
    for (auto& [view, state] : m_states) {
        if (state.homeState)
            state.homeState->dispose();
        if (state.tree)
            delete state.tree.data();
    }
}

void TavoraMultiViewRoot::start()
{
    // Must come before the first onViewsChanged(), which adds views with atStart false and so
    // never has them served by the engine's own objects.
    m_views = m_viewSource();
    for (QWidget* view : m_views)
        addView(view, true);
}

void TavoraMultiViewRoot::onViewsChanged()
{
    const QList<QWidget*> current = m_viewSource();
    // From {A, B} to {B, C} the sizes match but A is missing, so A is removed, C is added and B
    // keeps its tree.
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

void TavoraMultiViewRoot::addView(QWidget* view, bool atStart)
{
    ViewState state;
    // Only a view present at the start can be served by the engine's own objects.
    state.states = std::make_unique<WindowStates>(m_engine, atStart && view == m_engine.view());
    m_features.makeWindowStates(*state.states);
    state.homeState = std::make_unique<HomeState>(
        m_engine.service<FlashRepository>(), m_engine.service<DesignPreferenceService>(),
        m_engine.clock(), &m_engine.service<ProfileService>());
    // The assistant's sound effects follow the window's design.
    auto& audio = m_engine.service<MirelAudioService>();
    // The signal below reports just later changes, so the present design is set by hand.
    audio.setTheme(state.homeState->backdrop().id);
    connect(state.homeState.get(), &HomeState::soundThemeRequested, state.homeState.get(),
            [&audio](const QString& id) { audio.setTheme(id); });
    auto* tree = new WindowTree(m_engine, m_features, *state.homeState, *state.states, view);
    // A view that was removed and comes back still has the layout made for it before.
    if (!view->layout()) {
        auto* host = new QVBoxLayout(view);
        host->setContentsMargins(0, 0, 0, 0);
    }
    view->layout()->addWidget(tree);
    tree->show();
    // The connectivity monitor's network plug-ins are needed by nothing on the first screen.
    EngineContext& engine = m_engine;
    new AfterFirstPaint(view, tree, [&engine] {
        if (auto* monitor =
                qobject_cast<QtConnectivityMonitor*>(engine.findService<ConnectivityMonitor>()))
            monitor->start();
    });
    state.tree = tree;
    // Queued, so the views are read again after the view's destructor has finished.
    connect(
        view, &QObject::destroyed, this, [this] { onViewsChanged(); }, Qt::QueuedConnection);
    // The tree's references stay valid through this move, since they point to heap objects held by
    // the unique_ptrs.
    m_states.emplace(view, std::move(state));
}

void TavoraMultiViewRoot::removeView(QWidget* view)
{
    // The pointer serves just as a key here, as the view may already be destroyed.
    auto found = m_states.find(view);
    if (found == m_states.end())
        return;
    ViewState& state = found->second;
    // The tree goes first because its screens use the two states released below. It is null if the
    // view has already deleted it as its child.
    if (state.tree)
        delete state.tree.data();
    state.states->release();
    state.homeState->dispose();
    m_states.erase(found);
}

HomeState* TavoraMultiViewRoot::homeStateFor(QWidget* view) const
{
    const auto found = m_states.find(view);
    return found == m_states.end() ? nullptr : found->second.homeState.get();
}

WindowStates* TavoraMultiViewRoot::statesFor(QWidget* view) const
{
    const auto found = m_states.find(view);
    return found == m_states.end() ? nullptr : found->second.states.get();
}

WindowTree* TavoraMultiViewRoot::treeFor(QWidget* view) const
{
    const auto found = m_states.find(view);
    return found == m_states.end() ? nullptr : found->second.tree.data();
}

} // namespace tavora
