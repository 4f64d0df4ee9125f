/*
 * Drives whole imports against a fake backend and uploader from the fixture and compares the exact
 * request bodies, so a change in field order or in an omitted default shows up as a failure. A
 * test makes a state, gives it a source, awaits generate() and then looks at the step, the
 * requests or the stored set. Replies are set beforehand, or held back with the silent and held
 * switches when something has to happen in the middle of a run. The fixture's request log grows
 * through a test, so checks pick their part of it by position.
 */
#include "document_import_state.h"

#include <gtest/gtest.h>

#include "document_import_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

using import::ImportStep;

// Answers every action: understand_image with "content", transcription with "transcript",
// extraction with "text" and generation with two cards.
const Json kEverything = Json::parse(R"({
  "content": "Cells from the picture",
  "transcript": "Cells from the lecture",
  "text": "Cells from the document",
  "cards": [{"type": "single", "prompt": "Q1", "answer": "A1"},
            {"type": "mcq", "prompt": "Q2", "answer": "B", "options": ["B", "C"]}],
  "truncated": true
})");

// A new state reports the standard tier until loadTier() has read the stored one, so the
// preferences field starts hidden. The card counts cover both halves of setCardCount(): 47.6 is
// rounded to 48, and 3 is raised to the minimum of 10.
TEST_F(DocumentImportTest, OptionsStartAtTheirDefaultsAndTheTierIsReadOnOpening)
{
    auto state = makeState();
    const import::ImportOptions& options = state->options();
    EXPECT_EQ(state->step(), ImportStep::pick);
    EXPECT_EQ(state->title(), u"Import"_s);
    EXPECT_EQ(options.cardCount, 25);
    EXPECT_EQ(options.difficulty, u"exam"_s);
    EXPECT_TRUE(options.exactRecall);
    EXPECT_FALSE(options.includeMcq);
    EXPECT_EQ(options.imageMode, u"auto"_s);
    EXPECT_EQ(options.audioMode, u"none"_s);
    EXPECT_FALSE(options.mnemonics);
    EXPECT_FALSE(options.highAccuracy);
    EXPECT_EQ(state->tier(), u"standard"_s);
    EXPECT_FALSE(state->showsPreferences());

    setTier(u"pro"_s);
    await(state->loadTier());
    EXPECT_EQ(state->tier(), u"pro"_s);
    EXPECT_TRUE(state->showsPreferences());

    state->setCardCount(47.6);
    EXPECT_EQ(state->options().cardCount, 48);
    state->setCardCount(3);
    EXPECT_EQ(state->options().cardCount, 10);

    // Text handed to the constructor skips the pick step and gets the fixed source name.
    auto scanned = makeState(u"Text from a scan"_s);
    EXPECT_EQ(scanned->step(), ImportStep::options);
    EXPECT_EQ(scanned->title(), u"OCR result"_s);
    EXPECT_EQ(scanned->sourceText(), u"Text from a scan"_s);
}

TEST_F(DocumentImportTest, EachKindOfFileSendsItsOwnRequests)
{
    function.replyJson(kEverything);
    // The bytes ff and fe are not valid UTF-8, so the Base64 matches only if the request is built
    // from the raw bytes and not from decoded text.
    const QByteArray pdf = "%PDF-1.4 \xff\xfe binary";
    // The same bytes serve the DOCX and the PPTX row, which shows that the name decides the kind.
    const QByteArray docx = "PK\x03\x04 docx";
    const QString pdf64 = QString::fromLatin1(pdf.toBase64());
    const QString docx64 = QString::fromLatin1(docx.toBase64());
    // The common tail of each generation request. Rows with an extra flag cut off its closing
    // brace with chopped(1) and append the flag and a new brace.
    const QString generation =
        uR"("preferences":{"quantity":25,"difficulty":"exam","subject_context":"Biology"},"tier":"standard","image_mode":"auto","audio_mode":"none"})"_s;
    struct Row {
        QString name;
        QByteArray bytes;
        QStringList bodies;     // after picking, then after generating
        QString audioExtension; // the upload's, when there is one
    };
    const QString extracting = uR"({"action":"extract_text","file_base64":")"_s;
    const QString fromDocument = uR"({"action":"generate_cards","docx_base64":")"_s;
    const QString fromText = uR"({"action":"generate_cards","text":)"_s;
    // Documents send one request when picked and one when generating. The picture and the
    // recording send nothing when picked, so both of their bodies come from generate(). The HTML
    // and plain rows send a single request. In "Bad \xc3(" the byte c3 opens a two-byte sequence
    // that the bracket does not continue, so it becomes one replacement character and the bracket
    // survives.
    const Row rows[] = {
        {u"Paper.PDF"_s,
         pdf,
         {extracting + pdf64 + uR"(","kind":"pdf"})"_s,
          fromDocument + pdf64 + u"\","_s + generation.chopped(1) + uR"(,"is_pdf":true})"_s}},
        {u"essay.docx"_s,
         docx,
         {extracting + docx64 + uR"(","kind":"docx"})"_s,
          fromDocument + docx64 + u"\","_s + generation}},
        {u"SLIDES.PPTX"_s,
         docx,
         {extracting + docx64 + uR"(","kind":"pptx"})"_s,
          fromDocument + docx64 + u"\","_s + generation.chopped(1) + uR"(,"is_pptx":true})"_s}},
        {u"board.png"_s,
         "\x89PNG",
         {uR"({"action":"understand_image","image_base64":"iVBORw==","mime_type":"image/png","tier":"standard","purpose":"understand"})"_s,
          fromText + uR"("Cells from the picture",)"_s + generation}},
        {u"talk.m4a"_s,
         "audio",
         {uR"({"action":"start_transcription","audio_url":"https://storage.test/rec.mp3"})"_s,
          fromText + uR"("Cells from the lecture",)"_s + generation},
         u"m4a"_s},
        {u"Page.HTML"_s,
         "<p>Cells &amp;lt;3</p>",
         {fromText + uR"("Cells &lt;3",)"_s + generation}},
        {u"notes"_s, "Bad \xc3(", {fromText + u"\"Bad \uFFFD(\","_s + generation}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        auto state = makeState();
        // The fake backend and uploader are shared by all rows, so only what was added after these
        // counts belongs to the current one.
        const qsizetype before = function.bodies().size();
        const qsizetype uploads = uploader.uploads.size();
        await(state->takeFile(row.name, row.bytes));
        EXPECT_EQ(state->step(), ImportStep::options);
        EXPECT_EQ(state->title(), row.name);
        await(state->generate());
        EXPECT_EQ(state->step(), ImportStep::preview);
        EXPECT_EQ(bodies().mid(before), row.bodies);
        if (row.audioExtension.isEmpty()) {
            EXPECT_EQ(uploader.uploads.size(), uploads);
        } else {
            ASSERT_EQ(uploader.uploads.size(), uploads + 1);
            // The uploader must get the picked bytes unchanged together with the file's own
            // extension, even though the address it returns always ends in mp3.
            EXPECT_EQ(uploader.uploads.last().first, row.bytes);
            EXPECT_EQ(uploader.uploads.last().second, row.audioExtension);
        }
    }
}

// The pasted text reaches the request with its spaces and line break, while subject and
// preferences are trimmed. add_mnemonics appears here but not in the bodies of the test above,
// because it is sent only when set.
TEST_F(DocumentImportTest, EveryOptionReachesTheGenerationRequest)
{
    function.replyJson(kEverything);
    setTier(u"scholar"_s);
    auto state = makeState();
    ASSERT_TRUE(state->takePastedText(u"  Cells divide.\n"_s));
    import::ImportOptions& options = state->options();
    options.cardCount = 40;
    options.difficulty = u"scholar"_s;
    options.imageMode = u"none"_s;
    options.audioMode = u"all"_s;
    options.mnemonics = true;
    options.subject = u"  Cell biology  "_s;
    options.preferences = u"  Short answers "_s;
    await(state->generate());
    // The tier is above standard, yet the card request is still the last one, because the reply
    // holds no image prompts.
    EXPECT_EQ(
        bodies().last(),
        uR"({"action":"generate_cards","text":"  Cells divide.\n","preferences":{"quantity":40,"difficulty":"scholar","subject_context":"Cell biology"},"tier":"scholar","image_mode":"none","audio_mode":"all","preferences_text":"Short answers","add_mnemonics":true})"_s);
    EXPECT_EQ(state->title(), u"2 cards generated"_s);
    EXPECT_TRUE(state->truncated());
    // All generated cards start out chosen, in card order.
    EXPECT_EQ(state->selection(), (QList<int>{0, 1}));
}

TEST_F(DocumentImportTest, BlankPasteAndAudioOptionChangeNothingUnexpected)
{
    auto state = makeState();
    EXPECT_FALSE(state->takePastedText(u" \n\t"_s));
    EXPECT_EQ(state->step(), ImportStep::pick);
    EXPECT_TRUE(function.bodies().isEmpty());

    function.replyJson(kEverything);
    await(state->takeFile(u"talk.mp3"_s, "audio"));
    // Set after the pick on purpose: the run reads the option when it transcribes. Picking a
    // recording sends nothing, so the transcription is the first body.
    state->options().highAccuracy = true;
    await(state->generate());
    EXPECT_EQ(
        bodies().first(),
        uR"({"action":"start_transcription","audio_url":"https://storage.test/rec.mp3","high_accuracy":true})"_s);
}

// The upload is held so that the first run is still waiting when the state is inspected. The
// second call has to return at the m_running test, before it reads the tier or uploads anything.
TEST_F(DocumentImportTest, ASecondStartWhileRunningStartsNothing)
{
    function.replyJson(kEverything);
    auto state = makeState();
    await(state->takeFile(u"talk.mp3"_s, "audio"));
    uploader.held = true;
    auto first = state->generate();
    auto second = state->generate();
    EXPECT_TRUE(state->isRunning());
    // The step turns to uploading only after the tier has been read, so the event loop has to run
    // until the upload is waiting.
    runUntil([&] { return !uploader.waiting.isEmpty(); });
    EXPECT_EQ(state->step(), ImportStep::uploading);
    uploader.release();
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(uploader.uploads.size(), 1);
    int generations = 0;
    for (const QString& body : bodies())
        generations += body.contains(u"generate_cards"_s) ? 1 : 0;
    EXPECT_EQ(generations, 1);
    EXPECT_EQ(state->step(), ImportStep::preview);
    EXPECT_FALSE(state->isRunning());
}

// Each row breaks the run at a different stage: image analysis, upload, transcription and
// generation. A row without an upload address makes the fake upload fail.
TEST_F(DocumentImportTest, FailuresReturnToTheOptionsWithTheirText)
{
    struct Row {
        QString name;
        QByteArray bytes;
        Json reply;
        std::optional<QString> uploadUrl;
        QString error;
    };
    const Row rows[] = {
        {u"a.jpg"_s, "img", Json{{"content", ""}}, std::nullopt,
         u"Image analysis failed. Try a clearer image."_s},
        {u"a.wav"_s, "wav", kEverything, std::nullopt,
         u"Upload failed. Check your connection and try again."_s},
        {u"a.wav"_s, "wav", Json{{"error", "no model"}}, u"https://storage.test/a.wav"_s,
         u"Transcription failed or timed out. Try a shorter recording."_s},
        {u"a.txt"_s, "text", Json{{"cards", Json::array()}}, std::nullopt,
         u"Generation failed. Check your connection and try again."_s},
        {u"a.txt"_s, "text", Json{{"error", "AI is not configured on this server"}}, std::nullopt,
         u"AI isn't set up on this server yet."_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error.toStdString());
        function.replyJson(row.reply);
        uploader.url = row.uploadUrl;
        auto state = makeState();
        await(state->takeFile(row.name, row.bytes));
        await(state->generate());
        EXPECT_EQ(state->step(), ImportStep::options);
        EXPECT_EQ(state->error(), row.error);
        EXPECT_FALSE(state->isRunning());
        // The source must survive the failure, so that the user can start again from the options.
        EXPECT_TRUE(state->hasAudio() || state->hasImage() || state->sourceText());
    }
}

// The same reply serves both tiers, so only the tier decides whether the two image prompts are
// used.
TEST_F(DocumentImportTest, PicturesAreMadeOnlyAboveTheStandardTier)
{
    function.replyJson(Json::parse(R"({"cards": [
        {"prompt": "Q1", "answer": "A1", "image_prompt": "a cell"},
        {"prompt": "Q2", "answer": "A2"},
        {"prompt": "Q3", "answer": "A3", "image_prompt": "a leaf"}],
        "image_url": "https://img.test/p.png"})"));
    auto standard = makeState();
    standard->takePastedText(u"Cells"_s);
    await(standard->generate());
    EXPECT_TRUE(standard->imageUrls().isEmpty());
    EXPECT_EQ(bodies().size(), 1);

    setTier(u"pro"_s);
    auto pro = makeState();
    pro->takePastedText(u"Cells"_s);
    await(pro->generate());
    EXPECT_EQ(pro->step(), ImportStep::preview);
    // Pictures are stored under the card's position, so the keys are 0 and 2; the second card has
    // no prompt and gets no entry.
    EXPECT_EQ(pro->imageUrls().keys().size(), 2);
    EXPECT_EQ(pro->imageUrls().value(0), u"https://img.test/p.png"_s);
    EXPECT_EQ(pro->imageUrls().value(2), u"https://img.test/p.png"_s);
    // Body 0 is the standard run's card request and body 1 the pro run's, so the picture requests
    // start at 2. They go out in card order.
    EXPECT_EQ(bodies().mid(2),
              (QStringList{uR"({"action":"generate_image","prompt":"a cell","tier":"pro"})"_s,
                           uR"({"action":"generate_image","prompt":"a leaf","tier":"pro"})"_s}));
}

// Toggling card 0 off and on moves it to the end of the selection, and that order has to carry
// through to the repository.
TEST_F(DocumentImportTest, AReselectedCardIsAddedLastAndTheCardsLandInTheSet)
{
    function.replyJson(Json::parse(R"({"cards": [
        {"prompt": "Q1", "answer": "A1", "audio_note": "file:///etc/passwd"},
        {"prompt": "Q2", "answer": "A2", "audio_note": "https://cdn.test/q2.mp3"},
        {"prompt": "Q3", "answer": "A3"}]})"));
    auto state = makeState();
    int added = -1;
    QObject::connect(state.get(), &import::DocumentImportState::added,
                     [&](int count) { added = count; });
    state->takePastedText(u"Cells"_s);
    await(state->generate());
    EXPECT_TRUE(state->allSelected());
    state->toggle(0);
    EXPECT_FALSE(state->allSelected());
    state->toggle(0);
    EXPECT_EQ(state->selection(), (QList<int>{1, 2, 0}));
    ASSERT_TRUE(state->addSelected());
    EXPECT_EQ(added, 3);

    // The last record handed over ends up first in the set.
    const auto stored = repo().getSetById(set->id);
    ASSERT_EQ(stored->cards.size(), 3);
    // The records go over as Q2, Q3, Q1 and each new one lands in front, so the set reads Q1, Q3,
    // Q2.
    EXPECT_EQ(stored->cards[0].question, u"Q1"_s);
    EXPECT_EQ(stored->cards[2].question, u"Q2"_s);
    // Q1's note is a file address and is dropped, but the card itself is still added.
    EXPECT_TRUE(stored->cards[0].attachments.isEmpty());
    ASSERT_EQ(stored->cards[2].attachments.size(), 1);
    EXPECT_EQ(stored->cards[2].attachments[0].path, u"https://cdn.test/q2.mp3"_s);

    state->deselectAll();
    // With nothing chosen there are no records, so the repository is not called.
    EXPECT_FALSE(state->addSelected());
    state->selectAll();
    EXPECT_EQ(state->selection(), (QList<int>{0, 1, 2}));
}

// The deletion has to fall between the card request and its reply, hence the silent backend and
// the wait for the first body. The run itself does not look at the set, so it still reaches the
// preview; the loss shows only when the cards are added.
TEST_F(DocumentImportTest, ASetDeletedDuringTheRunAddsNothingAndSaysSo)
{
    function.replyJson(kEverything);
    function.setSilent(true);
    auto state = makeState();
    int added = 0;
    QObject::connect(state.get(), &import::DocumentImportState::added, [&](int) { ++added; });
    state->takePastedText(u"Cells"_s);
    auto running = state->generate();
    runUntil([&] { return function.bodies().size() == 1; });
    await(repo().deleteSet(set->id));
    function.answerWaiting(HttpReply{200, QByteArray::fromStdString(dumpJson(kEverything)), {}});
    await(std::move(running));
    ASSERT_EQ(state->step(), ImportStep::preview);

    EXPECT_FALSE(state->addSelected());
    EXPECT_EQ(added, 0);
    EXPECT_EQ(state->addFailure(), u"This set no longer exists, so no cards were added."_s);
    // The preview stays open, so the generated cards remain visible next to the message.
    EXPECT_EQ(state->step(), ImportStep::preview);
    EXPECT_FALSE(repo().getSetById(set->id));
}

// The state is destroyed while generate() is suspended on the card request. The late reply resumes
// the coroutine, which has to end at its guard without touching a member, and awaiting it proves
// that it does finish.
TEST_F(DocumentImportTest, ClosingDuringTheRunStopsItQuietly)
{
    function.replyJson(kEverything);
    function.setSilent(true);
    auto state = makeState();
    state->takePastedText(u"Cells"_s);
    auto running = state->generate();
    runUntil([&] { return function.bodies().size() == 1; });
    state.reset();
    function.answerWaiting(HttpReply{200, QByteArray::fromStdString(dumpJson(kEverything)), {}});
    await(std::move(running));
    EXPECT_TRUE(repo().getSetById(set->id)->cards.isEmpty());
}

TEST_F(DocumentImportTest, TheScanEntryTurnsAnImageIntoTheOcrResult)
{
    QTemporaryDir files;
    const QString scan = files.filePath(u"scan.JPG"_s);
    QFile file(scan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    // Closing writes out the buffered bytes; recognizeFile() opens the path again on its own.
    file.close();
    auto state = makeState(std::nullopt, import::ImportMode::images);

    // An empty text counts as a failed recognition: the state stays on the pick step and the
    // message goes to pickError(), not to error().
    function.replyJson(Json{{"content", ""}});
    await(state->recognizeFile(scan));
    EXPECT_EQ(state->step(), ImportStep::pick);
    EXPECT_EQ(state->pickError(), u"Could not extract text from image."_s);

    // The second attempt uses the same state, so it also shows that a success clears the earlier
    // message.
    function.replyJson(Json{{"content", "Mitochondria make ATP."}});
    await(state->recognizeFile(scan));
    // The Base64 is that of the four bytes "jpeg" written above, and the upper-case JPG extension
    // still gives image/jpeg. The purpose "ocr" sets this request apart from the one generate()
    // sends for a picture.
    EXPECT_EQ(
        bodies().last(),
        uR"({"action":"understand_image","image_base64":"anBlZw==","mime_type":"image/jpeg","tier":"standard","purpose":"ocr"})"_s);
    EXPECT_EQ(state->step(), ImportStep::options);
    EXPECT_EQ(state->sourceName(), u"OCR result"_s);
    EXPECT_EQ(state->sourceText(), u"Mitochondria make ATP."_s);
    EXPECT_FALSE(state->pickError());
}

} // namespace
} // namespace tavora::test
