#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"
#include "src/shared/models/flash_entities.h"

namespace tavora::notes {

// "<prefix>-card-<microseconds since the epoch>": a card made without an id.
QString newCardId(const QString& prefix);

struct NoteFlashcard {
    QString id;
    QString question;
    QString answer;
    std::optional<QString> linkedId;
    QStringList options;
    QList<CardAttachment> attachments;
    std::optional<FlashTable> table;
};

class FlashcardContent final : public BlockContent {
public:
    // Without cards: one empty card "<id>-card-<microseconds>".
    explicit FlashcardContent(QString id);
    FlashcardContent(QString id, std::vector<NoteFlashcard> cards);
    const char* typeName() const override { return "FlashcardContent"; }
    const BlockKind* kind() const override;

    QString title = QStringLiteral("Flashcards");
    std::optional<QString> linkedSetId;
    std::vector<NoteFlashcard> cards;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const FlashcardContent* of(const BlockContent* content);
    static FlashcardContent* of(BlockContent* content);
};

} // namespace tavora::notes
