#include "src/core/engine_context.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tavora {
namespace {

// Records construction and destruction order across services of one engine.
struct Journal {
    QStringList events;
};

struct FirstService {
    explicit FirstService(EngineContext& ctx) : journal(*ctx.findService<Journal>())
    {
        journal.events.append("first+");
    }
    ~FirstService() { journal.events.append("first-"); }
    Journal& journal;
};

struct SecondService {
    explicit SecondService(EngineContext& ctx)
        : journal(*ctx.findService<Journal>()), first(ctx.service<FirstService>())
    {
        journal.events.append("second+");
    }
    ~SecondService() { journal.events.append("second-"); }
    Journal& journal;
    FirstService& first;
};

struct JournalHolder {
    explicit JournalHolder(EngineContext&) {}
};

TEST(EngineContextTest, CreatesServicesOnFirstUseAndDestroysThemInReverse)
{
    QTemporaryDir dir;
    EngineContext ctx("test", AppPaths::under(dir.path()));
    auto& journal = ctx.provide(std::make_unique<Journal>());
    EXPECT_EQ(ctx.findService<SecondService>(), nullptr);
    auto& second = ctx.service<SecondService>();
    EXPECT_EQ(&second.first, &ctx.service<FirstService>());
    EXPECT_EQ(&ctx.service<SecondService>(), &second);
    EXPECT_EQ(journal.events, QStringList({"first+", "second+"}));
    ctx.shutDown();
    EXPECT_EQ(ctx.findService<Journal>(), nullptr);
    EXPECT_TRUE(ctx.isShutDown());
    EXPECT_THROW(ctx.service<FirstService>(), std::logic_error);
}

TEST(EngineContextTest, ShutDownOrderIsNewestFirst)
{
    QTemporaryDir dir;
    auto journal = std::make_shared<QStringList>();
    struct A {
        explicit A(EngineContext& c) : j(*c.findService<std::shared_ptr<QStringList>>()) {}
        ~A() { j->append("A"); }
        std::shared_ptr<QStringList>& j;
    };
    struct B {
        explicit B(EngineContext& c) : j(*c.findService<std::shared_ptr<QStringList>>())
        {
            c.service<A>();
        }
        ~B() { j->append("B"); }
        std::shared_ptr<QStringList>& j;
    };
    EngineContext ctx("order", AppPaths::under(dir.path()));
    ctx.provide(std::make_unique<std::shared_ptr<QStringList>>(journal));
    ctx.service<B>(); // makes A inside B's constructor, so A is registered first
    ctx.shutDown();
    EXPECT_EQ(*journal, QStringList({"B", "A"}));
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
