#include "ai_tools.h"

#include "ai_common.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <qcoro/qcoroprocess.h>

namespace tavora::backend {

namespace {

constexpr qsizetype kMaxSpokenChars = 2000;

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

QCoro::Task<QByteArray> runProgram(QString program, QStringList arguments, int timeoutMs)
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
    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted(timeoutMs)) {
        qWarning().noquote() << "cannot start" << program << ":" << process->errorString();
        throw AiFailure(QStringLiteral("%1 is not installed on this server").arg(name));
    }
    const bool finished = co_await qCoro(process.get()).waitForFinished(timeoutMs);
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
    if (text.size() > kMaxSpokenChars) {
        throw AiFailure(QStringLiteral("The text is too long to speak"), 413);
    }
    const QTemporaryDir dir;
    const QString input = writeInput(dir, QStringLiteral("text.txt"), text.toUtf8());
    const QString output = dir.filePath(QStringLiteral("speech.wav"));
    QCoro::Task<QByteArray> running =
        runProgram(options.speechProgram,
                   {QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-f"), input,
                    QStringLiteral("-w"), output},
                   options.toolTimeoutMs);
    co_await running;
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        throw AiFailure(QStringLiteral("No speech was made"));
    }
    co_return file.readAll();
}

QCoro::Task<QString> recognizeText(QByteArray image, AiOptions options)
{
    if (image.isEmpty()) {
        throw AiFailure(QStringLiteral("\"image_base64\" is empty"), 400);
    }
    const QTemporaryDir dir;
    const QString input = writeInput(dir, QStringLiteral("image"), image);
    QCoro::Task<QByteArray> running =
        runProgram(options.ocrProgram,
                   {input, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng")},
                   options.toolTimeoutMs);
    const QByteArray text = co_await running;
    co_return QString::fromUtf8(text).trimmed();
}

} // namespace tavora::backend
