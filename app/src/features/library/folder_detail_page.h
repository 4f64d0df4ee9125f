#pragma once

#include <QPointer>
#include <QString>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "folder_page_rules.h"
#include "folders_view.h"
#include "src/core/keyboard/palette_context.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/models/flash_entities.h"
#include "src/shell/feature_slots.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavora {
class Clock;
class FlashRepository;
class HomeState;
class PaletteContextService;
class WrapGrid;
} // namespace tavora

namespace tavora::library {

class CalendarSyncService;

// The full-window page of one folder: the actions row, its stored files, its subfolders and
// one grid of its items of every kind (sets, and what other features register: mind maps,
// notes) with "new" tiles, in one of four orders. It follows the repository and the kinds and
// leads the palette with its commands while it is on top.
class FolderDetailPage : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, failed, notFound, ready };

    struct Services {
        HomeState& home;
        FlashRepository& repository;
        // The kinds in tab order; the sets are the one of kind kSetKind.
        QList<LibraryItemKind> kinds;
        PaletteContextService& palette;
        CalendarSyncService* calendar = nullptr;
        Clock* clock = nullptr; // the documents' relative dates
        std::shared_ptr<const AppLocalizations> texts = l10n(nullptr); // the window's
    };
    // `callbacks` open the editors, dialogs and pages; `publish` toggles publication;
    // `openScreen` opens what the kinds ask for (a new note, a mind map's editor).
    struct Actions {
        LibraryCallbacks library;
        std::function<void(const QString& folderId)> publish;
        // The "Published" dialog of the published folder.
        std::function<void(const QString& folderId)> showPublicLink;
        // "note:<id>" and its siblings of every item the user has published; none: nothing
        // shows as published.
        std::function<QCoro::Task<QSet<QString>>()> loadPublishedKeys;
        std::function<void()> back;
        // The help button's folder tour.
        std::function<void()> startFolderTour;
        std::function<void(ScreenRequest request)> openScreen;
        // The subject icons the icon picker offers.
        QStringList pickerIcons;
    };

    // The library's own kind.
    static constexpr auto kSetKind = "set";

    FolderDetailPage(QString folderId, bool isDark, Services services, Actions actions,
                     QWidget* parent = nullptr);
    ~FolderDetailPage() override;

    State state() const { return m_state; }
    const QString& folderId() const { return m_folderId; }
    FolderSortMode sortMode() const { return m_sortMode; }
    int kindTab() const { return m_kindTab; }
    void setSortMode(FolderSortMode mode);
    void setKindTab(int tab);
    // The grid's entries as last built, for tests and the benchmark.
    const QList<FolderGridEntry>& gridEntries() const { return m_entries; }
    QWidget* itemGrid() const { return m_grid; }
    QWidget* actionsRow() const { return m_actionsRow; }
    // Reads again which of the user's items are published (a publish flow calls it when it
    // has changed one) and shows it.
    Q_INVOKABLE void reloadPublished();
    bool isPublished(const QString& kind, const QString& id) const;
    QWidget* tourButton() const { return m_tourButton; }
    QList<PaletteCommand> paletteCommands();
    QString paletteTitle() const;
    // Runs one of the actions row's (and palette's) actions.
    void runAction(FolderAction action);
    QWidget* openOrganizer();
    // Rereads the folder and its lists from the repository and the kinds.
    void sync();
    // The opening sequence; "Retry" runs it again.
    QCoro::Task<> init();

    // A document tile's menu actions, for the item of the kind at `kindIndex`.
    QCoro::Task<> renameItem(int kindIndex, LibraryItem item);
    QCoro::Task<> changeItemIcon(int kindIndex, LibraryItem item);
    // Asks for another folder and moves the item there.
    QCoro::Task<> moveItem(int kindIndex, LibraryItem item);

signals:
    // The actions row and the item grid were made anew.
    void rebuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void registerIfVisible();
    bool isOnTop() const;
    QWidget* buildReady();
    QWidget* buildActions(QWidget* parent);
    QWidget* buildFiles(QWidget* parent);
    QWidget* buildSubfolders(QWidget* parent, int tileWidth);
    QWidget* buildKindTabs(QWidget* parent);
    QWidget* buildGrid(QWidget* parent, int tileWidth);
    QWidget* makeEntryTile(const FolderGridEntry& entry, QWidget* parent);
    QCoro::Task<> moveSet(QString setId);
    QWidget* makeDocumentTile(int kindIndex, const LibraryItem& item, QWidget* parent);
    int setKindIndex() const;
    void createItem(const QString& kind);
    void openRequest(const std::function<ScreenRequest(const QString&)>& make, const QString& id);
    void showMessage(const QString& text);

    QString m_folderId;
    bool m_isDark;
    Services m_services;
    Actions m_actions;
    State m_state = State::loading;
    bool m_listening = false;
    std::shared_ptr<FlashFolder> m_folder;
    QList<SetSummary> m_sets;
    QList<std::shared_ptr<FlashFolder>> m_subfolders;
    // The other kinds' items, by kind index (the sets' entry stays empty).
    QList<QList<LibraryItem>> m_kindItems;
    FolderSortMode m_sortMode = FolderSortMode::manual;
    int m_kindTab = 0;
    QList<FolderGridEntry> m_entries;
    QVBoxLayout* m_root;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_grid;
    QPointer<QWidget> m_actionsRow;
    QSet<QString> m_publishedKeys;
    QPointer<QWidget> m_tourButton;
    QLabel* m_title = nullptr;
    int m_builtWidth = -1;
};

} // namespace tavora::library
