#include "src/shared/services/design_preference_service.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/preferences.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

TEST(DesignPreferenceServiceTest, BackdropIdIsStoredUnderItsKeyForEveryWindow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    Preferences first(file);
    Preferences second(file);
    DesignPreferenceService window1(first);
    DesignPreferenceService window2(second);

    EXPECT_EQ(test::await(window1.loadBackdropId()), std::nullopt);

    test::await(window1.saveBackdropId("mirel_pure"));
    EXPECT_EQ(first.getString("home_design_backdrop"), "mirel_pure");
    EXPECT_EQ(test::await(window2.loadBackdropId()), "mirel_pure");

    test::await(window2.saveBackdropId("mirel_minimal"));
    EXPECT_EQ(test::await(window1.loadBackdropId()), "mirel_minimal");
}

} // namespace
} // namespace tavora
