/*
 * Builds the WordprocessingML of a document body and collects the pictures it refers to. Each
 * block's kind writes its own XML through this writer, calling back for text runs, paragraphs,
 * formulas and pictures. A picture is first stored as a media part and then referred to by its
 * index, which leads to the relationship id written into the drawing. The relationships are made
 * from the collected parts, so they have to be requested after the blocks have been written.
 */
#include "word_block_writer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "src/features/notes/blocks/block_kind.h"
#include "src/features/notes/library/image_store.h"
#include "widget_raster_service.h"
#include "word_export.h"

namespace tavora::notes::exporting {

namespace {

// Pictures decoded for re-encoding are bounded; a header may claim any size.
constexpr qint64 kMaxDecodedPixels = 40'000'000;
// OOXML's largest drawing coordinate; hostile header sizes must not overflow or give a number
// a reader refuses.
constexpr qint64 kMaxEmu = 27'273'042'316'900;
// 9525 EMU make one pixel at 96 dots per inch. Pictures carry 3 pixels per logical pixel, so one
// of their pixels counts 3175 EMU.
constexpr double kEmuPerPicturePixel = 9525.0 / WidgetRasterService::kPixelRatio;
// Word's own range of font sizes in points.
constexpr double kMinRunPoints = 1;
constexpr double kMaxRunPoints = 1638;

// Gives a drawing size between 1 and the largest allowed coordinate; NaN and infinity become that
// maximum. The inner clamp comes before the rounding because llround has no defined result for
// values outside its range. A tiny value such as 0.2 rounds to 0 and is raised to 1.
qint64 roundedEmu(double value)
{
    if (!std::isfinite(value))
        return kMaxEmu;
    return std::clamp<qint64>(std::llround(std::clamp(value, -1e15, 1e15)), 1, kMaxEmu);
}

// Splits the text at newlines and puts a break element between the pieces, since Word does not
// treat a raw newline as a line break. "a\nb" gives a text element, a break and a text element; an
// empty string still gives one empty text element. The preserve attribute keeps spaces at the ends
// of a piece.
QString wordTextBody(const QString& text)
{
    QString out;
    const QStringList pieces = text.split(u'\n');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += QLatin1String("<w:br/>");
        out += QLatin1String(R"(<w:t xml:space="preserve">)") +
               WordBlockWriter::escaped(pieces.at(i)) + QLatin1String("</w:t>");
    }
    return out;
}

} // namespace

// Makes text fit for XML content and quoted attributes. Characters that XML 1.0 cannot hold are
// dropped, because a single one would make the whole document part unreadable.
QString WordBlockWriter::escaped(const QString& text)
{
    QString out;
    // Room for some growth, as an entity is longer than the character it replaces.
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A valid pair is copied as a unit, and the inner increment skips its second half. It must
        // be tested before the check for lone surrogates, which would otherwise drop both halves.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        // A lone surrogate cannot be written as UTF-8.
        if (c.isSurrogate())
            continue;
        const char16_t u = c.unicode();
        // Of the control characters below 32, tab (9), line feed (10) and carriage return (13) are
        // allowed in XML; the noncharacters U+FFFE and U+FFFF are not.
        if ((u < 32 && u != 9 && u != 10 && u != 13) || u == 0xFFFE || u == 0xFFFF)
            continue;
        switch (u) {
        case u'\'':
            out.append(QLatin1String("&apos;"));
            break;
        case u'&':
            out.append(QLatin1String("&amp;"));
            break;
        case u'"':
            out.append(QLatin1String("&quot;"));
            break;
        case u'<':
            out.append(QLatin1String("&lt;"));
            break;
        case u'>':
            out.append(QLatin1String("&gt;"));
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

QString WordBlockWriter::run(const QString& text, const WordRunStyle& style)
{
    QString out = QStringLiteral("<w:r><w:rPr>");
    if (style.bold)
        out += QLatin1String("<w:b/>");
    if (style.italic)
        out += QLatin1String("<w:i/>");
    if (style.strike)
        out += QLatin1String("<w:strike/>");
    if (style.underline)
        out += QLatin1String(R"(<w:u w:val="single"/>)");
    if (style.mono)
        out += QLatin1String(R"(<w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/>)");
    if (style.colorHex)
        out += QLatin1String(R"(<w:color w:val=")") + *style.colorHex + QLatin1String(R"("/>)");
    if (style.shadeHex)
        out += QLatin1String(R"(<w:shd w:val="clear" w:color="auto" w:fill=")") + *style.shadeHex +
               QLatin1String(R"("/>)");
    // Word stores font sizes in half points, so 10.5 points are written as 21. The value is
    // clamped before doubling, and a size that is not finite is left out so that the paragraph's
    // own size applies.
    if (style.sizePt && std::isfinite(*style.sizePt)) {
        const QString n = QString::number(
            std::lround(std::clamp(*style.sizePt, kMinRunPoints, kMaxRunPoints) * 2));
        out += QLatin1String(R"(<w:sz w:val=")") + n + QLatin1String(R"("/><w:szCs w:val=")") + n +
               QLatin1String(R"("/>)");
    }
    out += QLatin1String("</w:rPr>") + wordTextBody(text) + QLatin1String("</w:r>");
    return out;
}

// The properties have to come first: the format requires the paragraph properties element ahead of
// the content. Both arguments are finished XML and are not escaped here.
QString WordBlockWriter::paragraph(const QString& content, const QString& properties)
{
    return QLatin1String("<w:p>") + properties + content + QLatin1String("</w:p>");
}

QString WordBlockWriter::placeholder(const QString& text)
{
    return paragraph(run(text, {.italic = true}));
}

QString WordBlockWriter::centred()
{
    return QStringLiteral(R"(<w:pPr><w:jc w:val="center"/></w:pPr>)");
}

QString WordBlockWriter::pageBreak()
{
    return QStringLiteral(R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p>)");
}

QString WordBlockWriter::hexColor(Argb argb)
{
    // Drops the alpha byte and pads to six digits: 0xFF2563EB gives "2563EB" and 0xFF00000A gives
    // "00000A".
    return QStringLiteral("%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

// Renders a formula at most once for a given size and source and returns its media part. Blank
// source, a failed render and an exhausted budget all give none, so the caller needs a fallback.
std::optional<WordPicture> WordBlockWriter::formula(const QString& latex, double size)
{
    const QString source = latex.trimmed();
    if (source.isEmpty())
        return std::nullopt;
    // The size is part of the key because the same formula at two sizes needs two pictures:
    // "12|a^2" and "18|a^2" are separate entries.
    const QString cacheKey = QString::number(size) + u'|' + source;
    if (const auto found = m_formulas.constFind(cacheKey); found != m_formulas.cend()) {
        // A negative index records an earlier failure, which is not tried again.
        if (*found < 0)
            return std::nullopt;
        return WordPicture{*found};
    }
    // The limit applies to new renders only. Formulas already in the cache are found above and
    // keep working after it is reached.
    if (m_formulaCount >= kMaxFormulaRasters)
        return std::nullopt;
    // Counted before rendering, so failed attempts use up the budget as well.
    ++m_formulaCount;
    const std::optional<QByteArray> bytes =
        WidgetRasterService::encodePng(rasterLatex(source, size, m_sources.typesetter, Qt::white));
    const int index = bytes ? addPng(*bytes) : -1;
    m_formulas.insert(cacheKey, index);
    if (index < 0)
        return std::nullopt;
    return WordPicture{index};
}

// Encodes the picture and places it in a centred paragraph, or writes the fallback text in italics
// when there is no picture or encoding fails. Every successful call adds a new media part; there
// is no cache here.
QString WordBlockWriter::pictureOr(const std::optional<QImage>& image, const QString& fallback)
{
    const std::optional<QByteArray> bytes = WidgetRasterService::encodePng(image);
    if (!bytes || bytes->isEmpty())
        return placeholder(fallback);
    return pictureParagraph(WordPicture{addPng(*bytes)});
}

std::optional<WordPicture> WordBlockWriter::imageFile(const QString& path)
{
    if (!m_sources.imageStore)
        return std::nullopt;
    if (const auto found = m_imageFiles.constFind(path); found != m_imageFiles.cend()) {
        if (*found < 0)
            return std::nullopt;
        return WordPicture{*found};
    }
    // Records a failure in advance, so every early return below leaves the path marked and the
    // file is not read again. Success replaces the entry at the end.
    m_imageFiles.insert(path, -1);
    const std::optional<QByteArray> bytes = m_sources.imageStore->readBytes(path);
    // Compares the media collected so far plus this file with the total limit. A file that does
    // not fit is skipped, and a smaller one later can still be accepted.
    if (!bytes || bytes->isEmpty() ||
        m_mediaBytes + bytes->size() > WordExportService::kMaxMediaBytes)
        return std::nullopt;
    const std::optional<int> index = addImage(*bytes);
    if (!index)
        return std::nullopt;
    m_imageFiles.insert(path, *index);
    return WordPicture{*index};
}

// Stores PNG bytes with the size read from their header. If the header cannot be read, 300 x 100
// pixels are assumed so that the drawing still has an extent.
int WordBlockWriter::addPng(const QByteArray& bytes)
{
    const std::optional<WordImageInfo> info = wordPngSize(bytes);
    return addMedia(bytes, QStringLiteral("png"), info ? info->width : 300,
                    info ? info->height : 100);
}

std::optional<int> WordBlockWriter::addImage(const QByteArray& bytes)
{
    const std::optional<WordImageInfo> info = wordImageInfo(bytes);
    // A recognised format is embedded as it is, which avoids a decode and any loss of quality.
    if (info)
        return addMedia(bytes, info->ext, info->width, info->height);
    // GIF, WebP, BMP and the like: Word files carry PNG here, so decode and re-encode.
    QImageReader reader;
    // QBuffer needs a modifiable array, and the parameter is const.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    reader.setDevice(&buffer);
    // The size comes from the header, before any pixels are decoded, so an oversized picture is
    // refused without allocating its memory. Formats that report no size go on to the decoder.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxDecodedPixels)
        return std::nullopt;
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return std::nullopt;
    return addPng(encoded);
}

int WordBlockWriter::addMedia(const QByteArray& bytes, const QString& ext, qint64 width,
                              qint64 height)
{
    // Names count from 1 while the returned index counts from 0: the first PNG is image1.png with
    // the id rIdImg1 at index 0. Parts are only appended, so an index stays valid.
    const QString n = QString::number(m_media.size() + 1);
    m_media.push_back({QStringLiteral("image") + n + u'.' + ext, QStringLiteral("rIdImg") + n,
                       bytes, width, height});
    // The running total that imageFile checks against the media limit; formulas and drawings count
    // towards it too.
    m_mediaBytes += bytes.size();
    return int(m_media.size()) - 1;
}

// Writes the inline drawing for a stored picture. With a height in points the picture is scaled to
// it, as suits a formula in a line of text; otherwise it takes its logical size, limited to the
// maximum width.
QString WordBlockWriter::pictureRun(WordPicture picture, std::optional<double> heightPt)
{
    const WordMediaPart& media = m_media.at(std::size_t(picture.index));
    qint64 cx = 0;
    qint64 cy = 0;
    if (heightPt) {
        // One point is 12700 EMU. A picture of 300 x 100 pixels at 12 points gets a height of
        // 152400 and, by its proportions, a width of 457200.
        cy = roundedEmu(*heightPt * 12700);
        // A height of zero would divide by zero, so such a picture is drawn as a square.
        cx = media.height > 0 ? roundedEmu(double(media.width) * double(cy) / double(media.height))
                              : cy;
    } else {
        cy = roundedEmu(double(media.height) * kEmuPerPicturePixel);
        cx = roundedEmu(double(media.width) * kEmuPerPicturePixel);
        // The height is scaled first, because the calculation still needs the old width.
        if (cx > WordExportService::kMaxPictureWidthEmu) {
            cy = roundedEmu(double(cy) * double(WordExportService::kMaxPictureWidthEmu) /
                            double(cx));
            cx = WordExportService::kMaxPictureWidthEmu;
        }
    }
    // Word expects drawing ids to differ within a document, so the counter goes up with every
    // drawing, even when the same picture is shown twice.
    const QString id = QString::number(m_nextDocPrId++);
    const QString x = QString::number(cx);
    const QString y = QString::number(cy);
    return QLatin1String(
               R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx=")") +
           x + QLatin1String(R"(" cy=")") + y +
           QLatin1String(R"("/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id=")") + id +
           QLatin1String(R"(" name="img)") + id +
           QLatin1String(
               R"("/><wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" noChangeAspect="1"/></wp:cNvGraphicFramePr><a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:nvPicPr><pic:cNvPr id=")") +
           id + QLatin1String(R"(" name="img)") + id +
           QLatin1String(R"("/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=")") +
           media.relId +
           QLatin1String(
               R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx=")") +
           x + QLatin1String(R"(" cy=")") + y +
           QLatin1String(
               R"("/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)");
}

QString WordBlockWriter::pictureParagraph(WordPicture picture)
{
    return paragraph(pictureRun(picture), centred());
}

// Remembers a heading level and its text in the order of the calls.
void WordBlockWriter::addContentsEntry(int level, const QString& text)
{
    m_contents.emplace_back(level, text);
}

// Joins the XML of the blocks and numbers runs of list items. A kind receives the number its block
// would have, and the flag it leaves on the writer decides whether the count goes on. Three items
// in a row get 1, 2 and 3; a following plain block is offered 4, leaves the flag false, and the
// next item starts at 1 again.
QString WordBlockWriter::blocks(const std::vector<BlockNode>& nodes)
{
    QString out;
    int listNumber = 0;
    for (const BlockNode& node : nodes) {
        if (!node.content)
            continue;
        // Cleared before each block, so a kind that does nothing ends the list. Nodes without
        // content are skipped earlier and do not interrupt the numbering.
        m_continuesList = false;
        if (const BlockKind* kind = node.content->kind())
            out += kind->wordXml(node, listNumber + 1, *this);
        listNumber = m_continuesList ? listNumber + 1 : 0;
    }
    return out;
}

// Lists one relationship per media part, using the same ids that pictureRun embeds. A part added
// after this call would be missing from the result, and its drawing would point at nothing.
QString WordBlockWriter::documentRels() const
{
    QString out = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)");
    for (const WordMediaPart& file : m_media)
        out +=
            QLatin1String(R"(<Relationship Id=")") + file.relId +
            QLatin1String(
                R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/)") +
            file.name + QLatin1String(R"("/>)");
    return out + QLatin1String("</Relationships>");
}

} // namespace tavora::notes::exporting
