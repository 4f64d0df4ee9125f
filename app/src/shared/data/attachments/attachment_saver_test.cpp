/*
 * Checks how a picked file becomes a stored attachment, first through the pure MIME and extension
 * lookups, then through whole saves. The free helpers build input bytes in memory, from real
 * encoded images to a hand-made PNG that only claims a huge size. The fixture puts everything
 * under a temporary directory and gives the saver a fake clock, so a test can work out the stored
 * path beforehand. Save tests write a source file, await the save, then compare the returned
 * record, the bytes on disk and, for images, the log line.
 */
#include "src/shared/data/attachments/attachment_saver_io.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "src/core/engine_context.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using test::LogCapture;

using test::errorOf;

// Takes ints because a value such as 0xFF in a braced list would be a narrowing error where char
// is signed. Each value is cut to one byte.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// The transformation is written as orientation metadata where the format supports it, as JPEG does
// through EXIF, so the stored pixels keep the layout of `image`.
QByteArray
encode(const QImage& image, const char* format,
       QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// Applies the stored orientation, so the size is the one a viewer sees. A file that cannot be read
// gives a null image of size 0x0, which fails the size checks.
QImage decode(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

// The reflected CRC-32 that PNG prescribes, worked out bit by bit. With a wrong checksum a decoder
// could reject the header before it looks at the picture's size.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        // Without the cast a byte like 0x89 would be sign-extended to 0xFFFFFF89 where char is
        // signed and would disturb the upper 24 bits.
        crc ^= static_cast<unsigned char>(c);
        // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays out length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data: an empty IEND has length 0 but still takes 12 bytes.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return chunk + body + crc;
}

// A well-formed PNG header announcing a picture far too large to decode.
QByteArray pngAnnouncing(quint32 width, quint32 height)
{
    // Width takes bytes 0 to 3 and height bytes 4 to 7, both big-endian. The last three bytes stay
    // zero: default compression, default filter, no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;                                                      // bit depth
    header[9] = 6;                                                      // RGBA
    // qCompress puts a four-byte length before the zlib data, which PNG does not expect, hence
    // mid(4).
    const QByteArray pixels = qCompress(QByteArray(4096, '\0')).mid(4); // zlib stream only
    return bytesOf({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + pngChunk("IHDR", header) +
           pngChunk("IDAT", pixels) + pngChunk("IEND", {});
}

TEST(AttachmentMime, DetectsContentByLeadingBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> mime;
    };
    // Four letters, four size bytes and four letters make 12 bytes, so left(11) in the table cuts
    // just the last letter of WEBP.
    const QByteArray webpHeader = QByteArray("RIFF") + bytesOf({1, 2, 3, 4}) + "WEBP";
    // Several rows sit on either side of a limit. FF E0 has the top three bits of its second byte
    // set (1110 0000) and counts as an MP3 frame, while FF DF (1101 1111) does not.
    const std::vector<Case> cases = {
        {"jpeg", bytesOf({0xFF, 0xD8, 0xFF, 0xE0}), "image/jpeg"},
        {"png", bytesOf({0x89, 'P', 'N', 'G', 0x0D}), "image/png"},
        {"gif", QByteArray("GIF89a"), "image/gif"},
        {"webp", webpHeader, "image/webp"},
        {"webp cut short", webpHeader.left(11), std::nullopt},
        {"riff wave", QByteArray("RIFF") + bytesOf({1, 2, 3, 4}) + "WAVE", "audio/wav"},
        {"riff of another kind", QByteArray("RIFF") + bytesOf({1, 2, 3, 4}) + "AVI ", std::nullopt},
        {"pdf", QByteArray("%PDF-1.7"), "application/pdf"},
        {"mp3 with tag", QByteArray("ID3\x04"), "audio/mpeg"},
        {"mp3 frame FF FB", bytesOf({0xFF, 0xFB, 0x90, 0x00}), "audio/mpeg"},
        {"mp3 frame FF E0", bytesOf({0xFF, 0xE0, 0x00, 0x00}), "audio/mpeg"},
        {"FF DF is no frame", bytesOf({0xFF, 0xDF, 0x00, 0x00}), std::nullopt},
        {"webm", bytesOf({0x1A, 0x45, 0xDF, 0xA3}), "video/webm"},
        {"mp4", bytesOf({0, 0, 0, 0x20}) + "ftypM4A ", "audio/mp4"},
        {"ftyp needs 8 bytes", bytesOf({0, 0, 0, 0x20}) + "fty", std::nullopt},
        {"three bytes of jpeg", bytesOf({0xFF, 0xD8, 0xFF}), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"text", QByteArray("hello, world"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectMimeFromBytes(c.bytes), c.mime);
    }
}

TEST(AttachmentMime, MapsExtensionsAndTypes)
{
    struct Guess {
        AttachmentType type;
        const char* extension;
        std::optional<QString> mime;
    };
    // The attachment type decides before the extension does: audio and drawings each have their
    // own fallback, and documents and diagrams give none whatever the extension. Letter case is
    // ignored, as .M4A and .JPEG show.
    const std::vector<Guess> guesses = {
        {AttachmentType::audio, ".webm", "audio/webm"},
        {AttachmentType::audio, ".M4A", "audio/mp4"},
        {AttachmentType::audio, ".mp4", "audio/mp4"},
        {AttachmentType::audio, ".wav", "audio/mpeg"},
        {AttachmentType::audio, "", "audio/mpeg"},
        {AttachmentType::image, ".webp", "image/webp"},
        {AttachmentType::drawing, ".JPEG", "image/jpeg"},
        {AttachmentType::drawing, ".png", "image/png"},
        {AttachmentType::drawing, ".svg", "application/octet-stream"},
        {AttachmentType::document, ".pdf", std::nullopt},
        {AttachmentType::diagram, ".json", std::nullopt},
    };
    for (const Guess& g : guesses) {
        SCOPED_TRACE(g.extension);
        EXPECT_EQ(guessMime(g.type, QString::fromUtf8(g.extension)), g.mime);
    }

    const std::vector<std::pair<const char*, const char*>> extensions = {
        {"image/png", ".png"},   {"image/jpeg", ".jpg"},  {"image/jpg", ".jpg"},
        {"image/gif", ".gif"},   {"image/webp", ".webp"}, {"application/pdf", ".pdf"},
        {"audio/mpeg", ".mp3"},  {"audio/mp3", ".mp3"},   {"audio/mp4", ".m4a"},
        {"video/webm", ".webm"}, {"audio/wav", ".wav"},   {"text/plain", ""},
    };
    for (const auto& [mime, extension] : extensions)
        EXPECT_EQ(extFromMime(QString::fromUtf8(mime)), QString::fromUtf8(extension)) << mime;

    // No attachment type is given here, so the ending alone decides, again without regard to case.
    const std::vector<std::pair<const char*, const char*>> paths = {
        {"a/b/Photo.PNG", "image/png"},
        {"x.jpg", "image/jpeg"},
        {"x.jpeg", "image/jpeg"},
        {"x.webp", "image/webp"},
        {"x.mp3", "audio/mpeg"},
        {"x.m4a", "audio/mp4"},
        {"x.mp4", "audio/mp4"},
        {"x.webm", "audio/webm"},
        {"x.pdf", "application/octet-stream"},
        {"noext", "application/octet-stream"},
    };
    for (const auto& [path, mime] : paths)
        EXPECT_EQ(mimeFromPath(QString::fromUtf8(path)), QString::fromUtf8(mime)) << path;

    // In "..x" the last dot is not the first character, so it counts, unlike the one in ".hidden".
    // The dot in "dir.v2/file" belongs to an earlier segment, and a trailing slash does not make
    // the last segment empty.
    const std::vector<std::pair<const char*, const char*>> names = {
        {"talk.m4a", ".m4a"},
        {"archive.tar.gz", ".gz"},
        {"noext", ""},
        {".hidden", ""},
        {"..x", ".x"},
        {"dir.v2/file", ""},
        {"dir/photo.jpg/", ".jpg"},
    };
    for (const auto& [name, extension] : names)
        EXPECT_EQ(fileExtension(QString::fromUtf8(name)), QString::fromUtf8(extension)) << name;
}

class AttachmentSaverTest : public ::testing::Test {
protected:
    // m_dir is declared before m_context and so is built first; its path must exist when the
    // context's paths are derived from it.
    AttachmentSaverTest() : m_context(QStringLiteral("main"), AppPaths::under(m_dir.path()))
    {
        auto clock = std::make_unique<FakeClock>(m_now);
        // The raw pointer has to be taken before the move empties `clock`. The fake clock must be
        // set before the saver is created, because the saver is handed the context's current
        // clock.
        m_clock = clock.get();
        m_context.setClock(std::move(clock));
        m_saver = createAttachmentSaver(m_context.clock(), m_context.paths().appSupport);
    }

    QString attachmentsDir() const
    {
        return m_context.paths().appSupport + QStringLiteral("/attachments");
    }
    // The file name the clock gives now, `later` microseconds on when names collide.
    QString expectedPath(const char* extension, int later = 0) const
    {
        // Reads the clock at the time of the call, so a test must not advance it between a save
        // and this check.
        return attachmentsDir() + u'/' +
               QString::number(m_clock->now().microsecondsSinceEpoch() + later) +
               QString::fromUtf8(extension);
    }

    // Writes a source file as if the user had chosen it and returns its path. The file is closed
    // on return, which flushes the bytes before a save reads them.
    QString picked(const QString& name, const QByteArray& bytes)
    {
        const QString dir = m_dir.path() + QStringLiteral("/picked");
        QDir().mkpath(dir);
        QFile file(dir + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    CardAttachment save(const QString& name, const QString& source, AttachmentType type)
    {
        return test::await(m_saver->save(name, source, type));
    }

    // A file that cannot be opened gives the same empty array as an empty one.
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const Timestamp m_now = Timestamp::fromParts(2024, 5, 1, 9, 0, 0, 123, 456);
    QTemporaryDir m_dir;
    EngineContext m_context;
    // Declared after m_context so that it is destroyed first, while the clock it was given still
    // exists.
    std::unique_ptr<AttachmentSaver> m_saver;
    // Not owned; points at the clock that was moved into m_context.
    FakeClock* m_clock = nullptr;
};

TEST_F(AttachmentSaverTest, ALargePhotoIsShrunkToJpegOf1920PixelsWide)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(40, 120, 200));
    const QByteArray png = encode(photo, "png");
    // Must exist before the save, since it is there to catch the line the save logs.
    LogCapture log;

    const CardAttachment saved =
        save(QStringLiteral("holiday.png"), picked("holiday.png", png), AttachmentType::image);

    // The name takes .jpg although the source was a PNG, because the stored bytes are JPEG.
    EXPECT_EQ(saved.path, expectedPath(".jpg"));
    EXPECT_EQ(saved.type, AttachmentType::image);
    EXPECT_EQ(saved.label, QStringLiteral("holiday.png"));
    EXPECT_EQ(saved.side, AttachmentSide::answer);
    EXPECT_EQ(saved.mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(saved.byteSize, QFileInfo(saved.path).size());
    EXPECT_FALSE(saved.isUploaded);
    EXPECT_FALSE(saved.storageKey || saved.checksum || saved.lastFetchedAt || saved.blurHash ||
                 saved.durationMs);

    const QByteArray stored = contentOf(saved.path);
    EXPECT_EQ(detectMimeFromBytes(stored), QStringLiteral("image/jpeg"));
    // 1920 / 4000 is 0.48, and 3000 * 0.48 gives 1440, so the proportions are kept.
    EXPECT_EQ(decode(saved.path).size(), QSize(1920, 1440));
    // Matches the line only up to the source size; what follows it is left open.
    EXPECT_TRUE(log.contains(QStringLiteral("Image compressed: holiday.png ") +
                             QString::number(png.size() / 1024.0, 'f', 1) + QStringLiteral(" KB")));
}

TEST_F(AttachmentSaverTest, ImagesUpTo1920PixelsKeepTheirSizeAndTurnUpright)
{
    struct Case {
        const char* name;
        QSize stored;
        QImageIOHandler::Transformations transformation;
        const char* format;
        QSize expected;
    };
    // The rotated row fixes the order of steps: turning 2400x1000 first gives a width of 1000,
    // which needs no scaling, while scaling first would give 1920x800 and end as 800x1920.
    const std::vector<Case> cases = {
        {"exactly 1920 wide", {1920, 400}, QImageIOHandler::TransformationNone, "png", {1920, 400}},
        {"small", {640, 480}, QImageIOHandler::TransformationNone, "png", {640, 480}},
        // Stored sideways with an EXIF orientation: upright it is narrow and stays unscaled.
        {"rotated", {2400, 1000}, QImageIOHandler::TransformationRotate90, "jpeg", {1000, 2400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.stored, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // The name has no extension, so the image format must be found from the content.
        const QString source =
            picked(QStringLiteral("img"), encode(image, c.format, c.transformation));
        // The clock stands still, so later rows get a higher number; the checks therefore use
        // saved.path.
        const CardAttachment saved = save(QStringLiteral("img"), source, AttachmentType::image);
        EXPECT_EQ(detectMimeFromBytes(contentOf(saved.path)), QStringLiteral("image/jpeg"));
        EXPECT_EQ(decode(saved.path).size(), c.expected);
    }
}

TEST_F(AttachmentSaverTest, TransparentPixelsBecomeWhite)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const CardAttachment saved =
        save(QStringLiteral("logo.png"), picked("logo.png", encode(image, "png")),
             AttachmentType::image);
    // JPEG has no alpha, and Qt::transparent is black underneath, so without a white background
    // this pixel would be dark. The margin below 255 allows for lossy encoding.
    const QColor pixel = decode(saved.path).pixelColor(32, 32);
    EXPECT_GT(pixel.lightness(), 245);
}

TEST_F(AttachmentSaverTest, ImageBytesThatCannotBeDecodedAreStoredUnchanged)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* failure; // when the decoder knows the format but cannot read the picture
    };
    // A null failure expects the "could not decode" line, any other the "compression failed" line.
    // The empty text for the truncated file leaves the decoder's own message open. The huge
    // picture would need 60000 * 60000 * 4 bytes, about 14.4 GB.
    const std::vector<Case> cases = {
        {"not an image.jpg", QByteArray("this is plain text, not a JPEG"), nullptr},
        {"empty.jpg", QByteArray(), nullptr},
        {"truncated.jpg", bytesOf({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}), ""},
        {"huge.png", pngAnnouncing(60000, 60000), "image too large (60000\u00d760000 pixels)"},
    };
    // With the clock standing still, each save finds the earlier names taken, so the expected
    // numbers run from 0 to 3 above the clock's time.
    int later = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const QString name = QString::fromUtf8(c.name);
        const CardAttachment saved = save(name, picked(name, c.bytes), AttachmentType::image);
        EXPECT_EQ(saved.path, expectedPath(".jpg", later++));
        // The type and extension follow from saving as an image, even when the bytes are plain
        // text.
        EXPECT_EQ(saved.mimeType, QStringLiteral("image/jpeg"));
        EXPECT_EQ(contentOf(saved.path), c.bytes);
        EXPECT_EQ(saved.byteSize, c.bytes.size());
        const QString kb = QString::number(c.bytes.size() / 1024.0, 'f', 1);
        const QString expected =
            c.failure ? QStringLiteral("Image compression failed for ") + name +
                            QStringLiteral(": ") + QString::fromUtf8(c.failure)
                      : QStringLiteral("Image compression: could not decode ") + name +
                            QStringLiteral(", using original (") + kb + QStringLiteral(" KB)");
        EXPECT_TRUE(log.contains(expected)) << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(AttachmentSaverTest, OtherTypesAreCopiedWithTheirExtensionOrTheTypesDefault)
{
    struct Case {
        const char* name;
        AttachmentType type;
        const char* extension;
        std::optional<QString> mime;
    };
    // Names without a dot show the default extension of each type. A drawing keeps its PNG bytes,
    // as only the image type is re-encoded.
    const std::vector<Case> cases = {
        {"Recording", AttachmentType::audio, ".m4a", "audio/mp4"},
        {"voice.wav", AttachmentType::audio, ".wav", "audio/mpeg"},
        {"notes", AttachmentType::document, ".pdf", std::nullopt},
        {"notes.docx", AttachmentType::document, ".docx", std::nullopt},
        {"sketch.png", AttachmentType::drawing, ".png", "image/png"},
        {"sketch", AttachmentType::drawing, ".png", "image/png"},
        {"flow", AttachmentType::diagram, ".json", std::nullopt},
        {"silence.m4a", AttachmentType::audio, ".m4a", "audio/mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One millisecond is 1000 microseconds, so no two rows collide and expectedPath needs no
        // offset.
        m_clock->advance(std::chrono::milliseconds(1));
        // The name at the front makes each content different, and 70000 more bytes exceed 64 KiB,
        // so a copy in blocks of that size needs more than one.
        const QString name = QString::fromUtf8(c.name);
        // The last case is an empty file.
        const QByteArray content = name.startsWith(u"silence")
                                       ? QByteArray()
                                       : (name.toUtf8() + QByteArray(70000, '\x7f'));
        const CardAttachment saved = save(name, picked(name, content), c.type);
        EXPECT_EQ(saved.path, expectedPath(c.extension));
        EXPECT_EQ(saved.type, c.type);
        EXPECT_EQ(saved.label, name);
        EXPECT_EQ(saved.side, AttachmentSide::answer);
        EXPECT_EQ(saved.mimeType, c.mime);
        EXPECT_EQ(saved.byteSize, content.size());
        EXPECT_FALSE(saved.isUploaded);
        EXPECT_EQ(contentOf(saved.path), content);
    }
}

TEST_F(AttachmentSaverTest, SavesInTheSameMicrosecondGetTheirOwnFiles)
{
    const QString source = picked(QStringLiteral("a.pdf"), QByteArray("%PDF-1.4 first"));
    const CardAttachment first = save(QStringLiteral("a.pdf"), source, AttachmentType::document);
    // Reads the same source again, so the first save must have copied the file and not moved it.
    const CardAttachment second = save(QStringLiteral("a.pdf"), source, AttachmentType::document);
    EXPECT_EQ(first.path, expectedPath(".pdf"));
    EXPECT_EQ(second.path, expectedPath(".pdf", 1));
    EXPECT_EQ(contentOf(first.path), contentOf(second.path));
}

TEST_F(AttachmentSaverTest, ASourceThatCannotBeReadFailsAndLeavesNoFile)
{
    const QString missing = m_dir.path() + QStringLiteral("/picked/gone.png");
    // A directory with a file-like name exists but cannot be read as a file, which differs from
    // the missing path.
    const QString folder = m_dir.path() + QStringLiteral("/picked/folder.m4a");
    QDir().mkpath(folder);
    for (const auto& [source, type] :
         {std::pair{missing, AttachmentType::image}, std::pair{missing, AttachmentType::audio},
          std::pair{folder, AttachmentType::audio}}) {
        SCOPED_TRACE(source.toStdString());
        const QString error =
            test::await(errorOf(m_saver->save(QStringLiteral("x"), source, type)));
        // Only the start is compared, since the reason after the path may vary by system.
        EXPECT_TRUE(error.startsWith(QStringLiteral("cannot read ") + source))
            << error.toStdString();
    }
    // Holds whether the directory was never created or was left empty; a partly written file would
    // fail it.
    EXPECT_TRUE(QDir(attachmentsDir()).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace tavora
