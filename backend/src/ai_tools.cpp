/*
 * Turns text into speech and images into text by running outside programs, and reports their
 * failures as AiFailure. speak and recognizeText check their input, put it into a temporary
 * directory and pass the path to runProgram, which suspends until the program ends and returns its
 * standard output. The directory is a local of the coroutine, so it lives across the co_await and
 * is removed when the coroutine ends, also by an exception. recognizeText takes the image size
 * from imagePixelCount, which reads header bytes and decodes no pixels.
 */
#include "ai_tools.h"

#include "ai_common.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <qcoro/qcoroprocess.h>
#include <sys/resource.h>

namespace tavora::backend {

namespace {

constexpr qsizetype kMaxSpokenChars = 2000;

// Leaving the function closes and so flushes the file, which lets the caller pass the returned
// path to a program at once. The path is good for as long as dir lives.
QString writeInput(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a temporary file");
    }
    return path;
}

} // namespace

// The parameters are values because the coroutine suspends at waitForFinished, when a caller's
// references could be gone.
QCoro::Task<QByteArray> runProgram(QString program, QStringList arguments, int timeoutMs,
                                   qint64 memoryLimitBytes)
{
    const QString name = QFileInfo(program).fileName();
    // Owned here, so that a server stopping meanwhile does not take it away.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One request should not take every core of the machine.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    process->setProgram(program);
    process->setArguments(arguments);
    if (memoryLimitBytes > 0) {
        // In the child between fork and exec, where only async-signal-safe calls belong.
        process->setChildProcessModifier([memoryLimitBytes] {
            // Soft and hard limit are equal, so an unprivileged program cannot raise its own limit
            // again.
            const rlimit limit{rlim_t(memoryLimitBytes), rlim_t(memoryLimitBytes)};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }
    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted(timeoutMs)) {
        qWarning().noquote() << "cannot start" << program << ":" << process->errorString();
        throw AiFailure(QStringLiteral("%1 is not installed on this server").arg(name));
    }
    const bool finished = co_await qCoro(process.get()).waitForFinished(timeoutMs);
    // A timeout ends the wait, not the program, so it is killed here and given up to a second to
    // go before the QProcess is destroyed.
    if (!finished) {
        process->kill();
        process->waitForFinished(1000);
        throw AiFailure(QStringLiteral("%1 took too long").arg(name));
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        qWarning().noquote() << program << "failed:"
                             << QString::fromUtf8(process->readAllStandardError()).trimmed();
        throw AiFailure(QStringLiteral("%1 could not process the input").arg(name));
    }
    co_return process->readAllStandardOutput();
}

QCoro::Task<QByteArray> speak(QString text, AiOptions options)
{
    text = text.trimmed();
    if (text.isEmpty()) {
        throw AiFailure(QStringLiteral("\"text\" is empty"), 400);
    }
    // size() counts UTF-16 units after trimming: 2000 pass, 2001 are refused.
    if (text.size() > kMaxSpokenChars) {
        throw AiFailure(QStringLiteral("The text is too long to speak"), 413);
    }
    const QTemporaryDir dir;
    const QString input = writeInput(dir, QStringLiteral("text.txt"), text.toUtf8());
    const QString output = dir.filePath(QStringLiteral("speech.wav"));
    // The option -b 1 declares the input as UTF-8, matching toUtf8 above. Passing the text in a
    // file also keeps a text that starts with a dash from being read as an option.
    QCoro::Task<QByteArray> running =
        runProgram(options.speechProgram,
                   {QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-f"), input,
                    QStringLiteral("-w"), output},
                   options.toolTimeoutMs);
    co_await running;
    QFile file(output);
    // An exit code of 0 does not prove that sound was written, so an absent or empty file counts
    // as a failure too.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        throw AiFailure(QStringLiteral("No speech was made"));
    }
    co_return file.readAll();
}

namespace {

// This reader and the next leave bounds to the caller, who must know that at + size lies inside
// the bytes. The bytes 01 2C give 1 * 256 + 44 = 300.
quint32 imageBigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | quint8(bytes[at + i]);
    }
    return value;
}

// Starts from the last byte, so 300 is stored here as 2C 01.
quint32 imageLittleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | quint8(bytes[at + i]);
    }
    return value;
}

// Walks the segments that follow the two-byte start marker until it meets a frame header. A
// segment's length counts its own two bytes but not the marker, hence the step of 2 + length: a
// segment at 2 with length 16 puts the next marker at 20.
std::optional<qint64> jpegPixels(const QByteArray& image)
{
    qsizetype at = 2;
    while (at + 9 < image.size()) {
        if (quint8(image[at]) != 0xFF) {
            return std::nullopt;
        }
        const quint8 marker = quint8(image[at + 1]);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        // Start of frame (C0..CF, less the table and coding markers C4, C8 and CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // Height comes before width, after the length and one byte of sample precision. The
            // loop condition has already shown that these bytes exist.
            return qint64(imageBigEndian(image, at + 5, 2)) * imageBigEndian(image, at + 7, 2);
        }
        at += 2 + qsizetype(imageBigEndian(image, at + 2, 2));
    }
    return std::nullopt;
}

std::optional<qint64> tiffPixels(const QByteArray& image)
{
    const bool little = image.startsWith("II");
    const auto read = [&](qsizetype at, int size) -> std::optional<quint32> {
        if (at < 0 || at + size > image.size()) {
            return std::nullopt;
        }
        return little ? imageLittleEndian(image, at, size) : imageBigEndian(image, at, size);
    };
    const std::optional<quint32> directory = read(4, 4);
    const std::optional<quint32> count = directory ? read(*directory, 2) : std::nullopt;
    if (!count) {
        return std::nullopt;
    }
    std::optional<qint64> width;
    std::optional<qint64> height;
    for (quint32 i = 0; i < *count; ++i) {
        // A directory is a two-byte count followed by entries of 12 bytes. With the directory at
        // 8, the second entry starts at 8 + 2 + 12 = 22.
        const qsizetype entry = qsizetype(*directory) + 2 + qsizetype(i) * 12;
        const std::optional<quint32> tag = read(entry, 2);
        const std::optional<quint32> type = read(entry + 2, 2);
        if (!tag || !type) {
            return std::nullopt;
        }
        // Type 3 is a 16-bit number placed in the first two bytes of the four-byte value field. A
        // big-endian 100 read as four bytes would come out as 6553600.
        const std::optional<quint32> value = read(entry + 8, *type == 3 ? 2 : 4);
        if (*tag == 256 && value) {
            width = *value;
        } else if (*tag == 257 && value) {
            height = *value;
        }
    }
    if (!width || !height) {
        return std::nullopt;
    }
    return *width * *height;
}

} // namespace

std::optional<qint64> imagePixelCount(const QByteArray& image)
{
    // Eight signature bytes, then the length and type of the first chunk, put the width at 16 and
    // the height at 20.
    if (image.startsWith("\x89PNG\r\n\x1a\n") && image.size() >= 24) {
        return qint64(imageBigEndian(image, 16, 4)) * imageBigEndian(image, 20, 4);
    }
    if (image.startsWith("\xFF\xD8")) {
        return jpegPixels(image);
    }
    if ((image.startsWith("GIF87a") || image.startsWith("GIF89a")) && image.size() >= 10) {
        return qint64(imageLittleEndian(image, 6, 2)) * imageLittleEndian(image, 8, 2);
    }
    if (image.startsWith("BM") && image.size() >= 26) {
        // Height is negative for rows stored top down.
        const qint64 height = qint32(imageLittleEndian(image, 22, 4));
        return qint64(qint32(imageLittleEndian(image, 18, 4))) * (height < 0 ? -height : height);
    }
    if (image.startsWith("RIFF") && image.mid(8, 4) == "WEBP" && image.size() >= 30) {
        const QByteArray chunk = image.mid(12, 4);
        if (chunk == "VP8X") {
            return qint64(imageLittleEndian(image, 24, 3) + 1) *
                   (imageLittleEndian(image, 27, 3) + 1);
        }
        if (chunk == "VP8L") {
            const quint32 bits = imageLittleEndian(image, 21, 4);
            // Two fields of 14 bits, both one less than the side: 100 by 50 is stored as 99 + 49 *
            // 16384 = 802915.
            return qint64((bits & 0x3FFF) + 1) * (((bits >> 14) & 0x3FFF) + 1);
        }
        if (chunk == "VP8 ") {
            // The upper two bits of both fields are a scaling hint and must be masked off.
            return qint64(imageLittleEndian(image, 26, 2) & 0x3FFF) *
                   (imageLittleEndian(image, 28, 2) & 0x3FFF);
        }
        return std::nullopt;
    }
    if (image.startsWith("II*\0") || image.startsWith("MM\0*")) {
        return tiffPixels(image);
    }
    return std::nullopt;
}

QCoro::Task<QString> recognizeText(QByteArray image, AiOptions options)
{
    if (image.isEmpty()) {
        throw AiFailure(QStringLiteral("\"image_base64\" is empty"), 400);
    }
    // Told by the header, before the program unpacks a single pixel.
    const std::optional<qint64> pixels = imagePixelCount(image);
    if (!pixels) {
        throw AiFailure(QStringLiteral("The image is not a PNG, JPEG, GIF, BMP, WebP or TIFF file"),
                        400);
    }
    if (*pixels > options.maxOcrPixels) {
        throw AiFailure(QStringLiteral("The image is too large to read (at most %1 megapixels)")
                            .arg(options.maxOcrPixels / 1'000'000),
                        413);
    }
    const QTemporaryDir dir;
    const QString input = writeInput(dir, QStringLiteral("image"), image);
    // The output name stdout makes tesseract print the text, which runProgram then returns. Unlike
    // speak, this call sets a memory limit.
    QCoro::Task<QByteArray> running =
        runProgram(options.ocrProgram,
                   {input, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng")},
                   options.toolTimeoutMs, options.ocrMemoryBytes);
    const QByteArray text = co_await running;
    co_return QString::fromUtf8(text).trimmed();
}

} // namespace tavora::backend
