/*
 * Checks that the typesetter becomes ready and that constants and tables are read from the Latin
 * Modern Math font. One typesetter serves the whole suite, created before its first test and
 * deleted after its last. The test also opens the font by a fixed system path, so that file must
 * be installed.
 */
#include "src/shared/widgets/math/math_font.h"
#include "src/shared/widgets/math/math_parser.h"
#include "src/shared/widgets/math/math_typesetter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tavora::math {
namespace {

class MathTypesetterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { typesetter = new MathTypesetter(); }
    static void TearDownTestSuite()
    {
        delete typesetter;
        typesetter = nullptr;
    }

    static MathBox box(const QString& latex, bool display = false, qreal size = 20)
    {
        QString error;
        auto result = typesetter->typeset(latex, size, display, &error);
        // A failure is recorded with the LaTeX and the error text; the default box returned then
        // lets the test go on without touching an empty optional.
        EXPECT_TRUE(result.has_value()) << latex.toStdString() << ": " << error.toStdString();
        return result.value_or(MathBox());
    }
    static qreal height(const MathBox& b) { return b.ascent() + b.descent(); }

    static MathTypesetter* typesetter;
};

MathTypesetter* MathTypesetterTest::typesetter = nullptr;

TEST_F(MathTypesetterTest, FontAndTableLoad)
{
    ASSERT_TRUE(typesetter->isReady());
    detail::MathFont font(QStringLiteral("/usr/share/texmf/fonts/opentype/public/lm-math/latinmodern-math.otf"));
    ASSERT_TRUE(font.isValid());
    // Known values of the font's constants.
    EXPECT_EQ(font.constant(detail::MathConstant::ScriptPercentScaleDown), 70);
    EXPECT_EQ(font.constant(detail::MathConstant::ScriptScriptPercentScaleDown), 50);
    EXPECT_EQ(font.constant(detail::MathConstant::AxisHeight), 250);
    EXPECT_EQ(font.constant(detail::MathConstant::FractionRuleThickness), 40);
    EXPECT_EQ(font.constant(detail::MathConstant::RadicalDegreeBottomRaisePercent), 60);
    // A lower bound shows that the tables were filled without tying the test to their exact size.
    EXPECT_GT(font.table().vertical.size(), 10);
    EXPECT_GT(font.table().italics.size(), 10);
}

}   // namespace
}   // namespace tavora::math
