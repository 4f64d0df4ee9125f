/*
 * Checks PageTexts by comparing its output with a direct encoding of each page and by counting how
 * many pages it encoded. The first test walks one document and one cache through a chain of edits,
 * and the second offers adopt() texts it must refuse.
 */
#include <gtest/gtest.h>

#include <functional>

#include "page_texts.h"
#include "src/features/notes/model/persistence_service.h"

namespace tavora::notes {
namespace {

DocumentPageData page(const QString& id, const QString& title)
{
    return DocumentPageData(id, title);
}

// Only the id and title are carried over, which is enough for pages built by page().
DocumentPageData copyOf(const DocumentPageData& from)
{
    return page(from.id, from.title);
}

DocumentPageData* find(DocumentPages& pages, const QString& id)
{
    for (DocumentPageData& p : pages)
        if (p.id == id)
            return &p;
    return nullptr;
}

// With mark false the title changes behind the cache's back, which is how the stale step is made.
// A failed ASSERT leaves only this helper, not the test that called it.
void retitle(DocumentPages& pages, PageTexts& texts, const QString& id, bool mark = true)
{
    DocumentPageData* p = find(pages, id);
    ASSERT_NE(p, nullptr);
    p->title += QStringLiteral(" again");
    if (mark)
        texts.markChanged(id);
}

// One note edited step by step: each step's save must give every page's own text, encoding
// only what changed or cannot be told apart.
TEST(PageTextsTest, ASaveGivesEachPagesTextAndEncodesOnlyWhatChanged)
{
    // The steps share the same pages and cache and run in order, so each expected count depends on
    // the steps before it. Inserting or moving one can change the counts that follow.
    struct Step {
        const char* name;
        std::function<void(DocumentPages&, PageTexts&)> change;
        int encoded;
        QString staleId = {}; // a page changed without being marked keeps its old text
    };
    const std::vector<Step> steps{
        {"nothing changed", [](DocumentPages&, PageTexts&) {}, 0},
        {"one page marked", [](DocumentPages& p, PageTexts& t) { retitle(p, t, "c"); }, 1},
        {"two pages marked",
         [](DocumentPages& p, PageTexts& t) {
             retitle(p, t, "a");
             retitle(p, t, "d");
         },
         2},
        {"a page marked twice", [](DocumentPages& p, PageTexts& t) {
             // Marks are a set, so marking b a second time still costs one encoding.
             retitle(p, t, "b");
             t.markChanged("b");
         },
         1},
        {"an id that is no page marked", [](DocumentPages&, PageTexts& t) { t.markChanged("x"); },
         0},
        {"two pages swapped", [](DocumentPages& p, PageTexts&) { std::swap(p[1], p[2]); }, 0},
        {"swapped and one marked",
         [](DocumentPages& p, PageTexts& t) {
             // The step before left the order a, c, b, d, so this gives d, c, b, a. The order
             // differs from the cached one, yet only the marked page a is encoded.
             std::swap(p[0], p[3]);
             retitle(p, t, "a");
         },
         1},
        {"a page put in",
         [](DocumentPages& p, PageTexts&) { p.insert(p.begin() + 1, page("e", "E")); }, 1},
        {"a page taken out", [](DocumentPages& p, PageTexts&) { p.erase(p.begin()); }, 0},
        {"a second page of one id",
         [](DocumentPages& p, PageTexts&) {
             // The front page is e by now, so e stands twice and both copies are encoded, here and
             // in the next step. Once the twin is gone, e is encoded one more time, because the
             // cache still lists it twice and drops both texts.
             p.push_back(copyOf(p.front()));
             p.back().title = QStringLiteral("Twin");
         },
         2},
        {"both of one id again", [](DocumentPages&, PageTexts&) {}, 2},
        {"the twin gone", [](DocumentPages& p, PageTexts&) { p.pop_back(); }, 1},
        {"a page changed unmarked",
         [](DocumentPages& p, PageTexts& t) { retitle(p, t, "c", /*mark=*/false); }, 0, "c"},
        {"everything forgotten", [](DocumentPages&, PageTexts& t) { t.clear(); }, 4},
    };

    DocumentPages pages;
    for (const char* id : {"a", "b", "c", "d"})
        pages.push_back(page(QString::fromLatin1(id), QString::fromLatin1(id).toUpper()));
    // The texts are encoded up front as if read with the document, which is why the first step
    // expects no encoding at all.
    QList<QByteArray> read;
    for (const DocumentPageData& p : pages)
        read.append(PersistenceService::encodePage(p));
    PageTexts texts;
    texts.adopt(pages, read);

    QByteArray staleText;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Taken before the change runs, since the old text is what an unmarked page must still
        // give.
        if (!step.staleId.isEmpty())
            staleText = PersistenceService::encodePage(*find(pages, step.staleId));
        step.change(pages, texts);
        const QList<QByteArray> saved = texts.texts(pages);
        EXPECT_EQ(texts.lastEncoded(), step.encoded);
        ASSERT_EQ(saved.size(), qsizetype(pages.size()));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(pages[i].id.toStdString());
            EXPECT_EQ(saved[qsizetype(i)], pages[i].id == step.staleId
                                               ? staleText
                                               : PersistenceService::encodePage(pages[i]));
        }
    }
}

TEST(PageTextsTest, TextsThatDoNotMatchThePagesAreNotTaken)
{
    DocumentPages pages;
    pages.push_back(page("a", "A"));
    pages.push_back(page("b", "B"));
    const QList<QByteArray> wrong{PersistenceService::encodePage(pages[0])};
    const std::vector<std::pair<const char*, QList<QByteArray>>> cases{
        {"one text short", wrong},
        {"two pages of one id", {wrong[0], wrong[0]}},
    };
    for (const auto& [name, read] : cases) {
        SCOPED_TRACE(name);
        DocumentPages shown;
        shown.push_back(copyOf(pages[0]));
        // The second case repeats page a, so the text count fits and only the repeated id can make
        // adopt() refuse. In the first case one text stands against two pages.
        shown.push_back(std::string_view(name) == "two pages of one id" ? copyOf(pages[0])
                                                                          : copyOf(pages[1]));
        PageTexts texts;
        texts.adopt(shown, read);
        const QList<QByteArray> saved = texts.texts(shown);
        // A refused adopt() leaves the cache empty, so both pages are encoded.
        EXPECT_EQ(texts.lastEncoded(), 2);
        EXPECT_EQ(saved.value(1), PersistenceService::encodePage(shown[1]));
    }
}

} // namespace
} // namespace tavora::notes
