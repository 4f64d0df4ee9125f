#pragma once

#include "backend_options.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora::backend {

// Runs a program with an argument list (never through a shell) and gives what it wrote to its
// standard output. Throws AiFailure when it is not installed, fails or outlasts `timeoutMs`.
// With `memoryLimitBytes` the program's address space is held to it.
QCoro::Task<QByteArray> runProgram(QString program, QStringList arguments, int timeoutMs,
                                   qint64 memoryLimitBytes = 0);

// The text spoken by espeak-ng, as a WAV file.
QCoro::Task<QByteArray> speak(QString text, AiOptions options);

// Width times height from the header of a PNG, JPEG, GIF, BMP, WebP or TIFF image; none for
// anything else or a header cut short.
std::optional<qint64> imagePixelCount(const QByteArray& image);

// The printed text in an image (PNG, JPEG, TIFF, BMP, WebP, GIF), read by tesseract. Images of
// more than `options.maxOcrPixels` are refused before tesseract sees them.
QCoro::Task<QString> recognizeText(QByteArray image, AiOptions options);

} // namespace tavora::backend
