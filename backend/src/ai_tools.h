#pragma once

#include "backend_options.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace tavora::backend {

// Runs a program with an argument list (never through a shell) and gives what it wrote to its
// standard output. Throws AiFailure when it is not installed, fails or outlasts `timeoutMs`.
QCoro::Task<QByteArray> runProgram(QString program, QStringList arguments, int timeoutMs);

// The text spoken by espeak-ng, as a WAV file.
QCoro::Task<QByteArray> speak(QString text, AiOptions options);

// The printed text in an image (PNG, JPEG, TIFF, BMP, WebP, GIF), read by tesseract.
QCoro::Task<QString> recognizeText(QByteArray image, AiOptions options);

} // namespace tavora::backend
