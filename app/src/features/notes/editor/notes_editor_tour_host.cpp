/*
 * Wires a guided tour into an editor page. build() fills the tour's hooks with functions bound to
 * the page and the state, creates the tour and its overlay, and registers the widgets to point at
 * with the tutorial service under string keys. Without a service build() returns early, both
 * pointers stay null, and raise() and openTutorial() do nothing.
 */
#include "notes_editor_tour_host.h"

#include <QToolButton>
#include <QWidget>
#include <chrono>

#include "editor_tour.h"
#include "ink_controls.h"
#include "notes_editor_state.h"
#include "panels/editor_toolbar.h"
#include "src/core/async.h"
#include "src/features/onboarding/app_tutorial_overlay.h"
#include "src/features/onboarding/app_tutorial_service.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::notes {

EditorTourHost::EditorTourHost(QWidget* page, NotesEditorState& state,
                               onboarding::AppTutorialService* service,
                               std::function<bool()> smallScreen)
    : m_page(page), m_state(state), m_service(service), m_smallScreen(std::move(smallScreen))
{
}

void EditorTourHost::build(QWidget* canvas, EditorToolbar& toolbar, InkActionColumn& inkActions)
{
    onboarding::AppTutorialService* service = m_service;
    if (!service)
        return;
    // The page and state are copied into local pointers so that the hooks capture these and not
    // the host itself.
    QWidget* page = m_page;
    NotesEditorState* state = &m_state;
    EditorTour::Hooks hooks;
    hooks.smallScreen = m_smallScreen;
    hooks.confirm = [page]() -> QCoro::Task<bool> {
        return confirm(page, ConfirmOptions{
                                 .title = QString::fromUtf8(EditorTour::kConfirmTitle),
                                 .message = QString::fromUtf8(EditorTour::kConfirmText),
                                 .confirmLabel = QString::fromUtf8(EditorTour::kConfirmLabel),
                             });
    };
    hooks.snack = [state](const QString& text) { emit state->snackRequested(text); };
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    // On other platforms the hook keeps the default it has in EditorTour::Hooks.
    hooks.touchPlatform = true;
#endif
    hooks.keyboardTip = [page] {
        // The tip is dropped silently when the page has no snack bar host or is no longer visible,
        // for example when it comes due after the user has left the page.
        if (auto* host = SnackBarHost::of(page); host && page->isVisible())
            host->showMessage(SnackBarMessage{
                .text = QString::fromUtf8(EditorTour::kKeyboardTipText),
                .actionLabel = QString::fromUtf8(EditorTour::kKeyboardTipAction),
                .duration = std::chrono::seconds(10),
            });
    };
    // The hooks are moved into the tour, so every one of them must be set above this line.
    m_tour = new EditorTour(m_state, *service, std::move(hooks), page);
    m_overlay = new onboarding::AppTutorialOverlay(*service, page, [service] { service->end(); });
    service->setTarget(QStringLiteral("canvas"), canvas);
    service->setTarget(QStringLiteral("toolbar"), &toolbar);
    service->setTarget(QStringLiteral("penFab"), inkActions.penButton());
    service->setTarget(QStringLiteral("equationFab"), inkActions.symbolsButton());
    // A toolbar without this button returns null, and the key is then left unregistered. The
    // export button below is handled the same way.
    if (QWidget* navigator = toolbar.button(QStringLiteral("navigator")))
        service->setTarget(QStringLiteral("navigatorBtn"), navigator);
    if (QWidget* exports = toolbar.button(QStringLiteral("export")))
        service->setTarget(QStringLiteral("export"), exports);
}

void EditorTourHost::raise()
{
    if (m_overlay)
        m_overlay->rebuild();
}

void EditorTourHost::openTutorial()
{
    // The tour opens as a coroutine that this plain function cannot await, so it is detached and
    // the call returns without its result.
    if (m_tour)
        detach(m_tour->openTutorial(true), QStringLiteral("[Library] open tutorial"));
}

} // namespace tavora::notes
