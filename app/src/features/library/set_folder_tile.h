#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "library_rules.h"
#include "src/shared/models/models.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/share_status_badge.h"

class QPainter;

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
    static QList<ShareBadgeChip> shareBadgeFor(const SetSummary& summary);
    // The menu's labels, in order, for this tile.
    QStringList menuLabels() const;
    static QStringList menuLabels(bool canMove);
    static QList<MenuItem> menuItems(const QStringList& labels);
    void chooseMenuEntry(const QString& label);
    static void runMenuEntry(const QString& label, const SetSummary& summary,
                             const SetTileActions& actions, QWidget* anchor);
    QCoro::Task<> confirmDelete();
    // Asks over `anchor`'s window; `remove` runs on a confirm.
    static QCoro::Task<> confirmDelete(QWidget* anchor, SetSummary summary,
                                       std::function<void()> remove);
    // A received set shared for viewing has no actions menu.
    static bool isViewOnlyShare(const SetSummary& summary);

    // The tile's face without its buttons, over `tile` (the shadow takes its last 10 px);
    // the tile widget and the library tab's painted grid both draw it.
    static void paintFace(QPainter& painter, const QRectF& tile, const QFont& font,
                          const SetSummary& summary, const std::optional<QString>& iconAsset,
                          TileLook look);
    // Where the actions button and the reminder toggle lie in a tile of `tile` size.
    static QRect menuButtonRect(const QSize& tile, TileLook look);
    static QRect reminderToggleRect(const QSize& tile, TileLook look, bool withMenu);
    struct ToggleLook {
        QString glyph;
        QColor ink;
        QString toolTip;
    };
    static ToggleLook reminderToggleLook(bool active, TileLook look, std::uint32_t color);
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
