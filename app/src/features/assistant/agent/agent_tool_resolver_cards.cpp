/*
 * Turns the assistant's card tool calls, a tool name with JSON arguments, into a Resolved: a label
 * to show plus a closure that does the work later. resolveCardTool picks the resolver by name; the
 * resolvers match set and card names and copy the ids they found into the closure. When the
 * closure runs, the run functions look those ids up again in host->repository, since a set or card
 * may be gone by then, and a shared set counts as gone. The outcome comes back as an
 * AgentActionResult, with a snack on success.
 */
#include <QSet>

#include "agent_name_match.h"
#include "agent_tool_resolver_parts.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"

namespace tavora::assistant::resolver_parts {

namespace {

// The model may send a long list; more edits than any set holds cards are never needed.
constexpr int kMaxCardEdits = 500;

// One planned edit. question and answer hold the full texts to write, because buildEditList has
// already filled a missing half from the card.
struct CardEdit {
    QString cardId;
    QString question;
    QString answer;
};

struct EditList {
    QList<CardEdit> edits;
    int notFound = 0;
    QString firstQuestion; // the present question of the first card edited
};

QString noCardText(const QString& query, const QString& setName)
{
    return QStringLiteral("No card matching ") + agentQuoted(query) + QStringLiteral(" in ") +
           agentQuoted(setName);
}

// Null when the set is gone, is shared, or lacks the card, so callers need one test for all three.
// The run functions use it to confirm a card before changing it, and some use it again afterwards
// to see whether the change took hold.
const FlashCard* cardIn(const AgentHost& host, const QString& setId, const QString& cardId)
{
    const auto set = host.repository->getSetById(setId);
    if (!set || set->isShared)
        return nullptr;
    return set->findCard(cardId);
}

// The common ending for a card that was not found, at resolve time or at run time. Strings are
// taken by value, as in the other run functions: the coroutine frame keeps its own copies, while
// references could dangle once the calling closure is gone.
QCoro::Task<AgentActionResult> runNoCard(AgentHost* host, QString query, QString setName)
{
    const QString text = noCardText(query, setName);
    host->snack(text);
    co_return AgentActionResult::missing(text);
}

QCoro::Task<AgentActionResult> runCreateCard(AgentHost* host, QString setId, QString setName,
                                             QString question, QString answer)
{
    // The set existed when the label was built but may have been deleted or become shared since,
    // so it is looked up again by id. setName serves only the messages.
    const auto set = host->repository->getSetById(setId);
    if (!set || set->isShared)
        co_return AgentActionResult::missing(QStringLiteral("The set ") + agentQuoted(setName) +
                                             QStringLiteral(" is no longer there"));
    host->home->addCard(setId, question, answer);
    host->snack(QStringLiteral("Card added to ") + agentQuoted(setName));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runDeleteCard(AgentHost* host, QString setId, QString setName,
                                             QString cardId, QString query)
{
    if (!cardIn(*host, setId, cardId))
        co_return co_await runNoCard(host, query, setName);
    host->repository->removeCards(setId, {cardId});
    // A second lookup checks the outcome: a card that is still there means a failure result and no
    // success snack.
    if (cardIn(*host, setId, cardId))
        co_return AgentActionResult::failed(QStringLiteral("The card was not deleted"));
    host->snack(QStringLiteral("Card deleted from ") + agentQuoted(setName));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runFlagCard(AgentHost* host, QString setId, QString setName,
                                           QString cardId, QString query)
{
    const FlashCard* card = cardIn(*host, setId, cardId);
    if (!card)
        co_return co_await runNoCard(host, query, setName);
    // Flagging sets the flag: toggling a flagged card would unflag it.
    if (!card->isFlagged)
        host->repository->toggleFlag(setId, cardId);
    // Looked up again so that the check reads the state after toggleFlag. A card that was already
    // flagged skips the toggle and still ends as a success.
    const FlashCard* after = cardIn(*host, setId, cardId);
    if (!after || !after->isFlagged)
        co_return AgentActionResult::failed(QStringLiteral("The card was not flagged"));
    host->snack(QStringLiteral("Card flagged"), std::chrono::seconds(4));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runMoveOrCopyCard(AgentHost* host, bool move, QString sourceId,
                                                 QString sourceName, QString targetId,
                                                 QString targetName, QString cardId, QString query)
{
    if (!cardIn(*host, sourceId, cardId))
        co_return co_await runNoCard(host, query, sourceName);
    // Both sets are resolved from separate names and can turn out to be the same one. Stopping
    // here keeps a copy from doubling the card in place, and the size test below could not confirm
    // a move within one set.
    if (sourceId == targetId)
        co_return AgentActionResult::failed(QStringLiteral("The card is already in ") +
                                            agentQuoted(targetName));
    const auto target = host->repository->getSetById(targetId);
    if (!target || target->isShared)
        co_return AgentActionResult::missing(QStringLiteral("The set ") + agentQuoted(targetName) +
                                             QStringLiteral(" is no longer there"));
    // The size has to be read before the change, because growth is the evidence of success: from
    // 12 cards, 13 afterwards counts as done, while 12 is reported as not moved or not copied.
    const qsizetype before = target->cards.size();
    if (move)
        host->repository->moveCards({cardId}, sourceId, targetId);
    else
        host->repository->copyCards({cardId}, sourceId, targetId);
    const auto after = host->repository->getSetById(targetId);
    if (!after || after->cards.size() <= before)
        co_return AgentActionResult::failed(move ? QStringLiteral("The card was not moved")
                                                 : QStringLiteral("The card was not copied"));
    host->snack((move ? QStringLiteral("Moved") : QStringLiteral("Copied")) +
                QStringLiteral(" card to ") + agentQuoted(targetName));
    co_return AgentActionResult::done();
}

QCoro::Task<AgentActionResult> runEditCards(AgentHost* host, QString setId, QString setName,
                                            QList<CardEdit> edits)
{
    if (edits.isEmpty()) {
        const QString text =
            QStringLiteral("None of the cards to edit were found in ") + agentQuoted(setName);
        host->snack(text);
        co_return AgentActionResult::missing(text);
    }
    int updated = 0;
    // Each card is checked on its own, so one deleted since the list was made is skipped and the
    // rest are still updated. With 3 edits and 1 card gone, the snack reports 2 cards.
    for (const CardEdit& edit : std::as_const(edits)) {
        if (!cardIn(*host, setId, edit.cardId))
            continue;
        host->repository->updateCard(setId, edit.cardId, edit.question, edit.answer);
        ++updated;
    }
    if (updated == 0)
        co_return AgentActionResult::missing(QStringLiteral("The cards to edit are no longer in ") +
                                             agentQuoted(setName));
    host->snack(QStringLiteral("Updated ") + plural(updated, QStringLiteral("card")) +
                QStringLiteral(" in ") + agentQuoted(setName));
    co_return AgentActionResult::done();
}

QList<FlashCard> cardsMatching(const QList<FlashCard>& cards, const QString& query)
{
    return bestByNameAll(
        cards, [](const FlashCard& c) { return c.question; }, query);
}

// Matches each requested edit to one card, in the order given, and works out the final texts.
// Nothing is changed here; runEditCards writes the result later.
EditList buildEditList(const FlashSet& set, const Json& edits)
{
    EditList out;
    QSet<QString> used;
    int seen = 0;
    for (const Json& element : edits) {
        // Malformed elements count too, so the loop stops at element 501 whatever the array holds.
        if (++seen > kMaxCardEdits)
            break;
        if (!element.is_object())
            continue;
        const QString query = agentTextArg(element, "card_question");
        if (query.isEmpty())
            continue;
        // Cards taken by earlier entries are left out of the search. If two cards share a question
        // and two entries name it, the first entry gets one card and the second gets the other,
        // instead of both editing the same card.
        QList<FlashCard> free;
        for (const FlashCard& card : set.cards)
            if (!used.contains(card.id))
                free.append(card);
        const auto matches = cardsMatching(free, query);
        if (matches.isEmpty()) {
            ++out.notFound;
            continue;
        }
        const FlashCard& card = matches.first();
        // Claimed before the new texts are read, so an entry that changes nothing still uses up
        // its card.
        used.insert(card.id);
        const QString newQuestion = agentTextArg(element, "new_question");
        const QString newAnswer = agentTextArg(element, "new_answer");
        if (newQuestion.isEmpty() && newAnswer.isEmpty())
            continue;
        if (out.edits.isEmpty())
            out.firstQuestion = card.question;
        // An empty new text means keep what is there, so neither side can be blanked this way.
        // With no new_question and a new_answer of 42, the card keeps its question and gets 42 as
        // its answer.
        out.edits.append({card.id, newQuestion.isEmpty() ? card.question : newQuestion,
                          newAnswer.isEmpty() ? card.answer : newAnswer});
    }
    return out;
}

// Entries without new text appear in neither number. With 3 edits and 1 entry not found, the label
// says Edit 3 cards, names the set and ends in (1 not found, skipped).
QString editLabel(const FlashSet& set, const EditList& list)
{
    const QString inSet = QStringLiteral(" in ") + agentQuoted(set.name);
    if (list.edits.size() == 1)
        return QStringLiteral("Edit card ") + agentQuoted(agentEllipsize(list.firstQuestion, 50)) +
               inSet;
    if (list.edits.size() >= 2) {
        QString label = QStringLiteral("Edit ") + QString::number(list.edits.size()) +
                        QStringLiteral(" cards") + inSet;
        if (list.notFound >= 1)
            label += QStringLiteral(" (") + QString::number(list.notFound) +
                     QStringLiteral(" not found, skipped)");
        return label;
    }
    return QStringLiteral("Edit cards") + inSet;
}

// "delete_card" and "flag_card": the card candidates inside each candidate set.
std::optional<Resolved> resolveCardInSet(AgentHost& host, const Json& input, bool flag)
{
    const QString query = agentTextArg(input, "card_question");
    if (query.isEmpty())
        return std::nullopt;
    AgentHost* h = &host;
    return withSet(host, agentTextArg(input, "set_name"), [h, query, flag](const FlashSet& set) {
        const auto cards = cardsMatching(set.cards, query);
        // Unlike the empty query above, an unknown card still gives an action: running it tells
        // the user which question was not found in which set.
        if (cards.isEmpty())
            return Resolved{
                (flag ? QStringLiteral("Flag a card in ") : QStringLiteral("Delete a card from ")) +
                    agentQuoted(set.name),
                [h, query, n = set.name] { return runNoCard(h, query, n); }};
        QList<Resolved> candidates;
        for (const FlashCard& card : cards) {
            const QString label = flag ? QStringLiteral("Flag card ") +
                                             agentQuoted(agentEllipsize(card.question, 50)) +
                                             QStringLiteral(" in ") + agentQuoted(set.name)
                                       : QStringLiteral("Delete card ") +
                                             agentQuoted(agentEllipsize(card.question, 60)) +
                                             QStringLiteral(" from ") + agentQuoted(set.name) +
                                             QStringLiteral(" (permanent)");
            // set and card are references, so the closure copies the ids and names it needs. h
            // stays a raw pointer, which means the host has to outlive the closure.
            candidates.append(
                {label, [h, flag, setId = set.id, n = set.name, cardId = card.id, query] {
                     return flag ? runFlagCard(h, setId, n, cardId, query)
                                 : runDeleteCard(h, setId, n, cardId, query);
                 }});
        }
        // The dereference relies on candidates holding at least one entry, which the empty check
        // on cards ensures.
        return *firstWithAlternates(std::move(candidates));
    });
}

// Uses the first matching source set and the first matching target set; the alternates differ only
// in the card. Two matching cards give two candidates with the same target. Equal sets pass here
// and are turned down in runMoveOrCopyCard.
std::optional<Resolved> resolveMoveOrCopyCard(AgentHost& host, const Json& input, bool move)
{
    const QString query = agentTextArg(input, "card_question");
    if (query.isEmpty())
        return std::nullopt;
    const auto sources = findSetAll(host, agentTextArg(input, "set_name"));
    const auto targets = findSetAll(host, agentTextArg(input, "target_set_name"));
    if (sources.isEmpty() || targets.isEmpty())
        return std::nullopt;
    const FlashSet& source = *sources.first();
    const FlashSet& target = *targets.first();
    const QString verb = move ? QStringLiteral("Move") : QStringLiteral("Copy");
    AgentHost* h = &host;
    const auto cards = cardsMatching(source.cards, query);
    if (cards.isEmpty())
        return Resolved{verb + QStringLiteral(" a card from ") + agentQuoted(source.name),
                        [h, query, n = source.name] { return runNoCard(h, query, n); }};
    QList<Resolved> candidates;
    for (const FlashCard& card : cards)
        candidates.append(
            {verb + QStringLiteral(" card ") + agentQuoted(agentEllipsize(card.question, 50)) +
                 QStringLiteral(" to ") + agentQuoted(target.name),
             [h, move, sId = source.id, sName = source.name, tId = target.id, tName = target.name,
              cardId = card.id, query] {
                 return runMoveOrCopyCard(h, move, sId, sName, tId, tName, cardId, query);
             }});
    return firstWithAlternates(std::move(candidates));
}

} // namespace

// handled tells the caller whether the name belongs to this group. An empty result with handled
// true means the tool is known but its arguments or names led nowhere; with handled false, another
// resolver may try.
std::optional<Resolved> resolveCardTool(AgentHost& host, const QString& name, const Json& input,
                                        bool& handled)
{
    handled = true;
    AgentHost* h = &host;
    if (name == QLatin1String("create_card")) {
        const QString question = agentTextArg(input, "question");
        const QString answer = agentTextArg(input, "answer");
        if (question.isEmpty() || answer.isEmpty())
            return std::nullopt;
        return withSet(host, agentTextArg(input, "set_name"), [=](const FlashSet& set) {
            return Resolved{QStringLiteral("Add card to ") + agentQuoted(set.name) +
                                QStringLiteral(": ") + agentQuoted(question) +
                                QStringLiteral(" \u2192 ") + agentQuoted(answer),
                            [h, id = set.id, n = set.name, question, answer] {
                                return runCreateCard(h, id, n, question, answer);
                            }};
        });
    }
    if (name == QLatin1String("edit_cards")) {
        const auto it = input.find("edits");
        if (it == input.end() || !it->is_array() || it->empty())
            return std::nullopt;
        const Json edits = *it;
        // The edits are matched against the set the callback receives, so the label and the
        // planned edits belong to the same set.
        return withSet(host, agentTextArg(input, "set_name"), [h, edits](const FlashSet& set) {
            EditList list = buildEditList(set, edits);
            return Resolved{editLabel(set, list), [h, id = set.id, n = set.name, e = list.edits] {
                                return runEditCards(h, id, n, e);
                            }};
        });
    }
    if (name == QLatin1String("delete_card"))
        return resolveCardInSet(host, input, false);
    if (name == QLatin1String("flag_card"))
        return resolveCardInSet(host, input, true);
    if (name == QLatin1String("move_card"))
        return resolveMoveOrCopyCard(host, input, true);
    if (name == QLatin1String("copy_card"))
        return resolveMoveOrCopyCard(host, input, false);
    handled = false;
    return std::nullopt;
}

} // namespace tavora::assistant::resolver_parts
