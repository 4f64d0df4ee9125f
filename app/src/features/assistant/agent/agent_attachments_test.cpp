/*
 * Checks how a file's name and bytes become chat text, and what the user is told on the way. The
 * first test feeds extractTextFromFile a table of names, bytes and reader answers; the second runs
 * pickAndExtractChatAttachment over real files in a temporary directory. The fakes hand out
 * lambdas that point back at the fake itself, so a fake must stay in place until the task made
 * from it has ended. Each call is therefore awaited to its end within the fake's scope.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "agent_attachments.h"
#include "tests/support/test_support.h"

namespace tavora::assistant {
namespace {

using tavora::test::await;

// Readers that answer `answer` and record what they were asked.
struct RecordingReaders {
    std::optional<QString> answer;
    QStringList asked; // "extract:<kind>" or "image:<media type>:<purpose>:<tier>"
    // Payload of the latest request; stays empty when no reader was called.
    QString lastBase64;

    AttachmentReaders readers()
    {
        AttachmentReaders r;
        r.extractText = [this](QString base64,
                               QString kind) -> QCoro::Task<std::optional<QString>> {
            asked << QStringLiteral("extract:") + kind;
            lastBase64 = base64;
            co_return std::optional<QString>(answer); // a copy: the member is asked again
        };
        r.understandImage = [this](QString base64, QString mediaType, QString purpose,
                                   QString tier) -> QCoro::Task<std::optional<QString>> {
            asked << QStringLiteral("image:%1:%2:%3").arg(mediaType, purpose, tier);
            lastBase64 = base64;
            co_return std::optional<QString>(answer); // a copy: the member is asked again
        };
        return r;
    }
};

TEST(AgentAttachmentsTest, ExtractsByKind)
{
    // 10,000 characters more than the cut keeps. The marker is added on top of the 60,000, so the
    // expected text is 60,013 characters long.
    const QString longText(70000, u'x');
    // The literal is split because a hex escape swallows every hex digit after it: written in one
    // piece, the c and d would become part of the \xfe escape.
    const QByteArray invalidUtf8("ab\xff\xfe"
                                 "cd");
    // `answer` is what either reader returns, and `asked` is the exact list of requests expected.
    // An empty `asked` means the outcome is reached without a reader.
    struct Case {
        const char* label;
        QString name;
        QByteArray bytes;
        std::optional<QString> answer;
        QStringList asked;
        std::optional<QString> expected;
    };
    // The extension picks the route whatever its case: Slides.PPTX is asked for as pptx. The GIF
    // and README rows have an answer ready, so a reader consulted by mistake would show up in both
    // the text and the request list.
    const QList<Case> cases{
        {"HEIF in capitals is sent as HEIC",
         "Photo.HEIF",
         "img",
         QStringLiteral("A cat"),
         {"image:image/heic:understand:pro"},
         QStringLiteral(
             "Transcription / description of the attached image \"Photo.HEIF\":\nA cat")},
        {"jpeg",
         "a.jpeg",
         "img",
         QStringLiteral("x"),
         {"image:image/jpeg:understand:pro"},
         QStringLiteral("Transcription / description of the attached image \"a.jpeg\":\nx")},
        {"a blank description is no text",
         "a.webp",
         "img",
         QStringLiteral("  "),
         {"image:image/webp:understand:pro"},
         std::nullopt},
        {"documents go to text extraction",
         "Slides.PPTX",
         "zip",
         QStringLiteral("slide text"),
         {"extract:pptx"},
         QStringLiteral("slide text")},
        {"a failed extraction is no text",
         "a.pdf",
         "%PDF",
         std::nullopt,
         {"extract:pdf"},
         std::nullopt},
        {"long text is cut",
         "long.txt",
         longText.toUtf8(),
         std::nullopt,
         {},
         QString(60000, u'x') + QStringLiteral("\n…(truncated)")},
        {"invalid UTF-8 is replaced",
         "bad.md",
         invalidUtf8,
         std::nullopt,
         {},
         QString::fromUtf8(invalidUtf8)},
        {"blank text", "blank.txt", " \n ", std::nullopt, {}, std::nullopt},
        {"GIF is not read", "anim.gif", "GIF89a", QStringLiteral("x"), {}, std::nullopt},
        {"no extension", "README", "text", QStringLiteral("x"), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // New for each row, so that `asked` holds the requests of this row alone.
        RecordingReaders readers;
        readers.answer = c.answer;
        const auto text =
            await(extractTextFromFile(readers.readers(), c.name, c.bytes, QStringLiteral("pro")));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(readers.asked, c.asked);
        if (!c.asked.isEmpty()) {
            EXPECT_EQ(readers.lastBase64, QString::fromLatin1(c.bytes.toBase64()));
        }
    }
    // The expected text of the invalid UTF-8 row comes from the same Qt call, so this confirms
    // that it really contains replacement characters.
    EXPECT_TRUE(QString::fromUtf8(invalidUtf8).contains(QChar::ReplacementCharacter));
}

// The picking flow with a chosen path and recorded snack bars.
struct PickingScript {
    // None plays a user who closes the picker without choosing.
    std::optional<QString> path;
    RecordingReaders readers;
    QStringList snacks; // shown texts, and "<hide>"
    QStringList offered;

    AttachmentPicking picking()
    {
        AttachmentPicking p;
        p.pickFile = [this](QStringList kinds) -> QCoro::Task<std::optional<QString>> {
            offered = kinds;
            co_return std::optional<QString>(path);
        };
        // Differs from the "pro" of the table test, so the ":free" in a recorded request shows
        // that the tier came from this callback.
        p.tier = []() -> QCoro::Task<QString> { co_return QStringLiteral("free"); };
        p.canShow = [] { return true; };
        // The duration is dropped; the tests compare only the texts and their order.
        p.showSnack = [this](QString text, std::chrono::milliseconds) { snacks << text; };
        p.hideSnack = [this] { snacks << QStringLiteral("<hide>"); };
        p.readers = readers.readers();
        return p;
    }
};

TEST(AgentAttachmentsTest, PickingTellsTheUserWhatBecameOfTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the path of the new file. A `size` of zero or more sets the length after writing,
    // while -1 leaves it as written. The data is on disk once `file` closes at the return.
    const auto write = [&](const QString& name, const QByteArray& bytes, qint64 size = -1) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        if (size >= 0)
            file.resize(size);
        return file.fileName();
    };

    {
        SCOPED_TRACE("a cancel says nothing");
        PickingScript script;
        EXPECT_FALSE(await(pickAndExtractChatAttachment(script.picking())));
        // Compared as an ordered list, so a reordered filter fails here too.
        EXPECT_EQ(script.offered, (QStringList{"pdf", "md", "txt", "docx", "pptx", "png", "jpg",
                                               "jpeg", "heic", "heif", "webp"}));
        EXPECT_TRUE(script.snacks.isEmpty());
    }
    {
        SCOPED_TRACE("a text file becomes an attachment");
        PickingScript script;
        script.path = write(QStringLiteral("notes.md"), "# Cells");
        const auto attached = await(pickAndExtractChatAttachment(script.picking()));
        // Must stop the test when empty, because the lines below dereference the optional.
        ASSERT_TRUE(attached);
        EXPECT_EQ(attached->name, QStringLiteral("notes.md"));
        EXPECT_EQ(attached->content, QStringLiteral("# Cells"));
        // The progress text is taken down on success as well, and no further message follows.
        EXPECT_EQ(script.snacks, (QStringList{"Reading notes.md…", "<hide>"}));
    }
    {
        SCOPED_TRACE("an unreadable photo");
        PickingScript script;
        // No answer is set, so the image reader returns nothing, as it would for a photo it cannot
        // read.
        script.path = write(QStringLiteral("board.png"), "png");
        EXPECT_FALSE(await(pickAndExtractChatAttachment(script.picking())));
        EXPECT_EQ(script.readers.asked, QStringList{"image:image/png:understand:free"});
        EXPECT_EQ(script.snacks, (QStringList{"Reading image board.png…", "<hide>",
                                              "Couldn't read board.png — try a clearer photo."}));
    }
    {
        SCOPED_TRACE("a document without text");
        PickingScript script;
        script.path = write(QStringLiteral("scan.pdf"), "%PDF");
        EXPECT_FALSE(await(pickAndExtractChatAttachment(script.picking())));
        EXPECT_EQ(script.snacks.last(),
                  QStringLiteral("Couldn't extract text from scan.pdf — if it's a scanned PDF, "
                                 "try the OCR import instead."));
    }
    {
        SCOPED_TRACE("a file over the cap is refused unread");
        PickingScript script;
        // One byte over the cap. Resizing gives the file that length without building the data in
        // memory.
        script.path = write(QStringLiteral("huge.txt"), "x", kAttachmentMaxBytes + 1);
        EXPECT_FALSE(await(pickAndExtractChatAttachment(script.picking())));
        // The refusal is the only entry: neither a "Reading" text nor a <hide> comes before it.
        EXPECT_EQ(script.snacks,
                  QStringList{"huge.txt is too large to attach (the limit is 20 MB)."});
        EXPECT_TRUE(script.readers.asked.isEmpty());
    }
}

} // namespace
} // namespace tavora::assistant
