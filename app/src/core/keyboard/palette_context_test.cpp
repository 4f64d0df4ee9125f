#include "src/core/keyboard/palette_context.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/engine_context.h"

namespace tavora {
namespace {

QList<PaletteCommand> one(const char* title)
{
    PaletteCommand c;
    c.title = QString::fromUtf8(title);
    return {c};
}

TEST(PaletteContext, LastRegistrationWinsAndOnlyItsOwnerClearsIt)
{
    QTemporaryDir dir;
    EngineContext engine("test", AppPaths::under(dir.path()));
    auto& service = engine.service<PaletteContextService>();
    EXPECT_TRUE(service.current().isEmpty());
    EXPECT_EQ(service.title(), std::nullopt);

    QObject first;
    QObject second;
    service.registerScreen(
        &first, [] { return QString("Folder A"); }, [] { return one("a"); });
    service.registerScreen(
        &second, [] { return QString("Set B"); }, [] { return one("b"); });
    EXPECT_EQ(service.current().at(0).title, "b");
    EXPECT_EQ(service.title(), "Set B");

    service.unregisterScreen(&first);
    EXPECT_EQ(service.title(), "Set B");
    service.unregisterScreen(&second);
    EXPECT_TRUE(service.current().isEmpty());
    EXPECT_EQ(service.title(), std::nullopt);
}

TEST(PaletteContext, ThrowingBuildersGiveNothing)
{
    QTemporaryDir dir;
    EngineContext engine("test", AppPaths::under(dir.path()));
    auto& service = engine.service<PaletteContextService>();
    QObject owner;
    service.registerScreen(
        &owner, []() -> QString { throw std::runtime_error("gone"); },
        []() -> QList<PaletteCommand> { throw std::runtime_error("gone"); });
    EXPECT_TRUE(service.current().isEmpty());
    EXPECT_EQ(service.title(), std::nullopt);
}

} // namespace
} // namespace tavora
