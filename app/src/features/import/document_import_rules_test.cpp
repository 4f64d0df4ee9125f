/*
 * Pins down the import's helper rules: decoding HTML, routing a file by its name, accepting web
 * addresses and turning generated cards into records. The tests call the functions directly with
 * fixed input, so no import state or backend takes part. Each table row prints its own input on a
 * mismatch, and the EXPECT checks let the remaining rows run. The last test sends four cards
 * through the label and record functions and reads the records by position, so the order of its
 * selection list decides which card a check is about.
 */
#include "document_import_rules.h"

#include <gtest/gtest.h>

#include "src/core/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

using namespace import;

// Text produced by a replacement must not be looked at again. Replacing &amp; first and &lt;
// afterwards would turn "&amp;lt;" into "<" in two steps, while the expected text is "&lt;". The
// last row shows that a lone & does not swallow the reference right behind it.
TEST(DocumentImportRulesTest, EntitiesAreDecodedInOnePass)
{
    struct Row {
        QString html;
        QString text;
    };
    const Row rows[] = {
        {u"a &amp; b"_s, u"a & b"_s},
        {u"&lt;tag&gt;"_s, u"<tag>"_s},
        {u"x&nbsp;y"_s, u"x y"_s},
        // An escaped entity stays the entity it spells.
        {u"&amp;lt;"_s, u"&lt;"_s},
        {u"&amp;amp;"_s, u"&amp;"_s},
        {u"&amp;gt;&amp;nbsp;"_s, u"&gt;&nbsp;"_s},
        // Other references are left alone, as are broken ones.
        {u"&quot;&#60;&copy;"_s, u"&quot;&#60;&copy;"_s},
        {u"&amp &lt"_s, u"&amp &lt"_s},
        {u"&&lt;;"_s, u"&<;"_s},
    };
    for (const Row& row : rows)
        EXPECT_EQ(decodeEntities(row.html), row.text) << row.html.toStdString();
}

// Tags have to go before entities are decoded, or the decoded "<M>" would be stripped as if it
// were a tag. The input also shows that the upper-case STYLE element goes with its content, that
// three line breaks fold to two, and that the spaces before the closing tag are trimmed.
TEST(DocumentImportRulesTest, HtmlLosesStylesScriptsAndTagsAndFoldsWhitespace)
{
    const QString html =
        u"<html><STYLE type=\"x\">p{}</STYLE><p>Cells &amp;lt;divide&amp;gt;</p>"
        "<script>alert(1)</script><script>two()</script>\n\n\n<p>Mitosis&nbsp;&lt;M&gt;</p>"
        "  </html>"_s;
    EXPECT_EQ(cleanHtml(html), u"Cells &lt;divide&gt;\n\nMitosis <M>"_s);
}

TEST(DocumentImportRulesTest, FilesAreRoutedByTheirExtension)
{
    struct Row {
        QString name;
        QString extension;
        PickedKind kind;
    };
    // Only the part after the last dot counts, in lower case. A name without a dot yields the
    // whole name, so "README" gives "readme". Extensions that no other kind claims, such as zip,
    // fall through to text, and so does pdf.
    const Row rows[] = {
        {u"talk.MP3"_s, u"mp3"_s, PickedKind::audio},
        {u"lecture.webm"_s, u"webm"_s, PickedKind::audio},
        {u"board.HEIC"_s, u"heic"_s, PickedKind::image},
        {u"slides.PPTX"_s, u"pptx"_s, PickedKind::office},
        {u"essay.docx"_s, u"docx"_s, PickedKind::office},
        {u"paper.pdf"_s, u"pdf"_s, PickedKind::text},
        {u"notes.tar.md"_s, u"md"_s, PickedKind::text},
        {u"README"_s, u"readme"_s, PickedKind::text},
        {u"archive.zip"_s, u"zip"_s, PickedKind::text},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fileExtension(row.name), row.extension) << row.name.toStdString();
        EXPECT_EQ(pickedKindOf(fileExtension(row.name)), row.kind) << row.name.toStdString();
    }
    EXPECT_EQ(imageMimeType(u"jpg"_s), u"image/jpeg"_s);
    EXPECT_EQ(imageMimeType(u"jpeg"_s), u"image/jpeg"_s);
    EXPECT_EQ(imageMimeType(u"png"_s), u"image/png"_s);
    EXPECT_EQ(imageMimeType(u"webp"_s), u"image/webp"_s);
    EXPECT_EQ(imageMimeType(u"heic"_s), u"image/heic"_s);
    // Unlike imageMimeType, which takes a bare extension, ocrMimeType takes a file name and also
    // knows PDF.
    EXPECT_EQ(ocrMimeType(u"scan.JPG"_s), u"image/jpeg"_s);
    EXPECT_EQ(ocrMimeType(u"page.PDF"_s), u"application/pdf"_s);
    EXPECT_TRUE(isHtmlName(u"Page.HTML"_s));
    EXPECT_TRUE(isHtmlName(u"page.htm"_s));
    // "Pasted text" is the source name that takePastedText() sets, so pasted text must not be
    // cleaned as HTML.
    EXPECT_FALSE(isHtmlName(u"Pasted text"_s));
    EXPECT_EQ(extractableKind(u"Deck.PPTX"_s), u"pptx"_s);
    EXPECT_EQ(extractableKind(u"a.pdf"_s), u"pdf"_s);
    EXPECT_EQ(extractableKind(u"a.docx"_s), u"docx"_s);
    // Without a kind, readDocumentText() returns before it sends an extraction request.
    EXPECT_EQ(extractableKind(u"a.txt"_s), std::nullopt);
}

TEST(DocumentImportRulesTest, OnlyWebAddressesCountAsRecordings)
{
    struct Row {
        QString location;
        bool accepted;
    };
    const Row rows[] = {
        {u"https://cdn.example.com/a.mp3"_s, true},
        {u"http://127.0.0.1:54321/storage/v1/object/public/flashcard-audio/x.wav"_s, true},
        {u"HTTPS://Example.com/a.wav"_s, true},
        {u"file:///etc/passwd"_s, false},
        {u"/home/user/.ssh/id_rsa"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"data:audio/wav;base64,AAAA"_s, false},
        {u"https:///no-host"_s, false},
        {u"say it like 'mi-TOE-sis'"_s, false},
        {QString(), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isWebAddress(row.location), row.accepted) << row.location.toStdString();
}

TEST(DocumentImportRulesTest, ChosenCardsBecomeRecordsInSelectionOrder)
{
    GeneratedCard plain{.prompt = u"Q1"_s, .answer = u"A1"_s};
    plain.imagePrompt = u"a cell"_s;
    plain.diagram = Json{{"type", "flow"}};
    plain.audioNote = u"https://cdn.example.com/q1.mp3"_s;
    GeneratedCard choice{.type = u"mcq"_s, .prompt = u"Q2"_s, .answer = u"ignored"_s};
    choice.options = QStringList{u"Right"_s, u"Wrong"_s};
    choice.audioNote = u"file:///tmp/evil.mp3"_s;
    // An option list that is present but empty still earns the MCQ label, yet the card keeps its
    // own answer because there is no first option to take it from. A card typed mcq with no list
    // at all is labelled Q&A.
    GeneratedCard emptyChoice{.type = u"mcq"_s, .prompt = u"Q3"_s, .answer = u"A3"_s};
    emptyChoice.options = QStringList{};
    const GeneratedCard noOptions{.type = u"mcq"_s, .prompt = u"Q4"_s, .answer = u"A4"_s};

    EXPECT_EQ(typeLabel(plain), u"Q&A"_s);
    EXPECT_EQ(typeLabel(choice), u"MCQ"_s);
    EXPECT_EQ(typeLabel(emptyChoice), u"MCQ"_s);
    EXPECT_EQ(typeLabel(noOptions), u"Q&A"_s);

    // Records follow the selection and not the card order: 3, 1, 0, 2 gives Q4, Q2, Q1, Q3. Index
    // 9 names no card and is skipped, which leaves four records.
    const QList<CardRecord> records =
        cardRecordsFor({plain, choice, emptyChoice, noOptions}, {3, 1, 0, 2, 9},
                       {{0, u"https://img.example.com/cell.png"_s}});
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].question, u"Q4"_s);
    EXPECT_EQ(records[0].answer, u"A4"_s);
    EXPECT_TRUE(records[0].options.isEmpty());
    // The first option is the right answer, so it replaces the card's own "ignored".
    EXPECT_EQ(records[1].answer, u"Right"_s);
    EXPECT_EQ(records[1].options, (QStringList{u"Right"_s, u"Wrong"_s}));
    // A recording that is no web address is dropped.
    EXPECT_TRUE(records[1].attachments.isEmpty());
    EXPECT_EQ(records[3].answer, u"A3"_s);
    EXPECT_TRUE(records[3].options.isEmpty());

    // Card 0 was selected third, so its attachments sit in record 2. They come in the order image,
    // diagram, audio, and the image path is the address from the picture map, not the prompt.
    const QList<CardAttachment>& attachments = records[2].attachments;
    ASSERT_EQ(attachments.size(), 3);
    EXPECT_EQ(attachments[0].type, AttachmentType::image);
    EXPECT_EQ(attachments[0].path, u"https://img.example.com/cell.png"_s);
    EXPECT_EQ(attachments[0].label, u"ai-generated"_s);
    EXPECT_EQ(attachments[1].type, AttachmentType::diagram);
    EXPECT_EQ(attachments[1].path, u"{\"type\":\"flow\"}"_s);
    EXPECT_EQ(attachments[1].label, u"ai-diagram"_s);
    EXPECT_EQ(attachments[2].type, AttachmentType::audio);
    EXPECT_EQ(attachments[2].path, u"https://cdn.example.com/q1.mp3"_s);
    EXPECT_EQ(attachments[2].label, u"pronunciation"_s);
    for (const CardAttachment& attachment : attachments) {
        EXPECT_EQ(attachment.side, AttachmentSide::answer);
        EXPECT_TRUE(attachment.isUploaded);
    }
}

} // namespace
} // namespace tavora::test
