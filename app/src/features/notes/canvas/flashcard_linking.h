#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "src/features/notes/model/document_model.h"

namespace tavora {
class FlashRepository;
}

namespace tavora::notes::canvas {

// What the block's composer holds for one card. `cardId` names the block card it edits; a new
// draft has none until its first apply gives it one.
struct FlashcardDraft {
    QString cardId;
    QString question;
    QString answer;
    QStringList options;
    QList<CardAttachment> attachments;
    std::optional<FlashTable> table;

    bool isEmpty() const;
};

// Both sides written: a question (text or a question-side attachment) and an answer (text,
// options, a table or an answer-side attachment).
bool draftReadyToLink(const FlashcardDraft& draft);

// "The linked set was deleted. ...": what the block says when it found its set gone.
QString linkedSetGoneNotice();

// Keeps a flashcard block's cards and its linked set of the library in step. Without a
// repository (or unlinked) the cards live only in the document. Everything runs on the window's
// loop; the repository's own notifications are harmless here since pulling from the set only
// takes values over.
class FlashcardLinking {
public:
    // Microseconds since the epoch, for the ids of new cards.
    using Clock = std::function<std::int64_t()>;

    struct Outcome {
        bool changed = false;          // the content changed: the host should save
        std::optional<QString> notice; // something the user should be told
    };

    FlashcardLinking(FlashcardContent& content, FlashRepository* repository, Clock now = {});

    FlashcardContent& content() const { return *m_content; }
    FlashRepository* repository() const { return m_repository; }
    bool isLinked() const { return m_content->linkedSetId.has_value(); }

    // Takes over the set's name and the values of the mirrored cards. A set that is gone (the
    // library loaded) unlinks the block, keeping its cards.
    Outcome pullFromSet();

    // Makes the block's cards the non-empty drafts, matched by card id: a draft edits the card
    // it names, a draft without a known card becomes a new card (its id written back into the
    // draft), cards no draft names leave the block and, when linked, the set. Ready cards are
    // added to or written into the linked set. Never leaves the block without a card.
    Outcome applyDrafts(std::vector<FlashcardDraft>& drafts);

    // The block's title, and the linked set's name with it.
    Outcome rename(const QString& title);

    // Creates a set ("Notes flashcards" for a blank name) in the folder, writes into it every
    // card with a question or an answer, and links the block to it. False without a repository.
    bool link(const QString& name, const std::optional<QString>& folderId);

    // The composer's drafts for the block's cards, in order.
    std::vector<FlashcardDraft> drafts() const;

private:
    bool setIsGone() const;
    void unlink(Outcome& outcome);
    QString freshCardId(std::optional<int> position) const;
    bool hasCardId(const QString& id) const;

    FlashcardContent* m_content;
    FlashRepository* m_repository;
    Clock m_now;
};

} // namespace tavora::notes::canvas
