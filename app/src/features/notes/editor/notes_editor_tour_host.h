#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tavora::onboarding {
class AppTutorialOverlay;
class AppTutorialService;
} // namespace tavora::onboarding

namespace tavora::notes {

class EditorToolbar;
class EditorTour;
class InkActionColumn;
class NotesEditorState;

// The editor page's guided tour: the tour itself, its layer over the page and the page's
// widgets it points at. Without the window's tutorial service there is no tour.
class EditorTourHost {
public:
    // `smallScreen`: the page's test of its screen.
    EditorTourHost(QWidget* page, NotesEditorState& state, onboarding::AppTutorialService* service,
                   std::function<bool()> smallScreen);

    // Makes the tour and its layer, once the widgets it points at stand.
    void build(QWidget* canvas, EditorToolbar& toolbar, InkActionColumn& inkActions);

    // Null without a tour.
    EditorTour* tour() const { return m_tour; }
    onboarding::AppTutorialOverlay* overlay() const { return m_overlay; }
    // Keeps the layer over panels raised since.
    void raise();
    // The toolbar's tour button: asks, then opens the tour in a practice document.
    void openTutorial();

private:
    QWidget* m_page;
    NotesEditorState& m_state;
    onboarding::AppTutorialService* m_service;
    std::function<bool()> m_smallScreen;
    EditorTour* m_tour = nullptr;
    onboarding::AppTutorialOverlay* m_overlay = nullptr;
};

} // namespace tavora::notes
