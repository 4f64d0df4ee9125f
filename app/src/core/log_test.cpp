/*
 * Checks the log helpers by catching what they send to Qt's message handler and comparing both
 * text and level. The first two tests keep a LogCapture alive while they log, then read its
 * entries in call order. The last test treats redactSecrets as a plain text function and needs no
 * capture.
 */
#include "src/core/log.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

using test::LogCapture;

TEST(Log, KindsOpenLinesAndPickTheLevel)
{
    struct Case {
        LogKind kind;
        QString opener;
        QtMsgType type;
    };
    // The openers are spelled as code points. U+FE0F, which asks for the emoji form of the
    // character before it, is part of the opener and has to match too.
    const std::vector<Case> cases = {
        {LogKind::Info, QString::fromUcs4(U"\U0001F535"), QtInfoMsg},
        {LogKind::Success, QString::fromUcs4(U"\u2705"), QtInfoMsg},
        {LogKind::Failure, QString::fromUcs4(U"\u274C"), QtWarningMsg},
        {LogKind::Warning, QString::fromUcs4(U"\u26A0\uFE0F"), QtWarningMsg},
        {LogKind::Push, QString::fromUcs4(U"\U0001F4E4"), QtInfoMsg},
        {LogKind::Pull, QString::fromUcs4(U"\u2B07\uFE0F"), QtInfoMsg},
        {LogKind::Deletion, QString::fromUcs4(U"\U0001F5D1\uFE0F"), QtInfoMsg},
        {LogKind::Calendar, QString::fromUcs4(U"\U0001F4C5"), QtInfoMsg},
        {LogKind::Upload, QString::fromUcs4(U"\U0001F7E6"), QtInfoMsg},
        {LogKind::Compression, QString::fromUcs4(U"\U0001F5DC\uFE0F"), QtInfoMsg},
        {LogKind::Discard, QString::fromUcs4(U"\U0001F9F9"), QtInfoMsg},
    };
    // Has to exist before the first log call, since it can only record lines sent during its
    // lifetime.
    LogCapture capture;
    for (const auto& c : cases)
        logLine(c.kind, QStringLiteral("saved \"deck\""));
    // Stops the test on a wrong count, because the loop below uses one index for both lists.
    ASSERT_EQ(capture.entries().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(logOpener(cases[i].kind), cases[i].opener);
        // The quotes around "deck" must arrive bare; streaming the QString through QDebug in its
        // default mode would add quotes and escapes.
        EXPECT_EQ(capture.entries()[i].text, cases[i].opener + " saved \"deck\"");
        EXPECT_EQ(capture.entries()[i].type, cases[i].type);
    }
}

TEST(Log, TaggedRunnerAndSingleLine)
{
    LogCapture capture;
    logTagged(u"Library", "save error: disk full");
    logRunner("window 2 opened");
    // Each control character becomes its own blank, with no merging or trimming: "\r\n" gives two
    // blanks and the final "\r" leaves one at the end.
    logLine(LogKind::Failure, "first\nsecond\r\nthird\r");
    logTagged(u"Sync", "a\nb");
    // The two leading blanks must survive, since they are the indent of a detail line.
    logPlain("  indented\ndetail");
    ASSERT_EQ(capture.entries().size(), 5u);
    EXPECT_EQ(capture.entries()[0].text, "[Library] save error: disk full");
    EXPECT_EQ(capture.entries()[0].type, QtInfoMsg);
    EXPECT_EQ(capture.entries()[1].text, "Tavora: window 2 opened");
    EXPECT_EQ(capture.entries()[1].type, QtInfoMsg);
    EXPECT_EQ(capture.entries()[2].text, QString::fromUcs4(U"\u274C") + " first second  third ");
    EXPECT_EQ(capture.entries()[3].text, "[Sync] a b");
    EXPECT_EQ(capture.entries()[4].text, "  indented detail");
    EXPECT_EQ(capture.entries()[4].type, QtInfoMsg);
}

TEST(Log, RedactsSecrets)
{
    struct Case {
        const char* what;
        QString text;
        QString redacted;
    };
    // The cases pin where a secret ends and which names count. A parameter's value stops at "&" or
    // "#", so "#frag" survives; a JSON value runs past an escaped quote to the real closing one.
    // In the form body the first "refresh_token" is itself a value, so it stays. "token_type" does
    // not end in "token", and "error_code" is not "code", while "client_secret" is still covered.
    const std::vector<Case> cases = {
        {"URL query",
         "https://h/cb?code=abc123&state=ok&access_token=eyJ.x-y_z&refresh_token=r1#frag",
         "https://h/cb?code=***&state=ok&access_token=***&refresh_token=***#frag"},
        {"form body", "grant_type=refresh_token&refresh_token=tok%2B1&password=hunter2",
         "grant_type=refresh_token&refresh_token=***&password=***"},
        {"apikey parameter", "GET /rest/v1/cards?apikey=KEY123&select=*",
         "GET /rest/v1/cards?apikey=***&select=*"},
        {"JSON body",
         R"({"access_token":"eyJhbGciOi","token_type":"bearer",)"
         R"("expires_in":3600,"refresh_token": "abc\"def"})",
         R"({"access_token":"***","token_type":"bearer",)"
         R"("expires_in":3600,"refresh_token": "***"})"},
        {"JSON password and code", R"({"email":"a@b.c","password":"p@ss w\\ord","code":"123456"})",
         R"({"email":"a@b.c","password":"***","code":"***"})"},
        {"JSON camelCase token", R"({"providerToken" : "gho_x"})", R"({"providerToken" : "***"})"},
        {"bearer header", "Authorization: Bearer xyz.abc-def", "Authorization: Bearer ***"},
        {"apikey header", "apikey: sb_secret_123", "apikey: ***"},
        {"client secret", "client_secret=s3cr3t&x=1", "client_secret=***&x=1"},
        {"longer names untouched", "error_code=400&codes=1&postcode=12345",
         "error_code=400&codes=1&postcode=12345"},
        {"nothing secret", "saved 3 cards to deck 42", "saved 3 cards to deck 42"},
        {"empty values stay", "token=&code=", "token=&code="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactSecrets(c.text), c.redacted) << c.what;
}

} // namespace
} // namespace tavora
