#include "src/features/notes/math/math_font.h"
#include "src/features/notes/math/math_parser.h"
#include "src/features/notes/math/math_typesetter.h"
#include "src/shared/widgets/seeded_random.h"

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tavora::notes::math {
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
        EXPECT_TRUE(result.has_value()) << latex.toStdString() << ": " << error.toStdString();
        return result.value_or(MathBox());
    }
    static qreal height(const MathBox& b) { return b.ascent() + b.descent(); }
    // The leftmost and rightmost ink columns above `above` pixels over the baseline, drawn at
    // 2 px margin; nullopt when there is none.
    static std::optional<std::pair<int, int>> inkSpanAbove(const MathBox& b, qreal above)
    {
        QImage image(int(std::ceil(b.width())) + 4, int(std::ceil(height(b))) + 4, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            b.draw(painter, QPointF(2, 2 + b.ascent()), Qt::black);
        }
        std::optional<std::pair<int, int>> span;
        const int lastRow = int(2 + b.ascent() - above);
        for (int y = 0; y < lastRow && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != Qt::white)
                    span = span ? std::pair(std::min(span->first, x), std::max(span->second, x)) : std::pair(x, x);
        return span;
    }
    // How many pixel rows of the drawn box have ink.
    static int inkRows(const MathBox& b)
    {
        QImage image(int(std::ceil(b.width())) + 4, int(std::ceil(height(b))) + 4, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            b.draw(painter, QPointF(2, 2 + b.ascent()), Qt::black);
        }
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = image.pixelColor(x, y) != Qt::white;
            rows += ink ? 1 : 0;
        }
        return rows;
    }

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
    EXPECT_GT(font.table().vertical.size(), 10);
    EXPECT_GT(font.table().italics.size(), 10);
    // Without a file path the font is looked up by family in the font database.
    detail::MathFont byFamily{QString()};
    EXPECT_TRUE(byFamily.isValid());
    EXPECT_EQ(byFamily.constant(detail::MathConstant::AxisHeight), 250);
    // Script-style alternates from the font's GSUB "ssty" feature.
    const quint32 x = font.glyphFor(0x1D465);
    ASSERT_NE(x, 0u);
    EXPECT_NE(font.scriptVariant(x, 1), x);
    EXPECT_NE(font.scriptVariant(x, 2), font.scriptVariant(x, 1));
    EXPECT_EQ(font.scriptVariant(0, 1), 0u);
    // Unreadable GSUB bytes give no alternates rather than a crash.
    QRawFont raw(QStringLiteral("/usr/share/texmf/fonts/opentype/public/lm-math/latinmodern-math.otf"), 20);
    const QByteArray gsub = raw.fontTable("GSUB");
    EXPECT_FALSE(detail::readScriptAlternates(gsub).isEmpty());
    for (const qsizetype length : {qsizetype(0), qsizetype(7), gsub.size() / 3, gsub.size() - 2})
        EXPECT_TRUE(detail::readScriptAlternates(gsub.left(length)).isEmpty()) << length;
}


TEST_F(MathTypesetterTest, MathTableParserStopsAtTruncatedBytes)
{
    QRawFont raw(QStringLiteral("/usr/share/texmf/fonts/opentype/public/lm-math/latinmodern-math.otf"), 20);
    const QByteArray bytes = raw.fontTable("MATH");
    ASSERT_GT(bytes.size(), 1000);
    detail::MathTable whole;
    EXPECT_TRUE(whole.parse(bytes));
    for (const qsizetype length : {qsizetype(0), qsizetype(3), qsizetype(9), qsizetype(100), bytes.size() / 2,
                                   bytes.size() - 1}) {
        detail::MathTable table;
        EXPECT_FALSE(table.parse(bytes.left(length))) << length;
    }
}

TEST_F(MathTypesetterTest, FractionStacksAroundTheAxis)
{
    const MathBox numerator = box(QStringLiteral("a"));
    const MathBox fraction = box(QStringLiteral("\\frac{a}{b}"));
    EXPECT_GT(height(fraction), 2 * height(numerator));
    EXPECT_GT(fraction.ascent(), numerator.ascent());
    EXPECT_GT(fraction.descent(), numerator.descent());
    // One bar, as wide as the wider part, above the baseline (on the math axis).
    const auto rules = fraction.rules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_LT(rules[0].bottom(), 0);
    EXPECT_NEAR(-rules[0].center().y(), 250.0 / 1000 * 20, 0.01);
    // Display fractions are larger; \dfrac forces it, \tfrac undoes it; \binom has no bar.
    EXPECT_GT(height(box(QStringLiteral("\\frac{a}{b}"), true)), height(fraction));
    EXPECT_NEAR(height(box(QStringLiteral("\\dfrac{a}{b}"))), height(box(QStringLiteral("\\frac{a}{b}"), true)), 0.01);
    EXPECT_NEAR(height(box(QStringLiteral("\\tfrac{a}{b}"), true)), height(fraction), 0.01);
    EXPECT_TRUE(box(QStringLiteral("\\binom{n}{k}")).rules().empty());
    // A numerator of its own is set smaller than at the top level.
    EXPECT_LT(box(QStringLiteral("\\frac{x}{1}")).width(), box(QStringLiteral("\\frac{x}{1}"), true).width());
}

TEST_F(MathTypesetterTest, ScriptsAreRaisedLoweredAndSmaller)
{
    const MathBox base = box(QStringLiteral("x"));
    const MathBox sup = box(QStringLiteral("x^2"));
    const MathBox sub = box(QStringLiteral("x_2"));
    const MathBox both = box(QStringLiteral("x_2^2"));
    EXPECT_GT(sup.ascent(), base.ascent());
    EXPECT_GT(sub.descent(), base.descent());
    EXPECT_LE(sub.ascent(), base.ascent() + 0.01);
    EXPECT_GE(both.ascent(), sup.ascent() - 0.01);
    EXPECT_GE(both.descent(), sub.descent() - 0.01);
    // The script is smaller than the same digit at full size.
    EXPECT_LT(sup.width() - base.width(), box(QStringLiteral("2")).width());
    // A script of a script is smaller again.
    EXPECT_LT(box(QStringLiteral("x^{2^{2}}")).width() - sup.width(), sup.width() - base.width());
    // Primes come before a following superscript; two of them are wider than one.
    EXPECT_GT(box(QStringLiteral("f''")).width(), box(QStringLiteral("f'")).width());
    EXPECT_GT(box(QStringLiteral("f'^2")).width(), box(QStringLiteral("f'")).width());
}

TEST_F(MathTypesetterTest, DelimitersGrowWithTheirContent)
{
    const MathBox small = box(QStringLiteral("\\left( x \\right)"));
    const MathBox tall = box(QStringLiteral("\\left( \\frac{\\frac{a}{b}}{\\frac{c}{d}} \\right)"));
    const MathBox taller = box(QStringLiteral("\\left( \\begin{matrix} a \\\\ b \\\\ c \\\\ d \\\\ e \\\\ f \\\\ g \\end{matrix} \\right)"));
    const MathBox bare = box(QStringLiteral("\\frac{\\frac{a}{b}}{\\frac{c}{d}}"));
    EXPECT_GT(height(tall), height(small) * 1.5);
    // The parentheses reach about as far as the content (TeX lets them fall short by a little).
    EXPECT_GT(height(tall), height(bare) * 0.9);
    // Past the largest single glyph the delimiter is assembled from parts and still covers it.
    EXPECT_GT(height(taller), 7 * 20 * 0.9);
    for (const char* source : {"\\left[ x \\right]", "\\left\\{ x \\right\\}", "\\left| x \\right|",
                               "\\left\\| x \\right\\|", "\\left\\langle x \\right\\rangle", "\\left. x \\right|"})
        box(QString::fromLatin1(source));
    // \big and its larger steps.
    qreal previous = 0;
    for (const char* source : {"(", "\\big(", "\\Big(", "\\bigg(", "\\Bigg("}) {
        const qreal h = height(box(QString::fromLatin1(source)));
        EXPECT_GT(h, previous) << source;
        previous = h;
    }
    // A null delimiter still takes a little room.
    EXPECT_GT(box(QStringLiteral("\\left. x \\right.")).width(), box(QStringLiteral("x")).width());
}

TEST_F(MathTypesetterTest, BigOperatorsUseLimitsInDisplayAndScriptsInline)
{
    const MathBox inlineSum = box(QStringLiteral("\\sum_{i=1}^{n} i"));
    const MathBox displaySum = box(QStringLiteral("\\sum_{i=1}^{n} i"), true);
    EXPECT_GT(height(displaySum), height(inlineSum));
    EXPECT_GT(height(box(QStringLiteral("\\sum"), true)), height(box(QStringLiteral("\\sum"))));
    // Limits stack: the display operator with limits is narrower than the same with scripts beside.
    EXPECT_LT(box(QStringLiteral("\\sum_{i=1}^{n}"), true).width(),
              box(QStringLiteral("\\sum\\nolimits_{i=1}^{n}"), true).width());
    EXPECT_GT(box(QStringLiteral("\\sum_{i=1}^{n}"), true).ascent(), box(QStringLiteral("\\sum"), true).ascent());
    // Integrals keep their scripts beside them even in display style.
    EXPECT_GT(box(QStringLiteral("\\int_0^1"), true).width(), box(QStringLiteral("\\int"), true).width() * 1.2);
    // \lim is upright text with limits below in display style.
    EXPECT_GT(box(QStringLiteral("\\lim_{x \\to 0}"), true).descent(), box(QStringLiteral("\\lim_{x \\to 0}")).descent());
}

TEST_F(MathTypesetterTest, MatrixRowsAndColumns)
{
    const MathBox twoByTwo = box(QStringLiteral("\\begin{matrix} a & b \\\\ c & d \\end{matrix}"));
    const MathBox threeByThree = box(QStringLiteral("\\begin{matrix} a & b & c \\\\ d & e & f \\\\ g & h & i \\end{matrix}"));
    const MathBox oneRow = box(QStringLiteral("\\begin{matrix} a & b \\end{matrix}"));
    EXPECT_GT(height(twoByTwo), height(oneRow) * 1.5);
    EXPECT_GT(height(threeByThree), height(twoByTwo) * 1.3);
    EXPECT_GT(threeByThree.width(), twoByTwo.width() * 1.3);
    // Centred on the math axis.
    EXPECT_NEAR((twoByTwo.ascent() - twoByTwo.descent()) / 2, 250.0 / 1000 * 20, 0.01);
    // Fenced variants add their delimiters.
    for (const char* env : {"pmatrix", "bmatrix", "vmatrix", "Bmatrix", "Vmatrix"}) {
        const QString source = QStringLiteral("\\begin{%1} a & b \\\\ c & d \\end{%1}").arg(QLatin1String(env));
        EXPECT_GT(box(source).width(), twoByTwo.width()) << env;
    }
    // A small matrix is smaller in both directions.
    const MathBox small = box(QStringLiteral("\\begin{smallmatrix} a & b \\\\ c & d \\end{smallmatrix}"));
    EXPECT_LT(small.width(), twoByTwo.width() * 0.8);
    EXPECT_LT(height(small), height(twoByTwo) * 0.9);
    // A trailing row break makes no empty row.
    EXPECT_NEAR(height(box(QStringLiteral("\\begin{matrix} a & b \\\\ c & d \\\\ \\end{matrix}"))), height(twoByTwo), 0.01);
    // Cases: a brace on the left only.
    EXPECT_GT(box(QStringLiteral("\\begin{cases} x & y \\\\ z & w \\end{cases}")).width(), twoByTwo.width());
}

TEST_F(MathTypesetterTest, AlignedRowsMeetAtTheirRelations)
{
    // A pair of columns joins as one formula: the relation keeps its spaces.
    EXPECT_NEAR(box(QStringLiteral("\\begin{aligned} x &= 1 \\end{aligned}")).width(),
                box(QStringLiteral("x = 1")).width(), 0.01);
    // The left column is set flush right, so the longest left side sets the width.
    EXPECT_NEAR(box(QStringLiteral("\\begin{aligned} a &= b \\\\ aaaa &= b \\end{aligned}")).width(),
                box(QStringLiteral("aaaa = b")).width(), 0.01);
    // Cells are in display style, rows a little apart.
    const MathBox aligned = box(QStringLiteral("\\begin{aligned} s &= \\sum_{i=1}^{n} i \\end{aligned}"));
    EXPECT_NEAR(height(aligned), height(box(QStringLiteral("s = \\sum_{i=1}^{n} i"), true)), 0.01);
    EXPECT_GT(height(box(QStringLiteral("\\begin{gathered} a \\\\ b \\end{gathered}"))),
              height(box(QStringLiteral("\\begin{matrix} a \\\\ b \\end{matrix}"))));
    // A second pair stands a quad away from the first.
    EXPECT_NEAR(box(QStringLiteral("\\begin{aligned} a &= b & c &= d \\end{aligned}")).width(),
                box(QStringLiteral("a = b \\quad c = d")).width(), 0.01);
}

TEST_F(MathTypesetterTest, ArrayRulesFollowTheColumnSpecAndHlines)
{
    const MathBox table = box(QStringLiteral("\\begin{array}{|c|c|c|} \\hline a & b & c \\\\ \\hline d & e & f \\\\ \\hline \\end{array}"));
    const auto rules = table.rules();
    int vertical = 0;
    int horizontal = 0;
    for (const QRectF& rule : rules)
        (rule.width() < rule.height() ? vertical : horizontal) += 1;
    EXPECT_EQ(vertical, 4);
    EXPECT_EQ(horizontal, 3);
    // Every rule lies inside the box.
    for (const QRectF& rule : rules) {
        EXPECT_GE(rule.left(), -0.01);
        EXPECT_LE(rule.right(), table.width() + 0.01);
        EXPECT_GE(rule.top(), -table.ascent() - 0.01);
        EXPECT_LE(rule.bottom(), table.descent() + 0.01);
    }
    // Alignment: l, c, r put the narrow cell at different places but keep the width.
    const qreal left = box(QStringLiteral("\\begin{array}{l} x \\\\ xxxx \\end{array}")).width();
    EXPECT_NEAR(box(QStringLiteral("\\begin{array}{r} x \\\\ xxxx \\end{array}")).width(), left, 0.01);
}

TEST_F(MathTypesetterTest, AccentsBarsAndRoots)
{
    const MathBox x = box(QStringLiteral("x"));
    for (const char* accent : {"hat", "bar", "vec", "dot", "ddot", "tilde"}) {
        const MathBox accented = box(QStringLiteral("\\%1{x}").arg(QLatin1String(accent)));
        EXPECT_GT(accented.ascent(), x.ascent()) << accent;
        EXPECT_NEAR(accented.descent(), x.descent(), 0.01) << accent;
    }
    // An accent on a tall letter sits higher than on a short one.
    EXPECT_GT(box(QStringLiteral("\\hat{A}")).ascent(), box(QStringLiteral("\\hat{x}")).ascent());
    // A long arrow is assembled from parts to span its base; the box keeps the base's width.
    const MathBox base = box(QStringLiteral("ABCDEFGH"));
    const MathBox arrow = box(QStringLiteral("\\overrightarrow{ABCDEFGH}"));
    EXPECT_GE(arrow.glyphCount(), base.glyphCount() + 3);
    EXPECT_NEAR(arrow.width(), base.width(), 0.01);
    EXPECT_GT(arrow.ascent(), base.ascent());
    EXPECT_EQ(box(QStringLiteral("\\widehat{xyz}")).glyphCount(), 4);
    // Wide accents sit centred over their base and cover most of it.
    for (const char* source : {"\\widehat{xyz}", "\\widetilde{abc}", "\\overrightarrow{ABCD}", "\\hat{x}"}) {
        const MathBox accented = box(QString::fromLatin1(source), false, 40);
        const QString inner = QString::fromLatin1(source).section(u'{', 1).chopped(1);
        const auto span = inkSpanAbove(accented, box(inner, false, 40).ascent() + 1);
        ASSERT_TRUE(span.has_value()) << source;
        const qreal middle = (span->first + span->second) / 2.0 - 2;
        EXPECT_NEAR(middle, accented.width() / 2, accented.width() * 0.15) << source;
        if (inner.size() > 1) {
            EXPECT_GT(span->second - span->first, accented.width() * 0.6) << source;
        }
    }
    const MathBox over = box(QStringLiteral("\\overline{x}"));
    EXPECT_GT(over.ascent(), x.ascent());
    ASSERT_EQ(over.rules().size(), 1u);
    EXPECT_LT(over.rules()[0].bottom(), -x.ascent());
    EXPECT_GT(box(QStringLiteral("\\overline{\\overline{x}}")).ascent(), over.ascent());
    const MathBox under = box(QStringLiteral("\\underline{x}"));
    EXPECT_GT(under.descent(), x.descent());

    const MathBox root = box(QStringLiteral("\\sqrt{x}"));
    EXPECT_GT(root.ascent(), x.ascent());
    EXPECT_GT(root.width(), x.width());
    ASSERT_EQ(root.rules().size(), 1u);
    // The degree tucks into the sign's opening: more ink, about the same width.
    const MathBox cubeRoot = box(QStringLiteral("\\sqrt[3]{x}"));
    EXPECT_EQ(cubeRoot.glyphCount(), root.glyphCount() + 1);
    EXPECT_NEAR(cubeRoot.width(), root.width(), 0.1 * 20);
    // The sign grows with what it covers.
    EXPECT_GT(height(box(QStringLiteral("\\sqrt{\\frac{a}{b}}"))), height(box(QStringLiteral("\\frac{a}{b}"))));
}

TEST_F(MathTypesetterTest, FramesBracesPhantomsAndStackedMarks)
{
    const MathBox body = box(QStringLiteral("E = mc^2"));
    const MathBox framed = box(QStringLiteral("\\boxed{E = mc^2}"));
    EXPECT_EQ(framed.rules().size(), 4u);
    EXPECT_GT(framed.width(), body.width());
    EXPECT_GT(framed.ascent(), body.ascent());
    EXPECT_GT(framed.descent(), body.descent());

    // Phantoms take room and draw nothing.
    const MathBox ab = box(QStringLiteral("ab"));
    EXPECT_EQ(box(QStringLiteral("a\\phantom{xx}b")).glyphCount(), ab.glyphCount());
    EXPECT_GT(box(QStringLiteral("a\\phantom{xx}b")).width(), ab.width() + 10);
    EXPECT_GT(box(QStringLiteral("a\\vphantom{\\dfrac{1}{2}}b")).ascent(), ab.ascent() + 5);
    EXPECT_NEAR(box(QStringLiteral("a\\vphantom{\\dfrac{1}{2}}b")).width(), ab.width(), 0.01);
    EXPECT_NEAR(box(QStringLiteral("a\\hphantom{\\dfrac{1}{2}}b")).ascent(), ab.ascent(), 0.01);

    // Braces span their base; their label goes above or below as a limit.
    const MathBox sum = box(QStringLiteral("a+b+c"));
    const MathBox over = box(QStringLiteral("\\overbrace{a+b+c}"));
    const MathBox labelled = box(QStringLiteral("\\overbrace{a+b+c}^{3}"));
    EXPECT_GT(over.ascent(), sum.ascent() + 5);
    EXPECT_GT(labelled.ascent(), over.ascent() + 5);
    EXPECT_NEAR(labelled.width(), over.width(), 0.01);
    EXPECT_GT(box(QStringLiteral("\\underbrace{a+b+c}_{3}")).descent(), box(QStringLiteral("\\underbrace{a+b+c}")).descent() + 5);

    // Marks set over or under a symbol, centred, keeping its class.
    const MathBox equals = box(QStringLiteral("="));
    const MathBox marked = box(QStringLiteral("\\overset{!}{=}"));
    EXPECT_GT(marked.ascent(), equals.ascent() + 3);
    EXPECT_NEAR(marked.width(), equals.width(), 0.01);
    EXPECT_NEAR(box(QStringLiteral("a\\stackrel{!}{=}b")).width(), box(QStringLiteral("a=b")).width(), 0.01);
    EXPECT_GT(box(QStringLiteral("\\underset{x}{=}")).descent(), equals.descent() + 3);
    // \middle grows with the fence around it.
    const QString tall = QStringLiteral("\\vphantom{\\frac{\\frac{a}{b}}{\\frac{c}{d}}}");
    EXPECT_GT(inkRows(box(QStringLiteral("\\left. %1 \\middle| \\right.").arg(tall))),
              inkRows(box(QStringLiteral("\\left. %1 | \\right.").arg(tall))) * 3 / 2);
    // Labelled arrows grow with their labels.
    const MathBox shortArrow = box(QStringLiteral("\\xrightarrow{a}"));
    const MathBox longArrow = box(QStringLiteral("\\xrightarrow[\\text{below}]{\\text{heat and pressure}}"));
    EXPECT_GT(longArrow.width(), 3 * shortArrow.width());
    EXPECT_GT(longArrow.descent(), shortArrow.descent() + 3);
    EXPECT_GT(shortArrow.ascent(), box(QStringLiteral("\\to")).ascent() + 3);
    for (const char* source : {"\\xleftarrow{x}", "\\xRightarrow{x}", "\\xLeftarrow{x}", "\\xleftrightarrow{x}",
                               "\\xLeftrightarrow{x}", "\\xmapsto{x}"})
        EXPECT_GT(box(QString::fromLatin1(source)).glyphCount(), 1) << source;
    // Letters in sans serif and monospace, and explicit atom classes.
    for (const char* source : {"\\mathsf{Ab1}", "\\mathtt{Ab1}", "a \\mathbin{\\#} b", "\\mathrel{R}"})
        EXPECT_GT(box(QString::fromLatin1(source)).glyphCount(), 0) << source;
    EXPECT_NEAR(box(QStringLiteral("a\\mathrel{R}b")).width() - box(QStringLiteral("aRb")).width(), 10 * 20.0 / 18, 0.05);
}

TEST_F(MathTypesetterTest, NegationsModuliAndStackedLimits)
{
    // \not uses the negated symbol where there is one and a slash through the symbol otherwise.
    EXPECT_EQ(box(QStringLiteral("\\not=")).glyphCount(), 1);
    EXPECT_NEAR(box(QStringLiteral("\\not=")).width(), box(QStringLiteral("\\neq")).width(), 0.01);
    const MathBox slashed = box(QStringLiteral("a \\not\\parallel b"));
    EXPECT_EQ(slashed.glyphCount(), 4);
    EXPECT_NEAR(slashed.width(), box(QStringLiteral("a \\parallel b")).width(), 0.01);
    // \operatorname* takes limits in display style, \operatorname does not.
    EXPECT_GT(box(QStringLiteral("\\operatorname*{argmax}_{x}"), true).descent(),
              box(QStringLiteral("\\operatorname{argmax}_{x}"), true).descent() + 3);
    EXPECT_GT(box(QStringLiteral("a \\equiv b \\pmod{n}")).width(), box(QStringLiteral("a \\equiv b \\bmod n")).width());
    // A binary "mod" gets medium spaces like "+".
    EXPECT_NEAR(box(QStringLiteral("7 \\bmod 3")).width() - box(QStringLiteral("7 \\mathbin{\\mathrm{mod}} 3")).width(), 0, 0.01);
    // Stacked conditions under a sum: two rows reach further down than one.
    EXPECT_GT(box(QStringLiteral("\\sum_{\\substack{i < n \\\\ j < m}}"), true).descent(),
              box(QStringLiteral("\\sum_{\\substack{i < n}}"), true).descent() + 5);
    QString error;
    EXPECT_FALSE(typesetter->typeset(QStringLiteral("\\sum_{\\substack{a & b}}"), 20, true, &error).has_value());
    EXPECT_FALSE(typesetter->typeset(QStringLiteral("\\not"), 20, true, &error).has_value());
}

TEST_F(MathTypesetterTest, InterAtomSpacingFollowsTheAtomKinds)
{
    const qreal mu = 20.0 / 18;
    const auto gapBetween = [](const QString& middle) {
        return box(QStringLiteral("a%1 b").arg(middle)).width() - box(QStringLiteral("a")).width()
               - box(QStringLiteral("b")).width() - box(middle).width();
    };
    // Binary operators get medium spaces, relations thick ones, punctuation a thin one after.
    EXPECT_NEAR(gapBetween(QStringLiteral("+")), 8 * mu, 0.05);
    EXPECT_NEAR(gapBetween(QStringLiteral("=")), 10 * mu, 0.05);
    EXPECT_NEAR(gapBetween(QStringLiteral(",")), 3 * mu, 0.05);
    EXPECT_NEAR(gapBetween(QStringLiteral("\\times")), 8 * mu, 0.05);
    EXPECT_NEAR(gapBetween(QStringLiteral("\\leq")), 10 * mu, 0.05);
    // A bar typed as itself is ordinary, so a relation after it keeps its space.
    EXPECT_NEAR(box(QStringLiteral("|<|")).width() - 2 * box(QStringLiteral("|")).width() - box(QStringLiteral("<")).width(),
                10 * mu, 0.05);
    // A leading minus is unary: no space around it.
    EXPECT_NEAR(box(QStringLiteral("-b")).width(), box(QStringLiteral("-")).width() + box(QStringLiteral("b")).width(), 0.05);
    // In scripts, binary and relation spaces vanish.
    const qreal scripted = box(QStringLiteral("x^{a+b}")).width();
    const qreal tight = box(QStringLiteral("x^{a{+}b}")).width();
    EXPECT_NEAR(scripted, tight, 0.05);
    // Explicit spaces.
    const qreal ab = box(QStringLiteral("ab")).width();
    EXPECT_NEAR(box(QStringLiteral("a\\,b")).width() - ab, 3 * mu, 0.05);
    EXPECT_NEAR(box(QStringLiteral("a\\quad b")).width() - ab, 18 * mu, 0.05);
    EXPECT_NEAR(box(QStringLiteral("a\\qquad b")).width() - ab, 36 * mu, 0.05);
    EXPECT_NEAR(box(QStringLiteral("a\\!b")).width() - ab, -3 * mu, 0.05);
}

TEST_F(MathTypesetterTest, SizesScaleWithThePixelSize)
{
    const QString source = QStringLiteral("\\frac{x^2+1}{\\sqrt{y}}");
    const MathBox small = box(source, false, 20);
    const MathBox large = box(source, false, 40);
    EXPECT_NEAR(large.width(), 2 * small.width(), 0.1);
    EXPECT_NEAR(large.ascent(), 2 * small.ascent(), 0.1);
    // Typesetting at another size first leaves the metrics of this one unchanged.
    EXPECT_NEAR(box(source, false, 20).width(), small.width(), 0.001);
}

TEST_F(MathTypesetterTest, EmptyGroupsAndEmptySourcesAreEmptyBoxes)
{
    EXPECT_EQ(box(QString()).width(), 0);
    EXPECT_EQ(box(QStringLiteral("{}")).width(), 0);
    EXPECT_EQ(box(QStringLiteral("  ")).glyphCount(), 0);
    box(QStringLiteral("\\frac{}{}"));
    box(QStringLiteral("\\sqrt{}"));
    box(QStringLiteral("\\sqrt[]{}"));
    box(QStringLiteral("^{}"));
    box(QStringLiteral("\\hat{}"));
}

TEST_F(MathTypesetterTest, FontsOfLetters)
{
    // Letters in math italic, \mathrm upright, \mathbb double-struck, \text in the text font.
    const MathBox italic = box(QStringLiteral("R"));
    const MathBox roman = box(QStringLiteral("\\mathrm{R}"));
    const MathBox doubleStruck = box(QStringLiteral("\\mathbb{R}"));
    EXPECT_NE(italic.width(), roman.width());
    EXPECT_NE(doubleStruck.width(), roman.width());
    for (const char* source : {"\\mathbf{v}", "\\mathit{x}", "\\mathcal{L}", "\\mathbb{N}", "\\mathbb{Z}",
                               "\\text{if } x > 0", "\\text{Å}", "\\operatorname{sgn} x", "\\sin x + \\log y"})
        EXPECT_GT(box(QString::fromUtf8(source)).glyphCount(), 0) << source;
    // Blanks inside \text count, outside they do not.
    EXPECT_GT(box(QStringLiteral("\\text{a b}")).width(), box(QStringLiteral("\\text{ab}")).width());
    EXPECT_NEAR(box(QStringLiteral("a b")).width(), box(QStringLiteral("ab")).width(), 0.001);
}

TEST_F(MathTypesetterTest, RejectsBadSourcesWithAReason)
{
    struct Case {
        QString source;
        const char* reasonPart;
    };
    const Case cases[] = {
        {QStringLiteral("\\foo"), "unknown command"},
        {QStringLiteral("{a"), "unbalanced"},
        {QStringLiteral("a}"), "unbalanced"},
        {QStringLiteral("\\frac{a}{b"), "unbalanced"},
        {QStringLiteral("x^"), "missing argument"},
        {QStringLiteral("\\frac{a}"), "missing argument"},
        {QStringLiteral("a^b^c"), "double superscript"},
        {QStringLiteral("a_b_c"), "double subscript"},
        {QStringLiteral("\\left( x"), "\\right"},
        {QStringLiteral("x \\right)"), "\\left"},
        {QStringLiteral("\\left x \\right)"), "delimiter"},
        {QStringLiteral("\\begin{foo} x \\end{foo}"), "unknown environment"},
        {QStringLiteral("\\begin{matrix} x \\end{pmatrix}"), "ended by"},
        {QStringLiteral("\\begin{matrix} x"), "without \\end"},
        {QStringLiteral("\\begin{array}{cx} a \\end{array}"), "column type"},
        {QStringLiteral("a & b"), "outside an environment"},
        {QStringLiteral("a \\\\ b"), "outside an environment"},
        {QStringLiteral("\\text{a"), "unbalanced"},
        {QStringLiteral("\\text{\\foo}"), "unknown command"},
        {QStringLiteral("x \\hline"), "hline"},
        {QStringLiteral("a \\middle| b"), "\\middle outside"},
        {QStringLiteral("\\sqrt[3{x}"), "not closed"},
        {QStringLiteral("\\"), "lone"},
        {QString(40, QLatin1Char('{')) + QString(40, QLatin1Char('}')), "too deeply nested"},
        {QStringLiteral("\\sqrt{").repeated(40) + QStringLiteral("x") + QStringLiteral("}").repeated(40),
         "too deeply nested"},
        {QStringLiteral("x+").repeated(2001), "too long"},
        {QStringLiteral("\\begin{matrix}") + QStringLiteral("&").repeated(2600) + QStringLiteral("\\end{matrix}"),
         "too many"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(typesetter->typeset(c.source, 20, false, &error).has_value()) << c.source.left(60).toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reasonPart))) << c.source.left(60).toStdString() << " -> "
                                                                   << error.toStdString();
    }
    // Sizes that are no sizes.
    for (const qreal size : {0.0, -5.0, std::nan(""), std::numeric_limits<qreal>::infinity(), 1e9}) {
        QString error;
        EXPECT_FALSE(typesetter->typeset(QStringLiteral("x"), size, false, &error).has_value()) << size;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(MathTypesetterTest, WithoutTheFontEverythingIsRejected)
{
    MathTypesetter missing(QStringLiteral("/nonexistent/latinmodern-math.otf"));
    EXPECT_FALSE(missing.isReady());
    QString error;
    EXPECT_FALSE(missing.typeset(QStringLiteral("x"), 20, false, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    MathView view(&missing);
    EXPECT_FALSE(view.setFormula(QStringLiteral("x"), 20, false, Qt::black));
    EXPECT_EQ(view.sizeHint(), QSize(0, 0));
}

// Random token soups: each is either typeset with finite metrics or rejected with a reason.
TEST_F(MathTypesetterTest, RandomSourcesAreTypesetOrRejectedCleanly)
{
    const char* const tokens[] = {
        "x", "1", "{", "}", "^", "_", "\\frac", "\\sqrt", "[", "]", "\\left(", "\\right)", "\\left.",
        "\\right|", "\\begin{matrix}", "\\end{matrix}", "\\begin{array}{|c}", "\\end{array}", "&", "\\\\",
        "\\hline", "\\text{a b}", "'", "\\hat", "\\sum", "\\int", "\\mathbb", "\\not", "=", "\\,", " ",
        "\\big(", "\\displaystyle", "\\limits", "\\binom", "\\overline", "-", "+", "\\lim", "\\alpha",
        "\\", "\\begin{cases}", "\\end{cases}", "\\underline", "\\vec", "\\operatorname{f}", "\\!",
    };
    SeededRandom random(38);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        QString source;
        const int length = 1 + random.nextInt(12);
        for (int i = 0; i < length; ++i)
            source += QString::fromLatin1(tokens[random.nextInt(int(std::size(tokens)))]);
        for (const bool display : {false, true}) {
            QString error;
            const auto result = typesetter->typeset(source, 16, display, &error);
            if (!result) {
                EXPECT_FALSE(error.isEmpty()) << source.toStdString();
                continue;
            }
            ++accepted;
            EXPECT_TRUE(std::isfinite(result->width()) && std::isfinite(result->ascent())
                        && std::isfinite(result->descent()))
                << source.toStdString();
            EXPECT_GE(result->ascent(), 0);
            EXPECT_GE(result->descent(), 0);
        }
    }
    // The soup is not all rejected: the accepted path is exercised too.
    EXPECT_GT(accepted, 300);
}

// The keys of the math keyboard, each with a letter put into its empty braces.
TEST_F(MathTypesetterTest, EveryKeyboardSnippetTypesets)
{
    const char* const snippets[] = {
        // Greek
        "\\alpha ", "\\beta ", "\\gamma ", "\\delta ", "\\epsilon ", "\\zeta ", "\\eta ", "\\theta ",
        "\\kappa ", "\\lambda ", "\\mu ", "\\nu ", "\\xi ", "\\pi ", "\\rho ", "\\sigma ", "\\tau ",
        "\\phi ", "\\chi ", "\\psi ", "\\omega ", "\\Gamma ", "\\Delta ", "\\Theta ", "\\Lambda ",
        "\\Pi ", "\\Sigma ", "\\Phi ", "\\Psi ", "\\Omega ",
        // Operators
        "+", "-", "\\times ", "\\div ", "\\pm ", "\\mp ", "\\cdot ", "\\ast ", "^{}", "_{}",
        "\\frac{}{}", "\\sqrt{}", "\\sqrt[]{}", "\\sum_{}^{}", "\\prod_{}^{}", "\\left( \\right)",
        "\\left[ \\right]", "\\left| \\right|",
        // Relations
        "=", "\\neq ", "\\approx ", "\\equiv ", "\\leq ", "\\geq ", "<", ">", "\\ll ", "\\gg ",
        "\\propto ", "\\to ", "\\Rightarrow ", "\\Leftrightarrow ", "\\in ", "\\notin ", "\\subset ",
        "\\cup ", "\\cap ", "\\forall ", "\\exists ", "\\mathbb{R}", "\\mathbb{N}", "\\mathbb{Z}",
        // Calculus
        "\\int_{}^{}", "\\iint ", "\\oint ", "\\partial ", "\\nabla ", "\\lim_{}", "\\frac{d}{dx}",
        "\\frac{\\partial}{\\partial x}", "\\infty ", "\\pm\\infty ", "\\lim_{x \\to a} ",
        "\\lim_{x \\to 0} ", "\\lim_{x \\to +\\infty} ", "\\lim_{x \\to a^{+}} ", "\\lim_{x \\to a^{-}} ",
        "\\dot{}", "\\ddot{}", "\\bar{}", "\\hat{}", "\\vec{}", "\\overline{}", "\\overline{\\overline{}}",
        // Layout
        "\\overline{\\mathbb{R}}", "\\text{}", "\\begin{cases} {} \\\\  \\end{cases}",
        "\\begin{matrix} {} &  \\\\  &  \\end{matrix}",
        "\\begin{array}{|c|c|c|} \\hline {} &  &  \\\\ \\hline  &  &  \\\\ \\hline \\end{array}",
        "\\begin{pmatrix} {} &  \\\\  &  \\end{pmatrix}", "\\begin{bmatrix} {} &  \\\\  &  \\end{bmatrix}",
        "\\begin{vmatrix} {} &  \\\\  &  \\end{vmatrix}", "\\hline ", "\\text{FI}",
        // Physics
        "\\hbar ", "\\vec{F}", "\\vec{E}", "\\vec{B}", "\\vec{v}", "\\times 10^{}", "^{\\circ}", "\\mu_0 ",
        "\\epsilon_0 ", "\\langle \\rangle ", "\\langle {} |", "| {} \\rangle ", "\\text{Å}", "\\,\\text{m/s}",
    };
    for (const char* snippet : snippets) {
        QString source = QString::fromUtf8(snippet);
        source.replace(QStringLiteral("{}"), QStringLiteral("{x}"));
        // "&", "\\" and \hline are keys for inside a matrix; try them there.
        const bool tableKey = source == QStringLiteral("\\hline ");
        if (tableKey)
            source = QStringLiteral("\\begin{array}{c} a \\\\ \\hline b \\end{array}");
        for (const bool display : {false, true}) {
            QString error;
            const auto result = typesetter->typeset(source, 20, display, &error);
            ASSERT_TRUE(result.has_value()) << snippet << ": " << error.toStdString();
            EXPECT_GT(result->width(), 0) << snippet;
        }
    }
    // The separators typeset inside a matrix.
    box(QStringLiteral("\\begin{matrix} a & b \\\\ c & d \\end{matrix}"));
}

TEST_F(MathTypesetterTest, DrawsInkWhereTheBoxSaysAndInTheGivenColour)
{
    const MathBox fraction = box(QStringLiteral("\\frac{1}{2}"), true, 40);
    const int margin = 10;
    QImage image(int(std::ceil(fraction.width())) + 2 * margin,
                 int(std::ceil(height(fraction))) + 2 * margin, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        fraction.draw(painter, QPointF(margin, margin + fraction.ascent()), QColor(200, 0, 0));
    }
    const int baseline = margin + int(fraction.ascent());
    const int axis = baseline - int(250.0 / 1000 * 40);
    int inkAbove = 0;
    int inkBelow = 0;
    int inkOutside = 0;
    bool barAcross = true;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel == Qt::white)
                continue;
            EXPECT_GE(pixel.red(), pixel.green());   // drawn in the given red, not black
            const bool inside = x >= margin - 1 && x <= margin + fraction.width() + 1 && y >= margin - 1
                                && y <= margin + height(fraction) + 1;
            if (!inside)
                ++inkOutside;
            else if (y < axis - 3)
                ++inkAbove;
            else if (y > axis + 3)
                ++inkBelow;
        }
    }
    // The bar crosses the middle of the fraction on the axis.
    const QRectF bar = fraction.rules().at(0).translated(margin, margin + fraction.ascent());
    for (int x = int(bar.left()) + 2; x < int(bar.right()) - 2; ++x)
        barAcross = barAcross && image.pixelColor(x, int(bar.center().y())) != Qt::white;
    EXPECT_GT(inkAbove, 20);
    EXPECT_GT(inkBelow, 20);
    EXPECT_EQ(inkOutside, 0);
    EXPECT_TRUE(barAcross);
}

TEST_F(MathTypesetterTest, DrawsIntoAPdf)
{
    const auto pdfOf = [](const MathBox* formula) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        {
            QPainter painter(&writer);
            if (formula)
                formula->draw(painter, QPointF(100, 200), Qt::black);
        }
        return buffer.data();
    };
    const MathBox formula = box(QStringLiteral("\\sqrt{\\frac{a}{b}} + \\sum_{i=1}^{n} x_i"), true, 60);
    const QByteArray empty = pdfOf(nullptr);
    const QByteArray drawn = pdfOf(&formula);
    // The glyphs reach the page (as outlines or an embedded font), not only the rules.
    EXPECT_GT(drawn.size(), empty.size() + 1000);
}

TEST_F(MathTypesetterTest, MathViewShowsAFormulaOrNothing)
{
    MathView view(typesetter);
    EXPECT_TRUE(view.setFormula(QStringLiteral("E = mc^2"), 20, false, Qt::black));
    const MathBox expected = box(QStringLiteral("E = mc^2"));
    EXPECT_GE(view.sizeHint().width(), int(expected.width()));
    EXPECT_GE(view.sizeHint().height(), int(height(expected)));
    view.resize(view.sizeHint());
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view.render(&image);
    bool ink = false;
    for (int y = 0; y < image.height() && !ink; ++y)
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = image.pixelColor(x, y) != Qt::white;
    EXPECT_TRUE(ink);
    EXPECT_FALSE(view.setFormula(QStringLiteral("\\frac{"), 20, false, Qt::black));
    EXPECT_EQ(view.sizeHint(), QSize(0, 0));
}

}   // namespace
}   // namespace tavora::notes::math
