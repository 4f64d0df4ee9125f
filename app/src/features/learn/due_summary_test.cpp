#include "due_summary.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "due_summary_dialog.h"
#include "tests/support/test_support.h"

namespace tavora::learn {
namespace {

const QDate kSummaryDay(2024, 5, 1);

FlashCard dueCard(const QString& id, std::optional<Timestamp> next)
{
    FlashCard card;
    card.id = id;
    card.question = id;
    card.nextReviewDate = next;
    return card;
}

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
    for (const auto& c : cases)
        EXPECT_EQ(DueSummary::isDueBy(dueCard(QStringLiteral("c"), c.next), cutOff), c.due)
            << c.name;
}

TEST(DueSummary, SetsWithDueCardsAreListedMostFirstUnderTheirTotal)
{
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
    const auto set = setOf("Mixed", 2, 3);
    EXPECT_EQ(DueSummary::dueCards(*set, DueSummary::cutOffFor(kSummaryDay)).size(), 2);
}

TEST(DueSummaryDialog, ARowEndsWithItsSetAndCloseWithNothing)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    const DueSummary summary =
        DueSummary::build({setOf("Five", 5), setOf("Twelve", 12)}, kSummaryDay);

    auto* dialog = new DueSummaryDialog(&window, summary);
    dialog->open();
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
              "17 cards due by tomorrow");
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage")), nullptr);
    const auto rows = dialog->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->setId(), "twelve");
    EXPECT_EQ(rows[0]->width(), DueSummaryDialog::kColumnWidth);
    QVariant result;
    QObject::connect(dialog, &ModalOverlay::finished, [&result](const QVariant& r) { result = r; });
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(result.toString(), "five");

    auto* empty = new DueSummaryDialog(&window, DueSummary::build({}, kSummaryDay));
    empty->open();
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              "You're all caught up 🎉");
    result = QStringLiteral("unset");
    QObject::connect(empty, &ModalOverlay::finished, [&result](const QVariant& r) { result = r; });
    auto* close = empty->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Close");
    close->click();
    EXPECT_FALSE(result.isValid());
    test::drainEvents();
}

} // namespace
} // namespace tavora::learn
