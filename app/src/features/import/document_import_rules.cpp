/*
 * Sorts sources by the ending of their names, turns HTML into plain text and builds card records
 * from generated cards. The functions keep no state between calls beyond constant lists and
 * patterns. The ones that take an extension expect the form fileExtension returns, while the ones
 * that take a source name ignore case themselves. cardRecordsFor draws on the multiple choice and
 * web address checks to decide what goes into a record.
 */
#include "document_import_rules.h"

#include <QRegularExpression>
#include <QUrl>

#include "src/core/json.h"

namespace tavora::import {

namespace {

bool endsWithNoCase(const QString& name, QLatin1String ending)
{
    return name.endsWith(ending, Qt::CaseInsensitive);
}

// `path` carries whatever the attachment type needs: an address for images and audio, the JSON
// text itself for diagrams.
CardAttachment answerAttachment(AttachmentType type, QString path, const QString& label)
{
    CardAttachment attachment;
    attachment.path = std::move(path);
    attachment.type = type;
    attachment.label = label;
    attachment.side = AttachmentSide::answer;
    attachment.isUploaded = true;
    return attachment;
}

} // namespace

QString fileExtension(const QString& fileName)
{
    // The last dot counts: "notes.v2.PDF" gives "pdf", "README" gives "readme", and a name ending
    // in a dot gives an empty string.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

// The comparison is case-sensitive, so "MP3" would fall through to text. Text is also the answer
// for pdf, html and any unknown or empty extension.
PickedKind pickedKindOf(const QString& extension)
{
    static const QStringList kAudio{
        QStringLiteral("mp3"),  QStringLiteral("m4a"), QStringLiteral("wav"), QStringLiteral("ogg"),
        QStringLiteral("flac"), QStringLiteral("aac"), QStringLiteral("webm")};
    static const QStringList kImages{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("png"), QStringLiteral("webp"),
                                     QStringLiteral("heic")};
    if (kAudio.contains(extension))
        return PickedKind::audio;
    if (kImages.contains(extension))
        return PickedKind::image;
    if (extension == QLatin1String("docx") || extension == QLatin1String("pptx"))
        return PickedKind::office;
    return PickedKind::text;
}

QString imageMimeType(const QString& extension)
{
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/heic");
}

bool isHtmlName(const QString& sourceName)
{
    return endsWithNoCase(sourceName, QLatin1String(".html")) ||
           endsWithNoCase(sourceName, QLatin1String(".htm"));
}

bool isPdfName(const QString& sourceName)
{
    return endsWithNoCase(sourceName, QLatin1String(".pdf"));
}

bool isPptxName(const QString& sourceName)
{
    return endsWithNoCase(sourceName, QLatin1String(".pptx"));
}

std::optional<QString> extractableKind(const QString& sourceName)
{
    if (isPdfName(sourceName))
        return QStringLiteral("pdf");
    if (isPptxName(sourceName))
        return QStringLiteral("pptx");
    if (endsWithNoCase(sourceName, QLatin1String(".docx")))
        return QStringLiteral("docx");
    return std::nullopt;
}

QString ocrMimeType(const QString& fileName)
{
    const QString extension = fileExtension(fileName);
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    // For these two the extension is already the MIME subtype; "jpg" is not, so JPEG is spelled
    // out below.
    if (extension == QLatin1String("png") || extension == QLatin1String("webp"))
        return QStringLiteral("image/") + extension;
    return QStringLiteral("image/jpeg");
}

// Decoded output is never scanned again. In "a &amp;lt; b" the match is "&amp;", so "a " and "&"
// are appended, `from` moves to 7, and the tail "lt; b" follows, giving "a &lt; b".
QString decodeEntities(const QString& text)
{
    static const QRegularExpression kEntity(QStringLiteral("&(nbsp|amp|lt|gt);"));
    QString decoded;
    decoded.reserve(text.size());
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : kEntity.globalMatch(text)) {
        decoded += QStringView(text).mid(from, match.capturedStart() - from);
        const QStringView name = match.capturedView(1);
        if (name == u"nbsp")
            decoded += u' ';
        else if (name == u"amp")
            decoded += u'&';
        else if (name == u"lt")
            decoded += u'<';
        else
            decoded += u'>';
        from = match.capturedEnd();
    }
    // Adds what follows the last match, or the whole text when nothing matched.
    decoded += QStringView(text).mid(from);
    return decoded;
}

QString cleanHtml(const QString& html)
{
    static const QRegularExpression kStyle(QStringLiteral("<style[^>]*>[\\s\\S]*?</style>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kScript(QStringLiteral("<script[^>]*>[\\s\\S]*?</script>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kTag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression kWhitespaceRun(QStringLiteral("\\s{3,}"));
    QString text = html;
    // Styles and scripts go first, with their contents; once the tags were stripped, their code
    // would be left behind as text.
    text.remove(kStyle);
    text.remove(kScript);
    // A space instead of nothing keeps the words of neighbouring elements apart: "A</p><p>B"
    // becomes "A  B", not "AB".
    text.replace(kTag, QStringLiteral(" "));
    // Decoding comes after the tags are removed, so an escaped "&lt;b&gt;" survives as the text
    // "<b>".
    text = decodeEntities(text);
    // Runs of one or two stay as they are. "A</p>\n<p>B" has become space, newline, space between
    // the letters, a run of three, and ends as "A\n\nB".
    text.replace(kWhitespaceRun, QStringLiteral("\n\n"));
    return text.trimmed();
}

bool isWebAddress(const QString& location)
{
    const QUrl url(location.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool isMultipleChoice(const GeneratedCard& card)
{
    return card.type == QLatin1String("mcq") && card.options.has_value();
}

QString typeLabel(const GeneratedCard& card)
{
    return isMultipleChoice(card) ? QStringLiteral("MCQ") : QStringLiteral("Q&A");
}

// `imageUrls` is keyed by the index into `cards`, not by the position in `order`. An index given
// twice yields two records, and skipped ones make the result shorter than `order`.
QList<CardRecord> cardRecordsFor(const QList<GeneratedCard>& cards, const QList<int>& order,
                                 const QHash<int, QString>& imageUrls)
{
    QList<CardRecord> records;
    for (const int index : order) {
        if (index < 0 || index >= cards.size())
            continue;
        const GeneratedCard& card = cards.at(index);
        CardRecord record{.question = card.prompt, .answer = card.answer};
        // isMultipleChoice accepts an empty options list, and constFirst() must not be called on
        // one. Such a card keeps its own answer and gets no options.
        if (isMultipleChoice(card) && !card.options->isEmpty()) {
            record.options = *card.options;
            // The first option is taken as the correct one and replaces the card's answer: options
            // B, C, D store "B", whatever `answer` held.
            record.answer = card.options->constFirst();
        }
        if (const auto image = imageUrls.constFind(index); image != imageUrls.cend())
            record.attachments.append(
                answerAttachment(AttachmentType::image, *image, QStringLiteral("ai-generated")));
        if (card.diagram)
            record.attachments.append(answerAttachment(
                AttachmentType::diagram, QString::fromStdString(dumpJson(*card.diagram)),
                QStringLiteral("ai-diagram")));
        // isWebAddress judges the trimmed text, so the trimmed text is also what gets stored.
        if (card.audioNote && !card.audioNote->isEmpty() && isWebAddress(*card.audioNote))
            record.attachments.append(answerAttachment(
                AttachmentType::audio, card.audioNote->trimmed(), QStringLiteral("pronunciation")));
        records.append(std::move(record));
    }
    return records;
}

} // namespace tavora::import
