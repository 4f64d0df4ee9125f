/*
 * Shows the pairs of a duplicate review in a scrolling column and deletes single cards from the
 * set. Each deletion goes to the repository, is marked in the dialog's own review and ends in
 * rebuild(), which refills the list and puts a label in its place once no pair is left.
 * reviewDuplicates() opens the dialog and waits for its result.
 */
#include "duplicates_dialog.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "src/shared/data/flash_repository.h"
#include "src/shared/l10n_ext.h"

namespace tavora::sets {

// The base class is initialised before the members, so the title is read from `review` before
// m_review takes its contents.
DuplicatesDialog::DuplicatesDialog(QWidget* anchor, FlashRepository& repository, QString setId,
                                   DuplicateReview review)
    : DialogCard(anchor, review.title(), QString()), m_repository(repository),
      m_setId(std::move(setId)), m_review(std::move(review))
{
    setObjectName(QStringLiteral("duplicatesDialog"));
    auto* scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(320);
    auto* column = new QWidget(scroll);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    m_resolved = new QLabel(QStringLiteral("All duplicates resolved."), column);
    m_resolved->setObjectName(QStringLiteral("duplicatesResolved"));
    rows->addWidget(m_resolved);
    m_pairs = new DuplicatePairList(column);
    connect(m_pairs, &DuplicatePairList::deleteRequested, this, &DuplicatesDialog::deleteCard);
    rows->addWidget(m_pairs);
    rows->addStretch(1);
    scroll->setWidget(column);
    body()->addWidget(scroll);
    addButton(l10n(this)->done(), true, true);
    // Comes last because it uses both m_pairs and m_resolved.
    rebuild();
}

void DuplicatesDialog::layoutContent()
{
    // Leaves 24 points on either side when space is short: at a width of 500, the smaller of 548
    // and 452 is 452, and x becomes 24.
    const int w = std::min(kListWidth + 48, width() - 48);
    const int h = std::min(card()->sizeHint().height(), height() - 48);
    card()->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void DuplicatesDialog::deleteCard(const QString& cardId)
{
    m_repository.removeCards(m_setId, {cardId});
    // Has to come before rebuild(), which would otherwise list the deleted card's pairs again.
    m_review.markDeleted(cardId);
    rebuild();
}

void DuplicatesDialog::rebuild()
{
    m_pairs->model()->reset(m_review);
    const bool resolved = m_pairs->model()->rowCount() == 0;
    m_resolved->setVisible(resolved);
    m_pairs->setVisible(!resolved);
}

QCoro::Task<> reviewDuplicates(QWidget* anchor, FlashRepository& repository, QString setId,
                               DuplicateReview review)
{
    auto* dialog = new DuplicatesDialog(anchor, repository, std::move(setId), std::move(review));
    dialog->open();
    auto closing = dialog->result();
    co_await std::move(closing);
}

} // namespace tavora::sets
