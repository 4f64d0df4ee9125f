#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/services/ai_results.h"

class QWidget;

namespace tavora {
class AiService;
}

namespace tavora::assistant {

// The model calls that turn a document or a photo into text (AiService::extractText and
// AiService::understandImage).
struct AttachmentReaders {
    std::function<QCoro::Task<std::optional<QString>>(QString base64, QString kind)> extractText;
    std::function<QCoro::Task<std::optional<QString>>(QString base64, QString mediaType,
                                                      QString purpose, QString tier)>
        understandImage;

    static AttachmentReaders of(AiService& ai);
};

// Text handed to the model with one message.
inline constexpr qsizetype kAttachmentTextLimit = 60000;
// Files past this are refused before they are read.
inline constexpr qint64 kAttachmentMaxBytes = qint64(20) * 1024 * 1024;

// The kinds the picker offers, in order.
QStringList attachmentKinds();
// The lower-cased text after the last dot; empty without a dot.
QString attachmentExtension(const QString& fileName);
bool isImageAttachment(const QString& extension);
// "image/png" and so on; empty for kinds that are not images.
QString attachmentMediaType(const QString& extension);

// The file's text for the model, cut at kAttachmentTextLimit; none when nothing readable
// came out of it.
QCoro::Task<std::optional<QString>> extractTextFromFile(AttachmentReaders readers, QString name,
                                                        QByteArray bytes, QString tier);

// What the chat's attachment button needs around the readers.
struct AttachmentPicking {
    // A path chosen by the user; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QStringList kinds)> pickFile;
    std::function<QCoro::Task<QString>()> tier;
    // Whether the chat can still show messages.
    std::function<bool()> canShow;
    std::function<void(QString text, std::chrono::milliseconds duration)> showSnack;
    std::function<void()> hideSnack;
    AttachmentReaders readers;
};

// Lets the user pick a file and returns its text, or none (cancelled, too large, unreadable:
// the user is told, except for a cancel).
QCoro::Task<std::optional<ChatAttachment>> pickAndExtractChatAttachment(AttachmentPicking picking);

// The chat's picking: the file dialog over `chat`, the window's snack bars, the tier and
// readers of `ai`. Nothing is shown once `chat` is gone.
AttachmentPicking attachmentPickingFor(QWidget* chat, AiService& ai);

// The awaited open-file dialog over `anchor`, filtered to `kinds`.
QCoro::Task<std::optional<QString>> runAttachmentOpenDialog(QPointer<QWidget> anchor,
                                                            QStringList kinds);

} // namespace tavora::assistant
