#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "search_tab_state.h"
#include "src/shared/data/public_content.h"
#include "src/shell/screen_request.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tavora {
class ChipGroup;
class Chip;
class HomeState;
class WrapLayout;
} // namespace tavora

namespace tavora::search {

class SearchResultTile;

// The home page's Search tab, headed "Discover": sets shared with the user, sets to
// collaborate on, and public content with its query, kinds, subjects, school and paging.
class SearchTabPage : public QWidget {
    Q_OBJECT
public:
    struct School {
        std::optional<QString> id;
        std::optional<QString> name;
    };
    struct Actions {
        // Opens a screen on the window's navigator; the page it made, or null.
        std::function<QWidget*(ScreenRequest)> openScreen;
        // The user's school; none signed out or on a failure.
        std::function<QCoro::Task<School>()> loadSchool;
        // Reloads the sets shared with the user.
        std::function<QCoro::Task<>()> refreshShared;
        // The ids of the user's sets that he shares with others.
        std::function<QSet<QString>()> activeSharerIds;
        // A room bundle file the user picks; none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* anchor)> pickRoomFile;
        // Publishes a room bundle; throws with a message for the user.
        std::function<QCoro::Task<>(ArtifactPublication publication)> publish;
    };

    SearchTabPage(SearchTabState::Fetch fetch, HomeState& home, Actions actions,
                  QWidget* parent = nullptr);

    SearchTabState& state() const { return *m_state; }
    void chooseSegment(const QString& segment);
    // The tiles shown, in order.
    QList<SearchResultTile*> tiles() const;
    QPushButton* loadMoreButton() const { return m_loadMore; }
    QPushButton* retryButton() const { return m_retry; }
    QLineEdit* searchField() const { return m_fieldEdit; }
    QWidget* emptyKindPicker() const { return m_emptyPicker; }
    // Opens the tile's preview.
    void openItem(const SearchItem& item);
    // Picks a room bundle, checks it, asks, and publishes it.
    QCoro::Task<> publishRoomBundle();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void rebuildTiles();
    void layoutTiles();
    void rebuildShared();
    QCoro::Task<> chooseSegmentAsync(QString segment);
    QCoro::Task<> refresh();
    void showSnack(const QString& text);

    HomeState& m_home;
    Actions m_actions;
    SearchTabState* m_state = nullptr;
    QList<QPushButton*> m_segmentPills;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_publishRoom = nullptr;
    bool m_publishingRoom = false;
    Chip* m_schoolChip = nullptr;
    QWidget* m_field = nullptr;
    QLineEdit* m_fieldEdit = nullptr;
    QWidget* m_publicFilters = nullptr;
    ChipGroup* m_kinds = nullptr;
    ChipGroup* m_subjects = nullptr;
    QWidget* m_grid = nullptr;
    WrapLayout* m_gridLayout = nullptr;
    QWidget* m_emptyPicker = nullptr;
    QWidget* m_failure = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_loadMore = nullptr;
    QWidget* m_loadingRing = nullptr;
    QList<SearchResultTile*> m_tiles;
    QList<SearchItem> m_shownItems;
    bool m_refreshing = false;
    QString m_shownBackdrop;
};

} // namespace tavora::search
