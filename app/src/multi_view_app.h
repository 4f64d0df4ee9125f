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
class FocusSessionProvider;
class HomeState;
class ZendroApp;

// One window's screens with the window's own state above them: every screen finds its
// HomeState, FocusSessionProvider and the engine's AuthService through of().
class WindowTree : public QWidget {
    Q_OBJECT
public:
    WindowTree(EngineContext& engine, FocusSessionProvider& focusProvider, HomeState& homeState,
               QWidget* parent = nullptr);

    // The window tree above `widget`, or none.
    static WindowTree* of(const QWidget* widget);

    EngineContext& engine() const { return m_engine; }
    FocusSessionProvider& focusProvider() const { return m_focusProvider; }
    HomeState& homeState() const { return m_homeState; }
    AuthService& authService() const;
    ZendroApp* app() const { return m_app; }

private:
    EngineContext& m_engine;
    FocusSessionProvider& m_focusProvider;
    HomeState& m_homeState;
    ZendroApp* m_app = nullptr;
};

// The root of an engine: one WindowTree per platform view, each with its own HomeState and
// FocusSessionProvider; the entry point's provider serves the engine's own view.
class TavoraMultiViewRoot : public QObject {
    Q_OBJECT
public:
    // The views the platform shows now, in its order; by default the engine's one view.
    using ViewSource = std::function<QList<QWidget*>()>;

    TavoraMultiViewRoot(EngineContext& engine, FocusSessionProvider& focusProvider,
                        ViewSource views = {});
    ~TavoraMultiViewRoot() override;

    // Takes the current views and builds a window tree in each.
    void start();
    // Views were added or removed (or a view's size changed): follows the platform's set.
    void onViewsChanged();

    const QList<QWidget*>& views() const { return m_views; }
    HomeState* homeStateFor(QWidget* view) const;
    FocusSessionProvider* focusProviderFor(QWidget* view) const;
    WindowTree* treeFor(QWidget* view) const;

private:
    struct ViewState {
        std::unique_ptr<FocusSessionProvider> ownProvider; // none for the entry point's
        FocusSessionProvider* provider = nullptr;
        std::unique_ptr<HomeState> homeState;
        QPointer<WindowTree> tree;
    };

    void addView(QWidget* view, bool mayUseEntryProvider);
    void removeView(QWidget* view);

    EngineContext& m_engine;
    FocusSessionProvider& m_focusProvider;
    ViewSource m_viewSource;
    QList<QWidget*> m_views;
    std::map<QWidget*, ViewState> m_states;
};

} // namespace tavora
