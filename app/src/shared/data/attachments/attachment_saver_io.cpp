/*
 * Copies a picked file into the attachments folder and describes the copy as a CardAttachment.
 * save takes the time and hands the work to a background job, saveAttachmentFile, which opens the
 * source, claims a free name through NewFile and fills it, passing images through compressImage
 * first. Failed reads and writes throw AttachmentSaveError and remove the new file, while an image
 * that cannot be compressed is stored as it was read. The functions at the end translate between
 * extensions, MIME types and leading bytes and keep no state.
 */
#include "src/shared/data/attachments/attachment_saver_io.h"
#include "src/shared/models/attachment_kinds.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <array>
#include <initializer_list>
#include <new>

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

namespace {

// Only the width is limited: 4000×3000 becomes 1920×1440, while 1000×5000 keeps its size.
constexpr int kMaxImageWidth = 1920;
constexpr int kJpegQuality = 70;
// Decoding refuses images whose pixels would need more than this; a photo of 48 megapixels
// still fits.
constexpr int kDecodeLimitMegabytes = 256;
// The same limit in pixels at 4 bytes each, 67,108,864 in all. A picture of 8000×6000 has
// 48,000,000 and passes.
constexpr qint64 kMaxDecodedPixels = qint64(kDecodeLimitMegabytes) * 1024 * 1024 / 4;
// Larger "images" are stored without being read into memory at all.
constexpr qint64 kMaxDecodedFileBytes = qint64(128) * 1024 * 1024;
// Bounds the memory a copy needs, however large the file is.
constexpr qint64 kCopyChunkBytes = 1024 * 1024;
// Names tried after the clock's microsecond when saves collide.
constexpr int kNameAttempts = 1000;

// One decimal is kept, so 1536 bytes read as "1.5".
QString kilobytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0, 'f', 1);
}

void logKeptOriginal(const QString& fileName, const QString& error, qint64 size)
{
    logLine(LogKind::Warning, QStringLiteral("Image compression failed for ") + fileName +
                                  QStringLiteral(": ") + error +
                                  QStringLiteral(", using original (") + kilobytes(size) +
                                  QStringLiteral(" KB)"));
}

QString defaultExtension(AttachmentType type)
{
    return attachmentKind(type).fileSuffix;
}

[[noreturn]] void fail(const QString& text)
{
    throw AttachmentSaveError(text.toStdString());
}

// A file created for this save only: never one that another save made in the same
// microsecond. Removed again unless the save completes.
class NewFile {
public:
    // Claims a name by creating the file. If the name for the given microsecond is taken, the next
    // number is tried, so 5000.jpg is followed by 5001.jpg.
    NewFile(const QString& directory, std::int64_t micros, const QString& extension)
    {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            m_file.setFileName(directory + u'/' + QString::number(micros + attempt) + extension);
            // NewOnly makes the open fail when the file exists. Checking and creating are thus one
            // step, and two saves cannot both get the same name.
            if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return;
            // The name is free and the open still failed, so the cause lies elsewhere, such as a
            // missing permission, and other names would not help.
            if (!m_file.exists())
                fail(QStringLiteral("cannot create ") + m_file.fileName() + QStringLiteral(": ") +
                     m_file.errorString());
        }
        fail(QStringLiteral("no free attachment name in ") + directory);
    }
    // Runs also when an exception leaves the save, so no half-written attachment stays behind. The
    // file is closed first because some systems refuse to delete an open one.
    ~NewFile()
    {
        if (!m_done) {
            m_file.close();
            m_file.remove();
        }
    }
    // Two copies would both believe they own the file, and one could delete it under the other.
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    QString path() const { return m_file.fileName(); }

    // A short write counts as a failure too, for instance on a full disk.
    void write(const char* data, qint64 size)
    {
        if (m_file.write(data, size) != size)
            fail(QStringLiteral("cannot write ") + path() + QStringLiteral(": ") +
                 m_file.errorString());
    }

    // Closes the file and keeps it; returns its size.
    qint64 finish()
    {
        const qint64 size = m_file.size();
        m_file.close();
        // Buffered bytes may reach the disk only on closing, so a write error can first show here.
        // m_done is still false then, and the destructor removes the file.
        if (m_file.error() != QFileDevice::NoError)
            fail(QStringLiteral("cannot write ") + path() + QStringLiteral(": ") +
                 m_file.errorString());
        m_done = true;
        return size;
    }

private:
    QFile m_file;
    bool m_done = false;
};

void copyInto(QFile& source, NewFile& target)
{
    QByteArray chunk;
    while (true) {
        chunk = source.read(kCopyChunkBytes);
        // Checked before the test for an empty chunk: a failed read is empty as well and would
        // pass for the end of the file, leaving a truncated copy.
        if (source.error() != QFileDevice::NoError)
            fail(QStringLiteral("cannot read ") + source.fileName() + QStringLiteral(": ") +
                 source.errorString());
        if (chunk.isEmpty())
            return;
        target.write(chunk.constData(), chunk.size());
    }
}

// The picked name lives on as the label, since the stored file is named by a number.
CardAttachment newAttachment(const QString& path, AttachmentType type, const QString& fileName,
                             std::optional<QString> mimeType, qint64 size)
{
    CardAttachment attachment;
    attachment.path = path;
    attachment.type = type;
    attachment.label = fileName;
    attachment.side = AttachmentSide::answer;
    attachment.mimeType = std::move(mimeType);
    attachment.byteSize = size;
    attachment.isUploaded = false;
    return attachment;
}

bool startsWith(QByteArrayView bytes, qsizetype at, std::initializer_list<unsigned char> expected)
{
    // Too short an input is no match rather than an error: looking for 4 bytes at offset 8 needs
    // at least 12.
    if (bytes.size() < at + qsizetype(expected.size()))
        return false;
    qsizetype i = at;
    // Compared as unsigned, because a plain char may be signed and 0xFF would then read as -1.
    for (const unsigned char byte : expected)
        if (static_cast<unsigned char>(bytes[i++]) != byte)
            return false;
    return true;
}

} // namespace

FileAttachmentSaver::FileAttachmentSaver(Clock& clock, QString appSupport)
    : m_clock(clock), m_appSupport(std::move(appSupport))
{
}

QCoro::Task<CardAttachment> FileAttachmentSaver::save(QString fileName, QString sourcePath,
                                                      AttachmentType type)
{
    const QString directory = m_appSupport + QStringLiteral("/attachments");
    // Read before the job starts, so the name tells when the save was asked for, not when the
    // background got to it.
    const std::int64_t micros = m_clock.now().microsecondsSinceEpoch();
    // The job holds its own copies of the values and no pointer to the saver, so it does not
    // depend on the saver's lifetime.
    return runInBackground<CardAttachment>(
        [directory, micros, fileName = std::move(fileName), sourcePath = std::move(sourcePath),
         type] { return saveAttachmentFile(directory, micros, fileName, sourcePath, type); });
}

CardAttachment saveAttachmentFile(const QString& directory, std::int64_t micros,
                                  const QString& fileName, const QString& sourcePath,
                                  AttachmentType type)
{
    // Opened before anything is created, so an unreadable pick leaves neither a folder nor a file.
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + sourcePath + QStringLiteral(": ") +
             source.errorString());
    // Also succeeds when the folder is already there.
    if (!QDir().mkpath(directory))
        fail(QStringLiteral("cannot create the attachments folder ") + directory);

    if (type == AttachmentType::image) {
        NewFile target(directory, micros, QStringLiteral(".jpg"));
        // Decided by the file's size alone, before reading: a larger file is copied in chunks and
        // never held in memory whole.
        if (source.size() > kMaxDecodedFileBytes) {
            logKeptOriginal(fileName, QStringLiteral("file too large to decode"), source.size());
            copyInto(source, target);
        } else {
            const QByteArray bytes = source.readAll();
            if (source.error() != QFileDevice::NoError)
                fail(QStringLiteral("cannot read ") + sourcePath + QStringLiteral(": ") +
                     source.errorString());
            const QByteArray stored = compressImage(bytes, fileName);
            target.write(stored.constData(), stored.size());
        }
        // Must come before the return; otherwise the destructor of target would delete the
        // finished file.
        const qint64 size = target.finish();
        return newAttachment(target.path(), type, fileName, QStringLiteral("image/jpeg"), size);
    }

    // Taken from the display name, because the source path need not carry the extension.
    // "memo.M4A" keeps its ".M4A"; a name without one gets the default of its type.
    QString extension = fileExtension(fileName);
    if (extension.isEmpty())
        extension = defaultExtension(type);
    NewFile target(directory, micros, extension);
    copyInto(source, target);
    const qint64 size = target.finish();
    return newAttachment(target.path(), type, fileName, guessMime(type, extension), size);
}

// Returns the picture as a JPEG, or the given bytes unchanged when it cannot be decoded, is too
// large, memory runs out or encoding fails. Each of these cases is logged and none of them throws,
// so a difficult image does not stop the save.
QByteArray compressImage(const QByteArray& bytes, const QString& fileName)
{
    try {
        QBuffer input;
        // The data must be set before opening, as QBuffer does not accept new data while open.
        input.setData(bytes);
        input.open(QIODevice::ReadOnly);
        QImageReader reader(&input);
        // Turns the pixels as the photo's orientation tag asks. The tag is not passed on to the
        // writer, so the picture would otherwise end up sideways.
        reader.setAutoTransform(true);
        reader.setAllocationLimit(kDecodeLimitMegabytes);
        if (!reader.canRead()) {
            logLine(LogKind::Warning, QStringLiteral("Image compression: could not decode ") +
                                          fileName + QStringLiteral(", using original (") +
                                          kilobytes(bytes.size()) + QStringLiteral(" KB)"));
            return bytes;
        }
        // Comes from the header without decoding the pixels. Some formats give no size; then only
        // the reader's allocation limit applies.
        const QSize announced = reader.size();
        if (announced.isValid() &&
            qint64(announced.width()) * announced.height() > kMaxDecodedPixels) {
            logKeptOriginal(fileName,
                            QStringLiteral("image too large (%1\u00d7%2 pixels)")
                                .arg(announced.width())
                                .arg(announced.height()),
                            bytes.size());
            return bytes;
        }
        QImage image;
        if (!reader.read(&image)) {
            logKeptOriginal(fileName, reader.errorString(), bytes.size());
            return bytes;
        }
        if (image.width() > kMaxImageWidth)
            image = image.scaledToWidth(kMaxImageWidth, Qt::SmoothTransformation);
        if (image.isNull())
            throw std::bad_alloc(); // QImage reports a failed allocation as a null image
        if (image.hasAlphaChannel()) {
            // JPEG has no transparency; transparent pixels would otherwise turn black.
            QImage flat(image.size(), QImage::Format_RGB32);
            if (flat.isNull())
                throw std::bad_alloc();
            // The memory of a new QImage is uninitialised, so it has to be filled before drawing
            // over it.
            flat.fill(Qt::white);
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
            // The painter must let go of the image before it is moved away.
            painter.end();
            image = std::move(flat);
        }

        QByteArray encoded;
        QBuffer output(&encoded);
        output.open(QIODevice::WriteOnly);
        QImageWriter writer(&output, "jpeg");
        writer.setQuality(kJpegQuality);
        if (!writer.write(image)) {
            logKeptOriginal(fileName, writer.errorString(), bytes.size());
            return bytes;
        }
        // The last figure is the new size as a share of the old: 200 KB out of 800 KB is 25%. The
        // divisor is not 0 here, since empty input has already failed canRead.
        logLine(LogKind::Compression,
                QStringLiteral("Image compressed: ") + fileName + u' ' + kilobytes(bytes.size()) +
                    QStringLiteral(" KB \u2192 ") + kilobytes(encoded.size()) +
                    QStringLiteral(" KB (") +
                    QString::number(qRound(100.0 * double(encoded.size()) / double(bytes.size()))) +
                    QStringLiteral("%)"));
        return encoded;
    } catch (const std::bad_alloc&) {
        logKeptOriginal(fileName, QStringLiteral("out of memory"), bytes.size());
    } catch (const std::exception& e) {
        logKeptOriginal(fileName, QString::fromUtf8(e.what()), bytes.size());
    }
    return bytes;
}

// Returns the last extension with its dot and in its own case: "a/photo.tar.gz" gives ".gz". A
// leading dot does not count, so ".profile" gives nothing, and neither does "notes".
QString fileExtension(QStringView fileName)
{
    while (fileName.endsWith(u'/'))
        fileName.chop(1);
    const QStringView segment = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    return dot > 0 ? segment.mid(dot).toString() : QString();
}

// Goes by the extension within the attachment's kind, so "webm" means audio here. Kinds without a
// media type give none; an unknown sound extension falls back to audio/mpeg, other unknown ones to
// application/octet-stream.
std::optional<QString> guessMime(AttachmentType type, QStringView extension)
{
    const QString ext = extension.toString().toLower();
    const AttachmentKind& kind = attachmentKind(type);
    if (!kind.hasMediaMime)
        return std::nullopt;
    if (kind.view == AttachmentView::sound) {
        if (ext.endsWith(u"webm"))
            return QStringLiteral("audio/webm");
        if (ext.endsWith(u"mp4") || ext.endsWith(u"m4a"))
            return QStringLiteral("audio/mp4");
        return QStringLiteral("audio/mpeg");
    }
    {
        if (ext.endsWith(u"webp"))
            return QStringLiteral("image/webp");
        if (ext.endsWith(u"jpg") || ext.endsWith(u"jpeg"))
            return QStringLiteral("image/jpeg");
        if (ext.endsWith(u"png"))
            return QStringLiteral("image/png");
        return QStringLiteral("application/octet-stream");
    }
}

std::optional<QString> detectMimeFromBytes(QByteArrayView bytes)
{
    // Also guarantees that the first two bytes can be read directly in the MP3 test below.
    if (bytes.size() < 4)
        return std::nullopt;
    if (startsWith(bytes, 0, {0xFF, 0xD8, 0xFF}))
        return QStringLiteral("image/jpeg");
    if (startsWith(bytes, 0, {0x89, 'P', 'N', 'G'}))
        return QStringLiteral("image/png");
    if (startsWith(bytes, 0, {'G', 'I', 'F', '8'}))
        return QStringLiteral("image/gif");
    // WebP and WAV share the RIFF start. Bytes 4 to 7 hold a length, so the format's name is
    // looked for at offset 8.
    if (startsWith(bytes, 0, {'R', 'I', 'F', 'F'}) && startsWith(bytes, 8, {'W', 'E', 'B', 'P'}))
        return QStringLiteral("image/webp");
    // The composer takes WAV recordings; without this row they would never leave the device.
    if (startsWith(bytes, 0, {'R', 'I', 'F', 'F'}) && startsWith(bytes, 8, {'W', 'A', 'V', 'E'}))
        return QStringLiteral("audio/wav");
    if (startsWith(bytes, 0, {'%', 'P', 'D', 'F'}))
        return QStringLiteral("application/pdf");
    // Either an ID3 tag or a bare frame, which begins with eleven set bits: 0xFF 0xFB passes, as
    // 0xFB & 0xE0 is 0xE0. A JPEG's 0xD8 gives 0xC0 and would not.
    if (startsWith(bytes, 0, {'I', 'D', '3'}) ||
        (static_cast<unsigned char>(bytes[0]) == 0xFF &&
         (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0))
        return QStringLiteral("audio/mpeg");
    if (startsWith(bytes, 0, {0x1A, 0x45, 0xDF, 0xA3}))
        return QStringLiteral("video/webm");
    // The marker follows a four-byte box length, hence the offset.
    if (startsWith(bytes, 4, {'f', 't', 'y', 'p'}))
        return QStringLiteral("audio/mp4");
    return std::nullopt;
}

// Finds the first row whose part occurs anywhere in the type, so "audio/mpeg" gives ".mp3" and
// "audio/x-wav" gives ".wav". The match is case-sensitive, and an unknown type gives an empty
// text.
QString extFromMime(QStringView mimeType)
{
    struct Row {
        const char16_t* part;
        const char16_t* extension;
    };
    static constexpr std::array<Row, 11> kRows = {{
        {u"png", u".png"},
        {u"jpeg", u".jpg"},
        {u"jpg", u".jpg"},
        {u"gif", u".gif"},
        {u"webp", u".webp"},
        {u"pdf", u".pdf"},
        {u"mpeg", u".mp3"},
        {u"mp3", u".mp3"},
        {u"mp4", u".m4a"},
        {u"webm", u".webm"},
        {u"wav", u".wav"},
    }};
    for (const Row& row : kRows)
        if (mimeType.contains(QStringView(row.part)))
            return QString::fromUtf16(row.extension);
    return {};
}

// Compares the end of the lowercased path, dot included: "A.PNG" is a PNG, but a file called
// "mypng" is not. Anything else is plain binary data.
QString mimeFromPath(QStringView path)
{
    const QString lower = path.toString().toLower();
    if (lower.endsWith(u".png"))
        return QStringLiteral("image/png");
    if (lower.endsWith(u".jpg") || lower.endsWith(u".jpeg"))
        return QStringLiteral("image/jpeg");
    if (lower.endsWith(u".webp"))
        return QStringLiteral("image/webp");
    if (lower.endsWith(u".mp3"))
        return QStringLiteral("audio/mpeg");
    if (lower.endsWith(u".m4a") || lower.endsWith(u".mp4"))
        return QStringLiteral("audio/mp4");
    if (lower.endsWith(u".webm"))
        return QStringLiteral("audio/webm");
    return QStringLiteral("application/octet-stream");
}

} // namespace tavora
