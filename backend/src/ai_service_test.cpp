/*
 * Sends AI actions as signed-in users through the AiTest fixture and compares the exact replies,
 * and calls the document reader and the image-size reader directly where a limit or a byte layout
 * is under test. Small helpers build the request objects and the PDF, DOCX, PPTX and image bytes
 * in memory, so the expected texts stand next to their inputs. The cases cover actions answered by
 * rules, those that need a model while none is configured, and refusals by session, size, rate and
 * deadline. Tests that need espeak-ng or tesseract skip themselves when the program is absent.
 */
#include "ai_common.h"
#include "ai_documents.h"
#include "ai_test_fixture.h"
#include "ai_tools.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace tavora::backend::test {
namespace {

// The fields are taken by value, so the caller's object stays as it was. The action goes in last
// and replaces any "action" already among the fields.
QJsonObject serviceAction(const char* name, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("action"), QLatin1String(name));
    return fields;
}

using tavora::test::pdfWithPages;

// One shape with two paragraphs, which the reader is expected to return as two lines. The texts go
// into the XML unescaped, so they must not contain an ampersand or an angle bracket.
QByteArray slide(const QString& title, const QString& body)
{
    return R"(<?xml version="1.0"?><p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>)" +
           title.toUtf8() + "</a:t></a:r></a:p><a:p><a:r><a:t>" + body.toUtf8() +
           "</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

// Sorting the names as plain text would give slide1, slide10, slide2, so the right text comes out
// only if the slide number is compared as a number. The presentation.xml entry is no slide and
// must add nothing to the text.
QByteArray pptx()
{
    // Slide 10 follows slide 2, whatever the order of the entries.
    return zipOf({{QStringLiteral("ppt/slides/slide10.xml"), slide("Third", "Ribosomes")},
                  {QStringLiteral("ppt/slides/slide1.xml"), slide("First", "Mitochondria")},
                  {QStringLiteral("ppt/slides/slide2.xml"), slide("Second", "Chloroplasts")},
                  {QStringLiteral("ppt/presentation.xml"), "<p:presentation/>"}});
}

// Base64 is plain ASCII, so going through Latin-1 loses nothing.
QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

TEST_F(AiTest, ExtractsTheTextOfPdfDocxAndPptxFiles)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    struct Case {
        const char* kind;
        QByteArray file;
        QString expected;
    };
    // The separators are part of what is checked: PDF pages and DOCX paragraphs are joined by one
    // line break, while slides are set apart by an empty line, with a single break between the
    // paragraphs inside a slide.
    const Case cases[] = {
        {"pdf",
         pdfWithPages({QStringLiteral("Photosynthesis makes sugar"),
                       QStringLiteral("Respiration burns it")}),
         QStringLiteral("Photosynthesis makes sugar\nRespiration burns it")},
        {"docx",
         docx({QStringLiteral("Cells divide by mitosis."), QStringLiteral("DNA copies itself.")}),
         QStringLiteral("Cells divide by mitosis.\nDNA copies itself.")},
        {"pptx", pptx(),
         QStringLiteral("First\nMitochondria\n\nSecond\nChloroplasts\n\nThird\nRibosomes")},
    };
    // The checks in the loop are non-fatal and carry the kind, so one failing format does not hide
    // the result of the others.
    for (const Case& c : cases) {
        const Reply reply = ai(
            ada, serviceAction("extract_text", {{QStringLiteral("file_base64"), base64(c.file)},
                                                {QStringLiteral("kind"), QLatin1String(c.kind)}}));
        EXPECT_EQ(reply.status, 200) << c.kind << reply.body.toStdString();
        EXPECT_EQ(reply.json.value(QStringLiteral("text")).toString(), c.expected) << c.kind;
    }

    // A file that is not what it claims is the caller's mistake, not the server's.
    const Reply broken =
        ai(ada, serviceAction("extract_text", {{QStringLiteral("file_base64"), base64("not a zip")},
                                               {QStringLiteral("kind"), QStringLiteral("docx")}}));
    // The bytes are valid base64 but no archive, so the request gets as far as the reader, and the
    // reader's failure has to come back as a 400 with a readable text.
    EXPECT_EQ(broken.status, 400) << broken.body.toStdString();
    EXPECT_EQ(errorOf(broken), QStringLiteral("The DOCX file could not be read"));
}

TEST(AiDocumentsTest, ArchivesPastTheLimitsAreRefused)
{
    // Both limits are set low enough for small inputs to cross them. The short document read first
    // must still pass, which shows that an ordinary DOCX from the helper fits within three entries
    // and 4000 bytes.
    DocumentLimits limits;
    limits.maxZipEntries = 3;
    limits.maxInflatedBytes = 4000;
    const QByteArray small = docx({QStringLiteral("Short text")});
    EXPECT_EQ(extractDocumentText(small, QStringLiteral("docx"), limits),
              QStringLiteral("Short text"));

    // Deflated to almost nothing, inflated past the budget.
    const QByteArray bomb = docx({QString(20000, QLatin1Char('a'))});
    // Four entries against a limit of three, with only 16 bytes of content in all, so the entry
    // count alone can be the cause of the refusal. The other file is the reverse: few entries, but
    // 20000 letters against a budget of 4000 bytes.
    const QByteArray crowded = zipOf({{QStringLiteral("a"), "1"},
                                      {QStringLiteral("b"), "2"},
                                      {QStringLiteral("c"), "3"},
                                      {QStringLiteral("word/document.xml"), "<w:document/>"}});
    for (const QByteArray& file : {bomb, crowded}) {
        try {
            extractDocumentText(file, QStringLiteral("docx"), limits);
            // Reached only when the reader returned a text instead of throwing. Without this line
            // a missing refusal would let the test pass.
            ADD_FAILURE() << "no refusal";
        } catch (const AiFailure& failure) {
            EXPECT_EQ(failure.status(), 413);
            EXPECT_EQ(failure.message(), QStringLiteral("The document is too large to read"));
        }
    }
}

TEST_F(AiTest, RuleBasedActionsAnswerWithoutAProvider)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const auto card = [](const char* prompt, const char* answer) {
        return QJsonObject{{QStringLiteral("prompt"), QLatin1String(prompt)},
                           {QStringLiteral("answer"), QLatin1String(answer)}};
    };
    // Positions matter here: 0 and 2 are the same question worded almost alike, 3 is a looser
    // variant, 1 is unrelated, and 4 is a string instead of a card. The string must be passed over
    // without failing the request or shifting the indexes.
    const Reply duplicates = ai(
        ada, serviceAction(
                 "find_duplicates",
                 {{QStringLiteral("cards"),
                   QJsonArray{card("What is the capital of France?", "Paris"),
                              card("Who wrote Hamlet?", "Shakespeare"),
                              card("What's the capital of France", "Paris"),
                              card("What is the capital of France called?", "Paris is the capital"),
                              QStringLiteral("not a card")}}}));
    ASSERT_EQ(duplicates.status, 200) << duplicates.body.toStdString();
    const QJsonArray pairs = duplicates.json.value(QStringLiteral("duplicates")).toArray();
    // Fatal, because the first two pairs are read by index below. It asks for at least two, not
    // exactly two, since cards 2 and 3 resemble each other as well and may be reported as a third
    // pair.
    ASSERT_GE(pairs.size(), 2) << duplicates.body.toStdString();
    // Closest first; indexes are positions in the list sent.
    const QJsonObject first = pairs[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("indexA")).toInt(), 0);
    EXPECT_EQ(first.value(QStringLiteral("indexB")).toInt(), 2);
    EXPECT_EQ(first.value(QStringLiteral("category")).toString(), QStringLiteral("duplicate"));
    EXPECT_GT(first.value(QStringLiteral("similarity")).toDouble(), 0.9);
    const QJsonObject second = pairs[1].toObject();
    EXPECT_EQ(second.value(QStringLiteral("indexA")).toInt(), 0);
    EXPECT_EQ(second.value(QStringLiteral("indexB")).toInt(), 3);
    EXPECT_EQ(second.value(QStringLiteral("category")).toString(), QStringLiteral("similar"));
    // Whatever further pairs are reported, they may join only cards 0, 2 and 3. An index of 1
    // would mean the Hamlet card was matched, and 4 the entry that is not a card.
    for (const QJsonValue& pair : pairs) {
        for (const QString& key : {QStringLiteral("indexA"), QStringLiteral("indexB")}) {
            const int index = pair.toObject().value(key).toInt();
            EXPECT_TRUE(index == 0 || index == 2 || index == 3) << duplicates.body.toStdString();
        }
    }

    // The counts add up to the total (10 + 3 + 7 = 20), and the percentage is the perfect share of
    // it: 10 of 20 is 50%. The sentence is compared whole, so any change of wording in the rule
    // has to be made here too.
    const Reply insight = ai(
        ada, serviceAction("session_insights",
                           {{QStringLiteral("stats"),
                             QJsonObject{{QStringLiteral("total_cards"), 20},
                                         {QStringLiteral("perfect"), 10},
                                         {QStringLiteral("average"), 3},
                                         {QStringLiteral("bad"), 7},
                                         {QStringLiteral("duration_minutes"), 12},
                                         {QStringLiteral("deck"), QStringLiteral("Biology")}}}}));
    EXPECT_EQ(insight.json.value(QStringLiteral("insight")).toString(),
              QStringLiteral("You reviewed 20 cards of Biology in 12 minutes: 10 perfect (50%), 3 "
                             "average and 7 to go over again. The cards you missed come back "
                             "first: a short review tomorrow will make them stick."));

    // Each context card is one string, "prompt: answer", and only the answer part may become an
    // option. "jupiter" drops out although its case differs from the answer, and the second Saturn
    // is a repeat. The expected order is not that of the list, where Mars precedes Earth: it
    // follows closeness in length to the 7 letters of Jupiter, with Saturn 6, Earth 5 and Mars 4.
    const Reply distractors =
        ai(ada,
           serviceAction("generate_distractors",
                         {{QStringLiteral("prompt"), QStringLiteral("Largest planet?")},
                          {QStringLiteral("answer"), QStringLiteral("Jupiter")},
                          {QStringLiteral("context_cards"),
                           QJsonArray{QStringLiteral("Ringed planet?: Saturn"),
                                      QStringLiteral("Also largest?: jupiter"),
                                      QStringLiteral("Red planet?: Mars"),
                                      QStringLiteral("Who discovered its moons?: Galileo Galilei"),
                                      QStringLiteral("Our planet?: Earth"),
                                      QStringLiteral("Ringed planet again?: Saturn")}}}));
    // The answer itself and repeats are left out; options shaped like the answer come first.
    EXPECT_EQ(
        distractors.json.value(QStringLiteral("distractors")).toArray(),
        (QJsonArray{QStringLiteral("Saturn"), QStringLiteral("Earth"), QStringLiteral("Mars")}));
}

TEST_F(AiTest, HintsShowMoreOfTheAnswerAtEachLevel)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const auto hint = [&](const char* level, const QJsonArray& saved = {}) {
        QJsonObject body{{QStringLiteral("prompt"), QStringLiteral("Powerhouse of the cell?")},
                         {QStringLiteral("answer"), QStringLiteral("The mitochondria")},
                         {QStringLiteral("hint_level"), QLatin1String(level)}};
        // The field is left out altogether when there are no saved hints, so the plain calls also
        // show that a request without it is accepted.
        if (!saved.isEmpty()) {
            body.insert(QStringLiteral("saved_hints"), saved);
        }
        const Reply reply = ai(ada, serviceAction("smart_hint", body));
        // Non-fatal by necessity: a fatal googletest assertion can only be used in a function
        // returning void, and this lambda returns the hint.
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("hint")).toString();
    };
    const QString first = hint("1");
    const QString second = hint("2");
    // Letters are uncovered word by word. Level 1 shows the first letter of each; level 2 shows
    // half, rounded down, 1 of 3 and 6 of 12; level 3 shows three quarters, rounded down, 2 of 3
    // and 9 of 12; level 4 shows all. The count in brackets leaves out the space: 3 + 12 = 15.
    EXPECT_EQ(first, QStringLiteral("T__ m___________ (2 words, 15 letters)"));
    EXPECT_EQ(second, QStringLiteral("T__ mitoch______ (2 words, 15 letters)"));
    EXPECT_EQ(hint("3"), QStringLiteral("Th_ mitochond___ (2 words, 15 letters)"));
    EXPECT_EQ(hint("4"), QStringLiteral("The mitochondria (2 words, 15 letters)"));
    // A hint the card keeps already is not given again.
    EXPECT_EQ(hint("1", {first}), second);
}

TEST_F(AiTest, GradingGivesTheThreeRatingsWithFeedback)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    struct Case {
        const char* expected;
        const char* given;
        const char* grade;
        const char* rating;
        const char* feedback;
    };
    // The rows run from lenient to strict. Case, outer spaces and punctuation do not count, and
    // one wrong letter in a long word still passes with a note on spelling. One of two key words
    // earns half credit. Digits get no such tolerance: 1798 for 1789 is simply wrong. An empty
    // answer is graded as incorrect with its own feedback, not refused as a bad request.
    const Case cases[] = {
        {"Paris", " paris! ", "correct", "Perfect", "Correct."},
        {"Photosynthesis", "photosynthesys", "correct", "Perfect",
         "Correct; mind the spelling: Photosynthesis."},
        {"Mitochondria and chloroplasts", "chloroplasts", "partial", "Average",
         "Partly right. The full answer: Mitochondria and chloroplasts."},
        {"Mitochondria and chloroplasts", "the nucleus", "incorrect", "Bad",
         "Not quite. The answer is Mitochondria and chloroplasts."},
        {"1789", "1798", "incorrect", "Bad", "The answer is 1789."},
        {"Paris", "", "incorrect", "Bad", "No answer given."},
    };
    for (const Case& c : cases) {
        const Reply reply =
            ai(ada, serviceAction("grade_answer",
                                  {{QStringLiteral("prompt"), QStringLiteral("?")},
                                   {QStringLiteral("expected_answer"), QLatin1String(c.expected)},
                                   {QStringLiteral("user_answer"), QLatin1String(c.given)}}));
        EXPECT_EQ(reply.json.value(QStringLiteral("grade")).toString(), QLatin1String(c.grade))
            << c.given;
        EXPECT_EQ(reply.json.value(QStringLiteral("rating")).toString(), QLatin1String(c.rating))
            << c.given;
        EXPECT_EQ(reply.json.value(QStringLiteral("feedback")).toString(),
                  QLatin1String(c.feedback))
            << c.given;
    }
}

TEST_F(AiTest, PronunciationIsSpeechStoredInTheUsersAudioFolder)
{
    // The speech is made by a program on the machine, so without it the test is skipped instead of
    // failing.
    if (!installed("espeak-ng")) {
        GTEST_SKIP() << "espeak-ng is not installed (scripts/setup installs it)";
    }
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const Reply reply =
        ai(ada, serviceAction("generate_pronunciation",
                              {{QStringLiteral("text"), QStringLiteral("Bonjour tout le monde")},
                               {QStringLiteral("tier"), QStringLiteral("standard")}}));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const QString address = reply.json.value(QStringLiteral("audio_url")).toString();
    // The address must lie in the audio bucket, in a folder named by the user's id. The closing
    // slash makes the id a whole path segment, so a longer name that merely starts with it would
    // not match.
    const QString prefix = m_backend->publicUrl() +
                           QStringLiteral("/storage/v1/object/public/flashcard-audio/") + ada.id +
                           QLatin1Char('/');
    ASSERT_TRUE(address.startsWith(prefix)) << address.toStdString();

    // Anyone with the address can play it, as any card's audio.
    const Reply audio = send("GET", pathOf(address));
    ASSERT_EQ(audio.status, 200);
    EXPECT_EQ(audio.headers.value("content-type"), QByteArray("audio/wav"));
    // A plain WAV header takes 44 bytes, so this asks for more than 1000 bytes of sound after it;
    // a file holding just a header would fail. The next two checks read the RIFF mark at the start
    // and the WAVE mark at offset 8, behind the four-byte size.
    ASSERT_GT(audio.body.size(), 44 + 1000);
    EXPECT_TRUE(audio.body.startsWith("RIFF"));
    EXPECT_EQ(audio.body.mid(8, 4), QByteArray("WAVE"));
    // Its owner is the user, so it goes with his account.
    EXPECT_EQ(database()
                  ->exec(QStringLiteral("select count(*) as n from storage.objects where owner = "
                                        "$1::uuid and bucket_id = 'flashcard-audio'"),
                         {ada.id})
                  .integer(0, u"n"),
              1);
}

TEST_F(AiTest, OcrReadsPrintedTextFromAnImage)
{
    if (!installed("tesseract")) {
        GTEST_SKIP() << "tesseract is not installed (scripts/setup installs it)";
    }
    QImage image(900, 200, QImage::Format_RGB32);
    // A QImage made from a size alone has undefined pixels, so it has to be filled before anything
    // is drawn on it.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is encoded, so that all drawing is finished
        // by then.
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Mitochondria 42"));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));

    const RestUser ada = userNamed(QStringLiteral("ada"));
    const Reply reply =
        ai(ada, serviceAction("understand_image",
                              {{QStringLiteral("image_base64"), base64(png)},
                               {QStringLiteral("mime_type"), QStringLiteral("image/png")},
                               {QStringLiteral("tier"), QStringLiteral("standard")},
                               {QStringLiteral("purpose"), QStringLiteral("ocr")}}));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // An exact comparison, so line breaks or blanks that the recognition leaves around the text
    // must have been trimmed from the reply.
    EXPECT_EQ(reply.json.value(QStringLiteral("content")).toString(),
              QStringLiteral("Mitochondria 42"));
}

TEST_F(AiTest, ModelActionsSayAiIsNotConfigured)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // The inputs are deliberately thin, such as an empty card list or an image of three zero
    // bytes, and the missing provider must still be the error reported. The purpose "understand"
    // is what sends the image to a model; the same action with "ocr" is answered on the server.
    const QJsonObject requests[] = {
        serviceAction("generate_cards", {{QStringLiteral("text"), QStringLiteral("Cells")}}),
        serviceAction("explain_card", {{QStringLiteral("prompt"), QStringLiteral("?")},
                                       {QStringLiteral("answer"), QStringLiteral("!")}}),
        serviceAction("find_mnemonic", {{QStringLiteral("prompt"), QStringLiteral("?")},
                                        {QStringLiteral("answer"), QStringLiteral("!")}}),
        serviceAction("fact_check", {{QStringLiteral("cards"), QJsonArray{}}}),
        serviceAction("chat_rag", {{QStringLiteral("message"), QStringLiteral("hi")}}),
        serviceAction("translate", {{QStringLiteral("text"), QStringLiteral("hola")},
                                    {QStringLiteral("target_lang"), QStringLiteral("EN")}}),
        serviceAction("start_transcription",
                      {{QStringLiteral("audio_url"), QStringLiteral("http://x/y")}}),
        serviceAction("generate_image", {{QStringLiteral("prompt"), QStringLiteral("a cell")}}),
        serviceAction("understand_image",
                      {{QStringLiteral("image_base64"), QStringLiteral("AAAA")},
                       {QStringLiteral("purpose"), QStringLiteral("understand")}}),
        serviceAction("agent_act", {{QStringLiteral("message"), QStringLiteral("hi")}}),
    };
    for (const QJsonObject& request : requests) {
        const Reply reply = ai(ada, request);
        const std::string name = request.value(QStringLiteral("action")).toString().toStdString();
        // The status is 200 although the action failed: the caller has to look for "error" in the
        // body, since the status alone does not tell.
        EXPECT_EQ(reply.status, 200) << name;
        EXPECT_EQ(errorOf(reply), QStringLiteral("AI is not configured on this server")) << name;
    }
}

TEST_F(AiTest, RefusesStrangersBadRequestsAndOversizedBodies)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const QJsonObject insight =
        serviceAction("session_insights", {{QStringLiteral("stats"), QJsonObject{}}});
    const RestUser anonymous;
    // The id is that of a real user but the token is made up, so a server that took the id on
    // trust would answer 200.
    const RestUser forged{ada.id, QStringLiteral("not-a-token"), {}, {}};
    for (const RestUser& stranger : {anonymous, forged}) {
        const Reply reply = ai(stranger, insight);
        EXPECT_EQ(reply.status, 401) << reply.body.toStdString();
        EXPECT_FALSE(errorOf(reply).isEmpty());
        EXPECT_FALSE(reply.json.contains(QStringLiteral("insight")));
    }
    struct Case {
        QByteArray body;
        int status;
        const char* error;
    };
    // Each row fails at a different step: an action nobody knows, no action at all, a field of the
    // wrong type, and a body of 300 KiB. The last names a model action, yet must get 413 and not
    // the missing-provider error, so size is judged before the action runs.
    const Case cases[] = {
        {R"({"action":"tell_jokes"})", 400, "Unknown action: tell_jokes"},
        {R"({"text":"hi"})", 400, "\"action\" is missing"},
        {R"({"action":"smart_hint","prompt":"?","answer":7})", 400, "\"answer\" must be a text"},
        // Under the server's limit, over the AI function's.
        {R"({"action":"translate","text":")" + QByteArray(300 * 1024, 'a') + R"("})", 413,
         "The request is too large for the AI service"},
    };
    for (const Case& c : cases) {
        const Reply reply = aiRaw(ada, c.body);
        // Only the first 60 bytes go into the failure message, which keeps the 300 KiB body out of
        // the test log.
        EXPECT_EQ(reply.status, c.status) << c.body.left(60).toStdString();
        EXPECT_EQ(errorOf(reply), QLatin1String(c.error)) << c.body.left(60).toStdString();
    }
    // After all the refusals the same user is still served, so bad requests do not shut him out.
    // Empty stats are enough for an answer.
    EXPECT_EQ(ai(ada, insight).status, 200);
}

class AiRateLimitTest : public AiTest {
protected:
    // Starts from the fixture's own options and changes just the share per minute, so that a
    // handful of requests uses it up.
    BackendOptions options() override
    {
        BackendOptions options = AiTest::options();
        options.ai.requestsPerMinute = 3;
        return options;
    }
};

TEST_F(AiRateLimitTest, EachUserHasHisOwnShareOfAMinute)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    const RestUser bob = userNamed(QStringLiteral("bob"));
    const QJsonObject insight =
        serviceAction("session_insights", {{QStringLiteral("stats"), QJsonObject{}}});
    for (int i = 0; i < 3; ++i) {
        // Fatal, because the refusal checked next means something only if exactly three requests
        // were admitted before it.
        ASSERT_EQ(ai(ada, insight).status, 200) << i;
    }
    const Reply refused = ai(ada, insight);
    EXPECT_EQ(refused.status, 429);
    EXPECT_TRUE(errorOf(refused).contains(QStringLiteral("Rate limit")))
        << refused.body.toStdString();
    // Sent while the first user is still refused, which shows that the count is kept per user and
    // not for the server as a whole.
    EXPECT_EQ(ai(bob, insight).status, 200);

    // The clock is moved by the test, so nothing waits. After 30 seconds the minute is still
    // running and the user stays refused; another 31 make 61, just past it, and he is admitted
    // again.
    advanceClock(30);
    EXPECT_EQ(ai(ada, insight).status, 429);
    advanceClock(31);
    EXPECT_EQ(ai(ada, insight).status, 200);
}

TEST(AiDocumentsTest, PdfStreamsInflatingPastTheBudgetAreRefused)
{
    // Page text is deflated in the file: a page of one repeated line inflates far beyond it.
    const QByteArray pdf = pdfWithPages({QString(3000, QLatin1Char('a'))});
    DocumentLimits limits;
    // Reading the file under the default limits first shows that it is a valid PDF with text, so
    // the refusal below can only come from the lowered budget: 3000 letters against 1000 bytes.
    EXPECT_FALSE(extractDocumentText(pdf, QStringLiteral("pdf"), limits).isEmpty());
    limits.maxInflatedBytes = 1000;
    try {
        extractDocumentText(pdf, QStringLiteral("pdf"), limits);
        ADD_FAILURE() << "no refusal";
    } catch (const AiFailure& failure) {
        EXPECT_EQ(failure.status(), 413);
    }
    // A reading past its deadline stops at the next page.
    limits = DocumentLimits();
    // A negative deadline has passed before the reading starts, so the result does not depend on
    // the speed of the machine. It must count as expired, not as "no limit". The limits were just
    // reset, otherwise the small budget could refuse the file first.
    limits.deadlineMs = -1;
    try {
        extractDocumentText(pdf, QStringLiteral("pdf"), limits);
        ADD_FAILURE() << "no refusal";
    } catch (const AiFailure& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("The document took too long to read"));
    }
}

TEST(AiToolsTest, ImageSizesAreReadFromTheirHeaders)
{
    const auto saved = [](const char* format) {
        // The width is above 255 on purpose: 321 is 1 * 256 + 65, so a reader that takes only the
        // low byte or swaps the two gets a wrong product. The right one is 321 * 123 = 39483.
        QImage image(321, 123, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    const auto bytesOf = [](std::initializer_list<int> values) {
        QByteArray bytes;
        for (const int value : values) {
            bytes.append(char(value));
        }
        return bytes;
    };
    // Low byte first: 321 becomes 65, 1 and 123 becomes 123, 0. In the TIFF entries a second call
    // with 0 fills up the four-byte value field behind a two-byte number.
    const auto little16 = [&](int value) { return bytesOf({value & 0xFF, (value >> 8) & 0xFF}); };
    // The two sizes follow directly on the six-byte signature, width first. The zeros only pad the
    // file and describe no picture, so the size has to come from the header alone.
    const QByteArray gif = "GIF89a" + little16(321) + little16(123) + QByteArray(20, '\0');
    // VP8X: width and height less one, in three bytes each.
    const QByteArray webp = "RIFF" + QByteArray(4, '\0') + "WEBPVP8X" + QByteArray(8, '\0') +
                            bytesOf({320 & 0xFF, 320 >> 8, 0, 122, 0, 0}) + QByteArray(10, '\0');
    // Little-endian TIFF: one directory of two entries, width (256) and height (257) as shorts.
    const QByteArray tiff = bytesOf({'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0}) +
                            bytesOf({0, 1, 3, 0, 1, 0, 0, 0}) + little16(321) + little16(0) +
                            bytesOf({1, 1, 3, 0, 1, 0, 0, 0}) + little16(123) + little16(0);
    struct Case {
        const char* what;
        QByteArray image;
        std::optional<qint64> pixels;
    };
    // The last row keeps 12 bytes of a PNG: the 8-byte signature and the 4-byte chunk length. It
    // is recognisable as a PNG but ends before the width, so the reader must give no value instead
    // of reading past the end.
    const Case cases[] = {
        {"png", saved("PNG"), 321 * 123},
        {"jpeg", saved("JPEG"), 321 * 123},
        {"bmp", saved("BMP"), 321 * 123},
        {"gif", gif, 321 * 123},
        {"webp", webp, 321 * 123},
        {"tiff", tiff, 321 * 123},
        {"not an image", "hello, world", std::nullopt},
        {"a header cut short", saved("PNG").left(12), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imagePixelCount(c.image), c.pixels) << c.what;
    }
}

TEST_F(AiTest, LocalActionsStayBoundedOnHugeInput)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // Words longer than any of a language are matched exactly, not by their edit distance.
    const QString word(60000, QLatin1Char('a'));
    // As long as the first word and one letter away from it, which a spelling tolerance would
    // accept. Comparing them by edit distance would take 60000 * 60000 steps, 3.6 billion.
    const QString other = QString(59999, QLatin1Char('a')) + QLatin1Char('b');
    const auto grade = [&](const QString& expected, const QString& given) {
        return ai(ada,
                  serviceAction("grade_answer", {{QStringLiteral("prompt"), QStringLiteral("?")},
                                                 {QStringLiteral("expected_answer"), expected},
                                                 {QStringLiteral("user_answer"), given}}))
            .json.value(QStringLiteral("grade"))
            .toString();
    };
    // The long words must count as different, leaving "cell" as the only match, hence partial
    // credit. A result of "correct" would mean the edit distance was computed after all.
    EXPECT_EQ(grade(word + QStringLiteral(" cell"), other + QStringLiteral(" cell")),
              QStringLiteral("partial"));
    EXPECT_EQ(grade(word, word), QStringLiteral("correct"));

    QJsonArray cards;
    for (int i = 0; i < 20; ++i) {
        // Each card holds 6000 characters, 120,000 over the 20 cards, and the letter moves on with
        // every card so that no two prompts are equal.
        cards.append(QJsonObject{{QStringLiteral("prompt"), QString(3000, QChar(u'a' + i))},
                                 {QStringLiteral("answer"), QString(3000, QChar(u'b' + i))}});
    }
    const Reply duplicates =
        ai(ada, serviceAction("find_duplicates", {{QStringLiteral("cards"), cards}}));
    EXPECT_EQ(duplicates.status, 413) << duplicates.body.toStdString();
    // The wording tells this limit from the one on the whole body, whose error says "too large":
    // here the action itself refuses the amount of text to compare.
    EXPECT_TRUE(errorOf(duplicates).contains(u"too long")) << errorOf(duplicates).toStdString();
}

TEST_F(AiTest, OcrRefusesImagesByTheirHeaderBeforeReadingThem)
{
    const RestUser ada = userNamed(QStringLiteral("ada"));
    // A PNG header claiming 20,000 by 20,000 pixels, with no pixels behind it.
    QByteArray huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // The size fields hold 0x4E20 twice, and 0x4E20 is 78 * 256 + 32 = 20000. The explicit lengths
    // here and above are needed because both literals contain zero bytes, at which a plain C
    // string would end.
    huge += QByteArray("\x00\x00\x4e\x20\x00\x00\x4e\x20\x08\x02\x00\x00\x00", 13);
    const auto ocr = [&](const QByteArray& image) {
        return ai(ada, serviceAction("understand_image",
                                     {{QStringLiteral("image_base64"), base64(image)},
                                      {QStringLiteral("purpose"), QStringLiteral("ocr")}}));
    };
    // Just 29 bytes are sent, but they claim 400 million pixels. The test does not ask for
    // tesseract to be installed, so the refusal has to come before that program is needed.
    const Reply refused = ocr(huge);
    EXPECT_EQ(refused.status, 413) << refused.body.toStdString();
    EXPECT_TRUE(errorOf(refused).contains(u"too large")) << errorOf(refused).toStdString();
    // An image whose size cannot be read from its header is refused as well, as a bad request and
    // not as too large.
    const Reply unknown = ocr("%!PS-Adobe-3.0 not an image");
    EXPECT_EQ(unknown.status, 400) << unknown.body.toStdString();
}

} // namespace
} // namespace tavora::backend::test
