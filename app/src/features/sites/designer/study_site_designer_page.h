/*
 * Declares a widget that keeps one working design in a model and shows it twice, in the panel's
 * controls and in the preview. The user flows are coroutines: they can suspend on a dialog,
 * another page or a host callback while the event loop keeps running, and the saving and
 * publishing flags tell callers that one is under way. The repository and the clock are held as
 * plain references, so both must outlive the page. Two more flags record the arrangement chosen
 * for the current width.
 */
#pragma once

// The full page on which the user shapes the open note's study site: a side panel of controls
// beside (or above) a live preview, and the save and publish flows.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/features/sites/designer/study_site_designer_inputs.h"
#include "src/features/sites/designer/study_site_designer_model.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class QVBoxLayout;

namespace tavora {
class ChipGroup;
class Clock;
class DialogCard;
class FlashRepository;
class PageStack;
class SnackBarHost;
} // namespace tavora

namespace tavora::sites {

class StudySiteView;

class StudySiteDesignerPage : public QWidget {
    Q_OBJECT
public:
    // The bound itself is not compact: 759 gives the compact actions, 760 the full ones.
    static constexpr int kCompactBelow = 760;
    // First width with the panel beside the preview: 900 is side by side, 899 is stacked.
    static constexpr int kSideBySideFrom = 900;
    static constexpr int kPanelWidth = 312;
    static constexpr int kMobilePreviewWidth = 390;

    StudySiteDesignerPage(StudySiteDesignerInputs inputs, FlashRepository& repository,
                          PageStack& navigator, Clock& clock, QWidget* parent = nullptr);
    ~StudySiteDesignerPage() override;

    const StudySiteDesignerModel& model() const { return m_model; }
    StudySitePreviewMode previewMode() const { return m_previewMode; }
    bool isSaving() const { return m_saving; }
    bool isPublishing() const { return m_publishing; }
    bool isCompact() const { return m_compact; }
    bool isSideBySide() const { return m_sideBySide; }

    // These four read m_actions by position, so the row must be filled in the order assistant,
    // revisions, publish, save. QList::value returns a null pointer for a missing position, so
    // asking before the row exists gives null instead of reading out of range.
    QAbstractButton* assistantAction() const { return m_actions.value(0); }
    QAbstractButton* revisionsAction() const { return m_actions.value(1); }
    QAbstractButton* publishAction() const { return m_actions.value(2); }
    QAbstractButton* saveAction() const { return m_actions.value(3); }
    QWidget* sidePanel() const;
    QWidget* previewCard() const { return m_previewCard; }
    StudySiteView* preview() const { return m_preview; }
    SnackBarHost* snackBar() const { return m_snackBar; }

    // The flows, as their controls start them.
    QCoro::Task<> saveAndClose();
    QCoro::Task<> publish();
    QCoro::Task<> addWidget();
    QCoro::Task<> addDeck();
    // The entry is taken by value so that the suspended coroutine owns its copy. A reference into
    // the model's list could dangle if the list changed while a dialog was open.
    QCoro::Task<> changeDeck(studysite::StudySiteWidget original);
    QCoro::Task<> editWidgetEntry(studysite::StudySiteWidget original);
    // The shared pointer, also by value, keeps the block alive until the flow ends.
    QCoro::Task<> editNoteBlock(std::shared_ptr<notes::BlockNode> block);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct PageEntry {
        QString id;
        QString title;
    };

    QList<PageEntry> pageEntries() const;
    void buildAppBar(QVBoxLayout* root);
    void rebuildActions();
    QWidget* buildControls();
    QWidget* buildPageLayoutTile(const PageEntry& page);
    QWidget* buildWidgetTile(const studysite::StudySiteWidget& widget);
    void placeBody();
    void redraw();
    void syncControls();
    void rebuildWidgetList();
    void refreshPreview();
    void updateActionStates();
    void startFlow(QCoro::Task<> task, const QString& what);

    // None when the user left the conflict dialog, true to go on saving, false when the
    // stored design was loaded instead.
    QCoro::Task<bool> resolveStoredChange();
    QCoro::Task<std::optional<studysite::StudySiteWidget>>
    editWidget(studysite::StudySiteWidgetType type,
               std::optional<studysite::StudySiteWidget> initial);
    QCoro::Task<std::optional<QString>> pickWidgetPageId();

    StudySiteDesignerInputs m_inputs;
    FlashRepository& m_repository;
    // Becomes null when the stack is destroyed, so a flow that resumes late can test it before
    // navigating.
    QPointer<PageStack> m_navigator;
    Clock& m_clock;
    StudySiteDesignerModel m_model;
    StudySitePreviewMode m_previewMode = StudySitePreviewMode::desktop;
    // Set while a deck is being chosen too, not just while a design is stored; the save action is
    // disabled during that time.
    bool m_saving = false;
    bool m_publishing = false;
    bool m_compact = false;
    bool m_sideBySide = true;

    QWidget* m_appBar = nullptr;
    QWidget* m_actionRow = nullptr;
    QList<QAbstractButton*> m_actions;
    QWidget* m_body = nullptr;
    QScrollArea* m_panel = nullptr;
    QWidget* m_previewArea = nullptr;
    QWidget* m_previewCard = nullptr;
    QWidget* m_previewScrollGuard = nullptr;
    StudySiteView* m_preview = nullptr;
    SnackBarHost* m_snackBar = nullptr;

    ChipGroup* m_previewChips = nullptr;
    ChipGroup* m_themeChips = nullptr;
    ChipGroup* m_navChips = nullptr;
    QLineEdit* m_tagline = nullptr;
    QLineEdit* m_eyebrow = nullptr;
    QComboBox* m_font = nullptr;
    QComboBox* m_cardStyle = nullptr;
    QComboBox* m_contentWidth = nullptr;
    QSlider* m_spacing = nullptr;
    QLabel* m_spacingLabel = nullptr;
    QCheckBox* m_progress = nullptr;
    QList<QPair<QString, QComboBox*>> m_layoutBoxes;
    QVBoxLayout* m_widgetList = nullptr;
};

} // namespace tavora::sites
