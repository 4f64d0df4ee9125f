#include "src/features/notes/model/persistence_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <limits>
#include <string>

#include "src/core/json.h"
#include "src/core/json_cursor.h"
#include "src/core/json_output.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/core/timestamp.h"
#include "src/features/notes/model/smartart/smartart_parser.h"

namespace tavora::notes {

namespace {

using Type = JsonCursor::Type;

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// ============================================================================================
// Writing

class Encoder {
public:
    QByteArray run(const DocumentPages& pages)
    {
        // Room for the whole text from the start: growing it step by step would write a
        // large document into fresh memory about twice. Room never written costs nothing.
        m_text.reserve(qsizetype(std::min<std::size_t>(estimateSize(pages), std::size_t(1) << 31)));
        LocalZoneCache zone;
        m_out.raw(R"({"version":5,"savedAt":)");
        m_out.time(Timestamp::systemNow(false), zone);
        m_out.raw(R"(,"pages":[)");
        bool first = true;
        for (const DocumentPageData& page : pages) {
            if (!first)
                m_out.raw(',');
            first = false;
            writePage(page);
            flush();
        }
        m_out.raw("]}");
        flush();
        return std::move(m_text);
    }

    QByteArray page(const DocumentPageData& page)
    {
        writePage(page);
        flush();
        return std::move(m_text);
    }

    QByteArray assemble(const QList<QByteArray>& pageTexts, const Timestamp& savedAt)
    {
        qsizetype size = 64;
        for (const QByteArray& text : pageTexts)
            size += text.size() + 1;
        m_text.reserve(size);
        LocalZoneCache zone;
        m_out.raw(R"({"version":5,"savedAt":)");
        m_out.time(savedAt, zone);
        m_out.raw(R"(,"pages":[)");
        flush();
        bool first = true;
        for (const QByteArray& text : pageTexts) {
            if (!first)
                m_text.append(',');
            first = false;
            m_text.append(text);
        }
        m_text.append("]}");
        return std::move(m_text);
    }

private:
    // An upper bound for most documents, from the model's texts and counts (UTF-8 takes at
    // most 3 bytes per UTF-16 unit outside escapes); embedded maps and diagrams get a guess.
    static std::size_t estimateSize(const DocumentPages& pages)
    {
        constexpr std::size_t kPerUnit = 3;
        std::size_t total = 64;
        const auto text = [](const QString& t) { return std::size_t(t.size()) * kPerUnit + 8; };
        for (const DocumentPageData& page : pages) {
            total += 256 + text(page.id) + text(page.title);
            for (const QString& child : page.childPageIds)
                total += text(child);
            if (page.studySite)
                total += 4096 + std::size_t(page.studySite->widgets.size()) * 1024;
            for (const InkStroke& stroke : page.inkStrokes)
                total += 96 + stroke.points.size() * 64;
            for (const BlockNode& node : page.nodes) {
                total += 160 + text(node.id) + text(node.content->id());
                const BlockContent* content = node.content.get();
                if (const auto* c = dynamic_cast<const TextContent*>(content)) {
                    total += 400;
                    for (const DocNode& n : c->document.nodes())
                        total += 96 + text(n.id) + text(n.text.text()) + n.text.spans().size() * 112;
                } else if (const auto* c = dynamic_cast<const TableContent*>(content)) {
                    total += 256;
                    for (const auto& row : c->cells)
                        for (const QString& cell : row)
                            total += text(cell);
                } else if (const auto* c = dynamic_cast<const CodeContent*>(content)) {
                    total += text(c->code) + text(c->language);
                } else if (const auto* c = dynamic_cast<const QuoteContent*>(content)) {
                    total += 96 + text(c->text);
                } else if (const auto* c = dynamic_cast<const MathContent*>(content)) {
                    total += text(c->latex);
                } else if (const auto* c = dynamic_cast<const ImageContent*>(content)) {
                    total += 96 + text(c->caption);
                    for (const QString& path : c->imagePaths)
                        total += 2 * text(path);
                } else if (const auto* c = dynamic_cast<const FlashcardContent*>(content)) {
                    for (const NoteFlashcard& card : c->cards) {
                        total += 160 + text(card.question) + text(card.answer)
                                 + std::size_t(card.attachments.size()) * 512 + (card.table ? 2048 : 0);
                        for (const QString& option : card.options)
                            total += text(option);
                    }
                } else if (const auto* c = dynamic_cast<const GraphContent*>(content)) {
                    total += 512 + c->functions.size() * 128;
                    for (const GraphSeries& series : c->dataSeries)
                        total += 192 + series.points.size() * 64;
                } else if (const auto* c = dynamic_cast<const ChartContent*>(content)) {
                    total += 320;
                    for (const ChartSeries& series : c->series)
                        total += 96 + series.values.size() * 32;
                } else if (const auto* c = dynamic_cast<const DiagramContent*>(content)) {
                    total += 64 + c->shapes.size() * 256;
                } else if (const auto* c = dynamic_cast<const DrawingContent*>(content)) {
                    for (const auto& stroke : c->strokes)
                        total += 8 + stroke.size() * 64;
                } else if (const auto* c = dynamic_cast<const MindmapContent*>(content)) {
                    total += 2048 + std::size_t(c->mapData.nodeCount()) * 1024;
                } else if (const auto* c = dynamic_cast<const SmartArtContent*>(content)) {
                    total += 512 + c->data.nodes.size() * 512;
                }
            }
        }
        return total;
    }

    // The format has no form for NaN or infinity; a stray one must not make the save fail
    // or turn a required number into null.
    void real(double value, double fallback = 0.0)
    {
        m_out.real(std::isfinite(value) ? value : fallback);
    }
    void optionalReal(const std::optional<double>& value)
    {
        if (value && std::isfinite(*value))
            m_out.real(*value);
        else
            m_out.null();
    }
    void color(Argb value) { m_out.integer(std::int64_t(value)); }
    void optionalColor(const std::optional<Argb>& value)
    {
        if (value)
            color(*value);
        else
            m_out.null();
    }
    void optionalText(const std::optional<QString>& value)
    {
        if (value)
            m_out.string(*value);
        else
            m_out.null();
    }
    void textList(const QStringList& list)
    {
        m_out.raw('[');
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                m_out.raw(',');
            m_out.string(list[i]);
        }
        m_out.raw(']');
    }
    void flatPoints(const std::vector<Point>& points)
    {
        m_out.raw('[');
        bool first = true;
        for (const Point& p : points) {
            if (!first)
                m_out.raw(',');
            first = false;
            real(p.x);
            m_out.raw(',');
            real(p.y);
        }
        m_out.raw(']');
    }
    void embedded(const Json& value) { m_out.raw(dumpJson(value)); }

    void writePage(const DocumentPageData& page)
    {
        m_out.raw(R"({"id":)");
        m_out.string(page.id);
        m_out.raw(R"(,"title":)");
        m_out.string(page.title);
        m_out.raw(R"(,"parentPageId":)");
        optionalText(page.parentPageId);
        m_out.raw(R"(,"sourceBlockId":)");
        optionalText(page.sourceBlockId);
        m_out.raw(R"(,"childPageIds":)");
        textList(page.childPageIds);
        m_out.raw(R"(,"handwritten":)");
        m_out.boolean(page.handwritten);
        m_out.raw(R"(,"freeLayout":)");
        m_out.boolean(page.freeLayout);
        if (page.studySite) {
            m_out.raw(R"(,"studySite":)");
            embedded(page.studySite->toJson());
        }
        if (page.backgroundColor) {
            m_out.raw(R"(,"backgroundColor":)");
            color(*page.backgroundColor);
        }
        m_out.raw(R"(,"nodes":[)");
        bool first = true;
        for (const BlockNode& node : page.nodes) {
            if (!first)
                m_out.raw(',');
            first = false;
            writeBlock(node);
        }
        m_out.raw(R"(],"inkStrokes":[)");
        first = true;
        for (const InkStroke& stroke : page.inkStrokes) {
            if (!first)
                m_out.raw(',');
            first = false;
            m_out.raw(R"({"color":)");
            color(stroke.color);
            m_out.raw(R"(,"width":)");
            real(stroke.width, 3);
            if (stroke.highlight)
                m_out.raw(R"(,"highlight":true)");
            m_out.raw(R"(,"points":)");
            flatPoints(stroke.points);
            m_out.raw('}');
        }
        m_out.raw("]}");
    }

    void writeBlock(const BlockNode& node)
    {
        m_out.raw(R"({"id":)");
        m_out.string(node.id);
        m_out.raw(R"(,"type":)");
        m_out.string(blockTypeName(node.type));
        if (node.position) {
            m_out.raw(R"(,"posX":)");
            real(node.position->x);
            m_out.raw(R"(,"posY":)");
            real(node.position->y);
        }
        if (node.freeWidth && std::isfinite(*node.freeWidth)) {
            m_out.raw(R"(,"freeWidth":)");
            m_out.real(*node.freeWidth);
        }
        m_out.raw(R"(,"content":)");
        writeContent(*node.content);
        m_out.raw('}');
    }

    void head(const char* kind, const BlockContent& content)
    {
        m_out.raw(R"({"kind":")");
        m_out.raw(kind);
        m_out.raw(R"(","id":)");
        m_out.string(content.id());
    }

    void writeContent(const BlockContent& content)
    {
        if (const auto* c = dynamic_cast<const TextContent*>(&content))
            return writeText(*c);
        if (const auto* c = dynamic_cast<const TableContent*>(&content)) {
            head("table", content);
            m_out.raw(R"(,"rows":)");
            m_out.integer(c->rows());
            m_out.raw(R"(,"columns":)");
            m_out.integer(c->columns());
            m_out.raw(R"(,"title":)");
            m_out.string(c->title);
            m_out.raw(R"(,"widthFraction":)");
            real(c->widthFraction, 0.9);
            m_out.raw(R"(,"height":)");
            real(c->height, 200);
            m_out.raw(R"(,"background":)");
            optionalColor(c->background);
            m_out.raw(R"(,"cells":[)");
            for (std::size_t i = 0; i < c->cells.size(); ++i) {
                if (i)
                    m_out.raw(',');
                m_out.raw('[');
                for (std::size_t j = 0; j < c->cells[i].size(); ++j) {
                    if (j)
                        m_out.raw(',');
                    m_out.string(c->cells[i][j]);
                }
                m_out.raw(']');
            }
            m_out.raw("]}");
            return;
        }
        if (const auto* c = dynamic_cast<const FlashcardContent*>(&content)) {
            head("flashcards", content);
            m_out.raw(R"(,"title":)");
            m_out.string(c->title);
            m_out.raw(R"(,"linkedSetId":)");
            optionalText(c->linkedSetId);
            m_out.raw(R"(,"cards":[)");
            bool first = true;
            for (const NoteFlashcard& card : c->cards) {
                if (!first)
                    m_out.raw(',');
                first = false;
                m_out.raw(R"({"id":)");
                m_out.string(card.id);
                m_out.raw(R"(,"question":)");
                m_out.string(card.question);
                m_out.raw(R"(,"answer":)");
                m_out.string(card.answer);
                m_out.raw(R"(,"linkedId":)");
                optionalText(card.linkedId);
                m_out.raw(R"(,"options":)");
                textList(card.options);
                m_out.raw(R"(,"attachments":[)");
                for (qsizetype i = 0; i < card.attachments.size(); ++i) {
                    if (i)
                        m_out.raw(',');
                    embedded(card.attachments[i].toMap());
                }
                m_out.raw(']');
                if (card.table) {
                    m_out.raw(R"(,"table":)");
                    embedded(card.table->toJson());
                }
                m_out.raw('}');
            }
            m_out.raw("]}");
            return;
        }
        if (const auto* c = dynamic_cast<const ImageContent*>(&content)) {
            head("image", content);
            m_out.raw(R"(,"imagePath":)");
            m_out.string(c->imagePath());
            m_out.raw(R"(,"imagePaths":)");
            textList(c->imagePaths);
            m_out.raw(R"(,"caption":)");
            m_out.string(c->caption);
            m_out.raw(R"(,"width":)");
            real(c->width, 0.8);
            m_out.raw(R"(,"height":)");
            real(c->height, 150);
            m_out.raw('}');
            return;
        }
        if (const auto* c = dynamic_cast<const FileContent*>(&content)) {
            head("file", content);
            m_out.raw(R"(,"filePath":)");
            m_out.string(c->filePath);
            m_out.raw(R"(,"fileName":)");
            m_out.string(c->fileName);
            m_out.raw(R"(,"sizeBytes":)");
            m_out.integer(c->sizeBytes);
            m_out.raw('}');
            return;
        }
        if (const auto* c = dynamic_cast<const CodeContent*>(&content)) {
            head("code", content);
            m_out.raw(R"(,"code":)");
            m_out.string(c->code);
            m_out.raw(R"(,"language":)");
            m_out.string(c->language);
            m_out.raw('}');
            return;
        }
        if (const auto* c = dynamic_cast<const QuoteContent*>(&content)) {
            head("quote", content);
            m_out.raw(R"(,"text":)");
            m_out.string(c->text);
            m_out.raw(R"(,"backgroundColor":)");
            color(c->backgroundColor);
            m_out.raw(R"(,"borderColor":)");
            color(c->borderColor);
            m_out.raw('}');
            return;
        }
        if (const auto* c = dynamic_cast<const DividerContent*>(&content)) {
            head("divider", content);
            m_out.raw(R"(,"thickness":)");
            real(c->thickness, 1);
            m_out.raw(R"(,"color":)");
            color(c->color);
            m_out.raw('}');
            return;
        }
        if (const auto* c = dynamic_cast<const MathContent*>(&content)) {
            head("math", content);
            m_out.raw(R"(,"latex":)");
            m_out.string(c->latex);
            m_out.raw(R"(,"displayMode":)");
            m_out.boolean(c->displayMode);
            m_out.raw('}');
            return;
        }
        if (const auto* c = dynamic_cast<const GraphContent*>(&content))
            return writeGraph(*c);
        if (const auto* c = dynamic_cast<const ChartContent*>(&content))
            return writeChart(*c);
        if (const auto* c = dynamic_cast<const DiagramContent*>(&content)) {
            head("diagram", content);
            m_out.raw(R"(,"height":)");
            real(c->height, 300);
            m_out.raw(R"(,"shapes":[)");
            bool first = true;
            for (const DiagramShape& s : c->shapes) {
                if (!first)
                    m_out.raw(',');
                first = false;
                m_out.raw(R"({"id":)");
                m_out.string(s.id);
                m_out.raw(R"(,"type":)");
                m_out.string(shapeTypeName(s.type));
                m_out.raw(R"(,"x":)");
                real(s.x);
                m_out.raw(R"(,"y":)");
                real(s.y);
                m_out.raw(R"(,"width":)");
                real(s.width);
                m_out.raw(R"(,"height":)");
                real(s.height);
                m_out.raw(R"(,"fill":)");
                optionalColor(s.fill);
                m_out.raw(R"(,"stroke":)");
                color(s.stroke);
                m_out.raw(R"(,"strokeWidth":)");
                real(s.strokeWidth, 2);
                m_out.raw(R"(,"text":)");
                m_out.string(s.text);
                m_out.raw('}');
            }
            m_out.raw("]}");
            return;
        }
        if (const auto* c = dynamic_cast<const SmartArtContent*>(&content)) {
            Json object = smartart::SmartArtParser::toJson(c->data);
            object["id"] = content.id().toStdString(); // the block content's id is the one kept
            embedded(object);
            return;
        }
        if (const auto* c = dynamic_cast<const MindmapContent*>(&content)) {
            head("mindmap", content);
            m_out.raw(R"(,"mode":)");
            m_out.string(mindmapModeName(c->mode));
            m_out.raw(R"(,"heightOverride":)");
            optionalReal(c->heightOverride);
            m_out.raw(R"(,"data":)");
            embedded(c->mapData.toJson());
            m_out.raw('}');
            return;
        }
        if (const auto* c = dynamic_cast<const SpacerContent*>(&content)) {
            head("spacer", content);
            m_out.raw(R"(,"height":)");
            real(c->height, 80);
            m_out.raw('}');
            return;
        }
        if (dynamic_cast<const PageBreakContent*>(&content)) {
            head("pagebreak", content);
            m_out.raw('}');
            return;
        }
        if (const auto* c = dynamic_cast<const DrawingContent*>(&content)) {
            head("drawing", content);
            m_out.raw(R"(,"strokes":[)");
            for (std::size_t i = 0; i < c->strokes.size(); ++i) {
                if (i)
                    m_out.raw(',');
                m_out.raw('[');
                for (std::size_t j = 0; j < c->strokes[i].size(); ++j) {
                    if (j)
                        m_out.raw(',');
                    m_out.raw(R"({"x":)");
                    real(c->strokes[i][j].x);
                    m_out.raw(R"(,"y":)");
                    real(c->strokes[i][j].y);
                    m_out.raw('}');
                }
                m_out.raw(']');
            }
            m_out.raw("]}");
            return;
        }
        head("unknown", content);
        m_out.raw('}');
    }

    void writeText(const TextContent& c)
    {
        head("text", c);
        m_out.raw(R"(,"fontSize":)");
        real(c.fontSize, 12);
        m_out.raw(R"(,"align":)");
        m_out.string(textAlignName(c.align));
        m_out.raw(R"(,"lineHeight":)");
        real(c.lineHeight, 1.4);
        m_out.raw(R"(,"headingLevel":)");
        m_out.integer(c.headingLevel);
        m_out.raw(R"(,"blockType":)");
        m_out.string(textBlockTypeName(c.blockType));
        m_out.raw(c.isReminder ? R"(,"isReminder":true)" : R"(,"isReminder":false)");
        m_out.raw(c.reminderDone ? R"(,"reminderDone":true)" : R"(,"reminderDone":false)");
        m_out.raw(R"(,"linkPageId":)");
        optionalText(c.linkPageId);
        m_out.raw(R"(,"linkTargetBlockId":)");
        optionalText(c.linkTargetBlockId);
        m_out.raw(R"(,"background":)");
        optionalColor(c.background);
        if (c.accentColor) {
            m_out.raw(R"(,"accentColor":)");
            color(*c.accentColor);
        }
        m_out.raw(R"(,"documentNodes":[)");
        bool first = true;
        for (const DocNode& node : c.document.nodes()) {
            if (!first)
                m_out.raw(',');
            first = false;
            m_out.raw(R"({"id":)");
            m_out.string(node.id);
            if (!node.isTextNode()) {
                m_out.raw(R"(,"type":"unknown"})");
                continue;
            }
            m_out.raw(R"(,"type":"paragraph","text":)");
            m_out.string(node.text.text());
            m_out.raw(R"(,"attributions":[)");
            if (node.text.length() > 0) {
                bool firstSpan = true;
                for (const AttributionSpan& span : node.text.spansInRange(0, node.text.length() - 1)) {
                    if (!firstSpan)
                        m_out.raw(',');
                    firstSpan = false;
                    m_out.raw(R"({"start":)");
                    m_out.integer(span.start);
                    m_out.raw(R"(,"end":)");
                    m_out.integer(span.end);
                    m_out.raw(R"(,"attribution":)");
                    writeAttribution(span.attribution);
                    m_out.raw('}');
                }
            }
            m_out.raw("]}");
        }
        m_out.raw("]}");
    }

    void writeAttribution(const Attribution& attribution)
    {
        if (const auto* a = std::get_if<NamedAttribution>(&attribution)) {
            if (a->name == kBold)
                m_out.raw(R"({"type":"bold"})");
            else if (a->name == kItalics)
                m_out.raw(R"({"type":"italic"})");
            else if (a->name == kUnderline)
                m_out.raw(R"({"type":"underline"})");
            else if (a->name == kStrikethrough)
                m_out.raw(R"({"type":"strikethrough"})");
            else {
                m_out.raw(R"({"type":"unknown","id":)");
                m_out.string(a->name);
                m_out.raw('}');
            }
        } else if (const auto* a = std::get_if<ColorAttribution>(&attribution)) {
            m_out.raw(R"({"type":"color","value":)");
            color(a->value);
            m_out.raw('}');
        } else if (const auto* a = std::get_if<HighlightAttribution>(&attribution)) {
            m_out.raw(R"({"type":"highlight","value":)");
            color(a->value);
            m_out.raw('}');
        } else if (const auto* a = std::get_if<FontSizeAttribution>(&attribution)) {
            m_out.raw(R"({"type":"fontSize","value":)");
            real(a->value, 12);
            m_out.raw('}');
        } else if (const auto* a = std::get_if<FontFamilyAttribution>(&attribution)) {
            m_out.raw(R"({"type":"fontFamily","value":)");
            m_out.string(a->value);
            m_out.raw('}');
        } else if (const auto* a = std::get_if<LineHeightAttribution>(&attribution)) {
            m_out.raw(R"({"type":"lineHeight","value":)");
            real(a->value, 1.4);
            m_out.raw('}');
        } else if (const auto* a = std::get_if<HeadingAttribution>(&attribution)) {
            m_out.raw(R"({"type":"heading","value":)");
            m_out.integer(a->value);
            m_out.raw('}');
        } else if (const auto* a = std::get_if<AlignmentAttribution>(&attribution)) {
            m_out.raw(R"({"type":"alignment","value":)");
            m_out.string(textAlignName(a->value));
            m_out.raw('}');
        }
    }

    void writeGraph(const GraphContent& c)
    {
        head("graph", c);
        m_out.raw(R"(,"height":)");
        real(c.height, 320);
        m_out.raw(R"(,"xMin":)");
        real(c.xMin, -10);
        m_out.raw(R"(,"xMax":)");
        real(c.xMax, 10);
        m_out.raw(R"(,"yMin":)");
        real(c.yMin, -7);
        m_out.raw(R"(,"yMax":)");
        real(c.yMax, 7);
        m_out.raw(R"(,"degrees":)");
        m_out.boolean(c.degrees);
        m_out.raw(R"(,"showGrid":)");
        m_out.boolean(c.showGrid);
        m_out.raw(R"(,"parameters":{)");
        bool first = true;
        for (auto it = c.parameters.begin(); it != c.parameters.end(); ++it) {
            if (!first)
                m_out.raw(',');
            first = false;
            m_out.string(it.key());
            m_out.raw(':');
            real(it.value());
        }
        m_out.raw(R"(},"showRoots":)");
        m_out.boolean(c.showRoots);
        m_out.raw(R"(,"showIntersections":)");
        m_out.boolean(c.showIntersections);
        m_out.raw(R"(,"tangentX":)");
        optionalReal(c.tangentX);
        m_out.raw(R"(,"areaFrom":)");
        optionalReal(c.areaFrom);
        m_out.raw(R"(,"areaTo":)");
        optionalReal(c.areaTo);
        m_out.raw(R"(,"functions":[)");
        first = true;
        for (const PlotFunction& f : c.functions) {
            if (!first)
                m_out.raw(',');
            first = false;
            m_out.raw(R"({"id":)");
            m_out.string(f.id);
            m_out.raw(R"(,"expression":)");
            m_out.string(f.expression);
            m_out.raw(R"(,"color":)");
            color(f.color);
            m_out.raw(R"(,"visible":)");
            m_out.boolean(f.visible);
            m_out.raw('}');
        }
        m_out.raw(R"(],"dataSeries":[)");
        first = true;
        for (const GraphSeries& s : c.dataSeries) {
            if (!first)
                m_out.raw(',');
            first = false;
            m_out.raw(R"({"id":)");
            m_out.string(s.id);
            m_out.raw(R"(,"name":)");
            m_out.string(s.name);
            m_out.raw(R"(,"color":)");
            color(s.color);
            m_out.raw(R"(,"showLine":)");
            m_out.boolean(s.showLine);
            m_out.raw(R"(,"showDots":)");
            m_out.boolean(s.showDots);
            m_out.raw(R"(,"fit":)");
            m_out.boolean(s.fit);
            m_out.raw(R"(,"linkedTableId":)");
            optionalText(s.linkedTableId);
            m_out.raw(R"(,"points":)");
            flatPoints(s.points);
            m_out.raw('}');
        }
        m_out.raw("]}");
    }

    void writeChart(const ChartContent& c)
    {
        head("chart", c);
        m_out.raw(R"(,"height":)");
        real(c.height, 300);
        m_out.raw(R"(,"title":)");
        m_out.string(c.title);
        m_out.raw(R"(,"type":)");
        m_out.string(chartTypeName(c.type));
        m_out.raw(R"(,"categories":)");
        textList(c.categories);
        m_out.raw(R"(,"linkedTableId":)");
        optionalText(c.linkedTableId);
        m_out.raw(R"(,"showLegend":)");
        m_out.boolean(c.showLegend);
        m_out.raw(R"(,"bins":)");
        m_out.integer(c.bins);
        m_out.raw(R"(,"showMean":)");
        m_out.boolean(c.showMean);
        m_out.raw(R"(,"showMedian":)");
        m_out.boolean(c.showMedian);
        m_out.raw(R"(,"series":[)");
        bool first = true;
        for (const ChartSeries& s : c.series) {
            if (!first)
                m_out.raw(',');
            first = false;
            m_out.raw(R"({"name":)");
            m_out.string(s.name);
            m_out.raw(R"(,"color":)");
            color(s.color);
            m_out.raw(R"(,"values":[)");
            for (std::size_t i = 0; i < s.values.size(); ++i) {
                if (i)
                    m_out.raw(',');
                real(s.values[i]);
            }
            m_out.raw("]}");
        }
        m_out.raw("]}");
    }

    // Moves what the writer holds to the end of the text. Page by page, so that the writer's
    // blocks are small and come back from the allocator warm, and the text grows in place:
    // a document of many megabytes is written into fresh memory once, not twice.
    void flush()
    {
        for (const std::string& piece : m_out.takePieces())
            m_text.append(piece.data(), qsizetype(piece.size()));
    }

    static constexpr std::size_t kBlockSize = std::size_t(32) << 10;
    JsonOutput m_out{kBlockSize};
    QByteArray m_text;
};

// ============================================================================================
// Reading

[[noreturn]] void typeError(std::string_view key, const char* what)
{
    throw JsonTypeError("\"" + std::string(key) + "\" must be " + what);
}

double toDouble(const JsonNumber& n)
{
    switch (n.kind) {
    case JsonNumber::Kind::integer: return double(n.integer);
    case JsonNumber::Kind::unsignedInteger: return double(n.unsignedInteger);
    case JsonNumber::Kind::real: return n.real;
    }
    return 0;
}

// A real cut to a whole number within the range of std::int64_t.
std::int64_t truncateReal(double value)
{
    constexpr double kLimit = 9.2e18;
    return std::int64_t(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

// A scalar whose meaning is known only after the rest of its object has been read.
struct Pending {
    Type type = Type::null;
    JsonNumber number;
    QString text;
    bool boolean = false;
    bool present = false;
};

class Decoder {
public:
    explicit Decoder(std::string_view text) : m_text(text), m_c(text) {}

    // `pageTexts`: takes each page's text as it stands in the input.
    DocumentPages run(QList<QByteArray>* pageTexts = nullptr)
    {
        if (m_c.peek() != Type::object)
            throw JsonTypeError("the document must be an object");
        std::optional<DocumentPages> pages;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "pages") {
                if (m_c.peek() != Type::array)
                    typeError("pages", "a list");
                pages.emplace();
                if (pageTexts)
                    pageTexts->clear();
                m_c.enterArray();
                while (m_c.nextItem()) {
                    countEntry(pages->size(), DecodeLimits::kMaxPages, "pages");
                    requireObject("pages");
                    const std::size_t start = m_c.offset();
                    pages->push_back(readPage());
                    if (pageTexts)
                        pageTexts->append(
                            QByteArray(m_text.data() + start, qsizetype(m_c.offset() - start)));
                }
            } else {
                m_c.skip();
            }
        }
        m_c.finish();
        if (!pages)
            throw JsonTypeError("\"pages\" is missing");
        return std::move(*pages);
    }

private:
    // ---- typed values; null counts as missing everywhere

    bool takeNull()
    {
        if (m_c.peek() != Type::null)
            return false;
        m_c.null();
        return true;
    }
    void requireObject(std::string_view key)
    {
        if (m_c.peek() != Type::object)
            typeError(key, "an object");
    }
    void countEntry(std::size_t count, std::size_t limit, std::string_view what)
    {
        if (count >= limit)
            throw std::runtime_error("too many entries in \"" + std::string(what) + "\"");
    }
    std::optional<QString> text(std::string_view key)
    {
        if (takeNull())
            return std::nullopt;
        if (m_c.peek() != Type::string)
            typeError(key, "a text");
        return fromUtf8(m_c.string());
    }
    // A text compared, never kept: as UTF-8, empty when missing.
    std::string shortText(std::string_view key)
    {
        if (takeNull())
            return {};
        if (m_c.peek() != Type::string)
            typeError(key, "a text");
        return std::string(m_c.string());
    }
    static TextAlign alignFrom(std::string_view name)
    {
        if (name == "center")
            return TextAlign::center;
        if (name == "right")
            return TextAlign::right;
        if (name == "justify")
            return TextAlign::justify;
        return TextAlign::left;
    }
    static TextBlockType styleFrom(std::string_view name)
    {
        if (name == "quote")
            return TextBlockType::quote;
        if (name == "code")
            return TextBlockType::code;
        if (name == "bulletList")
            return TextBlockType::bulletList;
        if (name == "numberedList")
            return TextBlockType::numberedList;
        return TextBlockType::body;
    }

    QString text(std::string_view key, const QString& fallback)
    {
        std::optional<QString> value = text(key);
        return value ? *value : fallback;
    }
    std::optional<double> real(std::string_view key)
    {
        if (takeNull())
            return std::nullopt;
        if (m_c.peek() != Type::number)
            typeError(key, "a number");
        return toDouble(m_c.number());
    }
    double real(std::string_view key, double fallback) { return real(key).value_or(fallback); }
    // Integers strictly: 2.0 is a type error.
    std::optional<std::int64_t> integer(std::string_view key)
    {
        if (takeNull())
            return std::nullopt;
        if (m_c.peek() != Type::number)
            typeError(key, "an integer");
        const JsonNumber n = m_c.number();
        if (n.kind == JsonNumber::Kind::integer)
            return n.integer;
        if (n.kind == JsonNumber::Kind::unsignedInteger)
            return std::int64_t(n.unsignedInteger);
        typeError(key, "an integer");
    }
    std::optional<Argb> color(std::string_view key)
    {
        std::optional<std::int64_t> value = integer(key);
        if (!value)
            return std::nullopt;
        return Argb(std::uint64_t(*value) & 0xFFFFFFFFu);
    }
    Argb color(std::string_view key, Argb fallback) { return color(key).value_or(fallback); }
    // Any number, its fraction dropped.
    std::optional<Argb> colorViaReal(std::string_view key)
    {
        std::optional<double> value = real(key);
        if (!value)
            return std::nullopt;
        return Argb(std::uint64_t(truncateReal(*value)) & 0xFFFFFFFFu);
    }
    bool boolean(std::string_view key, bool fallback)
    {
        if (takeNull())
            return fallback;
        if (m_c.peek() != Type::boolean)
            typeError(key, "a bool");
        return m_c.boolean();
    }
    // Opens a list; false for a missing list (null).
    bool list(std::string_view key)
    {
        if (takeNull())
            return false;
        if (m_c.peek() != Type::array)
            typeError(key, "a list");
        m_c.enterArray();
        return true;
    }
    bool object(std::string_view key)
    {
        if (takeNull())
            return false;
        requireObject(key);
        m_c.enterObject();
        return true;
    }
    QStringList textList(std::string_view key)
    {
        QStringList out;
        if (!list(key))
            return out;
        while (m_c.nextItem()) {
            countEntry(std::size_t(out.size()), DecodeLimits::kMaxListEntries, key);
            if (m_c.peek() != Type::string)
                typeError(key, "a list of texts");
            out.append(fromUtf8(m_c.string()));
        }
        return out;
    }
    // Entries of any type, each as its text.
    QStringList anyTextList(std::string_view key)
    {
        QStringList out;
        if (!list(key))
            return out;
        while (m_c.nextItem()) {
            countEntry(std::size_t(out.size()), DecodeLimits::kMaxListEntries, key);
            out.append(m_c.peek() == Type::string ? fromUtf8(m_c.string()) : fromUtf8(m_c.skip()));
        }
        return out;
    }
    std::vector<Point> flatPoints(std::string_view key)
    {
        std::vector<Point> points;
        if (!list(key))
            return points;
        double x = 0;
        bool haveX = false;
        std::size_t count = 0;
        while (m_c.nextItem()) {
            countEntry(count++, std::size_t(DecodeLimits::kMaxListEntries) * 2, key);
            if (m_c.peek() != Type::number)
                typeError(key, "a list of numbers");
            const double value = toDouble(m_c.number());
            if (haveX)
                points.push_back({x, value});
            else
                x = value;
            haveX = !haveX;
        }
        return points;
    }
    Json embedded(std::string_view key)
    {
        const std::string_view raw = m_c.skip();
        try {
            return parseJson(QByteArrayView(raw.data(), qsizetype(raw.size())));
        } catch (const JsonParseError& e) {
            throw std::runtime_error("\"" + std::string(key) + "\": " + e.what());
        }
    }
    Pending pending()
    {
        Pending p;
        p.present = true;
        p.type = m_c.peek();
        switch (p.type) {
        case Type::string: p.text = fromUtf8(m_c.string()); break;
        case Type::number: p.number = m_c.number(); break;
        case Type::boolean: p.boolean = m_c.boolean(); break;
        case Type::null: m_c.null(); p.present = false; break;
        default: m_c.skip(); break;
        }
        return p;
    }

    // ---- pages and blocks

    DocumentPageData readPage()
    {
        std::optional<QString> id;
        QString title = QStringLiteral("Untitled");
        std::optional<std::vector<BlockNode>> nodes;
        DocumentPageData page{QString(), QString()};
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id") {
                id = text("id");
            } else if (key == "title") {
                title = text("title", QStringLiteral("Untitled"));
            } else if (key == "parentPageId") {
                page.parentPageId = text("parentPageId");
            } else if (key == "sourceBlockId") {
                page.sourceBlockId = text("sourceBlockId");
            } else if (key == "childPageIds") {
                page.childPageIds = textList("childPageIds");
            } else if (key == "handwritten") {
                page.handwritten = boolean("handwritten", false);
            } else if (key == "freeLayout") {
                page.freeLayout = boolean("freeLayout", false);
            } else if (key == "studySite") {
                if (m_c.peek() == Type::object)
                    page.studySite = studysite::StudySiteConfig::fromJson(embedded("studySite"));
                else {
                    page.studySite.reset();
                    m_c.skip();
                }
            } else if (key == "backgroundColor") {
                page.backgroundColor = colorViaReal("backgroundColor");
            } else if (key == "nodes") {
                if (m_c.peek() != Type::array)
                    typeError("nodes", "a list");
                // Gathered in a list kept from page to page, then moved into one of the exact
                // size: no list grows step by step for every page.
                m_blocks.clear();
                m_c.enterArray();
                std::size_t count = 0;
                while (m_c.nextItem()) {
                    countEntry(count++, DecodeLimits::kMaxBlocksPerPage, "nodes");
                    requireObject("nodes");
                    if (std::optional<BlockNode> block = readBlock())
                        m_blocks.push_back(std::move(*block));
                }
                nodes.emplace(std::make_move_iterator(m_blocks.begin()),
                              std::make_move_iterator(m_blocks.end()));
                m_blocks.clear();
            } else if (key == "inkStrokes") {
                page.inkStrokes.clear();
                if (list("inkStrokes")) {
                    while (m_c.nextItem()) {
                        countEntry(page.inkStrokes.size(), DecodeLimits::kMaxListEntries, key);
                        requireObject("inkStrokes");
                        page.inkStrokes.push_back(readStroke());
                    }
                }
            } else {
                m_c.skip();
            }
        }
        if (!id)
            typeError("id", "a text");
        if (!nodes)
            throw JsonTypeError("a page needs \"nodes\"");
        page.id = std::move(*id);
        page.title = std::move(title);
        page.nodes = std::move(*nodes);
        return page;
    }

    InkStroke readStroke()
    {
        InkStroke stroke;
        bool hasPoints = false;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "color") {
                stroke.color = color("color", 0xFF1A1A1Au);
            } else if (key == "width") {
                stroke.width = real("width", 3);
            } else if (key == "highlight") {
                stroke.highlight = boolean("highlight", false);
            } else if (key == "points") {
                hasPoints = m_c.peek() != Type::null;
                stroke.points = flatPoints("points");
            } else {
                m_c.skip();
            }
        }
        if (!hasPoints)
            throw JsonTypeError("a stroke needs \"points\"");
        return stroke;
    }

    std::optional<BlockNode> readBlock()
    {
        std::optional<QString> id;
        std::optional<JsonCursor> deferredContent; // content met before the id
        std::unique_ptr<BlockContent> content;
        std::optional<double> posX, posY, freeWidth;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id") {
                id = text("id");
                if (!id)
                    typeError("id", "a text");
            } else if (key == "posX" || key == "posY" || key == "freeWidth") {
                std::optional<double>& target =
                    key == "posX" ? posX : (key == "posY" ? posY : freeWidth);
                if (m_c.peek() == Type::number)
                    target = toDouble(m_c.number());
                else {
                    target.reset();
                    m_c.skip();
                }
            } else if (key == "content") {
                content.reset();
                deferredContent.reset();
                if (takeNull())
                    continue;
                requireObject("content");
                if (id) {
                    content = readContent(*id);
                } else {
                    deferredContent = m_c;
                    m_c.skip();
                }
            } else {
                m_c.skip();
            }
        }
        if (!id)
            typeError("id", "a text");
        if (deferredContent) {
            std::swap(m_c, *deferredContent);
            content = readContent(*id);
            std::swap(m_c, *deferredContent);
        }
        if (!content)
            return std::nullopt;
        BlockNode node(std::move(*id), std::move(content));
        if (posX && posY)
            node.position = Point{*posX, *posY};
        node.freeWidth = freeWidth;
        return node;
    }

    std::unique_ptr<BlockContent> readContent(const QString& blockId)
    {
        m_c.peek();
        const std::size_t start = m_c.offset();
        std::string_view key;
        std::string kind; // short names: no allocation
        if (m_text.substr(start).starts_with(R"({"kind":)")) {
            // As stored files have it: "kind" first, read in one pass.
            m_c.enterObject();
            m_c.nextKey(key);
            kind = shortText("kind");
        } else {
            // Anything else is looked through for its kind first, then read from the start.
            const JsonCursor from = m_c;
            m_c.enterObject();
            while (m_c.nextKey(key)) {
                if (key == "kind")
                    kind = shortText("kind");
                else
                    m_c.skip();
            }
            m_c = from;
            m_c.enterObject();
        }
        const std::string_view k = kind;
        if (k == "smartart") {
            while (m_c.nextKey(key))
                m_c.skip();
            const std::string_view raw = m_text.substr(start, m_c.offset() - start);
            return readSmartArt(parseJson(QByteArrayView(raw.data(), qsizetype(raw.size()))));
        }
        if (k == "text")
            return readText();
        if (k == "table")
            return readTable();
        if (k == "flashcards")
            return readFlashcards(blockId);
        if (k == "image")
            return readImage();
        if (k == "file")
            return readFile();
        if (k == "code")
            return readCode();
        if (k == "quote")
            return readQuote();
        if (k == "divider")
            return readDivider();
        if (k == "math")
            return readMath();
        if (k == "graph")
            return readGraph();
        if (k == "chart")
            return readChart();
        if (k == "diagram")
            return readDiagram();
        if (k == "mindmap")
            return readMindmap(blockId);
        if (k == "spacer")
            return readSpacer(blockId);
        if (k == "pagebreak")
            return readPageBreak(blockId);
        if (k == "drawing")
            return readDrawing();
        while (m_c.nextKey(key))
            m_c.skip();
        return nullptr;
    }

    // The content's own id, required unless `fallback` is given.
    QString contentId(const std::optional<QString>& id, const QString* fallback = nullptr)
    {
        if (id)
            return *id;
        if (fallback)
            return *fallback;
        typeError("id", "a text");
    }

    std::unique_ptr<BlockContent> readText()
    {
        std::optional<QString> id;
        TextContent::Style style;
        std::vector<DocNode> nodes;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "fontSize")
                style.fontSize = real("fontSize", 12);
            else if (key == "align")
                style.align = alignFrom(shortText("align"));
            else if (key == "lineHeight")
                style.lineHeight = real("lineHeight", 1.4);
            else if (key == "headingLevel")
                style.headingLevel = int(std::clamp<std::int64_t>(integer("headingLevel").value_or(0),
                                                                  -1000, 1000));
            else if (key == "blockType")
                style.blockType = styleFrom(shortText("blockType"));
            else if (key == "isReminder")
                style.isReminder = boolean("isReminder", false);
            else if (key == "reminderDone")
                style.reminderDone = boolean("reminderDone", false);
            else if (key == "linkPageId")
                style.linkPageId = text("linkPageId");
            else if (key == "linkTargetBlockId")
                style.linkTargetBlockId = text("linkTargetBlockId");
            else if (key == "background")
                style.background = color("background");
            else if (key == "accentColor")
                style.accentColor = colorViaReal("accentColor");
            else if (key == "documentNodes") {
                nodes.clear();
                if (list("documentNodes")) {
                    while (m_c.nextItem()) {
                        countEntry(nodes.size(), DecodeLimits::kMaxListEntries, key);
                        requireObject("documentNodes");
                        nodes.push_back(readParagraph());
                    }
                }
            } else
                m_c.skip();
        }
        return std::make_unique<TextContent>(contentId(id), std::move(nodes), std::move(style));
    }

    struct StoredSpan {
        Attribution attribution;
        std::int64_t start;
        std::int64_t end;
    };

    DocNode readParagraph()
    {
        std::optional<QString> id;
        QString body;
        bool haveBody = false;
        DocNode node;
        // Stored files have the text before its spans, which then go straight onto it
        // (`applied`); spans met before the text wait in `spans`.
        bool applied = false;
        std::vector<StoredSpan> spans;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id") {
                id = text("id");
            } else if (key == "text") {
                body = text("text", QString());
                haveBody = true;
                if (applied) {
                    for (const AttributionSpan& span : node.text.spans())
                        spans.push_back({span.attribution, span.start, span.end});
                    applied = false;
                }
            } else if (key == "attributions") {
                spans.clear();
                applied = haveBody;
                node.text = AttributedText(body);
                if (!list("attributions"))
                    continue;
                std::size_t count = 0;
                while (m_c.nextItem()) {
                    countEntry(count++, DecodeLimits::kMaxListEntries, key);
                    requireObject("attributions");
                    std::optional<StoredSpan> span = readSpan();
                    if (!span)
                        continue;
                    if (applied)
                        applySpan(node.text, *span);
                    else
                        spans.push_back(std::move(*span));
                }
            } else {
                m_c.skip();
            }
        }
        node.id = contentId(id);
        if (!applied) {
            node.text = AttributedText(body);
            for (const StoredSpan& span : spans)
                applySpan(node.text, span);
        }
        return node;
    }

    static void applySpan(AttributedText& text, const StoredSpan& span)
    {
        if (0 <= span.start && span.start <= span.end && span.end < text.length())
            text.addAttribution(span.attribution, int(span.start), int(span.end));
    }

    std::optional<StoredSpan> readSpan()
    {
        std::optional<std::int64_t> start, end;
        std::optional<Attribution> attribution;
        bool hasAttribution = false;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "start") {
                start = integer("start");
            } else if (key == "end") {
                end = integer("end");
            } else if (key == "attribution") {
                if (m_c.peek() != Type::object)
                    typeError("attribution", "an object");
                hasAttribution = true;
                attribution = readAttribution();
            } else {
                m_c.skip();
            }
        }
        if (!start)
            typeError("start", "an integer");
        if (!end)
            typeError("end", "an integer");
        if (!hasAttribution)
            typeError("attribution", "an object");
        if (!attribution)
            return std::nullopt;
        return StoredSpan{std::move(*attribution), *start, *end};
    }

    std::optional<Attribution> readAttribution()
    {
        std::string type; // a short name: no allocation
        Pending value;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "type")
                type = shortText("type");
            else if (key == "value")
                value = pending();
            else
                m_c.skip();
        }
        if (type == "bold")
            return NamedAttribution{kBold};
        if (type == "italic")
            return NamedAttribution{kItalics};
        if (type == "underline")
            return NamedAttribution{kUnderline};
        if (type == "strikethrough")
            return NamedAttribution{kStrikethrough};
        const auto strictInteger = [&]() -> std::int64_t {
            if (!value.present || value.type != Type::number
                || value.number.kind == JsonNumber::Kind::real)
                typeError("value", "an integer");
            return value.number.kind == JsonNumber::Kind::integer
                       ? value.number.integer
                       : std::int64_t(value.number.unsignedInteger);
        };
        const auto realValue = [&]() -> double {
            if (!value.present || value.type != Type::number)
                typeError("value", "a number");
            return toDouble(value.number);
        };
        if (type == "color")
            return ColorAttribution{Argb(std::uint64_t(strictInteger()) & 0xFFFFFFFFu)};
        if (type == "highlight")
            return HighlightAttribution{Argb(std::uint64_t(strictInteger()) & 0xFFFFFFFFu)};
        if (type == "fontSize")
            return FontSizeAttribution{realValue()};
        if (type == "lineHeight")
            return LineHeightAttribution{realValue()};
        if (type == "heading")
            return HeadingAttribution{int(std::clamp<std::int64_t>(strictInteger(), -1000, 1000))};
        if (type == "fontFamily") {
            if (!value.present || value.type != Type::string)
                typeError("value", "a text");
            return FontFamilyAttribution{value.text};
        }
        if (type == "alignment") {
            if (value.present && value.type != Type::string)
                typeError("value", "a text");
            return AlignmentAttribution{textAlignFromStored(value.text)};
        }
        return std::nullopt;
    }

    std::unique_ptr<BlockContent> readTable()
    {
        std::optional<QString> id;
        std::optional<std::int64_t> rows, columns;
        QString title;
        double widthFraction = 0.9, height = 200;
        std::optional<Argb> background;
        std::optional<JsonCursor> cells; // where "cells" starts, when met before the counts
        std::optional<TableContent> cellsRead;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "rows")
                rows = integer("rows");
            else if (key == "columns")
                columns = integer("columns");
            else if (key == "title")
                title = text("title", QString());
            else if (key == "widthFraction")
                widthFraction = real("widthFraction", 0.9);
            else if (key == "height")
                height = real("height", 200);
            else if (key == "background")
                background = color("background");
            else if (key == "cells") {
                if (rows && columns && !cells) {
                    cellsRead.emplace(contentId(id.value_or(QStringLiteral("-"))), clampedRows(*rows),
                                      clampedColumns(*columns));
                    readCells(*cellsRead);
                } else {
                    // Counts not known yet: come back once the object is read.
                    cellsRead.reset();
                    cells = m_c;
                    m_c.skip();
                }
            } else
                m_c.skip();
        }
        if (!rows)
            typeError("rows", "an integer");
        if (!columns)
            typeError("columns", "an integer");
        // The counts are clamped: a stored 10^9 must not allocate.
        auto table = std::make_unique<TableContent>(contentId(id), clampedRows(*rows),
                                                    clampedColumns(*columns));
        if (cellsRead && cellsRead->rows() == table->rows()
            && cellsRead->columns() == table->columns())
            table->cells = std::move(cellsRead->cells);
        table->title = std::move(title);
        table->widthFraction = widthFraction;
        table->height = height;
        table->background = background;
        if (cells) {
            std::swap(m_c, *cells);
            readCells(*table);
            std::swap(m_c, *cells);
        }
        return table;
    }

    static int clampedRows(std::int64_t rows)
    {
        return int(std::clamp<std::int64_t>(rows, 0, TableContent::kMaxRows));
    }
    static int clampedColumns(std::int64_t columns)
    {
        return int(std::clamp<std::int64_t>(columns, 0, TableContent::kMaxColumns));
    }

    void readCells(TableContent& table)
    {
        if (!list("cells"))
            return;
        std::size_t i = 0;
        while (m_c.nextItem()) {
            if (i >= std::size_t(table.rows())) {
                m_c.skip();
                continue;
            }
            if (m_c.peek() != Type::array)
                typeError("cells", "a list of lists");
            m_c.enterArray();
            std::size_t j = 0;
            while (m_c.nextItem()) {
                if (j >= std::size_t(table.columns())) {
                    m_c.skip();
                    continue;
                }
                table.cells[i][j] = text("cells", QString());
                ++j;
            }
            ++i;
        }
    }

    std::unique_ptr<BlockContent> readFlashcards(const QString& blockId)
    {
        std::optional<QString> id;
        QString title = QStringLiteral("Flashcards");
        std::optional<QString> linkedSetId;
        std::vector<NoteFlashcard> cards;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id") {
                id = text("id");
            } else if (key == "title") {
                title = text("title", QStringLiteral("Flashcards"));
            } else if (key == "linkedSetId") {
                linkedSetId = text("linkedSetId");
            } else if (key == "cards") {
                cards.clear();
                if (list("cards")) {
                    while (m_c.nextItem()) {
                        countEntry(cards.size(), DecodeLimits::kMaxListEntries, key);
                        if (m_c.peek() != Type::object) {
                            m_c.skip();
                            continue;
                        }
                        cards.push_back(readCard(blockId));
                    }
                }
            } else {
                m_c.skip();
            }
        }
        auto content = std::make_unique<FlashcardContent>(contentId(id, &blockId), std::move(cards));
        content->title = std::move(title);
        content->linkedSetId = std::move(linkedSetId);
        return content;
    }

    NoteFlashcard readCard(const QString& blockId)
    {
        NoteFlashcard card;
        std::optional<QString> id;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id") {
                id = text("id");
            } else if (key == "question") {
                card.question = text("question", QString());
            } else if (key == "answer") {
                card.answer = text("answer", QString());
            } else if (key == "linkedId") {
                card.linkedId = text("linkedId");
            } else if (key == "options") {
                card.options = anyTextList("options");
            } else if (key == "attachments") {
                card.attachments.clear();
                if (list("attachments")) {
                    while (m_c.nextItem()) {
                        countEntry(std::size_t(card.attachments.size()),
                                   DecodeLimits::kMaxListEntries, key);
                        if (m_c.peek() != Type::object) {
                            m_c.skip();
                            continue;
                        }
                        card.attachments.append(CardAttachment::fromMap(embedded("attachments")));
                    }
                }
            } else if (key == "table") {
                if (m_c.peek() == Type::object)
                    card.table = FlashTable::fromJson(embedded("table"));
                else {
                    card.table.reset();
                    m_c.skip();
                }
            } else {
                m_c.skip();
            }
        }
        card.id = id ? *id : newCardId(blockId);
        return card;
    }

    std::unique_ptr<BlockContent> readImage()
    {
        std::optional<QString> id;
        QString path, caption;
        QStringList paths;
        double width = 0.8, height = 150;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "imagePath")
                path = text("imagePath", QString());
            else if (key == "imagePaths")
                paths = anyTextList("imagePaths");
            else if (key == "caption")
                caption = text("caption", QString());
            else if (key == "width")
                width = real("width", 0.8);
            else if (key == "height")
                height = real("height", 150);
            else
                m_c.skip();
        }
        auto image = std::make_unique<ImageContent>(contentId(id), path, paths);
        image->caption = std::move(caption);
        image->width = width;
        image->height = height;
        return image;
    }

    std::unique_ptr<BlockContent> readFile()
    {
        std::optional<QString> id;
        QString path, name = QStringLiteral("File");
        std::int64_t size = 0;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "filePath")
                path = text("filePath", QString());
            else if (key == "fileName")
                name = text("fileName", QStringLiteral("File"));
            else if (key == "sizeBytes")
                size = truncateReal(real("sizeBytes", 0));
            else
                m_c.skip();
        }
        auto file = std::make_unique<FileContent>(contentId(id));
        file->filePath = std::move(path);
        file->fileName = std::move(name);
        file->sizeBytes = size;
        return file;
    }

    std::unique_ptr<BlockContent> readCode()
    {
        std::optional<QString> id;
        QString code, language = kDefaultCodeLanguage;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "code")
                code = text("code", QString());
            else if (key == "language")
                language = text("language", kDefaultCodeLanguage);
            else
                m_c.skip();
        }
        return std::make_unique<CodeContent>(contentId(id), std::move(code), std::move(language));
    }

    std::unique_ptr<BlockContent> readQuote()
    {
        std::optional<QString> id;
        QString body;
        Argb backgroundColor = 0xFFF3F4F6u, borderColor = 0xFF9CA3AFu;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "text")
                body = text("text", QString());
            else if (key == "backgroundColor")
                backgroundColor = color("backgroundColor", 0xFFF3F4F6u);
            else if (key == "borderColor")
                borderColor = color("borderColor", 0xFF9CA3AFu);
            else
                m_c.skip();
        }
        auto quote = std::make_unique<QuoteContent>(contentId(id), std::move(body));
        quote->backgroundColor = backgroundColor;
        quote->borderColor = borderColor;
        return quote;
    }

    std::unique_ptr<BlockContent> readDivider()
    {
        std::optional<QString> id;
        double thickness = 1;
        Argb lineColor = 0xFFE5E7EBu;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "thickness")
                thickness = real("thickness", 1);
            else if (key == "color")
                lineColor = color("color", 0xFFE5E7EBu);
            else
                m_c.skip();
        }
        auto divider = std::make_unique<DividerContent>(contentId(id));
        divider->thickness = thickness;
        divider->color = lineColor;
        return divider;
    }

    std::unique_ptr<BlockContent> readMath()
    {
        std::optional<QString> id;
        QString latex;
        bool displayMode = true;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "latex")
                latex = text("latex", QString());
            else if (key == "displayMode")
                displayMode = boolean("displayMode", true);
            else
                m_c.skip();
        }
        return std::make_unique<MathContent>(contentId(id), std::move(latex), displayMode);
    }

    std::unique_ptr<BlockContent> readGraph()
    {
        std::optional<QString> id;
        auto graph = std::make_unique<GraphContent>(QString());
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "height")
                graph->height = real("height", 320);
            else if (key == "xMin")
                graph->xMin = real("xMin", -10);
            else if (key == "xMax")
                graph->xMax = real("xMax", 10);
            else if (key == "yMin")
                graph->yMin = real("yMin", -7);
            else if (key == "yMax")
                graph->yMax = real("yMax", 7);
            else if (key == "degrees")
                graph->degrees = boolean("degrees", false);
            else if (key == "showGrid")
                graph->showGrid = boolean("showGrid", true);
            else if (key == "parameters") {
                graph->parameters.clear();
                if (object("parameters")) {
                    std::string_view name;
                    while (m_c.nextKey(name)) {
                        countEntry(std::size_t(graph->parameters.size()),
                                   DecodeLimits::kMaxListEntries, "parameters");
                        const QString parameter = fromUtf8(name);
                        if (m_c.peek() != Type::number)
                            typeError("parameters", "an object of numbers");
                        graph->parameters.insert(parameter, toDouble(m_c.number()));
                    }
                }
            } else if (key == "showRoots")
                graph->showRoots = boolean("showRoots", false);
            else if (key == "showIntersections")
                graph->showIntersections = boolean("showIntersections", false);
            else if (key == "tangentX")
                graph->tangentX = real("tangentX");
            else if (key == "areaFrom")
                graph->areaFrom = real("areaFrom");
            else if (key == "areaTo")
                graph->areaTo = real("areaTo");
            else if (key == "functions") {
                graph->functions.clear();
                if (list("functions")) {
                    while (m_c.nextItem()) {
                        countEntry(graph->functions.size(), DecodeLimits::kMaxListEntries, key);
                        requireObject("functions");
                        graph->functions.push_back(readFunction());
                    }
                }
            } else if (key == "dataSeries") {
                graph->dataSeries.clear();
                if (list("dataSeries")) {
                    while (m_c.nextItem()) {
                        countEntry(graph->dataSeries.size(), DecodeLimits::kMaxListEntries, key);
                        requireObject("dataSeries");
                        graph->dataSeries.push_back(readGraphSeries());
                    }
                }
            } else
                m_c.skip();
        }
        auto out = std::make_unique<GraphContent>(contentId(id));
        out->height = graph->height;
        out->functions = std::move(graph->functions);
        out->xMin = graph->xMin;
        out->xMax = graph->xMax;
        out->yMin = graph->yMin;
        out->yMax = graph->yMax;
        out->degrees = graph->degrees;
        out->showGrid = graph->showGrid;
        out->dataSeries = std::move(graph->dataSeries);
        out->parameters = std::move(graph->parameters);
        out->showRoots = graph->showRoots;
        out->showIntersections = graph->showIntersections;
        out->tangentX = graph->tangentX;
        out->areaFrom = graph->areaFrom;
        out->areaTo = graph->areaTo;
        return out;
    }

    PlotFunction readFunction()
    {
        PlotFunction f;
        std::optional<QString> id;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "expression")
                f.expression = text("expression", QString());
            else if (key == "color")
                f.color = color("color", 0xFF2563EBu);
            else if (key == "visible")
                f.visible = boolean("visible", true);
            else
                m_c.skip();
        }
        f.id = contentId(id);
        return f;
    }

    GraphSeries readGraphSeries()
    {
        GraphSeries s;
        std::optional<QString> id;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "name")
                s.name = text("name", QStringLiteral("Data"));
            else if (key == "color")
                s.color = color("color", 0xFFDC2626u);
            else if (key == "showLine")
                s.showLine = boolean("showLine", false);
            else if (key == "showDots")
                s.showDots = boolean("showDots", true);
            else if (key == "fit")
                s.fit = boolean("fit", false);
            else if (key == "linkedTableId")
                s.linkedTableId = text("linkedTableId");
            else if (key == "points")
                s.points = flatPoints("points");
            else
                m_c.skip();
        }
        s.id = contentId(id);
        return s;
    }

    // Enumerations of charts and shapes: any value that is not a known name gives the first.
    QString enumName()
    {
        if (m_c.peek() == Type::string)
            return fromUtf8(m_c.string());
        m_c.skip();
        return QString();
    }

    std::unique_ptr<BlockContent> readChart()
    {
        std::optional<QString> id;
        auto chart = std::make_unique<ChartContent>(QString(), ChartType::bar, QStringList(),
                                                    std::vector<ChartSeries>());
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "height")
                chart->height = real("height", 300);
            else if (key == "title")
                chart->title = text("title", QString());
            else if (key == "type")
                chart->type = chartTypeFromStored(enumName());
            else if (key == "categories")
                chart->categories = textList("categories");
            else if (key == "linkedTableId")
                chart->linkedTableId = text("linkedTableId");
            else if (key == "showLegend")
                chart->showLegend = boolean("showLegend", true);
            else if (key == "bins")
                chart->bins = truncateReal(real("bins", 8));
            else if (key == "showMean")
                chart->showMean = boolean("showMean", false);
            else if (key == "showMedian")
                chart->showMedian = boolean("showMedian", false);
            else if (key == "series") {
                chart->series.clear();
                if (list("series")) {
                    while (m_c.nextItem()) {
                        countEntry(chart->series.size(), DecodeLimits::kMaxListEntries, key);
                        requireObject("series");
                        chart->series.push_back(readChartSeries());
                    }
                }
            } else
                m_c.skip();
        }
        auto out = std::make_unique<ChartContent>(contentId(id), chart->type,
                                                  std::move(chart->categories),
                                                  std::move(chart->series));
        out->height = chart->height;
        out->title = std::move(chart->title);
        out->linkedTableId = std::move(chart->linkedTableId);
        out->showLegend = chart->showLegend;
        out->bins = chart->bins;
        out->showMean = chart->showMean;
        out->showMedian = chart->showMedian;
        return out;
    }

    ChartSeries readChartSeries()
    {
        ChartSeries s;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "name")
                s.name = text("name", QStringLiteral("Series"));
            else if (key == "color")
                s.color = color("color", 0xFF2563EBu);
            else if (key == "values") {
                s.values.clear();
                if (list("values")) {
                    while (m_c.nextItem()) {
                        countEntry(s.values.size(), DecodeLimits::kMaxListEntries, "values");
                        if (m_c.peek() != Type::number)
                            typeError("values", "a list of numbers");
                        s.values.push_back(toDouble(m_c.number()));
                    }
                }
            } else
                m_c.skip();
        }
        return s;
    }

    std::unique_ptr<BlockContent> readDiagram()
    {
        std::optional<QString> id;
        double height = 300;
        std::vector<DiagramShape> shapes;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "height")
                height = real("height", 300);
            else if (key == "shapes") {
                shapes.clear();
                if (list("shapes")) {
                    while (m_c.nextItem()) {
                        countEntry(shapes.size(), DecodeLimits::kMaxListEntries, key);
                        requireObject("shapes");
                        shapes.push_back(readShape());
                    }
                }
            } else
                m_c.skip();
        }
        auto diagram = std::make_unique<DiagramContent>(contentId(id));
        diagram->height = height;
        diagram->shapes = std::move(shapes);
        return diagram;
    }

    DiagramShape readShape()
    {
        DiagramShape s;
        std::optional<QString> id;
        std::optional<double> x, y, width, height;
        m_c.enterObject();
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "type")
                s.type = shapeTypeFromStored(enumName());
            else if (key == "x")
                x = real("x");
            else if (key == "y")
                y = real("y");
            else if (key == "width")
                width = real("width");
            else if (key == "height")
                height = real("height");
            else if (key == "fill")
                s.fill = color("fill");
            else if (key == "stroke")
                s.stroke = color("stroke", 0xFF1F2937u);
            else if (key == "strokeWidth")
                s.strokeWidth = real("strokeWidth", 2);
            else if (key == "text")
                s.text = text("text", QString());
            else
                m_c.skip();
        }
        if (!x || !y || !width || !height)
            throw JsonTypeError("a shape needs \"x\", \"y\", \"width\" and \"height\"");
        s.id = contentId(id);
        s.x = *x;
        s.y = *y;
        s.width = *width;
        s.height = *height;
        return s;
    }

    std::unique_ptr<BlockContent> readDrawing()
    {
        std::optional<QString> id;
        std::vector<std::vector<Point>> strokes;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id") {
                id = text("id");
            } else if (key == "strokes") {
                strokes.clear();
                if (!list("strokes"))
                    continue;
                std::size_t total = 0;
                while (m_c.nextItem()) {
                    if (m_c.peek() != Type::array)
                        typeError("strokes", "a list of lists");
                    m_c.enterArray();
                    std::vector<Point>& stroke = strokes.emplace_back();
                    while (m_c.nextItem()) {
                        countEntry(total++, DecodeLimits::kMaxListEntries, "strokes");
                        requireObject("strokes");
                        m_c.enterObject();
                        std::optional<double> x, y;
                        std::string_view coordinate;
                        while (m_c.nextKey(coordinate)) {
                            if (coordinate == "x")
                                x = real("x");
                            else if (coordinate == "y")
                                y = real("y");
                            else
                                m_c.skip();
                        }
                        if (!x || !y)
                            throw JsonTypeError("a point needs \"x\" and \"y\"");
                        stroke.push_back({*x, *y});
                    }
                }
            } else {
                m_c.skip();
            }
        }
        auto drawing = std::make_unique<DrawingContent>(contentId(id));
        drawing->strokes = std::move(strokes);
        return drawing;
    }

    std::unique_ptr<BlockContent> readMindmap(const QString& blockId)
    {
        std::optional<QString> id;
        MindmapMode mode = MindmapMode::diagram;
        std::optional<double> heightOverride;
        std::optional<Json> data;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "mode")
                mode = shortText("mode") == "embedded" ? MindmapMode::embedded : MindmapMode::diagram;
            else if (key == "heightOverride")
                heightOverride = real("heightOverride");
            else if (key == "data") {
                data.reset();
                if (m_c.peek() == Type::object)
                    data = embedded("data");
                else
                    m_c.skip();
            } else
                m_c.skip();
        }
        auto content = data ? decodeMindmap(contentId(id, &blockId), *data)
                            : std::make_unique<MindmapContent>(contentId(id, &blockId));
        content->mode = mode;
        content->heightOverride = heightOverride;
        return content;
    }

    // A map that cannot be read costs the map, not the document.
    static std::unique_ptr<MindmapContent> decodeMindmap(const QString& id, const Json& data)
    {
        try {
            return std::make_unique<MindmapContent>(id, mindmap::MindMapData::fromJson(data));
        } catch (const std::exception& e) {
            logTagged(u"Persistence",
                      QStringLiteral("Mindmap decode error: ") + QString::fromUtf8(e.what()));
            return std::make_unique<MindmapContent>(id);
        }
    }

    static std::unique_ptr<BlockContent> readSmartArt(const Json& object)
    {
        return std::make_unique<SmartArtContent>(smartart::SmartArtParser::fromJson(object));
    }

    std::unique_ptr<BlockContent> readSpacer(const QString& blockId)
    {
        std::optional<QString> id;
        double height = 80;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else if (key == "height")
                height = real("height", 80);
            else
                m_c.skip();
        }
        auto spacer = std::make_unique<SpacerContent>(contentId(id, &blockId));
        spacer->height = height;
        return spacer;
    }

    std::unique_ptr<BlockContent> readPageBreak(const QString& blockId)
    {
        std::optional<QString> id;
        std::string_view key;
        while (m_c.nextKey(key)) {
            if (key == "id")
                id = text("id");
            else
                m_c.skip();
        }
        return std::make_unique<PageBreakContent>(contentId(id, &blockId));
    }

    std::string_view m_text;
    JsonCursor m_c;
    std::vector<BlockNode> m_blocks;
};

} // namespace

namespace PersistenceService {

QByteArray encode(const DocumentPages& pages)
{
    return Encoder().run(pages);
}

QByteArray encodePage(const DocumentPageData& page)
{
    return Encoder().page(page);
}

QByteArray assemble(const QList<QByteArray>& pageTexts, const Timestamp& savedAt)
{
    return Encoder().assemble(pageTexts, savedAt);
}

QByteArray assemble(const QList<QByteArray>& pageTexts)
{
    return assemble(pageTexts, Timestamp::systemNow(false));
}

std::optional<DocumentPages> decode(QByteArrayView utf8, QList<QByteArray>* pageTexts)
{
    try {
        if (!isValidUtf8(utf8))
            throw JsonParseError("the text is not valid UTF-8");
        return Decoder(std::string_view(utf8.data(), std::size_t(utf8.size()))).run(pageTexts);
    } catch (const std::exception& e) {
        logTagged(u"Persistence", QStringLiteral("Decode error: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

std::optional<DocumentPages> decode(QByteArrayView utf8)
{
    return decode(utf8, nullptr);
}

std::optional<DocumentPageData> decodePage(QByteArrayView pageText)
{
    static constexpr QByteArrayView kHead = R"({"pages":[)";
    static constexpr QByteArrayView kTail = "]}";
    QByteArray document;
    document.reserve(kHead.size() + pageText.size() + kTail.size());
    document.append(kHead).append(pageText).append(kTail);
    QList<QByteArray> texts;
    std::optional<DocumentPages> pages = decode(document, &texts);
    if (!pages || pages->size() != 1 || texts.front().size() != pageText.size())
        return std::nullopt;
    return std::move(pages->front());
}

QString legacyWorkspacePath(const QString& documentsDir)
{
    return QDir(documentsDir).filePath(QStringLiteral("pages_studio_workspace.json"));
}

bool saveLegacyWorkspace(const QString& documentsDir, const DocumentPages& pages)
{
    if (documentsDir.isEmpty()) {
        logTagged(u"Persistence", QStringLiteral("Save error: no documents directory"));
        return false;
    }
    QSaveFile file(legacyWorkspacePath(documentsDir));
    const QByteArray text = encode(pages);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        logTagged(u"Persistence", QStringLiteral("Save error: ") + file.errorString());
        return false;
    }
    return true;
}

std::optional<DocumentPages> loadLegacyWorkspace(const QString& documentsDir)
{
    if (documentsDir.isEmpty())
        return std::nullopt;
    QFile file(legacyWorkspacePath(documentsDir));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

} // namespace PersistenceService
} // namespace tavora::notes
