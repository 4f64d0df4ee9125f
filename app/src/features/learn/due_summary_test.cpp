/*
 * Checks which cards count as due, how sets are ordered and titled, what the dialog ends with, and
 * that its rows cost no widgets. The helpers build sets around one fixed day: cards without a
 * review date are due, and cards dated 9 May are not. The dialog tests run the real dialog over a
 * shown window and read its result from the `finished` signal.
 */
#include "due_summary.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "due_summary_dialog.h"
#include "tests/support/test_support.h"

namespace tavora::learn {
namespace {

// With this as today the cut-off is 3 May at 00:00, so 2 May still counts in full.
const QDate kSummaryDay(2024, 5, 1);

FlashCard dueCard(const QString& id, std::optional<Timestamp> next)
{
    FlashCard card;
    card.id = id;
    card.question = id;
    card.nextReviewDate = next;
    return card;
}

// The id is the name in lower case, so "Twelve" becomes "twelve", the value the dialog tests
// expect as a result. The later cards fall on 9 May, past the cut-off.
std::shared_ptr<FlashSet> setOf(const QString& name, int dueCards, int laterCards = 0)
{
    auto set = std::make_shared<FlashSet>();
    set->id = name.toLower();
    set->name = name;
    for (int i = 0; i < dueCards; ++i)
        set->cards.append(dueCard(name + QString::number(i), std::nullopt));
    for (int i = 0; i < laterCards; ++i)
        set->cards.append(dueCard(name + QStringLiteral("-later") + QString::number(i),
                                  Timestamp::fromParts(2024, 5, 9, 9, 0)));
    return set;
}

TEST(DueSummary, ACardCountsWhenItsReviewComesBeforeTheDayAfterTomorrow)
{
    const Timestamp cutOff = DueSummary::cutOffFor(kSummaryDay);
    EXPECT_EQ(cutOff, Timestamp::fromParts(2024, 5, 3));
    const struct {
        const char* name;
        std::optional<Timestamp> next;
        bool due;
    } cases[] = {
        {"never scheduled", std::nullopt, true},
        {"overdue", Timestamp::fromParts(2024, 4, 2, 9, 0), true},
        {"later today", Timestamp::fromParts(2024, 5, 1, 22, 0), true},
        {"tomorrow at 23:59", Timestamp::fromParts(2024, 5, 2, 23, 59), true},
        {"the day after tomorrow at 00:00", Timestamp::fromParts(2024, 5, 3, 0, 0), false},
        {"next week", Timestamp::fromParts(2024, 5, 8, 9, 0), false},
    };
    // The two cases around the boundary are a minute apart: 2 May 23:59 is due and 3 May 00:00 is
    // not, so the comparison must be strict.
    for (const auto& c : cases)
        EXPECT_EQ(DueSummary::isDueBy(dueCard(QStringLiteral("c"), c.next), cutOff), c.due)
            << c.name;
}

TEST(DueSummary, SetsWithDueCardsAreListedMostFirstUnderTheirTotal)
{
    // In the first case 5 + 12 + 0 + 1 = 18: the two later cards of "Five" add nothing, and "Idle"
    // with its three later cards gets no entry. "B" before "A" shows that ties are not sorted by
    // name.
    const struct {
        const char* name;
        QList<std::shared_ptr<FlashSet>> sets;
        QStringList order;
        QString title;
    } cases[] = {
        {"three sets",
         {setOf("Five", 5, 2), setOf("Twelve", 12), setOf("Idle", 0, 3), setOf("One", 1)},
         {"Twelve", "Five", "One"},
         "18 cards due by tomorrow"},
        {"equal counts keep the library's order",
         {setOf("B", 2), setOf("A", 2)},
         {"B", "A"},
         "4 cards due by tomorrow"},
        {"one card", {setOf("Solo", 1)}, {"Solo"}, "1 card due by tomorrow"},
        {"nothing due", {setOf("Idle", 0, 4)}, {}, "Nothing due"},
        {"no sets", {}, {}, "Nothing due"},
    };
    for (const auto& c : cases) {
        const DueSummary summary = DueSummary::build(c.sets, kSummaryDay);
        QStringList order;
        for (const auto& entry : summary.entries)
            order << entry.set->name;
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(summary.title(), c.title) << c.name;
    }
    // Two of this set's five cards are due, the same rule applied to a single set.
    const auto set = setOf("Mixed", 2, 3);
    EXPECT_EQ(DueSummary::dueCards(*set, DueSummary::cutOffFor(kSummaryDay)).size(), 2);
}

TEST(DueSummaryDialog, ARowEndsWithItsSetAndCloseWithNothing)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    // Passed in as Five, Twelve but listed as Twelve, Five, so row 0 is "twelve" and row 1 is
    // "five". The title adds up 5 + 12 = 17.
    const DueSummary summary =
        DueSummary::build({setOf("Five", 5), setOf("Twelve", 12)}, kSummaryDay);

    auto* dialog = new DueSummaryDialog(&window, summary);
    dialog->open();
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
              "17 cards due by tomorrow");
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage")), nullptr);
    DueSummaryList* list = dialog->rowList();
    ASSERT_NE(list, nullptr);
    const QAbstractItemModel* rows = list->model();
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->index(0, 0).data(DueSummaryModel::SetIdRole).toString(), "twelve");
    EXPECT_EQ(rows->index(0, 0).data(Qt::AccessibleTextRole).toString(), "Twelve, 12");
    EXPECT_EQ(list->visualRect(rows->index(0, 0)).width(), DueSummaryDialog::kColumnWidth);
    // Two rows need 96 pixels, well under the height at which the list starts to scroll.
    EXPECT_EQ(list->height(), 2 * DueSummaryDelegate::kRowHeight);
    QVariant result;
    QObject::connect(dialog, &ModalOverlay::finished, [&result](const QVariant& r) { result = r; });
    // The view receives its mouse events through the viewport, and visualRect is in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(rows->index(1, 0)).center());
    EXPECT_EQ(result.toString(), "five");

    // The keyboard chooses the current row.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Each key gets a new dialog, because choosing a row ends the one it was pressed in.
        auto* again = new DueSummaryDialog(&window, summary);
        again->open();
        // Cleared so that "five" from the click or the previous key cannot satisfy the check.
        result = QVariant();
        QObject::connect(again, &ModalOverlay::finished,
                         [&result](const QVariant& r) { result = r; });
        again->rowList()->setFocus();
        // The list ignores these keys until it has a current row.
        again->rowList()->setCurrentIndex(again->rowList()->model()->index(1, 0));
        QTest::keyClick(again->rowList(), key);
        EXPECT_EQ(result.toString(), "five") << key;
    }

    auto* empty = new DueSummaryDialog(&window, DueSummary::build({}, kSummaryDay));
    empty->open();
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              "You're all caught up 🎉");
    // Starts as a valid value, so an invalid one at the end proves that `finished` fired and
    // carried nothing.
    result = QStringLiteral("unset");
    QObject::connect(empty, &ModalOverlay::finished, [&result](const QVariant& r) { result = r; });
    auto* close = empty->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Close");
    close->click();
    EXPECT_FALSE(result.isValid());
    test::drainEvents();
}

TEST(DueSummaryDialog, TwoThousandSetsMakeNoWidgetPerRow)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    const auto widgetsFor = [&window](int sets) {
        QList<std::shared_ptr<FlashSet>> list;
        // Between 1 and 7 due cards for each set: none is dropped, so the row count must equal
        // `sets`.
        for (int i = 0; i < sets; ++i)
            list.append(setOf(QStringLiteral("Set %1").arg(i), 1 + i % 7));
        auto* dialog = new DueSummaryDialog(&window, DueSummary::build(list, kSummaryDay));
        dialog->open();
        test::drainEvents();
        EXPECT_EQ(dialog->rowList()->model()->rowCount(), sets);
        const qsizetype widgets = dialog->findChildren<QWidget*>().size();
        dialog->done(QVariant());
        test::drainEvents();
        return widgets;
    };
    // Equal totals for 2000 sets and 2 sets mean the number of child widgets does not grow with
    // the rows; a widget per row would differ by at least 1998.
    EXPECT_EQ(widgetsFor(2000), widgetsFor(2));
}

} // namespace
} // namespace tavora::learn
