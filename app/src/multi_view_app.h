#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

namespace tavora {

class AuthService;
class EngineContext;
class FeatureRegistry;
class HomeState;
class WindowStates;
class ZendroApp;

// One window's screens with the window's own state above them: every screen finds its
// HomeState, the features' per-window objects (its focus session, ...) and the engine's
// AuthService through of().
class WindowTree : public QWidget {
    Q_OBJECT
public:
    WindowTree(EngineContext& engine, const FeatureRegistry& features, HomeState& homeState,
               WindowStates& states, QWidget* parent = nullptr);

    // The window tree above `widget`, or none.
    static WindowTree* of(const QWidget* widget);

    EngineContext& engine() const { return m_engine; }
    const FeatureRegistry& features() const { return m_features; }
    HomeState& homeState() const { return m_homeState; }
    WindowStates& states() const { return m_states; }
    AuthService& authService() const;
    ZendroApp* app() const { return m_app; }

private:
    EngineContext& m_engine;
    const FeatureRegistry& m_features;
    HomeState& m_homeState;
    WindowStates& m_states;
    ZendroApp* m_app = nullptr;
};

// The root of an engine: one WindowTree per platform view, each with its own HomeState and
// the per-window objects the features make (a view present at the start that shows the
// engine's own view may be served by the engine's objects, such as the entry point's focus
// session).
class TavoraMultiViewRoot : public QObject {
    Q_OBJECT
public:
    // The views the platform shows now, in its order; by default the engine's one view.
    using ViewSource = std::function<QList<QWidget*>()>;

    TavoraMultiViewRoot(EngineContext& engine, const FeatureRegistry& features,
                        ViewSource views = {});
    ~TavoraMultiViewRoot() override;

    // Takes the current views and builds a window tree in each.
    void start();
    // Views were added or removed (or a view's size changed): follows the platform's set.
    void onViewsChanged();

    const QList<QWidget*>& views() const { return m_views; }
    HomeState* homeStateFor(QWidget* view) const;
    WindowStates* statesFor(QWidget* view) const;
    WindowTree* treeFor(QWidget* view) const;

private:
    struct ViewState {
        std::unique_ptr<WindowStates> states;
        std::unique_ptr<HomeState> homeState;
        QPointer<WindowTree> tree;
    };

    void addView(QWidget* view, bool atStart);
    void removeView(QWidget* view);

    EngineContext& m_engine;
    const FeatureRegistry& m_features;
    ViewSource m_viewSource;
    QList<QWidget*> m_views;
    std::map<QWidget*, ViewState> m_states;
};

} // namespace tavora
