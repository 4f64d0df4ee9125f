#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "library_rules.h"
#include "src/shared/widgets/dialogs.h"

class QPushButton;

namespace tavora::library {

// The one chooser of a destination: the caller's entries as radio rows; confirming answers
// the chosen entry's id. Only an offered entry can be confirmed.
class FinderMoveDialog : public DialogCard {
    Q_OBJECT
public:
    FinderMoveDialog(QWidget* anchor, const QString& title, QList<FinderMoveEntry> entries,
                     const QString& confirmLabel, std::optional<QString> initialId);

    const std::optional<QString>& selected() const { return m_selected; }
    void select(const QString& id);
    QPushButton* confirmButton() const { return m_confirm; }
    const QList<FinderMoveEntry>& entries() const { return m_entries; }

private:
    class Row;
    void refresh();

    QList<FinderMoveEntry> m_entries;
    std::optional<QString> m_selected;
    QList<Row*> m_rows;
    QPushButton* m_confirm = nullptr;
};

// The chosen id; none when cancelled or when there are no entries (nothing is shown then).
QCoro::Task<std::optional<QString>>
showFinderMoveDialog(QWidget* anchor, QList<FinderMoveEntry> entries, QString title,
                     QString confirmLabel = QStringLiteral("Move"),
                     std::optional<QString> initialId = {});

} // namespace tavora::library
