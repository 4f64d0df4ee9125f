/*
 * Turns an uploaded PDF, DOCX or PPTX into plain text while holding the work to the given
 * DocumentLimits. extractDocumentText picks a reader by kind and tidies the blank lines of its
 * result. PDFs go through a stream check and then Poppler, page by page; Office files are opened
 * as zip archives whose XML parts are walked for text runs. Failures of either route leave as
 * AiFailure, with 400 for an unreadable file and 413 for one that passes a limit.
 */
#include "ai_documents.h"

#include "ai_common.h"
#include "zip_reader.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <exception>
#include <memory>
#include <optional>
#include <poppler/qt6/poppler-qt6.h>
#include <zlib.h>

namespace tavora::backend {

namespace {

AiFailure unreadable(const QString& kind)
{
    return AiFailure(QStringLiteral("The %1 file could not be read").arg(kind.toUpper()), 400);
}

AiFailure tooLarge()
{
    return AiFailure(QStringLiteral("The document is too large to read"), 413);
}

void appendCapped(QString& text, const QString& part, const DocumentLimits& limits)
{
    // The part is added before the test, so a text of exactly maxTextChars still passes and one
    // character more is refused.
    text += part;
    if (text.size() > limits.maxTextChars) {
        throw tooLarge();
    }
}

// Inflates every deflated stream of a PDF under the budget before the reader sees the file:
// a few kilobytes can hold gigabytes of page content, which the reader would inflate whole.
void checkPdfStreams(const QByteArray& file, const DocumentLimits& limits)
{
    // One budget serves the whole scan, so several streams that are modest alone can still use it
    // up together.
    qint64 budget = limits.maxInflatedBytes;
    std::vector<char> buffer(64 * 1024);
    qsizetype from = 0;
    for (;;) {
        qsizetype start = file.indexOf("stream", from);
        if (start < 0) {
            return;
        }
        start += 6;
        if (start < file.size() && file[start] == '\r') {
            ++start;
        }
        if (start >= file.size() || file[start] != '\n') {
            from = start;
            continue; // "endstream", or the word inside some text
        }
        ++start;
        const qsizetype end = file.indexOf("endstream", start);
        const qsizetype stop = end < 0 ? file.size() : end;
        from = stop;
        z_stream zip{};
        if (inflateInit(&zip) != Z_OK) {
            continue;
        }
        // The cast is there because zlib's input pointer is not const; inflate only reads through
        // it.
        zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.constData() + start));
        zip.avail_in = uInt(stop - start);
        int status = Z_OK;
        while (status == Z_OK) {
            // Each round writes over the same buffer, since only the number of bytes matters here.
            // Memory use stays at 64 KB however far a stream expands.
            zip.next_out = reinterpret_cast<Bytef*>(buffer.data());
            zip.avail_out = uInt(buffer.size());
            status = inflate(&zip, Z_NO_FLUSH);
            // Charging the budget after every round stops an oversized stream within one buffer of
            // the limit. The state has to be released before the throw, as z_stream has no
            // destructor to do it.
            budget -= qint64(buffer.size() - zip.avail_out);
            if (budget < 0) {
                inflateEnd(&zip);
                throw tooLarge();
            }
            if (status == Z_BUF_ERROR && zip.avail_in == 0) {
                break; // cut short: the reader will say so
            }
        }
        inflateEnd(&zip); // not deflated (images, other filters): the reader's affair
    }
}

QString pdfText(const QByteArray& file, const DocumentLimits& limits)
{
    QElapsedTimer clock;
    // The clock starts before the stream check, so the time spent there counts towards the
    // deadline too.
    clock.start();
    checkPdfStreams(file, limits);
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(file);
    // A document that still needs a password is reported in the same way as a damaged one.
    if (!document || document->isLocked()) {
        throw unreadable(QStringLiteral("pdf"));
    }
    if (document->numPages() > limits.maxPdfPages) {
        throw tooLarge();
    }
    QString text;
    for (int index = 0; index < document->numPages(); ++index) {
        // The time is tested between pages, so a page already being read is finished first.
        if (clock.elapsed() > limits.deadlineMs) {
            throw AiFailure(QStringLiteral("The document took too long to read"), 413);
        }
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (page) {
            // The null rectangle asks Poppler for the text of the whole page. The newline is added
            // after trimming, so the words of two pages cannot run together.
            appendCapped(text, page->text(QRectF()).trimmed() + QLatin1Char('\n'), limits);
        }
    }
    return text;
}

// An Office file's archive, its entries inflated under the document's budget; it fails as a
// document does.
class ZipArchive {
public:
    ZipArchive(const QByteArray& file, const QString& kind, const DocumentLimits& limits)
        : m_kind(kind), m_budget(limits.maxInflatedBytes)
    {
        try {
            // The reader is built in the body, through the optional, so that its exceptions can be
            // caught here and turned into AiFailure.
            m_reader.emplace(file, limits.maxZipEntries);
        } catch (const ZipReader::OverBudget&) {
            throw tooLarge();
        } catch (const ZipReader::Unreadable&) {
            throw unreadable(kind);
        }
    }

    QStringList names() const { return m_reader->names(); }

    QByteArray read(const QString& name)
    {
        try {
            return m_reader->read(name, m_budget);
        } catch (const ZipReader::OverBudget&) {
            throw tooLarge();
        } catch (const ZipReader::Unreadable&) {
            throw unreadable(m_kind);
        }
    }

private:
    QString m_kind;
    qint64 m_budget;
    std::optional<ZipReader> m_reader;
};

// The text runs of Office XML: `textElement` holds text, a paragraph ends a line, tabs and
// breaks keep their place.
QString officeXmlText(const QByteArray& xml, const QString& textElement, const QString& kind,
                      const DocumentLimits& limits)
{
    QXmlStreamReader reader(xml);
    QString text;
    bool inTabStops = false; // a paragraph's tab stops are settings, not tabs
    while (!reader.atEnd()) {
        reader.readNext();
        // name() leaves out the namespace prefix, so "t" matches both w:t in a DOCX and a:t in a
        // PPTX.
        const QStringView name = reader.name();
        if (name == QLatin1String("tabs")) {
            // Set at the start of the list and cleared at its end; the `tab` elements in between
            // add nothing to the text.
            inTabStops = reader.isStartElement();
        }
        if (reader.isStartElement()) {
            if (name == textElement) {
                // readElementText moves on to the closing tag of the run, so the loop goes on with
                // what follows it.
                appendCapped(text, reader.readElementText(), limits);
            } else if (name == QLatin1String("tab") && !inTabStops) {
                text += QLatin1Char('\t');
            } else if (name == QLatin1String("br") || name == QLatin1String("cr")) {
                text += QLatin1Char('\n');
            }
        } else if (reader.isEndElement() && name == QLatin1String("p")) {
            text += QLatin1Char('\n');
        }
    }
    // The loop also ends on malformed XML, so the error has to be tested afterwards. Text gathered
    // up to that point is dropped.
    if (reader.hasError()) {
        throw unreadable(kind);
    }
    return text;
}

QString docxText(const QByteArray& file, const DocumentLimits& limits)
{
    const QString kind = QStringLiteral("docx");
    ZipArchive archive(file, kind, limits);
    // Only the main body is read; headers, footers and footnotes live in other parts of the
    // archive.
    return officeXmlText(archive.read(QStringLiteral("word/document.xml")), QStringLiteral("t"),
                         kind, limits);
}

QString pptxText(const QByteArray& file, const DocumentLimits& limits)
{
    const QString kind = QStringLiteral("pptx");
    ZipArchive archive(file, kind, limits);
    static const QRegularExpression kSlide(QStringLiteral(R"(^ppt/slides/slide(\d+)\.xml$)"));
    // By number: slide10 comes after slide9.
    QMap<int, QString> slides;
    for (const QString& name : archive.names()) {
        const QRegularExpressionMatch match = kSlide.match(name);
        // The pattern is anchored at both ends, so layouts, notes and relationship files do not
        // count as slides.
        if (match.hasMatch()) {
            slides.insert(match.captured(1).toInt(), name);
        }
    }
    // An archive without a single slide is not a usable presentation, even though it opened as a
    // zip.
    if (slides.isEmpty()) {
        throw unreadable(kind);
    }
    QString text;
    for (const QString& slide : std::as_const(slides)) {
        // officeXmlText caps the runs of one slide as it reads them; this call caps the sum over
        // the slides.
        appendCapped(text,
                     officeXmlText(archive.read(slide), QStringLiteral("t"), kind, limits) +
                         QLatin1Char('\n'),
                     limits);
    }
    return text;
}

} // namespace

QString extractDocumentText(const QByteArray& file, const QString& kind,
                            const DocumentLimits& limits)
{
    QString text;
    if (kind == QLatin1String("pdf")) {
        text = pdfText(file, limits);
    } else if (kind == QLatin1String("docx")) {
        text = docxText(file, limits);
    } else if (kind == QLatin1String("pptx")) {
        text = pptxText(file, limits);
    } else {
        throw AiFailure(QStringLiteral("\"kind\" must be \"pdf\", \"docx\" or \"pptx\""), 400);
    }
    // Blank lines from empty paragraphs and pages say nothing.
    static const QRegularExpression kBlankLines(QStringLiteral("\n[ \t]*\n(?:[ \t]*\n)+"));
    // Three or more line ends in a row shrink to two, so "a\n\n\n\nb" becomes "a\n\nb" and a
    // single blank line stays. A document without any text, such as a scanned PDF, gives an empty
    // string and not a failure.
    return text.replace(kBlankLines, QStringLiteral("\n\n")).trimmed();
}

} // namespace tavora::backend
