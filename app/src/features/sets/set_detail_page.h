#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "collaborate_sync.h"
#include "set_page_rules.h"
#include "src/core/keyboard/palette_context.h"
#include "src/shell/screen_request.h"

class QLabel;
class QStackedLayout;

namespace tavora {
class FileChooser;
class FlashRepository;
class HomeState;
class SupabaseSync;
class WrapGrid;
} // namespace tavora

namespace tavora::sets {

class CardGridView;
class CardOperations;
class CardSelection;
class GreekKeyStrip;
class SetPageBackdrop;

// The full-window page of one flashcard set: its cards in a grid with an add tile, the set's
// action chips, selection with bulk operations, the palette commands and keys, and the
// launches into composing, studying and the set's other screens. It follows the repository.
class SetDetailPage : public QWidget {
    Q_OBJECT
public:
    using ScreenOpener = std::function<void(ScreenRequest request)>;

    struct Services {
        HomeState& home;
        FlashRepository& repository;
        PaletteContextService& palette;
        FileChooser& picker;
        SupabaseSync* sync = nullptr;
        // The AI quality tier's stored name; none: always "Standard".
        std::function<QCoro::Task<QString>()> readTier;
        // The signed-in user's address, for the language-app question.
        std::function<std::optional<QString>()> userEmail;
    };

    SetDetailPage(QString setId, Services services, ScreenOpener openScreen,
                  std::function<void()> back, QWidget* parent = nullptr);
    ~SetDetailPage() override;

    enum class State { loading, notFound, ready };
    State state() const;
    std::shared_ptr<FlashSet> set() const { return m_set; }
    SetShareFlags flags() const;
    CardSelection& selection() const { return *m_selection; }
    CardOperations& operations() const { return *m_ops; }
    CardGridView* grid() const { return m_grid; }
    SetPageBackdrop* backdrop() const { return m_backdrop; }
    GreekKeyStrip* greekKeyStrip() const { return m_greekKey; }
    QList<ChipSpec> chips() const;
    std::optional<CardSize> chosenSize() const { return m_chosenSize; }
    void setChosenSize(std::optional<CardSize> size);

    QList<PaletteCommand> paletteCommands();
    QString paletteTitle() const;
    void runCommand(SetCommand command);
    void runChip(SetChip chip);
    // True when the key was handled.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    void openCardEditor(const std::optional<QString>& cardId = std::nullopt);
    void openMoreMenu();
    // The wide layout's "AI +" sheet: generate, OCR or a spreadsheet.
    void openAiTools();
    void sync();
    // The collaboration run of a collaborate set, started without waiting; it reports on
    // the page when it ends.
    void syncCollaborateChanges();
    QCoro::Task<CollaborateRunReport> pushAndPullCollaborate();
    // "Sync with Cloud": the run, then how the card count changed.
    QCoro::Task<> manualCollaborateSync();
    // The pure text of the AI tier pill.
    static QString tierLabel(const QString& storedTier);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> init();
    QCoro::Task<> loadTier();
    void registerIfVisible();
    void stackTopChanged();
    void dropChildren(QWidget* host);
    bool isOnTop() const;
    void open(const char* screen, const QString& title, QVariantMap extra = {});
    void open(const ScreenRequest& request);
    void rebuildChrome();
    // The line under the top bar while the backend refuses the set's last edit.
    void showSyncRefusal();
    void rebuildSelectionBar();
    QWidget* buildReady();
    QWidget* buildNotFound();
    void onCardTapped(const QString& cardId);
    void onCardLongPressed(const QString& cardId);
    // The fact-check verdict of a card and its explanation, in a dialog.
    void showVerdict(const QString& cardId);
    QCoro::Task<> onCardMenu(QString cardId, QPoint globalPos);
    void startSpacedRepetition();
    void closeOwnPage();
    void showMessage(const QString& text);
    QString backdropId() const;

    QString m_setId;
    Services m_services;
    ScreenOpener m_openScreen;
    std::function<void()> m_back;
    std::shared_ptr<FlashSet> m_set;
    bool m_loading = true;
    bool m_isCollaborate = false;
    bool m_listening = false;
    std::optional<CardSize> m_chosenSize;
    QString m_tier = QStringLiteral("Standard");
    CardSelection* m_selection;
    CardOperations* m_ops;
    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QWidget* m_notFoundView = nullptr;
    QWidget* m_readyView = nullptr;
    CardGridView* m_grid = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_pill = nullptr;
    QLabel* m_tierPill = nullptr;
    QLabel* m_syncRefusal = nullptr;
    QLabel* m_icon = nullptr;
    QWidget* m_topButtons = nullptr;
    QWidget* m_chipsHost = nullptr;
    QWidget* m_selectionHost = nullptr;
    QWidget* m_sizeToggle = nullptr;
    SetPageBackdrop* m_backdrop = nullptr;
    GreekKeyStrip* m_greekKey = nullptr;
};

} // namespace tavora::sets
