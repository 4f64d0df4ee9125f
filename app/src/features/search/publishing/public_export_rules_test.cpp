/*
 * Checks the text helpers on small examples and at the search text limit.
 */
#include "public_export_rules.h"

#include <gtest/gtest.h>

namespace tavora::search {
namespace {

TEST(PublicExportRules, NamesSummariesAndSearchText)
{
    EXPECT_EQ(safeExportName(QStringLiteral("   ")), QStringLiteral("Untitled"));
    EXPECT_EQ(safeExportName(QStringLiteral(" a/b:c ")), QStringLiteral("a_b_c"));
    EXPECT_EQ(folderSummaryLine(3, 1, 0), QStringLiteral("3 sets · 1 note · 0 mindmaps"));
    EXPECT_EQ(folderSummaryLine(1, 0, 1), QStringLiteral("1 set · 0 notes · 1 mindmap"));
    // Blank entries vanish, while " a " keeps its spaces.
    EXPECT_EQ(boundedSearchText({QStringLiteral(" a "), QStringLiteral("  "), QString(),
                                 QStringLiteral("b")}),
              QStringLiteral(" a \nb"));
    // Two texts of 60,000 and a line break make 120,001 units, cut to 100,000.
    const QString long1(60'000, u'x');
    EXPECT_EQ(boundedSearchText({long1, long1}).size(), kMaxExportSearchText);
    // A character of two code units is never cut in half.
    QString emoji = QString(kMaxExportSearchText - 1, u'y') + QStringLiteral("😀");
    // 99,999 letters and a two-unit emoji make 100,001. The cut leaves half the emoji, which is
    // dropped, so 99,999 remain.
    EXPECT_EQ(boundedSearchText({emoji}).size(), kMaxExportSearchText - 1);
    EXPECT_EQ(exportFailurePrefix(QStringLiteral("note")), QStringLiteral("Could not update this note: "));
}

} // namespace
} // namespace tavora::search
