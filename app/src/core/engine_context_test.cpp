#include "src/core/engine_context.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tavora {
namespace {

// Records construction and destruction order across services of one engine.
// Shared with the test, which reads it after the engine (and the journal service) are gone.
struct Journal {
    std::shared_ptr<QStringList> shared = std::make_shared<QStringList>();
    QStringList& events = *shared;
};

struct FirstService {
    explicit FirstService(Journal& j) : journal(j) { journal.events.append("first+"); }
    ~FirstService() { journal.events.append("first-"); }
    Journal& journal;
};

struct SecondService {
    SecondService(Journal& j, FirstService& f) : journal(j), first(f)
    {
        journal.events.append("second+");
    }
    ~SecondService() { journal.events.append("second-"); }
    Journal& journal;
    FirstService& first;
};

struct JournalHolder {};

void defineBoth(EngineContext& ctx)
{
    ctx.define<FirstService>(
        [](EngineContext& c) { return std::make_unique<FirstService>(c.service<Journal>()); });
    ctx.define<SecondService>([](EngineContext& c) {
        return std::make_unique<SecondService>(c.service<Journal>(), c.service<FirstService>());
    });
}

TEST(EngineContextTest, CreatesServicesOnFirstUseAndDestroysThemInReverse)
{
    QTemporaryDir dir;
    EngineContext ctx("test", AppPaths::under(dir.path()));
    defineBoth(ctx);
    const std::shared_ptr<QStringList> events = ctx.provide(std::make_unique<Journal>()).shared;
    EXPECT_EQ(ctx.findService<SecondService>(), nullptr);
    auto& second = ctx.service<SecondService>();
    EXPECT_EQ(&second.first, &ctx.service<FirstService>());
    EXPECT_EQ(&ctx.service<SecondService>(), &second);
    EXPECT_EQ(*events, QStringList({"first+", "second+"}));
    // Made objects keep their definition; a fake is provided only before first use.
    EXPECT_THROW(ctx.define<FirstService>({}), std::logic_error);
    EXPECT_THROW(ctx.provide(std::make_unique<Journal>()), std::logic_error);
    ctx.shutDown();
    // Newest first, each still able to reach the older ones while it goes.
    EXPECT_EQ(*events, QStringList({"first+", "second+", "second-", "first-"}));
    EXPECT_EQ(ctx.findService<Journal>(), nullptr);
    EXPECT_TRUE(ctx.isShutDown());
    EXPECT_THROW(ctx.service<FirstService>(), std::logic_error);
}

TEST(EngineContextTest, AProvidedFakeWinsOverTheDefinitionAndADefinitionMayBeReplaced)
{
    QTemporaryDir dir;
    Journal outside; // outlives the engine, whose services write to it when they go
    EngineContext ctx("fakes", AppPaths::under(dir.path()));
    defineBoth(ctx);
    ctx.define<FirstService>(
        [&outside](EngineContext&) { return std::make_unique<FirstService>(outside); });
    ctx.provide(std::make_unique<Journal>());
    EXPECT_EQ(&ctx.service<SecondService>().first.journal, &outside);
    EXPECT_TRUE(ctx.isDefined<SecondService>());
    EXPECT_FALSE(ctx.isDefined<Journal>());
}

TEST(EngineContextTest, ADefinitionThatNeedsItselfFailsInsteadOfRecursing)
{
    struct Loop {
        explicit Loop(Loop*) {}
    };
    QTemporaryDir dir;
    EngineContext ctx("cycle", AppPaths::under(dir.path()));
    ctx.define<Loop>([](EngineContext& c) { return std::make_unique<Loop>(&c.service<Loop>()); });
    EXPECT_THROW(ctx.service<Loop>(), std::logic_error);
    // Nothing half-made stays behind, and the engine still makes other services.
    EXPECT_EQ(ctx.findService<Loop>(), nullptr);
    ctx.define<Loop>([](EngineContext&) { return std::make_unique<Loop>(nullptr); });
    EXPECT_NE(&ctx.service<Loop>(), nullptr);
}

TEST(EngineContextTest, TwoEnginesHaveTheirOwnServicesAndWidgetsFindTheirEngine)
{
    QTemporaryDir dir;
    const AppPaths paths = AppPaths::under(dir.path());
    EngineContext one("one", paths);
    EngineContext two("two", paths);
    EXPECT_NE(&one.service<JournalHolder>(), &two.service<JournalHolder>());
    EXPECT_NE(&one.channels(), &two.channels());

    QWidget viewOne;
    QWidget viewTwo;
    one.attachView(&viewOne);
    two.attachView(&viewTwo);
    auto* deep = new QLabel("x", new QWidget(&viewTwo));
    EXPECT_EQ(EngineContext::of(deep), &two);
    EXPECT_EQ(EngineContext::of(&viewOne), &one);
    QWidget stray;
    EXPECT_EQ(EngineContext::of(&stray), nullptr);

    two.shutDown();
    EXPECT_EQ(EngineContext::of(deep), nullptr);

    // Both engines use one preferences file, as two windows of one program do.
    one.preferences().setBool("tv_flag", true);
    EngineContext three("three", paths);
    EXPECT_EQ(three.preferences().getBool("tv_flag"), true);
}

} // namespace
} // namespace tavora
