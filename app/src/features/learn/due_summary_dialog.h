#pragma once

#include <QAbstractButton>

#include "due_summary.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::learn {

// One set of the due summary: its emoji in a tinted circle, its name and its count. A click
// ends the dialog with the set's id.
class DueSummaryRow : public QAbstractButton {
    Q_OBJECT
public:
    DueSummaryRow(const DueSummaryEntry& entry, QWidget* parent);

    QString setId() const { return m_setId; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_setId;
    QString m_name;
    QString m_emoji;
    QColor m_colour;
    int m_count;
};

// "What's due to study": the cards due by tomorrow per set, most first, and "Close". It ends
// with the id of the set whose row was clicked, or with nothing.
class DueSummaryDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 380;

    DueSummaryDialog(QWidget* anchor, const DueSummary& summary);

    QList<DueSummaryRow*> rows() const { return m_rows; }

protected:
    void layoutContent() override;

private:
    QList<DueSummaryRow*> m_rows;
};

} // namespace tavora::learn
