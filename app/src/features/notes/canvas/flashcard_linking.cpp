/*
 * Copies card values both ways between a note's flashcard block and a set in the flash repository.
 * Edits arrive as drafts, are matched to cards by id, and go on to the set once both sides are
 * written; pullFromSet brings the set's values back. The link has two levels, the block's
 * linkedSetId and each card's linkedId, and they are set and cleared together when linking and
 * unlinking. Pulling, applying and renaming first check whether the set is gone, and then unlink
 * with a notice while the note keeps its cards.
 */
#include "flashcard_linking.h"

#include <QDateTime>
#include <QHash>
#include <stdexcept>

#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content_moderation_service.h"

namespace tavora::notes::canvas {

namespace {

bool onQuestionSide(const CardAttachment& a)
{
    return a.side == AttachmentSide::question || a.side == AttachmentSide::both;
}

bool onAnswerSide(const CardAttachment& a)
{
    return a.side == AttachmentSide::answer || a.side == AttachmentSide::both;
}

// Leaves id and linkedId alone, so an edited card keeps its identity in the note and its copy in
// the set.
void takeDraft(NoteFlashcard& card, const FlashcardDraft& draft)
{
    card.question = draft.question;
    card.answer = draft.answer;
    card.table = draft.table;
    card.options = draft.options;
    card.attachments = draft.attachments;
}

} // namespace

// Text of spaces alone counts as empty, but a single option, attachment or table makes the draft a
// card.
bool FlashcardDraft::isEmpty() const
{
    return question.trimmed().isEmpty() && answer.trimmed().isEmpty() && options.isEmpty() &&
           attachments.isEmpty() && !table;
}

// One attachment on both sides is enough by itself, since it passes both tests.
bool draftReadyToLink(const FlashcardDraft& draft)
{
    const bool question =
        !draft.question.trimmed().isEmpty() ||
        std::any_of(draft.attachments.begin(), draft.attachments.end(), onQuestionSide);
    const bool answer =
        !draft.answer.trimmed().isEmpty() || !draft.options.isEmpty() || draft.table.has_value() ||
        std::any_of(draft.attachments.begin(), draft.attachments.end(), onAnswerSide);
    return question && answer;
}

QString linkedSetGoneNotice()
{
    return QStringLiteral(
        "The linked set was deleted. These cards stay in the note and are no longer linked.");
}

// Keeps pointers to both, so they must outlive this object. A null repository is allowed.
FlashcardLinking::FlashcardLinking(FlashcardContent& content, FlashRepository* repository,
                                   Clock now)
    : m_content(&content), m_repository(repository), m_now(std::move(now))
{
    // Calling an empty std::function throws. This default moves in steps of 1000, so equal
    // readings are likely and freshCardId has to cope with them.
    if (!m_now)
        m_now = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
}

bool FlashcardLinking::setIsGone() const
{
    // Before the library has loaded, a missing set says nothing.
    return m_content->linkedSetId && m_repository && m_repository->isInitialized() &&
           !m_repository->getSetById(*m_content->linkedSetId);
}

// Clears the link at both levels and reports it. It works on the cards in the content at that
// moment, so callers holding a new list must store it first.
void FlashcardLinking::unlink(Outcome& outcome)
{
    m_content->linkedSetId.reset();
    // The mirrored ids point into the deleted set; a later link must not take them for its own.
    for (NoteFlashcard& card : m_content->cards)
        card.linkedId.reset();
    outcome.changed = true;
    outcome.notice = linkedSetGoneNotice();
}

bool FlashcardLinking::hasCardId(const QString& id) const
{
    for (const NoteFlashcard& card : m_content->cards)
        if (card.id == id)
            return true;
    return false;
}

// Block "fc" at 500 and position 1 gives "fc-card-500-1"; if a card has that id, the time is
// raised to 501 and tried again. Only cards already in the content are checked, so new cards built
// in one apply rely on their differing positions.
QString FlashcardLinking::freshCardId(std::optional<int> position) const
{
    std::int64_t micros = m_now();
    auto make = [&] {
        QString id = m_content->id() + QStringLiteral("-card-") + QString::number(micros);
        if (position)
            id += QLatin1Char('-') + QString::number(*position);
        return id;
    };
    QString id = make();
    while (hasCardId(id)) {
        ++micros;
        id = make();
    }
    return id;
}

FlashcardLinking::Outcome FlashcardLinking::pullFromSet()
{
    Outcome outcome;
    if (!m_content->linkedSetId || !m_repository)
        return outcome;
    if (setIsGone()) {
        unlink(outcome);
        return outcome;
    }
    const std::shared_ptr<FlashSet> set = m_repository->getSetById(*m_content->linkedSetId);
    // The set was not reported gone, so a null here means the library is still loading: keep the
    // link and wait.
    if (!set)
        return outcome;
    if (m_content->title != set->name) {
        m_content->title = set->name;
        outcome.changed = true;
    }
    for (NoteFlashcard& card : m_content->cards) {
        if (!card.linkedId)
            continue;
        const FlashCard* mirrored = set->findCard(*card.linkedId);
        // The set no longer has this card. The note's text and the old linkedId stay, and the next
        // apply adds it again if it is ready.
        if (!mirrored)
            continue;
        // Equal values must not count as a change, or every pull would ask the host to save.
        if (card.question == mirrored->question && card.answer == mirrored->answer &&
            card.table == mirrored->table && card.options == mirrored->options &&
            card.attachments == mirrored->attachments)
            continue;
        card.question = mirrored->question;
        card.answer = mirrored->answer;
        card.table = mirrored->table;
        card.options = mirrored->options;
        card.attachments = mirrored->attachments;
        outcome.changed = true;
    }
    return outcome;
}

FlashcardLinking::Outcome FlashcardLinking::applyDrafts(std::vector<FlashcardDraft>& drafts)
{
    Outcome outcome;
    outcome.changed = true;
    // Has to come before the cards are copied below, or the copies would carry links into the
    // deleted set.
    if (setIsGone())
        unlink(outcome);

    QHash<QString, std::size_t> byId;
    for (std::size_t i = 0; i < m_content->cards.size(); ++i)
        byId.insert(m_content->cards[i].id, i);
    // Marks, by old index, the cards a draft has claimed. Those left false at the end are the ones
    // leaving the block.
    std::vector<bool> kept(m_content->cards.size(), false);
    std::vector<NoteFlashcard> result;
    int position = 0;
    for (FlashcardDraft& draft : drafts) {
        if (draft.isEmpty())
            continue;
        NoteFlashcard card;
        const auto found = byId.constFind(draft.cardId);
        // A card can be claimed once; a second draft with the same id becomes a new card.
        if (!draft.cardId.isEmpty() && found != byId.cend() && !kept[*found]) {
            kept[*found] = true;
            // Copied, not moved, so that the old list keeps its ids for freshCardId to check
            // against.
            card = m_content->cards[*found];
        } else {
            card.id = freshCardId(position);
            // Without this the next apply would not recognise the draft and would make another new
            // card.
            draft.cardId = card.id;
        }
        takeDraft(card, draft);
        result.push_back(std::move(card));
        // Counts only the drafts that became cards, so a blank draft leaves no gap in the
        // numbering.
        ++position;
    }

    // Before the library has loaded, ready cards stay unmirrored; a later apply adds them.
    if (m_content->linkedSetId && m_repository && m_repository->isInitialized()) {
        const QString setId = *m_content->linkedSetId;
        try {
            QStringList dropped;
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (!kept[i] && m_content->cards[i].linkedId)
                    dropped.append(*m_content->cards[i].linkedId);
            if (!dropped.isEmpty())
                m_repository->removeCards(setId, dropped);
            const std::shared_ptr<FlashSet> set = m_repository->getSetById(setId);
            for (NoteFlashcard& card : result) {
                FlashcardDraft values{card.id,      card.question,    card.answer,
                                      card.options, card.attachments, card.table};
                // An unready card is left out altogether, so a copy already in the set keeps its
                // last complete values.
                if (!draftReadyToLink(values))
                    continue;
                // A mirrored card removed from the set elsewhere is added again. A public set
                // refuses a card holding a blocked phrase: the note keeps its text, the set
                // its own.
                try {
                    if (card.linkedId && set && set->findCard(*card.linkedId)) {
                        m_repository->updateCard(setId, *card.linkedId, card.question, card.answer,
                                                 card.attachments, card.options, card.table);
                    } else {
                        card.linkedId =
                            m_repository
                                ->addCardToSet(setId, card.question, card.answer, card.attachments,
                                               card.options, card.table)
                                .id;
                    }
                } catch (const PublicContentRefusal& refusal) {
                    // Caught per card so that the others still get through. With several refusals
                    // the last message is the one reported.
                    outcome.notice = refusal.message();
                }
            }
        } catch (const std::invalid_argument&) {
            // The set went away under us: keep every edit in the note and unlink.
            m_content->cards = std::move(result);
            // After the new cards are in place, so that their links are the ones cleared.
            unlink(outcome);
            if (m_content->cards.empty()) {
                NoteFlashcard empty;
                empty.id = freshCardId(std::nullopt);
                m_content->cards.push_back(std::move(empty));
            }
            return outcome;
        }
    }

    if (result.empty()) {
        NoteFlashcard empty;
        // Runs while the old cards are still in the content, so the new id differs from all of
        // theirs.
        empty.id = freshCardId(std::nullopt);
        result.push_back(std::move(empty));
    }
    m_content->cards = std::move(result);
    return outcome;
}

// The note takes the title before the set is asked, and keeps it even if the set refuses the name.
FlashcardLinking::Outcome FlashcardLinking::rename(const QString& title)
{
    Outcome outcome;
    outcome.changed = true;
    m_content->title = title;
    if (setIsGone()) {
        unlink(outcome);
    } else if (m_content->linkedSetId && m_repository) {
        SetChanges changes;
        changes.name = title;
        try {
            m_repository->updateSet(*m_content->linkedSetId, changes);
        } catch (const PublicContentRefusal& refusal) {
            outcome.notice = refusal.message();
        }
    }
    return outcome;
}

bool FlashcardLinking::link(const QString& name, const std::optional<QString>& folderId)
{
    if (!m_repository)
        return false;
    QString setName = name.trimmed();
    if (setName.isEmpty())
        setName = QStringLiteral("Notes flashcards");
    NewSetFields fields;
    // A folder removed while the dialog was open leaves the set at the root.
    if (folderId && m_repository->getFolderById(*folderId))
        fields.folderId = folderId;
    const std::shared_ptr<FlashSet> set = m_repository->createSet(setName, fields);

    QList<CardRecord> records;
    // Pointers into the block's cards, valid because the list does not grow or shrink before they
    // are used.
    std::vector<NoteFlashcard*> exported;
    for (NoteFlashcard& card : m_content->cards) {
        // Drops any id from an earlier set, including on cards that are not exported.
        card.linkedId.reset();
        if (card.question.trimmed().isEmpty() && card.answer.trimmed().isEmpty())
            continue;
        records.append(
            CardRecord{card.question, card.answer, card.attachments, card.options, card.table});
        exported.push_back(&card);
    }
    if (!records.isEmpty()) {
        const QList<FlashCard> added = m_repository->addCardsToSet(records, set->id);
        // Pairs by index: the n-th added card is the copy of the n-th exported one. Skipped cards
        // are in neither list, so they do not shift the pairs.
        for (std::size_t i = 0; i < exported.size() && i < std::size_t(added.size()); ++i)
            exported[i]->linkedId = added[qsizetype(i)].id;
    }
    m_content->linkedSetId = set->id;
    // Takes the name the set really got, so the next pull finds no difference.
    m_content->title = set->name;
    return true;
}

std::vector<FlashcardDraft> FlashcardLinking::drafts() const
{
    std::vector<FlashcardDraft> out;
    out.reserve(m_content->cards.size());
    for (const NoteFlashcard& card : m_content->cards)
        out.push_back(FlashcardDraft{card.id, card.question, card.answer, card.options,
                                     card.attachments, card.table});
    return out;
}

} // namespace tavora::notes::canvas
