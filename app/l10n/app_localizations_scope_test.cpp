/*
 * Checks a scope alone first, by its locale, its texts and a count of changed() signals, then
 * inside two engine contexts, where widgets look up the texts of their own window. Language
 * objects are told apart by class, not by what they say.
 */
#include "l10n/app_localizations_scope.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_fr.h"
#include "src/core/engine_context.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

// True when the object's dynamic type is T; a null pointer gives false, so a scope without texts
// fails the check instead of crashing.
template <typename T>
bool is(const std::shared_ptr<const AppLocalizations>& l10n)
{
    return dynamic_cast<const T*>(l10n.get()) != nullptr;
}

TEST(AppLocalizationsScopeTest, StartsWithoutLocaleOrTexts)
{
    AppLocalizationsScope scope;
    EXPECT_FALSE(scope.locale().has_value());
    EXPECT_EQ(scope.localizations(), nullptr);
}

TEST(AppLocalizationsScopeTest, LoadsOnlyWhenTheLocaleChanges)
{
    AppLocalizationsScope scope;
    QSignalSpy changed(&scope, &AppLocalizationsScope::changed);

    scope.setLocale(AppLocale("de", "AT"));
    EXPECT_TRUE(is<AppLocalizationsDe>(scope.localizations()));
    EXPECT_EQ(scope.locale(), AppLocale("de", "AT"));
    EXPECT_EQ(changed.count(), 1);

    // Holding the old object keeps its address taken, so equal pointers below prove that nothing
    // was loaded again.
    const auto loaded = scope.localizations();
    scope.setLocale(AppLocale("de", "AT"));
    EXPECT_EQ(scope.localizations(), loaded);
    EXPECT_EQ(changed.count(), 1);

    scope.setLocale(AppLocale("fr"));
    EXPECT_TRUE(is<AppLocalizationsFr>(scope.localizations()));
    EXPECT_EQ(changed.count(), 2);
}

TEST(AppLocalizationsScopeTest, UnsupportedLocaleLeavesNoTexts)
{
    AppLocalizationsScope scope;
    scope.setLocale(AppLocale("de"));
    // The spy starts after the first setLocale(), so it counts the switch to "zh" alone.
    QSignalSpy changed(&scope, &AppLocalizationsScope::changed);
    scope.setLocale(AppLocale("zh"));
    EXPECT_EQ(scope.localizations(), nullptr);
    EXPECT_EQ(scope.locale(), AppLocale("zh"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(AppLocalizationsScopeTest, WidgetsFindTheirOwnWindowsTexts)
{
    // Declared before the contexts, so the folder is removed only after both are destroyed.
    QTemporaryDir dir;
    EngineContext first("first", AppPaths::under(dir.filePath("first")));
    EngineContext second("second", AppPaths::under(dir.filePath("second")));
    QWidget firstView;
    QWidget secondView;
    // Two levels below the view, so the lookup has to climb past a plain parent widget.
    auto* inner = new QWidget(new QWidget(&firstView));
    first.attachView(&firstView);
    second.attachView(&secondView);

    // No scope yet in the engine, and no engine at all.
    QWidget loose;
    EXPECT_EQ(AppLocalizations::of(inner), nullptr);
    EXPECT_EQ(AppLocalizations::of(&loose), nullptr);
    EXPECT_EQ(AppLocalizations::of(nullptr), nullptr);

    first.service<AppLocalizationsScope>().setLocale(AppLocale("fr", "CA"));
    second.service<AppLocalizationsScope>().setLocale(AppLocale("en"));
    EXPECT_TRUE(is<AppLocalizationsFr>(AppLocalizations::of(inner)));
    EXPECT_TRUE(is<AppLocalizationsFr>(AppLocalizations::of(&firstView)));
    EXPECT_TRUE(is<AppLocalizationsEn>(AppLocalizations::of(&secondView)));
    EXPECT_EQ(AppLocalizations::of(&loose), nullptr);

    // The widgets outlive the shutdown, and a lookup from them then gives null again.
    first.shutDown();
    EXPECT_EQ(AppLocalizations::of(inner), nullptr);
}

} // namespace
} // namespace tavora
