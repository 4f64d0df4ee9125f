/*
 * Translates flashcard content to and from its stored JSON, copies it for a duplicated block and
 * ties the content class to its one kind object. Encoding writes the members in a fixed order,
 * while decoding takes them in any order, skips unknown ones and has a fallback for absent ones.
 * decode() starts with the cursor already inside the block's object, whereas readCard() enters
 * each card's object itself.
 */
#include "src/features/notes/blocks/flashcards/flashcards_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/flashcards/flashcards_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

NoteFlashcard readCard(BlockReader& in, const QString& blockId)
{
    NoteFlashcard card;
    std::optional<QString> id;
    in.cursor().enterObject();
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id") {
            id = in.text("id");
        } else if (key == "question") {
            card.question = in.text("question", QString());
        } else if (key == "answer") {
            card.answer = in.text("answer", QString());
        } else if (key == "linkedId") {
            card.linkedId = in.text("linkedId");
        } else if (key == "options") {
            card.options = in.anyTextList("options");
        } else if (key == "attachments") {
            // A repeated key starts the list again, so the last one wins instead of adding to the
            // first.
            card.attachments.clear();
            if (in.list("attachments")) {
                while (in.cursor().nextItem()) {
                    // The count passed is that of attachments already kept; entries that are not
                    // objects are skipped and do not raise it.
                    in.countEntry(std::size_t(card.attachments.size()),
                                  DecodeLimits::kMaxListEntries, key);
                    if (in.cursor().peek() != JsonCursor::Type::object) {
                        in.cursor().skip();
                        continue;
                    }
                    card.attachments.append(CardAttachment::fromMap(in.embedded("attachments")));
                }
            }
        } else if (key == "table") {
            if (in.cursor().peek() == JsonCursor::Type::object)
                card.table = FlashTable::fromJson(in.embedded("table"));
            else {
                // A value of another type, null included, also clears a table read from an earlier
                // "table" key. It still has to be skipped for the cursor to reach the next key.
                card.table.reset();
                in.cursor().skip();
            }
        } else {
            in.cursor().skip();
        }
    }
    // Decided after the loop, since "id" may stand anywhere in the object.
    card.id = id ? *id : newCardId(blockId);
    return card;
}

} // namespace

const FlashcardsKind& FlashcardsKind::get()
{
    static const FlashcardsKind kind;
    return kind;
}

const BlockKind* FlashcardContent::kind() const
{
    return &FlashcardsKind::get();
}

BlockType FlashcardsKind::blockType(const BlockContent&) const
{
    return BlockType::flashcards;
}

void FlashcardsKind::encode(const BlockContent& content, BlockWriter& out) const
{
    // The cast is unchecked: callers must pass content of this kind. The same holds for the other
    // methods here that cast.
    const auto* c = static_cast<const FlashcardContent*>(&content);
    // head() must leave the block's object open with a member in it, because the next piece begins
    // with a comma. The last "]}" closes the card list and that object.
    out.head("flashcards", content);
    out.raw(R"(,"title":)");
    out.string(c->title);
    out.raw(R"(,"linkedSetId":)");
    out.optionalText(c->linkedSetId);
    out.raw(R"(,"cards":[)");
    bool first = true;
    for (const NoteFlashcard& card : c->cards) {
        if (!first)
            out.raw(',');
        first = false;
        out.raw(R"({"id":)");
        out.string(card.id);
        out.raw(R"(,"question":)");
        out.string(card.question);
        out.raw(R"(,"answer":)");
        out.string(card.answer);
        out.raw(R"(,"linkedId":)");
        out.optionalText(card.linkedId);
        out.raw(R"(,"options":)");
        out.textList(card.options);
        out.raw(R"(,"attachments":[)");
        for (qsizetype i = 0; i < card.attachments.size(); ++i) {
            if (i)
                out.raw(',');
            out.embedded(card.attachments[i].toMap());
        }
        out.raw(']');
        // Unlike linkedId, which is written for each card, a table is left out when there is none;
        // readCard() then leaves it empty.
        if (card.table) {
            out.raw(R"(,"table":)");
            out.embedded(card.table->toJson());
        }
        out.raw('}');
    }
    out.raw("]}");
}

std::size_t FlashcardsKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const FlashcardContent*>(&content);
    std::size_t total = 0;
    for (const NoteFlashcard& card : c->cards) {
        // An allowance per card on top of its texts. A card with two attachments and a table
        // counts 160 + 2 * 512 + 2048 = 3232, plus question, answer and options.
        total += 160 + BlockWriter::textSize(card.question) + BlockWriter::textSize(card.answer) +
                 std::size_t(card.attachments.size()) * 512 + (card.table ? 2048 : 0);
        for (const QString& option : card.options)
            total += BlockWriter::textSize(option);
    }
    return total;
}

std::unique_ptr<BlockContent> FlashcardsKind::duplicate(const BlockContent& content,
                                                        const QString& newId) const
{
    const auto* s = static_cast<const FlashcardContent*>(&content);
    std::vector<NoteFlashcard> cards = s->cards;
    // Card ids are prefixed with the new block's id, so card "a" copied into block "n2" becomes
    // "n2-a". linkedId and linkedSetId are kept, so the copy points at the same library set and
    // cards as its source.
    for (NoteFlashcard& card : cards)
        card.id = newId + QLatin1Char('-') + card.id;
    auto c = std::make_unique<FlashcardContent>(newId, std::move(cards));
    c->title = s->title;
    c->linkedSetId = s->linkedSetId;
    return c;
}

std::unique_ptr<BlockContent> FlashcardsKind::decode(BlockReader& in, const QString& blockId) const
{
    std::optional<QString> id;
    QString title = QStringLiteral("Flashcards");
    std::optional<QString> linkedSetId;
    std::vector<NoteFlashcard> cards;
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id") {
            id = in.text("id");
        } else if (key == "title") {
            title = in.text("title", QStringLiteral("Flashcards"));
        } else if (key == "linkedSetId") {
            linkedSetId = in.text("linkedSetId");
        } else if (key == "cards") {
            cards.clear();
            if (in.list("cards")) {
                while (in.cursor().nextItem()) {
                    // As with attachments, skipped entries do not count.
                    in.countEntry(cards.size(), DecodeLimits::kMaxListEntries, key);
                    if (in.cursor().peek() != JsonCursor::Type::object) {
                        in.cursor().skip();
                        continue;
                    }
                    cards.push_back(readCard(in, blockId));
                }
            }
        } else {
            in.cursor().skip();
        }
    }
    auto content = std::make_unique<FlashcardContent>(in.contentId(id, &blockId), std::move(cards));
    content->title = std::move(title);
    content->linkedSetId = std::move(linkedSetId);
    return content;
}

// Questions and answers are not offered as plain text.
QString FlashcardsKind::plainText(const BlockContent&) const
{
    return {};
}

const FlashcardContent* FlashcardContent::of(const BlockContent* content)
{
    return contentOfKind<FlashcardContent>(content, FlashcardsKind::get());
}

FlashcardContent* FlashcardContent::of(BlockContent* content)
{
    return contentOfKind<FlashcardContent>(content, FlashcardsKind::get());
}

} // namespace tavora::notes
