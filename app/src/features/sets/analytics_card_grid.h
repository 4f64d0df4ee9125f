#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <vector>

#include "src/shared/models/flash_entities.h"

namespace tavora::sets {

// The cards of the analytics' Self-Test grid: display text the question, plus its status.
class AnalyticsCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { StatusColourRole = Qt::UserRole + 1 };

    AnalyticsCardModel(const QList<FlashCard>& cards, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Entry {
        QString question;
        QRgb colour;
    };
    std::vector<Entry> m_entries;
};

// One cell: the question on up to two lines and the status dot below, on a white card.
class AnalyticsCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCellHeight = 90;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Two columns of cells, as tall as its content (the page around it scrolls); only the cells
// in the exposed area are painted, and no widget is made per card.
class AnalyticsCardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;

    AnalyticsCardGrid(const QList<FlashCard>& cards, QWidget* parent);

    QAbstractItemModel* model() const { return m_model; }
    QRect cellRect(int row) const;
    // The cells painted by the last paint, for tests.
    int lastPaintedCells() const { return m_lastPainted; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnalyticsCardModel* m_model;
    AnalyticsCellDelegate* m_delegate;
    int m_lastPainted = 0;
};

} // namespace tavora::sets
