/*
 * Turns a file chosen in the chat into text for the model. The picking coroutine asks for a path,
 * checks the size, reads the bytes and hands them to the extraction step, which picks a way to
 * read them from the file extension alone: plain text is decoded here, documents and images go to
 * the AI service. The dialog, messages, tier and readers come in as callbacks, and the ones built
 * here hold the chat and the service weakly, since either may disappear during an await. Failures
 * and cancels end as an empty optional.
 */
#include "agent_attachments.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/dialog_answer.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::assistant {

namespace {

// One list serves both the picker's filter and the image test, so an image kind added here is
// offered and recognised together. It still needs a media type in attachmentMediaType.
const QStringList& attachmentImageKinds()
{
    static const QStringList kinds{QStringLiteral("png"),  QStringLiteral("jpg"),
                                   QStringLiteral("jpeg"), QStringLiteral("heic"),
                                   QStringLiteral("heif"), QStringLiteral("webp")};
    return kinds;
}

// Cut on a character boundary: a lone half of a surrogate pair is not text.
QString attachmentCapped(QString text)
{
    // Counted in UTF-16 units; a text of exactly 60000 passes unchanged.
    if (text.size() <= kAttachmentTextLimit)
        return text;
    qsizetype cut = kAttachmentTextLimit;
    // With the limit at 60000, a high surrogate at index 59999 has its partner at index 60000,
    // just past the cut, so the cut moves back to 59999 and drops the whole character.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    text.truncate(cut);
    // The marker is added after the cut, so a shortened text can reach 60013 units, slightly more
    // than the limit.
    return text + QStringLiteral("\n…(truncated)");
}

bool attachmentBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

AttachmentReaders AttachmentReaders::of(AiService& ai)
{
    // The readers may be called long after this returns. A service deleted by then makes them give
    // none instead of calling through a dangling pointer.
    const QPointer<AiService> service(&ai);
    AttachmentReaders readers;
    // This coroutine uses its capture, which lives in the std::function and not in the coroutine.
    // Whoever calls it must keep the readers alive until the await ends; extractTextFromFile does
    // so by taking them by value.
    readers.extractText = [service](QString base64,
                                    QString kind) -> QCoro::Task<std::optional<QString>> {
        if (!service)
            co_return std::nullopt;
        co_return co_await service->extractText(std::move(base64), std::move(kind));
    };
    readers.understandImage = [service](QString base64, QString mediaType, QString purpose,
                                        QString tier) -> QCoro::Task<std::optional<QString>> {
        if (!service)
            co_return std::nullopt;
        co_return co_await service->understandImage(std::move(base64), std::move(mediaType),
                                                    std::move(purpose), std::move(tier));
    };
    return readers;
}

QStringList attachmentKinds()
{
    return QStringList{QStringLiteral("pdf"), QStringLiteral("md"), QStringLiteral("txt"),
                       QStringLiteral("docx"), QStringLiteral("pptx")} +
           attachmentImageKinds();
}

QString attachmentExtension(const QString& fileName)
{
    // "Scan.v2.PDF" gives "pdf", and "notes." gives an empty string.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

bool isImageAttachment(const QString& extension)
{
    // The comparison is case-sensitive, so pass the lower-cased result of attachmentExtension.
    return attachmentImageKinds().contains(extension);
}

QString attachmentMediaType(const QString& extension)
{
    if (extension == u"png")
        return QStringLiteral("image/png");
    if (extension == u"webp")
        return QStringLiteral("image/webp");
    if (extension == u"heic" || extension == u"heif")
        return QStringLiteral("image/heic");
    if (extension == u"jpg" || extension == u"jpeg")
        return QStringLiteral("image/jpeg");
    return {};
}

QCoro::Task<std::optional<QString>> extractTextFromFile(AttachmentReaders readers, QString name,
                                                        QByteArray bytes, QString tier)
{
    const QString extension = attachmentExtension(name);
    std::optional<QString> text;
    if (extension == u"md" || extension == u"txt") {
        // Malformed sequences become replacement characters.
        text = QString::fromUtf8(bytes);
    } else if (extension == u"pdf" || extension == u"docx" || extension == u"pptx") {
        // A missing reader is no error: the text stays unset and the file ends as unreadable.
        if (readers.extractText) {
            // Base64 adds a third: a file at the full 20971520 bytes becomes 27962028 characters.
            auto extracting = readers.extractText(QString::fromLatin1(bytes.toBase64()), extension);
            text = co_await std::move(extracting);
        }
    } else if (isImageAttachment(extension)) {
        if (readers.understandImage) {
            auto understanding = readers.understandImage(QString::fromLatin1(bytes.toBase64()),
                                                         attachmentMediaType(extension),
                                                         QStringLiteral("understand"), tier);
            const std::optional<QString> answer = co_await std::move(understanding);
            // Blankness is tested before the heading is added. Afterwards the heading alone would
            // make an empty answer look like readable text.
            if (!attachmentBlank(answer))
                text = QStringLiteral("Transcription / description of the attached image \"") +
                       name + QStringLiteral("\":\n") + *answer;
        }
    }
    // Every branch ends here, so an unknown extension, a whitespace-only file and a reader without
    // a result all give none.
    if (attachmentBlank(text))
        co_return std::nullopt;
    co_return attachmentCapped(std::move(*text));
}

QCoro::Task<std::optional<ChatAttachment>> pickAndExtractChatAttachment(AttachmentPicking picking)
{
    if (!picking.pickFile)
        co_return std::nullopt;
    auto choosing = picking.pickFile(attachmentKinds());
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    // The reference stays valid across the awaits because the coroutine keeps its own copy of the
    // parameter. canShow is asked anew for each message, as the chat may have closed in between;
    // without that callback, messages are allowed.
    const auto show = [&picking](const QString& text, std::chrono::milliseconds duration) {
        if (picking.showSnack && (!picking.canShow || picking.canShow()))
            picking.showSnack(text, duration);
    };
    const QString name = QFileInfo(*path).fileName();
    const bool image = isImageAttachment(attachmentExtension(name));

    QFile file(*path);
    // Checked before opening, so an oversized file is never loaded. A missing file reports size 0
    // and is caught by the failed open below.
    if (file.size() > kAttachmentMaxBytes) {
        show(name + QStringLiteral(" is too large to attach (the limit is 20 MB)."),
             std::chrono::seconds(4));
        co_return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        show(QStringLiteral("Couldn't open ") + name + u'.', std::chrono::seconds(4));
        co_return std::nullopt;
    }
    // The size is checked again while reading: the file may have grown since.
    QByteArray bytes = file.read(kAttachmentMaxBytes + 1);
    // One byte more than the limit was requested: a file of exactly 20971520 bytes passes, while
    // anything longer yields 20971521 and is refused without being read to its end.
    if (bytes.size() > kAttachmentMaxBytes) {
        show(name + QStringLiteral(" is too large to attach (the limit is 20 MB)."),
             std::chrono::seconds(4));
        co_return std::nullopt;
    }
    file.close();
    // A failed read gives an empty array too, so both cases stop before the tier lookup and the
    // model call.
    if (bytes.isEmpty())
        co_return std::nullopt;

    QString tier = QStringLiteral("standard");
    if (picking.tier) {
        auto reading = picking.tier();
        tier = co_await std::move(reading);
    }
    // The long duration keeps the notice up during slow reading; hideSnack below normally ends it
    // sooner.
    show(image ? QStringLiteral("Reading image ") + name + QStringLiteral("…")
               : QStringLiteral("Reading ") + name + QStringLiteral("…"),
         std::chrono::seconds(20));
    auto extracting = extractTextFromFile(picking.readers, name, std::move(bytes), tier);
    const std::optional<QString> text = co_await std::move(extracting);
    // The progress notice has to go before the failure message is shown, because hideSnack
    // dismisses whatever message is current.
    if (picking.hideSnack && (!picking.canShow || picking.canShow()))
        picking.hideSnack();
    if (text)
        co_return ChatAttachment{name, *text};
    show(image ? QStringLiteral("Couldn't read ") + name + QStringLiteral(" — try a clearer photo.")
               : QStringLiteral("Couldn't extract text from ") + name +
                     QStringLiteral(" — if it's a scanned PDF, try the OCR import instead."),
         std::chrono::seconds(4));
    co_return std::nullopt;
}

AttachmentPicking attachmentPickingFor(QWidget* chat, AiService& ai)
{
    const QPointer<QWidget> view(chat);
    const QPointer<AiService> service(&ai);
    AttachmentPicking picking;
    picking.pickFile = [view](QStringList kinds) {
        return runAttachmentOpenDialog(view, std::move(kinds));
    };
    // Like the readers, this coroutine relies on a capture held by its std::function, so the
    // picking must outlive the await.
    picking.tier = [service]() -> QCoro::Task<QString> {
        if (!service)
            co_return QStringLiteral("standard"); // the service's own default
        co_return co_await service->getTier();
    };
    picking.canShow = [view] { return view && SnackBarHost::of(view) != nullptr; };
    picking.showSnack = [view](QString text, std::chrono::milliseconds duration) {
        // The host is looked up for each message and may be missing even while the chat exists.
        if (SnackBarHost* host = view ? SnackBarHost::of(view) : nullptr)
            host->showMessage(SnackBarMessage{.text = std::move(text), .duration = duration});
    };
    picking.hideSnack = [view] {
        if (SnackBarHost* host = view ? SnackBarHost::of(view) : nullptr)
            host->dismissCurrent();
    };
    picking.readers = AttachmentReaders::of(ai);
    return picking;
}

QCoro::Task<std::optional<QString>> runAttachmentOpenDialog(QPointer<QWidget> anchor,
                                                            QStringList kinds)
{
    QStringList patterns;
    // Both spellings are listed, so "pdf" adds "*.pdf *.PDF". Qt takes the space-separated
    // patterns from the parentheses of the filter string.
    for (const QString& kind : kinds)
        patterns << QStringLiteral("*.") + kind << QStringLiteral("*.") + kind.toUpper();
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto* dialog =
        new QFileDialog(dialogOwner(anchor), QStringLiteral("Attach a file"), start,
                        QStringLiteral("Documents and photos (") + patterns.join(u' ') + u')');
    dialog->setObjectName(QStringLiteral("attachmentOpenDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    const QPointer<QFileDialog> guard(dialog);
    auto answer = dialogResult(dialog);
    const int result = co_await answer;
    // The dialog can be destroyed during the await, for instance along with its owner; that counts
    // as a cancel.
    if (!guard)
        co_return std::nullopt;
    const QStringList chosen = guard->selectedFiles();
    guard->deleteLater();
    // The result code is checked as well as the list, since a file may be selected when the user
    // cancels.
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace tavora::assistant
