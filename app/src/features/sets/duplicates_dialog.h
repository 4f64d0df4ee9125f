#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "duplicate_pair_list.h"
#include "duplicate_review.h"
#include "src/shared/widgets/dialogs.h"

class QLabel;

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
    DuplicatePairList* pairList() const { return m_pairs; }

protected:
    void layoutContent() override;

private:
    void rebuild();

    FlashRepository& m_repository;
    QString m_setId;
    DuplicateReview m_review;
    DuplicatePairList* m_pairs;
    QLabel* m_resolved;
};

// Shows the dialog and resolves when it is closed.
QCoro::Task<> reviewDuplicates(QWidget* anchor, FlashRepository& repository, QString setId,
                               DuplicateReview review);

} // namespace tavora::sets
