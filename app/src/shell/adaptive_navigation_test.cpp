/*
 * Exercises the toggle button, the overlay and the sheet together through real widgets, using
 * clicks and key presses. The first three cases follow the open state, with and without an overlay
 * above the button, and check that the icon stays in step. The last one puts the overlay under a
 * view attached to an engine and counts what arrives on the window channel.
 */
#include "src/shell/adaptive_navigation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "src/core/engine_context.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

TEST(AdaptiveNavigation, ToggleWithoutOverlayTakesNoSpaceAndDoesNothing)
{
    QWidget page;
    auto* toggle = new AdaptiveNavToggleButton(Qt::black, &page);
    page.show();
    EXPECT_EQ(toggle->size(), QSize(0, 0));
    EXPECT_FALSE(toggle->isEnabled());
    // A disabled button ignores click(), so nothing is emitted.
    toggle->click();
    EXPECT_EQ(AdaptiveNavigationOverlay::maybeOf(toggle), nullptr);
}

TEST(AdaptiveNavigation, ToggleOpensAndClosesThePanelAndChoosingADestinationClosesIt)
{
    std::vector<int> chosen;
    auto* content = new QWidget;
    auto* bar = new QHBoxLayout(content);
    auto* toggle = new AdaptiveNavToggleButton(Qt::black);
    // At this point the bar is under no overlay, so the button attaches as empty. It finds the
    // overlay when it is shown, which is why its width is checked only after show().
    bar->addWidget(toggle);
    AdaptiveNavigationOverlay overlay(
        1, false, [&](int index) { chosen.push_back(index); }, content);
    overlay.resize(800, 600);
    overlay.show();
    ASSERT_GT(toggle->width(), 0);
    EXPECT_EQ(toggle->iconName(), QStringLiteral("menu"));
    EXPECT_FALSE(toggle->toolTip().isEmpty());

    toggle->click();
    ASSERT_TRUE(overlay.isExpanded());
    ASSERT_NE(overlay.sheet(), nullptr);
    EXPECT_EQ(toggle->iconName(), QStringLiteral("close"));
    EXPECT_EQ(overlay.sheet()->pos(), QPoint(24, 56));
    EXPECT_EQ(overlay.sheet()->width(), 260);
    const auto rows = overlay.sheet()->rows();
    ASSERT_EQ(rows.size(), 5);
    QStringList labels;
    for (auto* row : rows)
        labels << row->text();
    EXPECT_EQ(labels, (QStringList{"Home", "Folders", "Search", "Profile", "New Window"}));

    toggle->click();
    EXPECT_FALSE(overlay.isExpanded());
    EXPECT_EQ(toggle->iconName(), QStringLiteral("menu"));

    toggle->click();
    // Row 2 is Search, and its position is the index the callback receives.
    overlay.sheet()->rows().at(2)->click();
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_FALSE(overlay.isExpanded());
}

TEST(AdaptiveNavigation, EscapeClosesThePanelWhereverTheFocusIs)
{
    auto* content = new QWidget;
    auto* bar = new QHBoxLayout(content);
    auto* toggle = new AdaptiveNavToggleButton(Qt::black);
    auto* field = new QLineEdit;
    bar->addWidget(toggle);
    bar->addWidget(field);
    AdaptiveNavigationOverlay overlay(
        0, false, [](int) {}, content);
    overlay.resize(800, 600);
    overlay.show();
    // A window shortcut fires only in the active window, so the test must wait for activation
    // before sending Escape.
    QApplication::setActiveWindow(&overlay);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&overlay));

    toggle->click();
    ASSERT_TRUE(overlay.isExpanded());
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(overlay.isExpanded());
    EXPECT_EQ(toggle->iconName(), QStringLiteral("menu"));

    // Closed, Escape is the page's again: it does not open the panel.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(overlay.isExpanded());
}

TEST(AdaptiveNavigation, NewWindowRowAsksTheProgramAndLeavesThePanelOpen)
{
    QTemporaryDir dir;
    EngineContext engine(QStringLiteral("main"), AppPaths::under(dir.path()));
    QWidget view;
    // The row looks for its engine from its own place in the widget tree, so the overlay is
    // created as a child of this view.
    engine.attachView(&view);
    auto* overlay = new AdaptiveNavigationOverlay(0, true, {}, new QWidget, &view);
    overlay->setExpanded(true);

    // An extra window's engine has no handler: nothing happens and nothing is thrown.
    overlay->sheet()->rows().at(4)->click();
    test::drainEvents();

    int requests = 0;
    engine.channels().setHandler(
        QStringLiteral("tavora/window"), [&](const MethodCall& call, MethodReply reply) {
            if (call.method == u"openNewWindow")
                ++requests;
            // Even a refused request must stay silent: the error ends in openNewWindow and does
            // not reach the row.
            reply(MethodResult::error(QStringLiteral("window_failed"), QStringLiteral("no")));
        });
    overlay->sheet()->rows().at(4)->click();
    test::drainEvents();
    EXPECT_EQ(requests, 1);
    // Unlike a destination, this row leaves the panel open, even with an empty selection callback.
    EXPECT_TRUE(overlay->isExpanded());
}

} // namespace
} // namespace tavora
