#include "src/features/notes/model/table_formula.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavora::notes {
namespace {

using Rows = std::vector<std::vector<const char*>>;

TableGrid grid(const Rows& rows)
{
    TableGrid out;
    for (const auto& row : rows) {
        out.emplace_back();
        for (const char* cell : row)
            out.back().push_back(QString::fromUtf8(cell));
    }
    return out;
}

// Formulas are typed into cell C1 (row 0, column 2) beside a fixed sheet: A1 "1,000", A2 "2.5",
// A3 empty, A4 "apple", A5 "4"; B1 to B3 empty, B4 "-3", B5 "10"; the rest of column C empty.
const Rows kSheet{
    {"1,000", "", ""}, {"2.5", "", ""}, {"", "", ""}, {"apple", "-3", ""}, {"4", "10", ""},
};

TEST(TableFormulaTest, FormulaCases)
{
    struct Case {
        const char* formula;
        const char* shown;
    };
    const Case cases[] = {
        {"=1+2*3", "7"},
        {" =2/4", "0.5"},
        {"=1/3", "0.333333"},
        {"=0.1+0.2", "0.3"},
        {"=-12", "-12"},
        {"=2^10", "1024"},
        {"=-0.0000001", "0"},
        {"=A1+A2", "1002.5"},
        {"=sum(a1:a2)", "1002.5"},
        {"=SUM(A2:A1)", "1002.5"},
        {"=a1 + b5", "1010"},
        {"=A3", "0"},
        {"=A0", "0"},
        {"=Z99", "0"},
        {"=COUNT(A1:A3)", "2"},
        {"=COUNT(A1,A3)", "2"},
        {"=COUNT(A1:B5)", "5"},
        {"=COUNT()", "0"},
        {"=AVERAGE(B1:B3)", "#ERR"},
        {"=SUM(B1:B3)", "0"},
        {"=PRODUCT(B1:B3)", "0"},
        {"=MIN(B1:B3)", "#ERR"},
        {"=AVG(A5:B5)", "7"},
        {"=MIN(A1:B5)", "-3"},
        {"=MAX(A1:B5)", "1000"},
        {"=PRODUCT(A2,A5,2)", "20"},
        {"=SUM(A1:A5, 5, B4)", "1008.5"},
        {"=SUM(A1:A3)+MAX(B4:B5)", "1012.5"},
        {"=Sum ( A5 : B5 )", "14"},
        {"=SUM(A4)", "0"}, // a text cell has no value and is left out
        {"=A4*2", "#ERR"},
        {"=A4", "#ERR"},
        {"=1/0", "#ERR"},
        {"=0/0", "#ERR"},
        {"=(1", "#ERR"},
        {"=", "#ERR"},
        {"=foo", "#ERR"},
        {"=NaN", "#ERR"},
        {"=1<2", "#ERR"},
        {"=1?2:3", "#ERR"},
        {"=A1:A2", "#ERR"},
        {"=SUM(A1, MAX(A5:B5))", "#ERR"}, // nested aggregates are not read
        {"=sqrt(A5)+abs(B4)", "5"},
        {"=10^400", "#ERR"},
        {"=1e15", "1000000000000000"},
        {"=1e14", "100000000000000"},
        {"=1e15+0.5", "1000000000000000.5"},
        {"=2e3", "2000"},
        {"=ABCD1", "0"},     // four letters: a column, outside the table
        {"=ABCDE1", "#ERR"}, // five: no column at all
        {"=A1000000", "0"},
        {"=A1000001", "#ERR"},
        {"=A99999999999999999999", "#ERR"},
        {"=SUM(A1:ABCDE1)", "#ERR"},
        {"=SUM(A1:A99999999)", "#ERR"},
        {"=SUM(A1:ZZZZ1000000)", "1013.5"}, // clamped to the table
        {"not a formula", "not a formula"},
        {"", ""},
        {"$x^2$", "$x^2$"},
    };
    for (const Case& c : cases) {
        TableGrid cells = grid(kSheet);
        cells[0][2] = QString::fromUtf8(c.formula);
        EXPECT_EQ(TableFormula::display(cells, 0, 2), QString::fromUtf8(c.shown)) << c.formula;
        EXPECT_EQ(TableFormula::displayAll(cells)[0][2], QString::fromUtf8(c.shown)) << c.formula;
    }
}

TEST(TableFormulaTest, CyclesShowErrorsButRangesSkipTheCellUnderEvaluation)
{
    // A cell reading itself, and two cells reading each other.
    TableGrid cells = grid({{"=A1", "=C1", "=B1", "=B1+1"}});
    EXPECT_EQ(TableFormula::displayAll(cells), grid({{"#ERR", "#ERR", "#ERR", "#ERR"}}));

    // A total inside its own range leaves itself out.
    cells = grid({{"1"}, {"2"}, {"=SUM(A1:A3)"}, {"=A3*10"}});
    EXPECT_EQ(TableFormula::display(cells, 2, 0), QStringLiteral("3"));
    EXPECT_EQ(TableFormula::display(cells, 3, 0), QStringLiteral("30"));
    EXPECT_EQ(TableFormula::displayAll(cells), grid({{"1"}, {"2"}, {"3"}, {"30"}}));
}

TEST(TableFormulaTest, CyclesThroughRangesKeepThePathDependentValues)
{
    // C reads Y through a range and Y reads C: each sees the other without itself. Reached
    // from R, each of them is evaluated afresh, as if nothing had been remembered.
    //   A1 = C, B1 = Y, C1 = R
    TableGrid cells = grid({{"=SUM(B1:B1)+1", "=SUM(A1:A1)+10", "=A1+B1"}});
    // A1 alone: B1 sees A1 under evaluation (0) -> 10, A1 = 11; B1 alone: A1 = 1, B1 = 11.
    EXPECT_EQ(TableFormula::display(cells, 0, 0), QStringLiteral("11"));
    EXPECT_EQ(TableFormula::display(cells, 0, 1), QStringLiteral("11"));
    EXPECT_EQ(TableFormula::display(cells, 0, 2), QStringLiteral("22"));
    EXPECT_EQ(TableFormula::displayAll(cells), grid({{"11", "11", "22"}}));

    // A value computed while its reader was under evaluation is not remembered for later.
    //   A1 = SUM(B1:B2), B1 = A1*0+5 (sees A1 under evaluation: no value, skipped), B2 = 3.
    cells = grid({{"=SUM(B1:B2)", "=A1*0+5"}, {"", "3"}});
    EXPECT_EQ(TableFormula::displayAll(cells), grid({{"3", "5"}, {"", "3"}}));
}

TEST(TableFormulaTest, ReferencesMayReachOneCellAlongSeveralPaths)
{
    // Diamond: D reads B and C, both read A. Not a cycle.
    const TableGrid cells = grid({{"2", "=A1*3", "=A1+1", "=B1+C1"}});
    EXPECT_EQ(TableFormula::display(cells, 0, 3), QStringLiteral("9"));
}

TEST(TableFormulaTest, DoublingChainShowsAtOnce)
{
    // Each row reads the row above twice: without memoising, row 60 takes 2^60 evaluations.
    TableGrid cells{{QStringLiteral("1")}};
    for (int row = 1; row < 61; ++row)
        cells.push_back({QStringLiteral("=A%1+A%1").arg(row)});
    EXPECT_EQ(TableFormula::display(cells, 60, 0), TableFormula::formatNumber(std::pow(2.0, 60)));
    const TableGrid shown = TableFormula::displayAll(cells);
    EXPECT_EQ(shown[10][0], QStringLiteral("1024"));
    EXPECT_EQ(shown[60][0], TableFormula::formatNumber(std::pow(2.0, 60)));
    EXPECT_EQ(TableFormula::value(cells, 50, 0), std::pow(2.0, 50));
    EXPECT_EQ(TableFormula::valueAll(cells)[60][0], std::pow(2.0, 60));

    // The same over a self-referencing total still memoises.
    cells[0][0] = QStringLiteral("=SUM(A1:A1)+1");
    EXPECT_EQ(TableFormula::display(cells, 60, 0), TableFormula::formatNumber(std::pow(2.0, 60)));
}

TEST(TableFormulaTest, LongChainsAreEvaluatedWithoutExhaustingTheStack)
{
    // Each row reads the next one: 20,000 levels of references.
    constexpr int kRows = 20'000;
    TableGrid cells;
    for (int row = 0; row < kRows - 1; ++row)
        cells.push_back({QStringLiteral("=A%1+1").arg(row + 2)});
    cells.push_back({QStringLiteral("1")});
    EXPECT_EQ(TableFormula::display(cells, 0, 0), QString::number(kRows));
    EXPECT_EQ(TableFormula::value(cells, 100, 0), double(kRows - 100));

    // A cycle closing the chain still ends, in "#ERR".
    cells.back()[0] = QStringLiteral("=A1");
    EXPECT_EQ(TableFormula::display(cells, 0, 0), QStringLiteral("#ERR"));
}

TEST(TableFormulaTest, TangledRangeCyclesEndWithinTheEvaluationBudget)
{
    // Every cell sums all cells plus one. Its value depends on the path, so none is remembered:
    // with n cells each shows f(n) = 1 + (n - 1) f(n - 1), f(1) = 1.
    const auto tangle = [](int rows) {
        TableGrid cells;
        for (int row = 0; row < rows; ++row)
            cells.push_back({QStringLiteral("=SUM(A1:A%1)+1").arg(rows)});
        return cells;
    };
    const TableGrid five = TableFormula::displayAll(tangle(5));
    for (const auto& row : five)
        EXPECT_EQ(row[0], QStringLiteral("65"));

    // With 30 cells a fresh evaluation would take about 29! steps; the budget ends the call and
    // what it could not reach shows "#ERR".
    const TableGrid thirty = TableFormula::displayAll(tangle(30));
    ASSERT_EQ(thirty.size(), 30u);
    EXPECT_EQ(thirty.back()[0], QStringLiteral("#ERR"));
}

TEST(TableFormulaTest, ValueReadsNumbersAndFormulas)
{
    const TableGrid cells = grid({{"1,234.5", "=A1*2", "text", "", "=1/0", " 7 ", "1e3"}});
    EXPECT_EQ(TableFormula::value(cells, 0, 0), 1234.5);
    EXPECT_EQ(TableFormula::value(cells, 0, 1), 2469.0);
    EXPECT_EQ(TableFormula::value(cells, 0, 2), std::nullopt);
    EXPECT_EQ(TableFormula::value(cells, 0, 3), std::nullopt);
    EXPECT_EQ(TableFormula::value(cells, 0, 4), std::nullopt);
    EXPECT_EQ(TableFormula::value(cells, 0, 5), 7.0);
    EXPECT_EQ(TableFormula::value(cells, 0, 6), 1000.0);
    EXPECT_EQ(TableFormula::value(cells, 5, 0), std::nullopt);
    EXPECT_EQ(TableFormula::value(cells, -1, -1), std::nullopt);
    const auto all = TableFormula::valueAll(cells);
    ASSERT_EQ(all.size(), 1u);
    ASSERT_EQ(all[0].size(), cells[0].size());
    for (int c = 0; c < int(cells[0].size()); ++c)
        EXPECT_EQ(all[0][std::size_t(c)], TableFormula::value(cells, 0, c)) << c;
    for (const char* text : {"NaN", "inf", "Infinity", "1e999", "0x10", "1 000", "--1", "."})
        EXPECT_EQ(TableFormula::value(grid({{text}}), 0, 0), std::nullopt) << text;
}

TEST(TableFormulaTest, ShortRowsAndCellsOutsideTheTableReadAsEmpty)
{
    const TableGrid cells = grid({{"5"}, {"1", "2", "=SUM(A1:C2)+C1+Q40"}});
    EXPECT_EQ(TableFormula::display(cells, 1, 2), QStringLiteral("8"));
    EXPECT_EQ(TableFormula::display(cells, 7, 7), QString());
    EXPECT_EQ(TableFormula::displayAll(cells), grid({{"5"}, {"1", "2", "8"}}));
}

TEST(TableFormulaTest, FormatNumber)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {5, "5"},
        {-12, "-12"},
        {0, "0"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {1.0 / 3, "0.333333"},
        {0.1 + 0.2, "0.3"},
        {-2.25, "-2.25"},
        {1e14, "100000000000000"},
        {1e15, "1000000000000000"},
        {-1e15, "-1000000000000000"},
        {1e-7, "0"},
        {-1e-7, "0"},
        {0.0000006, "0.000001"},
        {NAN, "#ERR"},
        {INFINITY, "#ERR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableFormula::formatNumber(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(TableFormulaTest, IsFormulaAndMathCellBody)
{
    EXPECT_TRUE(TableFormula::isFormula(u"=1"));
    EXPECT_TRUE(TableFormula::isFormula(u" \t=x"));
    EXPECT_FALSE(TableFormula::isFormula(u"1=1"));
    EXPECT_FALSE(TableFormula::isFormula(u""));

    struct Case {
        const char* text;
        std::optional<QString> body;
    };
    const Case cases[] = {
        {"$x^2$", QStringLiteral("x^2")},
        {"  $ \\frac{a}{b} $ ", QStringLiteral("\\frac{a}{b}")},
        {"$$", std::nullopt},
        {"$  $", std::nullopt},
        {"$", std::nullopt},
        {"$x", std::nullopt},
        {"x$", std::nullopt},
        {"", std::nullopt},
        {"$$x$$", QStringLiteral("$x$")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableFormula::mathCellBody(QString::fromUtf8(c.text)), c.body) << c.text;
}

} // namespace
} // namespace tavora::notes
