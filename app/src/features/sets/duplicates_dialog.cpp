#include "duplicates_dialog.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "sets_look.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/icon_button.h"

namespace tavora::sets {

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
    m_list = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    scroll->setWidget(m_list);
    body()->addWidget(scroll);
    addButton(l10n(this)->done(), true, true);
    rebuild();
}

void DuplicatesDialog::layoutContent()
{
    const int w = std::min(kListWidth + 48, width() - 48);
    const int h = std::min(card()->sizeHint().height(), height() - 48);
    card()->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void DuplicatesDialog::deleteCard(const QString& cardId)
{
    m_repository.removeCards(m_setId, {cardId});
    m_review.markDeleted(cardId);
    rebuild();
}

void DuplicatesDialog::rebuild()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QList<DuplicatePair> shown = m_review.shownPairs();
    if (shown.isEmpty()) {
        auto* done = new QLabel(QStringLiteral("All duplicates resolved."), m_list);
        done->setObjectName(QStringLiteral("duplicatesResolved"));
        m_rows->addWidget(done);
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(m_list);
            divider->setFrameShape(QFrame::HLine);
            styleSetText(divider, SetText::divider);
            m_rows->addWidget(divider);
        }
        m_rows->addWidget(pairRow(shown[i], m_list));
    }
    m_rows->addStretch(1);
}

QWidget* DuplicatesDialog::pairRow(const DuplicatePair& pair, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("duplicatePair"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* label = new QLabel(DuplicateReview::label(pair), row);
    label->setObjectName(QStringLiteral("duplicateLabel"));
    const bool near = DuplicateReview::isNearDuplicate(pair);
    styleDuplicateLabel(label, near);
    column->addWidget(label, 0, Qt::AlignLeft);
    column->addWidget(cardTile(m_review.card(pair.indexA), row));
    column->addWidget(cardTile(m_review.card(pair.indexB), row));
    return row;
}

QWidget* DuplicatesDialog::cardTile(const FlashCard& card, QWidget* parent)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("duplicateCard"));
    styleDuplicateCard(tile);
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(10, 8, 4, 8);
    auto* texts = new QVBoxLayout;
    auto* question = new QLabel(card.question, tile);
    question->setWordWrap(true);
    styleSetText(question, SetText::strongSmall);
    auto* answer = new QLabel(card.answer, tile);
    answer->setWordWrap(true);
    styleSetText(answer, SetText::greyText);
    texts->addWidget(question);
    texts->addWidget(answer);
    line->addLayout(texts, 1);
    auto* remove =
        new IconButton(QStringLiteral("delete"), QStringLiteral("Delete this card"), tile);
    remove->setObjectName(QStringLiteral("deleteDuplicate"));
    connect(remove, &IconButton::clicked, this, [this, id = card.id] { deleteCard(id); });
    line->addWidget(remove, 0, Qt::AlignVCenter);
    return tile;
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
