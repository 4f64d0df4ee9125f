#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <vector>

#include "duplicate_review.h"

namespace tavora::sets {

// The pairs a duplicate review shows, with the two cards of each.
class DuplicatePairModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        DuplicatePair pair;
        FlashCard first;
        FlashCard second;
    };

    explicit DuplicatePairModel(QObject* parent);

    // Shows the review's pairs as they are now.
    void reset(const DuplicateReview& review);
    const Entry& entryAt(int row) const { return m_entries[size_t(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    // Display text: the pair's label ("⚠ Near-duplicate · 93%").
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Entry> m_entries;
};

// A pair: its label as a tinted pill, then each card's question and answer on a grey tile
// with a delete button at its right. Between pairs, a divider.
class DuplicatePairDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSpacing = 10; // between a pair and a divider
    static constexpr int kDividerHeight = 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    // `option.rect` is the pair's; the divider above it is not part of it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The delete button of card `which` (0 or 1) of the pair at `option.rect`.
    QRect deleteRect(const QStyleOptionViewItem& option, const QModelIndex& index, int which) const;
};

// The pairs one under the other, as tall as their content (the dialog's scroll area around
// it scrolls); only the pairs in the exposed area are painted, no widget per pair. A click on
// a delete button, or Enter or Space on the one the keyboard is on, asks to delete its card.
class DuplicatePairList : public QWidget {
    Q_OBJECT
public:
    explicit DuplicatePairList(QWidget* parent);

    DuplicatePairModel* model() const { return m_model; }
    QRect pairRect(int row) const;
    // Delete button `which` (0 or 1) of pair `row`, in the list's coordinates.
    QRect deleteRect(int row, int which) const;
    int lastPaintedPairs() const { return m_lastPainted; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void deleteRequested(const QString& cardId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Button {
        int row = -1;
        int which = 0;
        bool operator==(const Button&) const = default;
    };
    std::vector<int> place(int width) const;
    void relayout();
    QStyleOptionViewItem optionFor(int row) const;
    Button buttonAt(const QPoint& pos) const;
    void request(const Button& button);

    DuplicatePairModel* m_model;
    DuplicatePairDelegate* m_delegate;
    std::vector<int> m_tops; // one per pair, and the total height last
    Button m_hover;
    Button m_pressed;
    Button m_current{0, 0};
    int m_lastPainted = 0;
};

} // namespace tavora::sets
