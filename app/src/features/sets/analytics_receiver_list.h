#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

#include "src/shared/data/analytics_service.h"

namespace tavora::sets {

// Who holds a share of one mode: display text the holder, plus the roles below.
class ReceiverModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ShareIdRole = Qt::UserRole + 1, PendingRole, RemovingRole };

    ReceiverModel(QList<ShareReceiver> receivers, QSet<QString> removing, QObject* parent);

    const ShareReceiver& receiverAt(int row) const { return m_receivers.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ShareReceiver> m_receivers;
    QSet<QString> m_removing;
};

// A holder: the address, "Link not yet accepted" below it while pending, and at the right
// "Remove access", or "Removing…" while that runs.
class ReceiverDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The "Remove access" area of a row at `rect`; empty while the removal runs.
    QRect removeRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

// The holders of one mode, one under the other, as tall as their content; no widget per
// holder. A click on "Remove access", or Enter or Space on the current row, asks to remove.
class ReceiverList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;

    ReceiverList(QList<ShareReceiver> receivers, QSet<QString> removing, QWidget* parent);

    ReceiverModel* model() const { return m_model; }
    QRect rowRect(int row) const;
    // "Remove access" of row `row`, in the list's coordinates; empty while it runs.
    QRect removeRect(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void removeRequested(const ShareReceiver& receiver);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QStyleOptionViewItem optionFor(int row) const;
    void requestRemove(int row);
    int removeAt(const QPoint& pos) const;

    ReceiverModel* m_model;
    ReceiverDelegate* m_delegate;
    QList<int> m_tops; // one per row, and the total height last
    int m_current = 0;
    int m_pressed = -1;
};

} // namespace tavora::sets
