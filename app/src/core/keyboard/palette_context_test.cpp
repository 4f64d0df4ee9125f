/*
 * Checks the screen registration slot and the arranging of groups and commands. The service tests
 * take PaletteContextService from an engine built on a temporary directory and use plain QObjects
 * as owners, as only their addresses matter. The arranging test needs no engine: it feeds a
 * deliberately shuffled list to arrangePaletteCommands and compares titles.
 */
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
    // The directory is declared before the engine, so it is removed only after the engine that
    // uses it has been destroyed.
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

    // The first owner was already replaced, so its late call must leave the second registration in
    // place.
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
    // A throwing builder must look just like an empty slot to the caller, although the owner is
    // still registered.
    EXPECT_TRUE(service.current().isEmpty());
    EXPECT_EQ(service.title(), std::nullopt);
}

TEST(PaletteGroups, GroupsAndCommandsTakeTheirPlacesByPriority)
{
    const auto command = [](const char* title, const char* group, int priority) {
        PaletteCommand c;
        c.title = QString::fromUtf8(title);
        c.group = QString::fromUtf8(group);
        c.priority = priority;
        return c;
    };
    // The star marks commands that are not primary, which tells a flat copy, "Open folder: A*",
    // from the original inside the group.
    const auto titles = [](const QList<PaletteCommand>& list) {
        QStringList out;
        for (const PaletteCommand& c : list)
            out << c.title + (c.primary ? "" : "*");
        return out;
    };
    // Only "open" sets a flat priority: the group itself sorts at 200 and its copies at 700.
    // "Twice" would come ahead of "Create" with its 50 if the second registration counted.
    const QList<PaletteGroup> groups{
        {"open", "Open", "open_in_new", {"go to"}, 200, 700},
        {"create", "Create", "add", {"new"}, 100, std::nullopt},
        {"create", "Twice", "add", {}, 50, std::nullopt}, // the first registration wins
        {"empty", "Empty", "", {}, 300, std::nullopt},
    };
    // It is given first and expected last, so its place can only come from the default priority of
    // 100000.
    PaletteCommand last;
    last.title = "Sign out"; // no priority: after everything else
    const QList<PaletteCommand> commands{
        last,
        command("Open set: B", "open", 110),
        command("Create folder", "create", 300),
        command("Focus", "", 810),
        command("Open folder: A", "open", 100),
        command("Create set", "create", 100),
        command("Open set: C", "open", 110), // same priority: kept in the order given
        command("Lost", "nowhere", 150),     // an unknown group: the top level
    };
    PaletteCommand screen;
    screen.title = "Rename folder";
    // By priority the top level runs Create 100, Lost 150, Open 200, Empty 300, the three copies
    // 700, Focus 810, Sign out 100000. "Rename folder" has the same default priority as "Sign out"
    // but leads, because leading commands are not sorted.
    const auto top = arrangePaletteCommands(groups, commands, {screen});
    EXPECT_EQ(titles(top),
              (QStringList{"Rename folder", "Create", "Lost", "Open", "Empty", "Open folder: A*",
                           "Open set: B*", "Open set: C*", "Focus", "Sign out"}));
    // Index 0 is the leading command, so "Create" sits at 1 and "Open" at 3. Its children were
    // given in the opposite order and are sorted by 100 and 300.
    EXPECT_EQ(titles(*top.at(1).children), (QStringList{"Create set", "Create folder"}));
    // No stars here: making the copies must leave the group's own commands primary.
    EXPECT_EQ(titles(*top.at(3).children),
              (QStringList{"Open folder: A", "Open set: B", "Open set: C"}));
    EXPECT_EQ(top.at(1).keywords, QStringList{"new"});
    EXPECT_EQ(top.at(1).icon, "add");
    // Stops the test before the next line would dereference a missing list.
    ASSERT_TRUE(top.at(4).hasChildren());
    EXPECT_TRUE(top.at(4).children->isEmpty());
}

} // namespace
} // namespace tavora
