#pragma once

#include <QScrollArea>
#include <functional>

#include "src/features/home/dashboard_look.h"
#include "src/shared/models/models.h"

namespace tavora::home {

// A horizontal row of set cards, one per entry in the given order. A card opens its set; the
// placeholder without a set id calls `onCreate` when there is one.
class DeckCarousel : public QScrollArea {
    Q_OBJECT
public:
    using SetOpener = std::function<void(const QString& setId)>;

    DeckCarousel(const QList<DeckInfo>& items, bool showProgress, const DashboardLook& look,
                 bool narrow, std::function<void()> onCreate, SetOpener openSet,
                 QWidget* parent = nullptr);

    QList<QWidget*> cards() const { return m_cards; }
    // What a click on card `index` does.
    void tap(int index);

private:
    QList<DeckInfo> m_items;
    std::function<void()> m_onCreate;
    SetOpener m_openSet;
    QList<QWidget*> m_cards;
};

} // namespace tavora::home
