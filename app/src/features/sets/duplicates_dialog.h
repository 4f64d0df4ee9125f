#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "duplicate_review.h"
#include "src/shared/widgets/dialogs.h"

class QLabel;
class QVBoxLayout;

namespace tavora {
class FlashRepository;
}

namespace tavora::sets {

// The pairs a duplicate search found, each with a way to delete either card at once.
class DuplicatesDialog final : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kListWidth = 500;

    DuplicatesDialog(QWidget* anchor, FlashRepository& repository, QString setId,
                     DuplicateReview review);

    const DuplicateReview& review() const { return m_review; }
    void deleteCard(const QString& cardId);

protected:
    void layoutContent() override;

private:
    void rebuild();
    QWidget* pairRow(const DuplicatePair& pair, QWidget* parent);
    QWidget* cardTile(const FlashCard& card, QWidget* parent);

    FlashRepository& m_repository;
    QString m_setId;
    DuplicateReview m_review;
    QWidget* m_list;
    QVBoxLayout* m_rows;
};

// Shows the dialog and resolves when it is closed.
QCoro::Task<> reviewDuplicates(QWidget* anchor, FlashRepository& repository, QString setId,
                               DuplicateReview review);

} // namespace tavora::sets
