#include "src/shared/l10n_ext.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_ja.h"
#include "l10n/app_localizations_scope.h"
#include "src/core/engine_context.h"
#include "src/shared/widgets/dialogs.h"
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

TEST(L10nExtTest, DialogsSpeakTheLanguageOfTheViewThatOpenedThem)
{
    // As the program lays windows out: the App view inside a top-level window, which is where
    // dialogs and sheets lie.
    QTemporaryDir dir;
    EngineContext engine("window", AppPaths::under(dir.path()));
    QWidget window;
    auto* view = new QWidget(&window);
    auto* page = new QWidget(view);
    engine.attachView(view);
    engine.service<AppLocalizationsScope>().setLocale(AppLocale("de"));

    auto* dialog = new DialogCard(page, QStringLiteral("Title"), QString());
    ASSERT_EQ(dialog->parentWidget(), &window);
    EXPECT_NE(dynamic_cast<const AppLocalizationsDe*>(l10n(dialog->card()).get()), nullptr);
    // A dialog opened from inside another follows it to the same view.
    auto* inner = new DialogCard(dialog->card(), QStringLiteral("Inner"), QString());
    EXPECT_NE(dynamic_cast<const AppLocalizationsDe*>(l10n(inner).get()), nullptr);

    openConfirm(page, {.title = QStringLiteral("Sure?")});
    QStringList buttons;
    for (auto* button : window.findChild<DialogCard*>(QStringLiteral("confirmDialog"))
                            ->card()
                            ->findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{AppLocalizationsDe().cancel(), QStringLiteral("OK")}));
}

} // namespace
} // namespace tavora
