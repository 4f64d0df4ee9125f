/*
 * Checks that registerFeature makes sets searchable, using a real registry over a test engine and
 * its flash repository. The fixture brings up the engine, then the home state, then the registry,
 * and the test reads results back through the registry's search.
 */
#include "library_feature.h"

#include <gtest/gtest.h>

#include "src/providers/home_state.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shell/feature_registry.h"

namespace tavora::library {
namespace {

using namespace Qt::StringLiterals;

// What the library registers beyond its pages, over one engine's library.
class LibraryRegistrationTest : public test::FlashRepositoryTest {
protected:
    // The home state must be ready before the feature registers and the test creates sets. If the
    // wait fails, the assertion ends SetUp and the test body is skipped.
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        home = test::makeHomeState(engine->context);
        ASSERT_TRUE(test::runUntil([&] { return home->isReady(); }));
        registry = std::make_unique<FeatureRegistry>(engine->context);
        registerFeature(*registry);
    }

    // The home state is disposed and pending events are run while the engine still exists; only
    // then does the base class take it down.
    void TearDown() override
    {
        home->dispose();
        test::drainEvents();
        FlashRepositoryTest::TearDown();
    }

    std::unique_ptr<HomeState> home;
    std::unique_ptr<FeatureRegistry> registry;
};

TEST_F(LibraryRegistrationTest, TheSetsAnswerSearchesWithTheirSetPages)
{
    const QString bio = home->createSet(u"Biology"_s)->id;
    home->createSet(u"Chemistry"_s);
    const auto titles = [&](const QString& query) {
        QStringList out;
        for (const SearchResult& result : registry->search(query))
            out << result.title;
        return out;
    };
    // An empty query may return other entries too, so these checks only ask for the two titles.
    EXPECT_TRUE(titles(u""_s).contains(u"Biology"_s));
    EXPECT_TRUE(titles(u""_s).contains(u"Chemistry"_s));
    // Upper-case input shows that case is ignored, and the exact list shows that Chemistry is
    // filtered out.
    EXPECT_EQ(titles(u"BIO"_s), QStringList{u"Biology"_s});
    EXPECT_TRUE(titles(u"Physics"_s).isEmpty());

    const SearchResult found = registry->search(u"bio"_s).at(0);
    EXPECT_EQ(found.subtitle, "set");
    EXPECT_EQ(found.icon, "style");
    EXPECT_EQ(found.request.screen, "set");
    EXPECT_EQ(found.request.text(u"setId"_s), bio);
}

} // namespace
} // namespace tavora::library
