#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/features/library/library_rules.h"
#include "src/shared/models/models.h"
#include "src/shared/widgets/share_status_badge.h"

namespace tavora {
class IconButton;
}

namespace tavora::library {

class CalendarSyncService;

struct SetTileActions {
    std::function<void(const QString& setId)> open; // a tap on a set with an id
    std::function<void(const QString& setId)> editStyle;
    std::function<void(const QString& setId)> move; // none: no "Move set" entry
    std::function<void()> remove;                   // none: "Delete set" does nothing
};

// The card of one set: its symbol, name, context line, card and mastery counts, share state
// and status line, the study-reminder toggle and the set actions menu.
class SetFolderTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 236;

    // `calendar` may be none (no toggle). `iconAsset`: the set's subject icon, shown in place
    // of its emoji.
    SetFolderTile(SetSummary summary, std::optional<QString> iconAsset, TileLook look,
                  SetTileActions actions, CalendarSyncService* calendar, bool previewOnly = false,
                  QWidget* parent = nullptr);

    const SetSummary& summary() const { return m_summary; }
    QString setId() const { return m_summary.id.value_or(QString()); }
    IconButton* menuButton() const { return m_menuButton; }
    IconButton* reminderToggle() const { return m_toggle; }

    // "n cards" (also for one) and "Mastered g/n".
    static QString cardsText(int count);
    static QString masteredText(int good, int count);
    // The share badge's chips: the mode's picture only for a received share or copy.
    QList<ShareBadgeChip> shareBadge() const;
    // The menu's labels, in order, for this tile.
    QStringList menuLabels() const;
    void chooseMenuEntry(const QString& label);
    QCoro::Task<> confirmDelete();
    // A tap on the tile.
    void openSet();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> openMenu();
    void updateToggle();
    bool isViewOnlyShare() const;
    QColor accent() const;

    SetSummary m_summary;
    std::optional<QString> m_iconAsset;
    TileLook m_look;
    SetTileActions m_actions;
    QPointer<CalendarSyncService> m_calendar;
    bool m_previewOnly;
    IconButton* m_menuButton = nullptr;
    IconButton* m_toggle = nullptr;
};

} // namespace tavora::library
