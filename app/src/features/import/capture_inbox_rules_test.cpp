/*
 * Checks the naming rules on their own, without a repository or a running clock. One table leads
 * from language code to folder and icon, the other from date and kind to set name; single
 * expectations after them cover the fallbacks and the answer text.
 */
#include "capture_inbox_rules.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::import {
namespace {

TEST(CaptureInboxRulesTest, LanguageFolders)
{
    struct Case {
        QString code;
        QString folder;
        QString icon;
    };
    const QList<Case> cases{
        {u"ES"_s, u"Spanish"_s, u"🇪🇸"_s},
        {u"pt-BR"_s, u"Portuguese"_s, u"🇵🇹"_s},
        {u"en-us"_s, u"English"_s, u"🇬🇧"_s},
        {u"zh"_s, u"Chinese"_s, u"🇨🇳"_s},
        // Outside the table: the code names the folder, which counts as English for its flag.
        {u"CA"_s, u"CA"_s, u"🇬🇧"_s},
        // No language known: the general folder.
        {u""_s, u"General"_s, u"📝"_s},
        {u"  "_s, u"General"_s, u"📝"_s},
    };
    for (const Case& c : cases) {
        // The icon is looked up from the folder name just computed, not from the code. That is why
        // "CA" expects the English flag here but a globe from languageEmoji below.
        const QString folder = CaptureInboxRules::folderName(c.code);
        EXPECT_EQ(folder, c.folder) << c.code.toStdString();
        EXPECT_EQ(CaptureInboxRules::folderIcon(folder), c.icon) << c.code.toStdString();
    }
    EXPECT_EQ(CaptureInboxRules::languageEmoji(u"CA"_s), u"🌐"_s);
    EXPECT_EQ(CaptureInboxRules::langCodeFromName(u"german"_s), u"EN"_s); // exact names only
    EXPECT_EQ(CaptureInboxRules::langCodeFromName(u"German"_s), u"DE"_s);
}

TEST(CaptureInboxRulesTest, MonthSetsAndAnswers)
{
    struct Case {
        Timestamp now;
        CaptureSourceType type;
        QString name;
    };
    // March 31 and April 1 lie on either side of a month change, so a month index that is off by
    // one would show; December reads the last entry of the month table.
    const QList<Case> cases{
        {Timestamp::fromParts(2026, 3, 31, 23, 59), CaptureSourceType::vocabulary,
         u"Vocabulary – Mar 2026"_s},
        {Timestamp::fromParts(2026, 4, 1), CaptureSourceType::vocabulary,
         u"Vocabulary – Apr 2026"_s},
        {Timestamp::fromParts(2025, 12, 5), CaptureSourceType::quickNote,
         u"Quick Notes – Dec 2025"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureInboxRules::monthSetName(c.type, c.now), c.name);
    EXPECT_EQ(CaptureInboxRules::monthSetEmoji(CaptureSourceType::vocabulary), u"📖"_s);
    EXPECT_EQ(CaptureInboxRules::monthSetEmoji(CaptureSourceType::quickNote), u"📝"_s);
    EXPECT_EQ(CaptureInboxRules::answerWithSource(u"Animals"_s, u"Mind Games — Category Sort"_s),
              u"Animals\n\nMind Games — Category Sort"_s);
    EXPECT_EQ(CaptureInboxRules::answerWithSource(u"Animals"_s, u""_s), u"Animals"_s);
}

} // namespace
} // namespace tavora::import
