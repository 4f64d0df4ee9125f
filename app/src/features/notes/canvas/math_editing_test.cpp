/*
 * Checks the keyboard table, the splicing of snippets and the column count, mostly through tables
 * of cases that run in one loop. The table is tested from three sides: its shape (names, sizes,
 * unique labels), the exact text of chosen keys, and whether the real typesetter accepts every
 * distinct text. latexOf is the lookup the text tests share, and its marker for an unknown key has
 * to be ruled out wherever two lookups are compared with each other.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "math_editing.h"
#include "src/features/notes/math/math_typesetter.h"
#include "tests/support/test_support.h"

namespace tavora::notes::canvas {
namespace {

// Returns the first match, which is enough because labels are unique within a category, as a test
// below checks. A label that isn't found gives a visible marker, so a failed comparison shows that
// the key was absent.
QString latexOf(const QString& category, const QString& label)
{
    for (const MathKeyCategory& c : mathKeyboardTable())
        if (c.name == category)
            for (const MathKey& key : c.keys)
                if (key.label == label)
                    return key.latex;
    return QStringLiteral("<missing>");
}

TEST(MathEditing, SnippetsReplaceTheSelectionAndPutTheCaretIntoTheFirstEmptyBraces)
{
    // The expected value holds text and caret together; SnippetEdit's defaulted comparison checks
    // both at once.
    struct Case {
        QString text;
        int start;
        int end;
        QString snippet;
        SnippetEdit expected;
    };
    const std::vector<Case> cases = {
        // No caret yet: appended.
        {"", -1, -1, R"(\frac{}{})", {R"(\frac{}{})", 6}},
        {"x=", -1, -1, R"(\alpha )", {R"(x=\alpha )", 9}},
        {"x=", 0, -1, "^{}", {"^{}", 2}},
        // Inside the braces, not the brackets.
        {"", 0, 0, R"(\sqrt[]{})", {R"(\sqrt[]{})", 8}},
        // A selection is replaced; without braces the caret goes after the snippet.
        {"a+b", 1, 2, " & ", {"a & b", 4}},
        {"a+b", 2, 1, " & ", {"a & b", 4}},
        {"ab", 1, 1, "_{}", {"a_{}b", 3}},
        // Braces that hold something are not empty braces.
        {"", 0, 0, R"(\frac{d}{dx})", {R"(\frac{d}{dx})", 12}},
        {"",
         0,
         0,
         R"(\begin{cases} {} \\  \end{cases})",
         {R"(\begin{cases} {} \\  \end{cases})", 15}},
        // Offsets past the end are the end.
        {"ab", 9, 12, "=", {"ab=", 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(insertMathSnippet(c.text, c.start, c.end, c.snippet), c.expected)
            << c.text.toStdString() << " + " << c.snippet.toStdString();
}

TEST(MathEditing, TheKeyboardHasItsSixCategoriesInOrder)
{
    QStringList names;
    std::vector<std::size_t> counts;
    for (const MathKeyCategory& c : mathKeyboardTable()) {
        names << c.name;
        counts.push_back(c.keys.size());
    }
    EXPECT_EQ(names,
              (QStringList{"Greek", "Operators", "Relations", "Calculus", "Layout", "Physics"}));
    // The counts add up to 127 keys, so adding or removing one means changing its category's
    // number here.
    EXPECT_EQ(counts, (std::vector<std::size_t>{30, 18, 24, 23, 12, 20}));
    for (const MathKeyCategory& c : mathKeyboardTable()) {
        // A set drops duplicates, so it is smaller than the key list as soon as two keys of one
        // category share a label. The same label in two categories is allowed.
        QSet<QString> labels;
        for (const MathKey& key : c.keys) {
            EXPECT_FALSE(key.latex.isEmpty());
            labels.insert(key.label);
        }
        EXPECT_EQ(labels.size(), qsizetype(c.keys.size())) << c.name.toStdString();
    }
}

TEST(MathEditing, KeysInsertTheirExactText)
{
    // Spaces count in these comparisons: "\alpha " without its last space would fail.
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"Greek", "α", R"(\alpha )"},
        {"Greek", "Ω", R"(\Omega )"},
        {"Operators", "−", "-"},
        {"Operators", "ⁿ√", R"(\sqrt[]{})"},
        {"Operators", "( )", R"(\left( \right))"},
        {"Relations", "ℤ", R"(\mathbb{Z})"},
        {"Relations", "⇔", R"(\Leftrightarrow )"},
        {"Calculus", "∂/∂x", R"(\frac{\partial}{\partial x})"},
        {"Calculus", "lim→∞", R"(\lim_{x \to +\infty} )"},
        {"Calculus", "x‾ⁿ", R"(\overline{\overline{}})"},
        {"Layout", "2×2", R"(\begin{matrix} {} &  \\  &  \end{matrix})"},
        {"Layout", "array",
         R"(\begin{array}{|c|c|c|} \hline {} &  &  \\ \hline  &  &  \\ \hline \end{array})"},
        {"Layout", "|matrix|", R"(\begin{vmatrix} {} &  \\  &  \end{vmatrix})"},
        {"Layout", R"(\\)", R"( \\ )"},
        {"Layout", "&", " & "},
        {"Physics", "°", R"(^{\circ})"},
        {"Physics", "⟨|", R"(\langle {} |)"},
        {"Physics", "m/s", R"(\,\text{m/s})"},
        {"Physics", "Å", R"(\text{Å})"},
    };
    for (const auto& [category, label, latex] : cases)
        EXPECT_EQ(latexOf(category, label), latex) << label.toStdString();
}

TEST(MathEditing, SharedKeysInsertTheSameTextInEveryCategory)
{
    const std::vector<std::pair<QString, QStringList>> shared = {
        {"∑", {"Operators", "Calculus", "Physics"}},
        {"Δ", {"Greek", "Physics"}},
        {"λ", {"Greek", "Physics"}},
        {"ω", {"Greek", "Physics"}},
        {"∇", {"Calculus", "Physics"}},
        {"∂", {"Calculus", "Physics"}},
    };
    for (const auto& [label, categories] : shared) {
        // The first category serves as the reference for the others. If the label were absent
        // everywhere, all lookups would return the same marker and agree, so the reference is
        // checked against it first.
        const QString first = latexOf(categories.front(), label);
        EXPECT_NE(first, QStringLiteral("<missing>")) << label.toStdString();
        for (const QString& category : categories)
            EXPECT_EQ(latexOf(category, label), first) << label.toStdString();
    }
}

TEST(MathEditing, KeyboardColumnsFollowTheWidthWithinFourToFourteen)
{
    // 254 and 253 stand on either side of a step, as (254 + 6) / 52 is exactly 5. A width of 1000
    // would give 19 columns and is held at 14.
    const std::vector<std::pair<double, int>> cases = {
        {302, 5}, {150, 4}, {0, 4}, {-20, 4}, {254, 5}, {253, 4}, {1000, 14}, {1e9, 14},
    };
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(mathKeyboardColumns(width), columns) << width;
    // NaN has no place in the ordering that clamping relies on, so it has a branch of its own in
    // the code and a check of its own here.
    EXPECT_EQ(mathKeyboardColumns(std::numeric_limits<double>::quiet_NaN()), 4);
}

// Every key of the keyboard, with a letter put into its empty braces, typesets in both styles.
TEST(MathEditing, EveryKeyboardSnippetTypesets)
{
    math::MathTypesetter typesetter;
    QSet<QString> seen;
    for (const MathKeyCategory& c : mathKeyboardTable()) {
        for (const MathKey& key : c.keys) {
            // Keys shared between categories are typeset once. Seven of the 127 repeat an earlier
            // text, which leaves 120 and explains the bound at the end.
            if (seen.contains(key.latex))
                continue;
            seen.insert(key.latex);
            QString source = key.latex;
            // Every empty pair is filled, not just the first: \frac{}{} becomes \frac{x}{x}. The
            // empty brackets of \sqrt[]{} stay as they are.
            source.replace(QStringLiteral("{}"), QStringLiteral("{x}"));
            // "&", "\\" and \hline are keys for inside a matrix; try them there.
            const QString bare = source.trimmed();
            // The comparison uses the trimmed text because these keys carry spaces around them,
            // while the wrapped source keeps those spaces.
            if (bare == QStringLiteral("&") || bare == QStringLiteral(R"(\\)"))
                source = QStringLiteral(R"(\begin{array}{cc} a )") + source +
                         QStringLiteral(R"( b \end{array})");
            else if (bare == QStringLiteral(R"(\hline)"))
                source = QStringLiteral(R"(\begin{array}{c} a \\ \hline b \end{array})");
            for (const bool display : {false, true}) {
                QString error;
                const auto result = typesetter.typeset(source, 20, display, &error);
                // A fatal check, because the next one dereferences the result; the first rejected
                // snippet therefore ends the test and names its key and the typesetter's error.
                ASSERT_TRUE(result.has_value())
                    << key.latex.toStdString() << ": " << error.toStdString();
                // A result without width would mean the snippet was accepted but took up no room.
                EXPECT_GT(result->width(), 0) << key.latex.toStdString();
            }
        }
    }
    // Guards against a loop that passes because the table was empty or nearly so.
    EXPECT_GT(seen.size(), 100);
}

} // namespace
} // namespace tavora::notes::canvas
