#pragma once

#include <QAbstractButton>

#include "search_items.h"

namespace tavora::search {

// One result: its kind glyph, label, name, headline, chips and share mode, painted on the
// Search tab's surface; a click anywhere runs the tile's action.
class SearchResultTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 212;

    SearchResultTile(SearchItem item, QString backdropId, QWidget* parent = nullptr);
    const SearchItem& item() const { return m_item; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SearchItem m_item;
    QString m_backdropId;
    bool m_hovered = false;
};

} // namespace tavora::search
