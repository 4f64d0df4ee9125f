/*
 * Tests how a new deck list is reduced to a diff and how the model signals it. The first test
 * compares diffs directly; the second feeds one model a chain of lists and watches its signals, so
 * each step there builds on the rows left by the step before.
 */
#include "deck_carousel_model.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavora::home {
namespace {

DeckInfo carouselDeck(const char* id, const char* subtitle = "1 cards")
{
    DeckInfo deck;
    deck.title = QString::fromLatin1(id).toUpper();
    deck.subtitle = QString::fromLatin1(subtitle);
    // An empty id leaves the set id unset, which makes the entry a placeholder.
    if (*id)
        deck.setId = QString::fromLatin1(id);
    return deck;
}

QList<DeckInfo> carouselDecks(std::initializer_list<const char*> ids)
{
    QList<DeckInfo> decks;
    for (const char* id : ids)
        decks.append(carouselDeck(id));
    return decks;
}

TEST(DeckCarouselModel, DiffKeepsMatchingEndsAndReplacesTheMiddle)
{
    QList<DeckInfo> renamed = carouselDecks({"a", "b", "c"});
    renamed[1].title = QStringLiteral("Renamed");
    QList<DeckInfo> ends = carouselDecks({"a", "b", "c", "d"});
    ends[0].subtitle = QStringLiteral("2 cards");
    ends[3].isActiveSharer = true;

    // A diff reads as rows kept at the front, rows removed after them, rows inserted in their
    // place, and the kept rows whose content changed. For a, b, c, d becoming a, c, b, d the ends
    // a and d match, so the expected value is 1 kept in front, 2 removed, 2 inserted and no
    // changed row.
    const struct {
        const char* what;
        QList<DeckInfo> before;
        QList<DeckInfo> after;
        DeckRowDiff diff;
    } cases[] = {
        {"same list", carouselDecks({"a", "b"}), carouselDecks({"a", "b"}), {2, 0, 0, {}}},
        {"one entry changed", carouselDecks({"a", "b", "c"}), renamed, {3, 0, 0, {1}}},
        {"first and last changed", carouselDecks({"a", "b", "c", "d"}), ends, {4, 0, 0, {0, 3}}},
        {"appended", carouselDecks({"a", "b"}), carouselDecks({"a", "b", "c"}), {2, 0, 1, {}}},
        {"inserted inside",
         carouselDecks({"a", "c"}),
         carouselDecks({"a", "b", "c"}),
         {1, 0, 1, {}}},
        {"removed inside",
         carouselDecks({"a", "b", "c"}),
         carouselDecks({"a", "c"}),
         {1, 1, 0, {}}},
        {"moved to the front: the rows between are replaced",
         carouselDecks({"a", "b", "c", "d"}),
         carouselDecks({"a", "c", "b", "d"}),
         {1, 2, 2, {}}},
        {"the placeholder gives way to the first set",
         carouselDecks({""}),
         carouselDecks({"a"}),
         {0, 1, 1, {}}},
        {"from nothing", {}, carouselDecks({"a", "b"}), {0, 0, 2, {}}},
        {"to nothing", carouselDecks({"a", "b"}), {}, {0, 2, 0, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(diffDeckRows(c.before, c.after), c.diff) << c.what;
}

TEST(DeckCarouselModel, RowsFollowTheListAndOnlyChangedRowsAreSignalled)
{
    DeckCarouselModel model;
    model.setDecks(carouselDecks({"a", "b", "c"}));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1)).toString(), "B");
    EXPECT_EQ(model.data(model.index(2), DeckCarouselModel::kDeckRole).value<DeckInfo>().setId,
              QStringLiteral("c"));
    // Row 3 is one past the end, so index() yields an invalid index and data() an empty value.
    EXPECT_FALSE(model.data(model.index(3)).isValid());

    // The spies start after the first fill, so its insertions are not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The same entries again: nothing to repaint.
    model.setDecks(carouselDecks({"a", "b", "c"}));
    EXPECT_EQ(changed.size() + inserted.size() + removed.size(), 0);

    // A card added to b, and c's new count: one run of two rows.
    QList<DeckInfo> counts = carouselDecks({"a", "b", "c"});
    // Rows 1 and 2 keep their ids and get a new subtitle, so one dataChanged signal must span
    // both.
    counts[1].subtitle = counts[2].subtitle = QStringLiteral("2 cards");
    model.setDecks(counts);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);
    EXPECT_EQ(model.deckAt(2).subtitle, "2 cards");

    // A new set between a and b, and a gone from the front.
    changed.clear();
    // The list becomes a, n, b, c. Arguments 1 and 2 of rowsInserted are the first and last new
    // row, both 1 here.
    QList<DeckInfo> grown = counts;
    grown.insert(1, carouselDeck("n"));
    model.setDecks(grown);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    // Dropping a leaves n, b, c, which must be signalled as the removal of row 0 alone.
    grown.removeFirst();
    model.setDecks(grown);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 0);
    EXPECT_EQ(model.decks(), grown);
    // Rows that merely shifted count as unchanged, and none of the updates since the spies were
    // made fell back to a reset, which would lose the view's scroll position.
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(reset.size(), 0);
}

} // namespace
} // namespace tavora::home
