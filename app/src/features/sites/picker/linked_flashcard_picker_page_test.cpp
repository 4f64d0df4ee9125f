/*
 * Drives the page through its widgets on top of a repository fixture and checks the answer a
 * caller receives. Two tests run pickLinkedFlashcards() on a PageStack and also check that the
 * picker is popped; the third awaits result() on a page of its own. In each, a detached coroutine
 * writes into a local `answer` while the test body clicks and waits for it.
 */
#include "linked_flashcard_picker_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/page_stack.h"

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;

class LinkedFlashcardPickerPageTest : public test::FlashRepositoryTest {};

TEST_F(LinkedFlashcardPickerPageTest, PicksTwoCardsInTickOrder)
{
    FlashRepository& repository = start();
    const auto set = repository.createSet(u"Cells"_s);
    const FlashCard first = repository.addCardToSet(set->id, u"What is a cell?"_s, u"Life"_s);
    const FlashCard second = repository.addCardToSet(set->id, u"Powerhouse?"_s, u"Mitochondria"_s);
    repository.addCardToSet(set->id, u"Nucleus holds?"_s, u"DNA"_s);
    settle();

    PageStack navigator;
    navigator.setTransitionDuration(0);
    // A page below the picker, so that a depth of 1 at the end proves that the picker alone was
    // popped.
    navigator.push(new QWidget);
    navigator.resize(600, 800);
    navigator.show();

    // The outer optional says whether an answer has come, the inner one whether it holds a
    // selection. A single optional could not tell "still waiting" from "left without choosing".
    std::optional<std::optional<LinkedFlashcardSelection>> answer;
    // The lambda captures nothing and takes references as parameters. Captures would live in the
    // temporary closure, which is gone after this statement, while parameters are kept in the
    // coroutine frame.
    detach(
        [](PageStack& stack, FlashRepository& repo,
           std::optional<std::optional<LinkedFlashcardSelection>>& out) -> QCoro::Task<> {
            out = co_await pickLinkedFlashcards(stack, repo);
        }(navigator, repository, answer),
        u"picker test"_s);

    // The coroutine runs up to its first wait inside detach(), so the picker is already on the
    // stack here.
    auto* page = qobject_cast<LinkedFlashcardPickerPage*>(navigator.top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(test::runUntil([&] { return !page->isLoading(); }, std::chrono::seconds(60)));
    EXPECT_EQ(page->titleLabel()->text(), u"Choose flashcards"_s);

    page->openSet(set->id);
    EXPECT_EQ(page->titleLabel()->text(), u"Cells"_s);
    QListWidget* list = page->cardList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_FALSE(page->selectCardsButton()->isEnabled());

    const auto tick = [&](const QString& cardId) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole + 1).toString() == cardId)
                list->item(i)->setCheckState(Qt::Checked);
        }
    };
    // Ticked against the set's order, so the expected ids below show that tick order wins.
    tick(second.id);
    tick(first.id);
    // A search that hides one ticked card keeps it chosen.
    page->searchField()->setText(u"powerhouse"_s);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(page->selectCardsButton()->text(), u"Select 2 cards"_s);
    ASSERT_TRUE(page->selectCardsButton()->isEnabled());
    page->selectCardsButton()->click();

    ASSERT_TRUE(test::runUntil([&] { return answer.has_value(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(**answer, (LinkedFlashcardSelection{set->id, {second.id, first.id}}));
    EXPECT_EQ(navigator.depth(), 1);
}

// Goes back without waiting for loading to end: leaving must work while the spinner is still up.
TEST_F(LinkedFlashcardPickerPageTest, BackAtTheTopLevelGivesNothing)
{
    FlashRepository& repository = start();
    PageStack navigator;
    navigator.setTransitionDuration(0);
    navigator.push(new QWidget);
    std::optional<std::optional<LinkedFlashcardSelection>> answer;
    detach(
        [](PageStack& stack, FlashRepository& repo,
           std::optional<std::optional<LinkedFlashcardSelection>>& out) -> QCoro::Task<> {
            out = co_await pickLinkedFlashcards(stack, repo);
        }(navigator, repository, answer),
        u"picker test"_s);
    auto* page = qobject_cast<LinkedFlashcardPickerPage*>(navigator.top());
    ASSERT_NE(page, nullptr);
    page->backButton()->click();
    ASSERT_TRUE(test::runUntil([&] { return answer.has_value(); }, std::chrono::seconds(60)));
    // An answer has arrived, and it holds no selection.
    EXPECT_FALSE(answer->has_value());
    EXPECT_EQ(navigator.depth(), 1);
}

TEST_F(LinkedFlashcardPickerPageTest, ALibraryChangeShowsAtOnceAndSelectThisSetTakesAll)
{
    FlashRepository& repository = start();
    LinkedFlashcardPickerPage page(repository);
    ASSERT_TRUE(test::runUntil([&] { return !page.isLoading(); }, std::chrono::seconds(60)));
    const auto rowNamed = [&](const QString& name) {
        for (auto* button : page.findChildren<QPushButton*>()) {
            if (button->accessibleName() == name)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(rowNamed(u"Fresh"_s));
    const auto set = repository.createSet(u"Fresh"_s);
    repository.addCardToSet(set->id, u"Q"_s, u"A"_s);
    // Nothing here asks the page to refresh; the new row can only come from the repository's
    // change signal.
    ASSERT_TRUE(test::runUntil([&] { return rowNamed(u"Fresh"_s); }, std::chrono::seconds(60)));

    std::optional<std::optional<LinkedFlashcardSelection>> answer;
    detach(
        [](LinkedFlashcardPickerPage& picker,
           std::optional<std::optional<LinkedFlashcardSelection>>& out) -> QCoro::Task<> {
            out = co_await picker.result();
        }(page, answer),
        u"picker test"_s);
    page.searchField()->setText(u"fresh"_s);
    // Each redraw leaves its old rows to deleteLater(). They have to be gone before the search
    // below, or findChildren() would count their buttons as well.
    test::drainEvents();
    const auto buttons = page.findChildren<QPushButton*>(u"selectWholeSet"_s);
    ASSERT_EQ(buttons.size(), 1);
    buttons.first()->click();
    ASSERT_TRUE(test::runUntil([&] { return answer.has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(*answer, (LinkedFlashcardSelection{set->id, {}}));
}

} // namespace
} // namespace tavora::sites
