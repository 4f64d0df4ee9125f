/*
 * Tests the mnemonics sheet against a scripted endpoint, and its quality labels and colours
 * against a table. Where the steps between cards matter, setSilent() holds the replies back and
 * answerWaiting() releases them one by one, so the sheet can be checked while a request is
 * pending.
 */
#include "mnemonics_sheet.h"

#include <QLabel>
#include <QProgressBar>

#include "set_ai_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::sets {
namespace {

using tavora::test::await;

class MnemonicsSheetTest : public test::SetAiTest {};

TEST_F(MnemonicsSheetTest, ProgressCountsFailuresAndResultsKeepCardOrder)
{
    addCards({{u"France?"_s, u"Paris"_s}, {u"Italy?"_s, u""_s}, {u"Spain?"_s, u"Madrid"_s}});
    // Set before run(), which reads the tier once at its start and uses it for all cards.
    preferences->setString(u"ai_tier"_s, u"pro"_s);
    MnemonicsSheet sheet(*ai, *repo().getSetById(set->id));
    function.setSilent(true);
    auto running = sheet.run();
    EXPECT_TRUE(sheet.isRunning());
    EXPECT_EQ(sheet.progressText(), u"0 / 3"_s);
    EXPECT_EQ(sheet.progressBar()->value(), 0);

    function.answerWaiting(HttpReply{200, R"({"mnemonic":"Pa-ris","quality":"good"})", {}});
    tavora::test::drainEvents();
    EXPECT_EQ(sheet.progressText(), u"1 / 3"_s);
    // This reply belongs to Italy: a failed card moves the progress on but adds no result.
    function.answerWaiting(HttpReply{500, R"({"error":"boom"})", {}});
    tavora::test::drainEvents();
    EXPECT_EQ(sheet.progressText(), u"2 / 3"_s);
    EXPECT_EQ(sheet.progressBar()->value(), 2);
    function.answerWaiting(HttpReply{200, R"({"mnemonic":"Mad rid"})", {}});
    await(std::move(running));

    EXPECT_FALSE(sheet.isRunning());
    EXPECT_TRUE(sheet.progressLabel()->isHidden());
    // Requests go out in card order, so body 1 is the one for Italy, the card with the empty
    // answer.
    const Json second = Json::parse(function.bodies()[1].toStdString());
    EXPECT_EQ(second["action"], "find_mnemonic");
    EXPECT_EQ(second["answer"], ""); // a card with an empty side is asked too
    EXPECT_EQ(second["tier"], "pro");
    ASSERT_EQ(sheet.results().size(), 2);
    EXPECT_EQ(sheet.results()[0].card.question, u"France?"_s);
    // Entry 1 is Spain, since Italy left none. Its reply names no quality, and "neutral" is
    // expected in that case.
    EXPECT_EQ(sheet.results()[1].result.quality, u"neutral"_s);
}

TEST_F(MnemonicsSheetTest, AllFailedEndsWithNoMnemonicsAndClosingStopsTheAsking)
{
    addCards({{u"France?"_s, u"Paris"_s}, {u"Italy?"_s, u"Rome"_s}});
    function.failWith(u"Connection refused"_s);
    {
        MnemonicsSheet sheet(*ai, *repo().getSetById(set->id));
        await(sheet.run());
        EXPECT_TRUE(sheet.results().isEmpty());
        // The sheet is never shown, so isVisible() would be false either way; isHidden() tells
        // whether the stacked layout has hidden the label.
        EXPECT_FALSE(sheet.findChild<QLabel*>(u"noMnemonics"_s)->isHidden());
    }
    function.reply(200, R"({"mnemonic":"x"})");
    function.setSilent(true);
    // The first sheet's requests are already among the bodies, so only the growth from here on
    // counts.
    const qsizetype before = function.bodies().size();
    auto sheet = std::make_unique<MnemonicsSheet>(*ai, *repo().getSetById(set->id));
    auto running = sheet->run();
    // Destroyed while its first card waits for a reply. When the reply comes, run() finds its
    // guard dead and returns without asking for the second card, so only one request is added.
    sheet.reset();
    function.answerWaiting(HttpReply{200, R"({"mnemonic":"late"})", {}});
    await(std::move(running));
    EXPECT_EQ(function.bodies().size(), before + 1);
}

TEST(MnemonicsQualityTest, LabelsAndColours)
{
    struct Case {
        QString quality;
        QString label;
        QRgb colour;
    };
    // "weak" and the empty string share the fallback colour. The leading FF of each value is the
    // alpha of a QRgb.
    for (const Case& c : QList<Case>{{u"good"_s, u"Good"_s, 0xFF43A047},
                                     {u"neutral"_s, u"Neutral"_s, 0xFFFB8C00},
                                     {u"weak"_s, u"Weak"_s, 0xFFF44336},
                                     {u""_s, u""_s, 0xFFF44336}}) {
        EXPECT_EQ(MnemonicsSheet::qualityLabel(c.quality), c.label);
        EXPECT_EQ(MnemonicsSheet::qualityColor(c.quality).rgba(), c.colour);
    }
}

} // namespace
} // namespace tavora::sets
