/*
 * Turns the pages of a document into the bytes of a Word package. One WordBlockWriter turns every
 * page's blocks into XML and gathers pictures and contents entries on the way, so the pages have
 * to be written before the contents list, the relationships and the media parts are taken from it.
 * The pieces are then joined as title, contents and pages, and zipped. The header readers find a
 * picture's pixel size without decoding it.
 */
#include "word_export.h"

#include <QStringList>
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "src/core/zip_writer.h"

namespace tavora::notes::exporting {

namespace {

// A media part with any extension other than "png" or "jpeg" would need its own Default entry
// here.
const QString kContentTypes = QStringLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/><Default Extension="jpeg" ContentType="image/jpeg"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)");

const QString kPackageRels = QStringLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)");

const QString kDocumentHead = QStringLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)");

// Sizes are twentieths of a point: 11906 by 16838 is A4, and a margin of 1440 is one inch.
const QString kDocumentTail = QStringLiteral(
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr></w:body></w:document>)");

// The caller makes sure that four bytes follow `at`.
quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    // Through quint8 first, so that a byte from 0x80 up is not sign-extended into the higher bits.
    const auto b = [&](qsizetype i) { return quint32(quint8(bytes.at(at + i))); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

int bigEndian16(const QByteArray& bytes, qsizetype at)
{
    return (int(quint8(bytes.at(at))) << 8) | int(quint8(bytes.at(at + 1)));
}

QString headingParagraph(const QString& text, int level)
{
    return WordBlockWriter::paragraph(
        WordBlockWriter::run(text, {.bold = true, .sizePt = level == 1 ? 22.0 : 18.0}));
}

QString contentsBlock(const std::vector<std::pair<int, QString>>& headings)
{
    // Written straight to the output and not through addContentsEntry, so the list does not name
    // itself.
    QString out = headingParagraph(QStringLiteral("Table of Contents"), 2);
    for (const auto& [level, text] : headings) {
        // A crafted level must not give an indent no reader takes.
        const qint64 indent = (std::clamp(level, 1, 9) - 1) * 360;
        out += QLatin1String(R"(<w:p><w:pPr><w:ind w:left=")") + QString::number(indent) +
               QLatin1String(R"("/></w:pPr>)") + WordBlockWriter::run(text) +
               QLatin1String("</w:p>");
    }
    return out;
}

QByteArray package(const QString& body, const WordBlockWriter& writer)
{
    ZipWriter zip;
    // The && chain stops at the first part that fails, and the media loop then adds nothing more.
    bool added =
        zip.add(QStringLiteral("[Content_Types].xml"), kContentTypes.toUtf8()) &&
        zip.add(QStringLiteral("_rels/.rels"), kPackageRels.toUtf8()) &&
        zip.add(QStringLiteral("word/document.xml"),
                (kDocumentHead + body + kDocumentTail).toUtf8()) &&
        zip.add(QStringLiteral("word/_rels/document.xml.rels"), writer.documentRels().toUtf8());
    for (const WordMediaPart& media : writer.media())
        added = added && zip.add(QStringLiteral("word/media/") + media.name, media.bytes);
    QByteArray bytes = added ? zip.finish() : QByteArray();
    if (bytes.isEmpty())
        throw std::runtime_error("the Word package could not be made");
    return bytes;
}

} // namespace

std::optional<WordImageInfo> wordPngSize(const QByteArray& bytes)
{
    // Byte 23 is the last one of the height, so 24 bytes are the least that can be read.
    if (bytes.size() <= 23 || quint8(bytes.at(0)) != 0x89 || bytes.at(1) != 'P' ||
        bytes.at(2) != 'N' || bytes.at(3) != 'G')
        return std::nullopt;
    return WordImageInfo{QStringLiteral("png"), bigEndian32(bytes, 16), bigEndian32(bytes, 20)};
}

std::optional<WordImageInfo> wordImageInfo(const QByteArray& bytes)
{
    if (auto png = wordPngSize(bytes))
        return png;
    if (bytes.size() <= 4 || quint8(bytes.at(0)) != 0xFF || quint8(bytes.at(1)) != 0xD8)
        return std::nullopt;
    qsizetype p = 2;
    // Keeps the reads up to p + 8, the last byte of a frame's width, inside the data.
    while (p + 9 < bytes.size()) {
        if (quint8(bytes.at(p)) != 0xFF) {
            ++p;
            continue;
        }
        const int marker = quint8(bytes.at(p + 1));
        // C4, C8 and CC lie in the range of the frame markers but start no frame, so they are
        // skipped like other segments.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return WordImageInfo{QStringLiteral("jpeg"), bigEndian16(bytes, p + 7),
                                 bigEndian16(bytes, p + 5)};
        const int length = bigEndian16(bytes, p + 2);
        if (length == 0)
            return std::nullopt;
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 4
        // puts the next one at 8.
        p += length + 2;
    }
    return std::nullopt;
}

QByteArray WordExportService::buildDocument(const DocumentPages& pages, const QString& title,
                                            const PdfRasterSources& sources)
{
    WordBlockWriter writer(sources);
    // The pages first: their headings make the contents that stand before them.
    QString pagesBody;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Breaks stand between pages only, so one page has none.
        if (i > 0)
            pagesBody += WordBlockWriter::pageBreak();
        pagesBody += writer.blocks(pages[i].nodes);
    }
    QString body;
    const QString trimmedTitle = title.trimmed();
    if (!trimmedTitle.isEmpty())
        body += headingParagraph(trimmedTitle, 1);
    if (writer.contentsEntries().size() >= 2)
        body += contentsBlock(writer.contentsEntries());
    return package(body + pagesBody, writer);
}

} // namespace tavora::notes::exporting
