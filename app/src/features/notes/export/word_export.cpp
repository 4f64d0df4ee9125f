#include "word_export.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "../canvas/inline_math_preview.h"
#include "../library/image_store.h"
#include "export_keys.h"
#include "export_painters.h"
#include "src/core/zip_writer.h"
#include "src/features/notes/model/table_formula.h"
#include "widget_raster_service.h"

namespace tavora::notes::exporting {

namespace {

// Pictures decoded for re-encoding are bounded; a header may claim any size.
constexpr qint64 kMaxDecodedPixels = 40'000'000;

const QString kContentTypes = QStringLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/><Default Extension="jpeg" ContentType="image/jpeg"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)");

const QString kPackageRels = QStringLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)");

const QString kDocumentHead = QStringLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)");

const QString kDocumentTail = QStringLiteral(
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr></w:body></w:document>)");

const QString kPageBreak = QStringLiteral(R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p>)");
const QString kCentred = QStringLiteral(R"(<w:pPr><w:jc w:val="center"/></w:pPr>)");
const QString kTableHead = QStringLiteral(
    R"(<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tblBorders></w:tblPr>)");

// OOXML's largest drawing coordinate; hostile header sizes must not overflow or give a number
// a reader refuses.
constexpr qint64 kMaxEmu = 27'273'042'316'900;
constexpr double kEmuPerPicturePixel = 9525.0 / WidgetRasterService::kPixelRatio;
// Attribution spans of one text node looked at; more (only a crafted document has them) are
// ignored so that the run split stays linear in the text.
constexpr std::size_t kMaxSpansPerNode = 1000;
// Word's own range of font sizes in points.
constexpr double kMinRunPoints = 1;
constexpr double kMaxRunPoints = 1638;

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    const auto b = [&](qsizetype i) { return quint32(quint8(bytes.at(at + i))); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

int bigEndian16(const QByteArray& bytes, qsizetype at)
{
    return (int(quint8(bytes.at(at))) << 8) | int(quint8(bytes.at(at + 1)));
}

qint64 roundedEmu(double value)
{
    if (!std::isfinite(value))
        return kMaxEmu;
    return std::clamp<qint64>(std::llround(std::clamp(value, -1e15, 1e15)), 1, kMaxEmu);
}

QString hexColor(Argb argb)
{
    return QStringLiteral("%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QString esc(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        // A lone surrogate cannot be written as UTF-8.
        if (c.isSurrogate())
            continue;
        const char16_t u = c.unicode();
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

QString wtBody(const QString& text)
{
    QString out;
    const QStringList pieces = text.split(u'\n');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += QLatin1String("<w:br/>");
        out += QLatin1String(R"(<w:t xml:space="preserve">)") + esc(pieces.at(i)) +
               QLatin1String("</w:t>");
    }
    return out;
}

struct WordRunStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool mono = false;
    std::optional<QString> colorHex;
    std::optional<QString> shadeHex;
    std::optional<double> sizePt;
};

QString textRun(const QString& text, const WordRunStyle& style = {})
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
    if (style.sizePt && std::isfinite(*style.sizePt)) {
        const QString n = QString::number(
            std::lround(std::clamp(*style.sizePt, kMinRunPoints, kMaxRunPoints) * 2));
        out += QLatin1String(R"(<w:sz w:val=")") + n + QLatin1String(R"("/><w:szCs w:val=")") + n +
               QLatin1String(R"("/>)");
    }
    out += QLatin1String("</w:rPr>") + wtBody(text) + QLatin1String("</w:r>");
    return out;
}

QString paragraph(const QString& content, const QString& props = {})
{
    return QLatin1String("<w:p>") + props + content + QLatin1String("</w:p>");
}

QString placeholder(const QString& text)
{
    return paragraph(textRun(text, {.italic = true}));
}

QString headingParagraph(const QString& text, int level)
{
    return paragraph(textRun(text, {.bold = true, .sizePt = level == 1 ? 22.0 : 18.0}));
}

struct MediaFile {
    QString name;
    QString relId;
    QByteArray bytes;
    qint64 width = 0;
    qint64 height = 0;
};

using AttributionSet = std::vector<Attribution>;

// A text node cut where an attribution span begins or ends, with the set in force on each
// piece (spans in stored order).
struct NodeSegments {
    const AttributedText* text = nullptr;
    std::vector<int> cuts;            // 0, ..., length
    std::vector<AttributionSet> sets; // sets[k] covers cuts[k] up to cuts[k + 1]

    explicit NodeSegments(const AttributedText& attributed) : text(&attributed)
    {
        const int length = attributed.length();
        const std::vector<AttributionSpan>& all = attributed.spans();
        const std::size_t spanCount = std::min(all.size(), kMaxSpansPerNode);
        cuts = {0, length};
        for (std::size_t i = 0; i < spanCount; ++i) {
            if (all[i].start > 0 && all[i].start < length)
                cuts.push_back(all[i].start);
            if (all[i].end >= 0 && all[i].end + 1 < length)
                cuts.push_back(all[i].end + 1);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        sets.resize(cuts.size());
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
            for (std::size_t i = 0; i < spanCount; ++i)
                if (all[i].start <= cuts[k] && cuts[k] <= all[i].end)
                    sets[k].push_back(all[i].attribution);
    }
};

// The state of one export: the pictures first, then the body that refers to them.
class DocxBuilder final : public WordBlockWriter {
public:
    explicit DocxBuilder(const PdfRasterSources& sources) : m_sources(sources) {}

    QString centralBlock(const BlockContent& content, int listNumber) override
    {
        return block(content, listNumber);
    }

    QByteArray build(const DocumentPages& pages, const QString& title)
    {
        for (const DocumentPageData& page : pages)
            for (const BlockNode& node : page.nodes)
                if (node.content)
                    prerender(*node.content);

        QString body;
        const QString trimmedTitle = title.trimmed();
        if (!trimmedTitle.isEmpty())
            body += headingParagraph(trimmedTitle, 1);
        const auto headings = collectHeadings(pages);
        if (headings.size() >= 2)
            body += tocBlock(headings);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0)
                body += kPageBreak;
            writePage(body, pages[i]);
        }

        ZipWriter zip;
        bool added =
            zip.add(QStringLiteral("[Content_Types].xml"), kContentTypes.toUtf8()) &&
            zip.add(QStringLiteral("_rels/.rels"), kPackageRels.toUtf8()) &&
            zip.add(QStringLiteral("word/document.xml"),
                    (kDocumentHead + body + kDocumentTail).toUtf8()) &&
            zip.add(QStringLiteral("word/_rels/document.xml.rels"), documentRels().toUtf8());
        for (const MediaFile& media : m_media)
            added = added && zip.add(QStringLiteral("word/media/") + media.name, media.bytes);
        QByteArray bytes = added ? zip.finish() : QByteArray();
        if (bytes.isEmpty())
            throw std::runtime_error("the Word package could not be made");
        return bytes;
    }

private:
    // ---- pictures ----

    void prerender(const BlockContent& content)
    {
        if (const auto* math = dynamic_cast<const MathContent*>(&content)) {
            putFormula(mathKey(math->id()), math->latex, 24);
        } else if (const auto* text = dynamic_cast<const TextContent*>(&content)) {
            const QStringList formulas = inlineFormulas(*text);
            const double size = pdfTextSize(*text);
            for (qsizetype n = 0; n < formulas.size(); ++n)
                putFormula(inlineMathKey(text->id(), int(n)), formulas.at(n), size);
        } else if (const auto* table = dynamic_cast<const TableContent*>(&content)) {
            for (std::size_t r = 0; r < table->cells.size(); ++r) {
                const std::vector<QString>& row = table->cells[r];
                for (std::size_t c = 0; c < row.size(); ++c)
                    if (const auto body = mathCellBody(row[c]))
                        putFormula(tableMathKey(table->id(), int(r), int(c)), *body, 12);
            }
        } else if (const auto* image = dynamic_cast<const ImageContent*>(&content)) {
            for (const QString& path : image->imagePaths)
                putImageFile(path);
        } else if (const auto* diagram = dynamic_cast<const DiagramContent*>(&content)) {
            putPng(diagramKey(diagram->id()),
                   WidgetRasterService::encodePng(rasterDiagram(*diagram)));
        } else if (const auto* drawing = dynamic_cast<const DrawingContent*>(&content)) {
            putPng(drawingKey(drawing->id()),
                   WidgetRasterService::encodePng(rasterDrawing(*drawing)));
        } else if (const auto* map = dynamic_cast<const MindmapContent*>(&content)) {
            putPng(mindmapKey(map->id()),
                   WidgetRasterService::encodePng(rasterMindMap(*map, m_sources)));
        } else if (const auto* art = dynamic_cast<const SmartArtContent*>(&content)) {
            putPng(smartArtKey(art->id()),
                   WidgetRasterService::encodePng(rasterSmartArt(*art, m_sources)));
        }
    }

    // Equal formulas at one size share one media file; past the budget a formula keeps its
    // text.
    void putFormula(const QString& key, const QString& latex, double size)
    {
        const QString source = latex.trimmed();
        if (source.isEmpty())
            return;
        const QString cacheKey = QString::number(size) + u'|' + source;
        if (const auto found = m_formulas.constFind(cacheKey); found != m_formulas.cend()) {
            if (*found >= 0)
                m_rasters.insert(key, *found);
            return;
        }
        if (m_formulaCount >= kMaxFormulaRasters)
            return;
        ++m_formulaCount;
        const std::optional<QByteArray> png = WidgetRasterService::encodePng(
            rasterLatex(source, size, m_sources.typesetter, Qt::white));
        m_formulas.insert(cacheKey, png ? addPng(*png) : -1);
        if (png)
            m_rasters.insert(key, int(m_media.size()) - 1);
    }

    void putPng(const QString& key, const std::optional<QByteArray>& png)
    {
        if (png && !png->isEmpty())
            m_rasters.insert(key, addPng(*png));
    }

    void putImageFile(const QString& path)
    {
        const QString key = imageKey(path);
        if (m_triedImages.contains(key) || !m_sources.imageStore)
            return;
        m_triedImages.insert(key);
        const std::optional<QByteArray> bytes = m_sources.imageStore->readBytes(path);
        if (!bytes || bytes->isEmpty() ||
            m_mediaBytes + bytes->size() > WordExportService::kMaxMediaBytes)
            return;
        if (const std::optional<int> index = addImage(*bytes))
            m_rasters.insert(key, *index);
    }

    int addPng(const QByteArray& bytes)
    {
        const std::optional<WordImageInfo> info = wordPngSize(bytes);
        return addMedia(bytes, QStringLiteral("png"), info ? info->width : 300,
                        info ? info->height : 100);
    }

    std::optional<int> addImage(const QByteArray& bytes)
    {
        const std::optional<WordImageInfo> info = wordImageInfo(bytes);
        if (info)
            return addMedia(bytes, info->ext, info->width, info->height);
        // GIF, WebP, BMP and the like: Word files carry PNG here, so decode and re-encode.
        QImageReader reader;
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        reader.setDevice(&buffer);
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxDecodedPixels)
            return std::nullopt;
        const QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        if (!image.save(&out, "PNG"))
            return std::nullopt;
        return addPng(png);
    }

    int addMedia(const QByteArray& bytes, const QString& ext, qint64 width, qint64 height)
    {
        const QString n = QString::number(m_media.size() + 1);
        m_media.push_back({QStringLiteral("image") + n + u'.' + ext, QStringLiteral("rIdImg") + n,
                           bytes, width, height});
        m_mediaBytes += bytes.size();
        return int(m_media.size()) - 1;
    }

    const MediaFile* media(const QString& key) const
    {
        const auto found = m_rasters.constFind(key);
        return found == m_rasters.cend() ? nullptr : &m_media[std::size_t(*found)];
    }

    QString imageRun(const MediaFile& media, std::optional<double> heightPt = std::nullopt)
    {
        qint64 cx = 0;
        qint64 cy = 0;
        if (heightPt) {
            cy = roundedEmu(*heightPt * 12700);
            cx = media.height > 0
                     ? roundedEmu(double(media.width) * double(cy) / double(media.height))
                     : cy;
        } else {
            cy = roundedEmu(double(media.height) * kEmuPerPicturePixel);
            cx = roundedEmu(double(media.width) * kEmuPerPicturePixel);
            if (cx > WordExportService::kMaxPictureWidthEmu) {
                cy = roundedEmu(double(cy) * double(WordExportService::kMaxPictureWidthEmu) /
                                double(cx));
                cx = WordExportService::kMaxPictureWidthEmu;
            }
        }
        const QString id = QString::number(m_nextDocPrId++);
        const QString x = QString::number(cx);
        const QString y = QString::number(cy);
        return QLatin1String(
                   R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx=")") +
               x + QLatin1String(R"(" cy=")") + y +
               QLatin1String(R"("/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id=")") +
               id + QLatin1String(R"(" name="img)") + id +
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

    std::optional<QString> rasterBlock(const QString& key)
    {
        const MediaFile* file = media(key);
        if (!file)
            return std::nullopt;
        return paragraph(imageRun(*file), kCentred);
    }

    QString documentRels() const
    {
        QString out = QStringLiteral(
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)");
        for (const MediaFile& file : m_media)
            out +=
                QLatin1String(R"(<Relationship Id=")") + file.relId +
                QLatin1String(
                    R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/)") +
                file.name + QLatin1String(R"("/>)");
        return out + QLatin1String("</Relationships>");
    }

    // ---- body ----

    static std::vector<std::pair<int, QString>> collectHeadings(const DocumentPages& pages)
    {
        std::vector<std::pair<int, QString>> out;
        for (const DocumentPageData& page : pages)
            for (const BlockNode& node : page.nodes) {
                const auto* text = dynamic_cast<const TextContent*>(node.content.get());
                if (!text || text->isReminder || text->linkPageId)
                    continue;
                const AttributedText& first = text->paragraphNode().text;
                const int level =
                    text->headingLevel > 0 ? text->headingLevel : wholeParagraphHeading(first);
                const QString heading = first.text().trimmed();
                if (level > 0 && !heading.isEmpty())
                    out.emplace_back(level, heading);
            }
        return out;
    }

    static QString tocBlock(const std::vector<std::pair<int, QString>>& headings)
    {
        QString out = headingParagraph(QStringLiteral("Table of Contents"), 2);
        for (const auto& [level, text] : headings) {
            // A crafted level must not give an indent no reader takes.
            const qint64 indent = (std::clamp(level, 1, 9) - 1) * 360;
            out += QLatin1String(R"(<w:p><w:pPr><w:ind w:left=")") + QString::number(indent) +
                   QLatin1String(R"("/></w:pPr>)") + textRun(text) + QLatin1String("</w:p>");
        }
        return out;
    }

    void writePage(QString& body, const DocumentPageData& page)
    {
        int listNumber = 0;
        for (const BlockNode& node : page.nodes) {
            if (!node.content)
                continue;
            const auto* text = dynamic_cast<const TextContent*>(node.content.get());
            if (text && text->blockType == TextBlockType::numberedList)
                ++listNumber;
            else
                listNumber = 0;
            body += block(*node.content, listNumber);
        }
    }

    QString block(const BlockContent& content, int listNumber)
    {
        if (const auto* text = dynamic_cast<const TextContent*>(&content))
            return textBlock(*text, listNumber);
        if (const auto* math = dynamic_cast<const MathContent*>(&content))
            return mathBlock(*math);
        if (const auto* table = dynamic_cast<const TableContent*>(&content))
            return tableBlock(*table);
        if (const auto* code = dynamic_cast<const CodeContent*>(&content))
            return codeBlock(code->code);
        if (const auto* quote = dynamic_cast<const QuoteContent*>(&content))
            return quoteBlock(quote->text);
        if (const auto* image = dynamic_cast<const ImageContent*>(&content))
            return imageBlock(*image);
        if (const auto* file = dynamic_cast<const FileContent*>(&content))
            return paragraph(textRun(file->fileName + QStringLiteral(" (file)")));
        if (dynamic_cast<const DividerContent*>(&content))
            return QStringLiteral(
                R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="auto"/></w:pBdr></w:pPr></w:p>)");
        if (dynamic_cast<const SpacerContent*>(&content))
            return QStringLiteral("<w:p></w:p>");
        if (dynamic_cast<const PageBreakContent*>(&content))
            return kPageBreak;
        if (const auto* chart = dynamic_cast<const ChartContent*>(&content)) {
            const QString title = chart->title.trimmed();
            return placeholder(title.isEmpty() ? QStringLiteral("[Chart]")
                                               : QStringLiteral("[Chart: ") + title + u']');
        }
        if (dynamic_cast<const GraphContent*>(&content))
            return placeholder(QStringLiteral("[Graph]"));
        if (const auto* map = dynamic_cast<const MindmapContent*>(&content)) {
            if (auto picture = rasterBlock(mindmapKey(map->id())))
                return *picture;
            const QString title = map->mapData.title.trimmed();
            return placeholder(title.isEmpty() ? QStringLiteral("[Mind map]")
                                               : QStringLiteral("[Mind map: ") + title + u']');
        }
        if (const auto* drawing = dynamic_cast<const DrawingContent*>(&content))
            return rasterBlock(drawingKey(drawing->id()))
                .value_or(placeholder(QStringLiteral("[Drawing]")));
        if (const auto* diagram = dynamic_cast<const DiagramContent*>(&content))
            return rasterBlock(diagramKey(diagram->id()))
                .value_or(placeholder(QStringLiteral("[Diagram]")));
        if (const auto* art = dynamic_cast<const SmartArtContent*>(&content))
            return rasterBlock(smartArtKey(art->id()))
                .value_or(placeholder(QStringLiteral("[SmartArt]")));
        return {};
    }

    QString textBlock(const TextContent& block, int listNumber)
    {
        if (block.linkPageId) {
            const QString text = block.paragraphNode().text.text().trimmed();
            return paragraph(
                textRun(text.isEmpty() ? QStringLiteral("Untitled") : text, {.italic = true}));
        }
        std::vector<const DocNode*> nodes;
        bool anyText = false;
        for (const DocNode& node : block.document.nodes()) {
            if (!node.isTextNode())
                continue;
            nodes.push_back(&node);
            anyText = anyText || !node.text.text().trimmed().isEmpty();
        }
        if (!anyText)
            return {};

        QString prefix;
        if (block.isReminder)
            prefix = block.reminderDone ? QStringLiteral("\u2611  ") : QStringLiteral("\u2610  ");
        else if (block.blockType == TextBlockType::bulletList)
            prefix = QStringLiteral("\u2022  ");
        else if (block.blockType == TextBlockType::numberedList)
            prefix = QString::number(listNumber) + QStringLiteral(".  ");

        const QString props = pPr(block);
        const double size = pdfTextSize(block);
        int formula = 0;
        QString out;
        for (const DocNode* node : nodes) {
            out += QLatin1String("<w:p>") + props;
            if (!prefix.isEmpty())
                out += textRunFor(prefix, {}, block);
            const QString& text = node->text.text();
            const NodeSegments segments(node->text);
            int at = 0;
            auto it = canvas::inlineMathPattern().globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                out += styledRuns(segments, at, int(match.capturedStart(0)), block);
                if (const MediaFile* file = media(inlineMathKey(block.id(), formula)))
                    out += imageRun(*file, size);
                else
                    out += textRunFor(match.captured(0), {}, block);
                ++formula;
                at = int(match.capturedEnd(0));
            }
            out += styledRuns(segments, at, int(text.size()), block);
            out += QLatin1String("</w:p>");
        }
        return out;
    }

    static QString pPr(const TextContent& block)
    {
        QString out = QStringLiteral("<w:pPr>");
        if (block.accentColor)
            out +=
                QLatin1String(R"(<w:pBdr><w:left w:val="single" w:sz="30" w:space="6" w:color=")") +
                hexColor(*block.accentColor) + QLatin1String(R"("/></w:pBdr>)");
        if (block.background)
            out += QLatin1String(R"(<w:shd w:val="clear" w:color="auto" w:fill=")") +
                   hexColor(*block.background) + QLatin1String(R"("/>)");
        if (block.blockType == TextBlockType::quote || block.accentColor || block.background)
            out += QLatin1String(R"(<w:ind w:left="360"/>)");
        switch (block.align) {
        case TextAlign::right:
            out += QLatin1String(R"(<w:jc w:val="right"/>)");
            break;
        case TextAlign::center:
            out += QLatin1String(R"(<w:jc w:val="center"/>)");
            break;
        case TextAlign::justify:
            out += QLatin1String(R"(<w:jc w:val="both"/>)");
            break;
        default:
            break;
        }
        return out + QLatin1String("</w:pPr>");
    }

    // Runs of equal attributions over start..end. The segments between span ends are worked
    // out once per text node, so neither many spans nor many formulas multiply the work per
    // character.
    static QString styledRuns(const NodeSegments& node, int start, int end,
                              const TextContent& block)
    {
        end = std::min(end, node.text->length());
        if (start >= end)
            return {};
        // The segment holding `start`: the last cut at or before it.
        std::size_t k = std::size_t(std::upper_bound(node.cuts.begin(), node.cuts.end(), start) -
                                    node.cuts.begin()) -
                        1;
        QString out;
        QString gathered;
        const AttributionSet* current = &node.sets[k];
        for (; k + 1 < node.cuts.size() && node.cuts[k] < end; ++k) {
            const int from = std::max(node.cuts[k], start);
            const int to = std::min(node.cuts[k + 1], end);
            if (node.sets[k] != *current) {
                if (!gathered.isEmpty())
                    out += textRunFor(gathered, *current, block);
                gathered.clear();
                current = &node.sets[k];
            }
            gathered += node.text->text().mid(from, to - from);
        }
        if (!gathered.isEmpty())
            out += textRunFor(gathered, *current, block);
        return out;
    }

    static QString textRunFor(const QString& text, const AttributionSet& set,
                              const TextContent& block)
    {
        WordRunStyle style;
        style.bold = block.headingLevel > 0;
        style.italic = block.blockType == TextBlockType::quote;
        style.mono = block.blockType == TextBlockType::code;
        std::optional<double> attributedSize;
        int runHeading = 0;
        for (const Attribution& a : set) {
            if (const auto* named = std::get_if<NamedAttribution>(&a)) {
                style.bold = style.bold || named->name == kBold;
                style.italic = style.italic || named->name == kItalics;
                style.underline = style.underline || named->name == kUnderline;
                style.strike = style.strike || named->name == kStrikethrough;
            } else if (const auto* color = std::get_if<ColorAttribution>(&a)) {
                style.colorHex = hexColor(color->value);
            } else if (const auto* shade = std::get_if<HighlightAttribution>(&a)) {
                style.shadeHex = hexColor(shade->value);
            } else if (const auto* size = std::get_if<FontSizeAttribution>(&a)) {
                if (std::isfinite(size->value))
                    attributedSize = size->value;
            } else if (const auto* heading = std::get_if<HeadingAttribution>(&a)) {
                runHeading = heading->value;
            }
        }
        if (block.headingLevel == 1)
            style.sizePt = 20;
        else if (block.headingLevel == 2)
            style.sizePt = 16;
        else
            style.sizePt = attributedSize;
        // Headings set inside a paragraph look as the editor shows them: level 1 at 20 points
        // bold, level 2 at 16 points underlined; a size of the run's own stays.
        if (block.headingLevel <= 0 && runHeading == 1) {
            style.bold = true;
            style.sizePt = attributedSize.value_or(20);
        } else if (block.headingLevel <= 0 && runHeading == 2) {
            style.underline = true;
            style.sizePt = attributedSize.value_or(16);
        }
        return textRun(text, style);
    }

    static QString quoteBlock(const QString& quote)
    {
        const QString text = quote.trimmed();
        if (text.isEmpty())
            return {};
        QString out;
        for (const QString& line : text.split(u'\n'))
            out += paragraph(textRun(line, {.italic = true}),
                             QStringLiteral(R"(<w:pPr><w:ind w:left="360"/></w:pPr>)"));
        return out;
    }

    static QString codeBlock(const QString& code)
    {
        QString out;
        for (const QString& line : code.split(u'\n'))
            out += paragraph(textRun(line, {.mono = true}));
        return out;
    }

    QString mathBlock(const MathContent& math)
    {
        if (auto picture = rasterBlock(mathKey(math.id())))
            return *picture;
        const QString latex = math.latex.trimmed();
        if (latex.isEmpty())
            return {};
        return paragraph(textRun(latex, {.mono = true}), kCentred);
    }

    QString imageBlock(const ImageContent& image)
    {
        QString out;
        for (const QString& path : image.imagePaths)
            if (auto picture = rasterBlock(imageKey(path)))
                out += *picture;
        if (out.isEmpty())
            return placeholder(QStringLiteral("[Image]"));
        const QString caption = image.caption.trimmed();
        if (!caption.isEmpty())
            out += paragraph(textRun(caption, {.italic = true}), kCentred);
        return out;
    }

    QString tableBlock(const TableContent& table)
    {
        const int rows = std::min(table.rows(), TableContent::kMaxRows);
        const int columns = std::min(table.columns(), TableContent::kMaxColumns);
        if (rows <= 0 || columns <= 0)
            return {};
        const QString width = QString::number(std::lround(9000.0 / columns));
        QString out;
        const QString title = table.title.trimmed();
        if (!title.isEmpty())
            out += paragraph(textRun(title, {.bold = true}));
        out += kTableHead + QLatin1String("<w:tblGrid>");
        for (int c = 0; c < columns; ++c)
            out += QLatin1String(R"(<w:gridCol w:w=")") + width + QLatin1String(R"("/>)");
        out += QLatin1String("</w:tblGrid>");
        // Formula cells write their values, as the editor shows them.
        const TableGrid shown = TableFormula::displayAll(table.cells);
        for (int r = 0; r < rows; ++r) {
            out += QLatin1String("<w:tr>");
            const std::vector<QString>& row = shown[std::size_t(r)];
            for (int c = 0; c < columns; ++c) {
                out += QLatin1String(R"(<w:tc><w:tcPr><w:tcW w:w=")") + width +
                       QLatin1String(R"(" w:type="dxa"/></w:tcPr>)");
                if (const MediaFile* file = media(tableMathKey(table.id(), r, c))) {
                    out += paragraph(imageRun(*file, 12.0), kCentred);
                } else {
                    const QString cell =
                        std::size_t(c) < row.size() ? row[std::size_t(c)] : QString();
                    out += paragraph(textRun(cell, {.bold = r == 0}));
                }
                out += QLatin1String("</w:tc>");
            }
            out += QLatin1String("</w:tr>");
        }
        return out + QLatin1String("</w:tbl><w:p></w:p>");
    }

    const PdfRasterSources& m_sources;
    std::vector<MediaFile> m_media;
    QHash<QString, int> m_rasters;
    QHash<QString, int> m_formulas; // -1: tried, no picture
    QSet<QString> m_triedImages;
    int m_formulaCount = 0;
    qint64 m_mediaBytes = 0;
    int m_nextDocPrId = 1;
};

} // namespace

std::optional<WordImageInfo> wordPngSize(const QByteArray& bytes)
{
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
    while (p + 9 < bytes.size()) {
        if (quint8(bytes.at(p)) != 0xFF) {
            ++p;
            continue;
        }
        const int marker = quint8(bytes.at(p + 1));
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return WordImageInfo{QStringLiteral("jpeg"), bigEndian16(bytes, p + 7),
                                 bigEndian16(bytes, p + 5)};
        const int length = bigEndian16(bytes, p + 2);
        if (length == 0)
            return std::nullopt;
        p += length + 2;
    }
    return std::nullopt;
}

QByteArray WordExportService::buildDocument(const DocumentPages& pages, const QString& title,
                                            const PdfRasterSources& sources)
{
    return DocxBuilder(sources).build(pages, title);
}

} // namespace tavora::notes::exporting
