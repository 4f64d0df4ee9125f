#include "src/shared/l10n_ext.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_ja.h"
#include "l10n/app_localizations_scope.h"
#include "src/core/engine_context.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

bool isEnglish(const std::shared_ptr<const AppLocalizations>& l10n)
{
    return dynamic_cast<const AppLocalizationsEn*>(l10n.get()) != nullptr;
}

TEST(L10nExtTest, EnglishWhereNoWindowHoldsTexts)
{
    QTemporaryDir dir;
    EngineContext engine("window", AppPaths::under(dir.path()));
    QWidget view;
    auto* child = new QWidget(&view);
    QWidget loose;

    EXPECT_TRUE(isEnglish(l10n(nullptr)));
    EXPECT_TRUE(isEnglish(l10n(&loose)));
    EXPECT_EQ(l10n(&loose)->cancel(), QString("Cancel"));

    engine.attachView(&view);
    EXPECT_TRUE(isEnglish(l10n(child)));

    engine.service<AppLocalizationsScope>().setLocale(AppLocale("zh"));
    EXPECT_TRUE(isEnglish(l10n(child)));
}

TEST(L10nExtTest, TheWindowsLanguageWhereItHoldsOne)
{
    QTemporaryDir dir;
    EngineContext engine("window", AppPaths::under(dir.path()));
    QWidget view;
    auto* child = new QWidget(&view);
    engine.attachView(&view);
    engine.service<AppLocalizationsScope>().setLocale(AppLocale("ja", "JP"));

    const auto texts = l10n(child);
    EXPECT_NE(dynamic_cast<const AppLocalizationsJa*>(texts.get()), nullptr);
    EXPECT_EQ(texts, engine.service<AppLocalizationsScope>().localizations());
}

} // namespace
} // namespace tavora
