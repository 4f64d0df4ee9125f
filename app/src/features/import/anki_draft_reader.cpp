/*
 * Turns the cards that importAnkiFile yields into drafts for the composer, in the same order. The
 * task waits for the whole list before it builds the first draft.
 */
#include "anki_draft_reader.h"

#include "anki_package_importer.h"

namespace tavora::import {

// The repository is held by reference and must outlive the reader.
AnkiDraftReader::AnkiDraftReader(FlashRepository& repository, QString tempRoot)
    : m_repository(repository), m_tempRoot(std::move(tempRoot))
{
}

QCoro::Task<QList<cards::CardDraft>> AnkiDraftReader::readDrafts(QString path)
{
    auto reading = importAnkiFile(std::move(path), m_repository, m_tempRoot);
    const QList<AnkiCardData> read = co_await reading;
    QList<cards::CardDraft> drafts;
    drafts.reserve(read.size());
    for (const AnkiCardData& card : read) {
        cards::CardDraft draft;
        // Each draft gets the text answer mode, whatever the card holds.
        draft.mode = cards::AnswerMode::text;
        draft.question = card.question;
        draft.answer = card.answer;
        draft.attachments = card.attachments;
        drafts.append(std::move(draft));
    }
    co_return drafts;
}

} // namespace tavora::import
