#pragma once

#include <QStyledItemDelegate>

#include "dashboard_look.h"
#include "src/shared/models/models.h"

namespace tavora::home {

// Paints a carousel's set cards: the accent wash, the icon on its tint, the title, the card
// count, the progress bar or "Continue learning", and the share badge in the corner. Each
// row's cell is the card and the gap after it; the last row has no gap.
class DeckTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    DeckTileDelegate(const DashboardLook& look, bool narrow, bool showProgress,
                     QObject* parent = nullptr);

    QSize tileSize() const;
    int gap() const { return m_narrow ? 12 : 18; }
    // Where a deck's share badge lies inside its card; empty when it has none.
    static QRect badgeRect(const DeckInfo& deck, const QSize& tile);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // One card drawn with its top-left corner at the origin, in `font` and `text` colour.
    void paintTile(QPainter& painter, const DeckInfo& deck, const QFont& font,
                   const QColor& text) const;

private:
    DashboardLook m_look;
    bool m_narrow;
    bool m_showProgress;
};

} // namespace tavora::home
