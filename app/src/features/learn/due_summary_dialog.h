#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include "due_summary.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::learn {

// The sets of a due summary, one row each: display text the name, plus the roles below.
class DueSummaryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SetIdRole = Qt::UserRole + 1, CountRole, EmojiRole, ColourRole };

    DueSummaryModel(QList<DueSummaryEntry> entries, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<DueSummaryEntry> m_entries;
};

// One set of the due summary: its emoji in a tinted circle, its name and its count; tinted
// under the mouse or when it has the keyboard.
class DueSummaryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The rows of the due summary, painted only where in view. A click, Enter or Space on a row
// chooses its set.
class DueSummaryList : public QListView {
    Q_OBJECT
public:
    explicit DueSummaryList(QWidget* parent);

signals:
    void chosen(const QString& setId);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "What's due to study": the cards due by tomorrow per set, most first, and "Close". It ends
// with the id of the set whose row was clicked, or with nothing.
class DueSummaryDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 380;

    DueSummaryDialog(QWidget* anchor, const DueSummary& summary);

    // Empty when nothing is due.
    DueSummaryList* rowList() const { return m_list; }

protected:
    void layoutContent() override;

private:
    DueSummaryList* m_list = nullptr;
};

} // namespace tavora::learn
