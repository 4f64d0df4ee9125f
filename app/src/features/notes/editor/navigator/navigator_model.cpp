#include "navigator_model.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "src/features/notes/editor/notes_editor_state.h"

namespace tavora::notes {

namespace {

// Labels are one line; a paragraph of a megabyte must not become one.
constexpr qsizetype kMaxLabel = 200;

QString capped(QString text)
{
    if (text.size() > kMaxLabel) {
        qsizetype cut = kMaxLabel;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    return text;
}

QString paragraphText(const TextContent& text)
{
    return text.paragraphNode().text.text().trimmed();
}

int bump(QHash<QString, int>& counters, const QString& key)
{
    return ++counters[key];
}

QString numbered(const QString& word, int n)
{
    return word + QLatin1Char(' ') + QString::number(n);
}

QString textIcon(TextBlockType type)
{
    switch (type) {
    case TextBlockType::quote:
        return QStringLiteral("format_quote");
    case TextBlockType::code:
        return QStringLiteral("code");
    case TextBlockType::bulletList:
        return QStringLiteral("format_list_bulleted");
    case TextBlockType::numberedList:
        return QStringLiteral("format_list_numbered");
    case TextBlockType::body:
        break;
    }
    return QStringLiteral("notes");
}

std::optional<OutlineItem> describe(const BlockNode& block, QHash<QString, int>& counters,
                                    int level)
{
    OutlineItem item;
    item.blockId = block.id;
    item.level = level;
    const auto set = [&item](QString title, QString icon, OutlineTint tint) {
        item.title = capped(std::move(title));
        item.icon = std::move(icon);
        item.tint = tint;
    };
    const BlockContent* content = block.content.get();
    switch (block.type) {
    case BlockType::text: {
        const TextContent* text = block.text();
        if (!text)
            return std::nullopt;
        const QString body = paragraphText(*text);
        if (text->linkPageId) {
            const int n = bump(counters, QStringLiteral("link"));
            set(body.isEmpty() ? numbered(QStringLiteral("Page link"), n) : body,
                QStringLiteral("link"), OutlineTint::blue);
        } else if (text->headingLevel == 1) {
            set(body.isEmpty() ? QStringLiteral("Heading") : body, QStringLiteral("title"),
                OutlineTint::deepPurple);
            item.level = 0;
            item.isHeading = true;
        } else if (text->headingLevel == 2) {
            set(body.isEmpty() ? QStringLiteral("Subheading") : body, QStringLiteral("subject"),
                OutlineTint::purple);
            item.level = 1;
            item.isHeading = true;
        } else {
            const int n = bump(counters, QStringLiteral("text"));
            set(body.isEmpty() ? numbered(QStringLiteral("Text"), n) : body,
                textIcon(text->blockType), OutlineTint::deepPurple);
        }
        return item;
    }
    case BlockType::reminder: {
        const int n = bump(counters, QStringLiteral("reminder"));
        const TextContent* text = block.text();
        const QString body = text ? paragraphText(*text) : QString();
        set(body.isEmpty() ? numbered(QStringLiteral("Reminder"), n) : body,
            QStringLiteral("check_circle"), OutlineTint::green);
        return item;
    }
    case BlockType::flashcards: {
        const auto* cards = dynamic_cast<const FlashcardContent*>(content);
        const QString title = cards ? cards->title.trimmed() : QString();
        set(title.isEmpty() ? QStringLiteral("Flashcards") : title, QStringLiteral("style"),
            OutlineTint::deepPurple);
        return item;
    }
    case BlockType::table: {
        const int n = bump(counters, QStringLiteral("table"));
        const TableContent* table = block.table();
        const QString title = table ? table->title.trimmed() : QString();
        const int columns = table ? table->columns() : 0;
        set(title.isEmpty() ? numbered(QStringLiteral("Table"), n) : title,
            columns > 4 ? QStringLiteral("grid_on") : QStringLiteral("table_chart"),
            OutlineTint::teal);
        if (columns >= 1)
            item.subtitle = QString::number(columns) + QStringLiteral(" columns");
        return item;
    }
    case BlockType::diagram: {
        const int n = bump(counters, QStringLiteral("diagram"));
        set(numbered(QStringLiteral("Diagram"), n), QStringLiteral("schema"), OutlineTint::teal);
        item.subtitle = QStringLiteral("Shapes canvas");
        item.showThumbnail = true;
        return item;
    }
    case BlockType::drawing:
        set(QStringLiteral("Drawing"), QStringLiteral("gesture"), OutlineTint::brown);
        item.showThumbnail = true;
        return item;
    case BlockType::image: {
        const int n = bump(counters, QStringLiteral("image"));
        const ImageContent* image = block.image();
        const QString caption = image ? image->caption.trimmed() : QString();
        set(caption.isEmpty() ? numbered(QStringLiteral("Image"), n) : caption,
            QStringLiteral("image"), OutlineTint::pink);
        item.showThumbnail = true;
        return item;
    }
    case BlockType::code:
        set(QStringLiteral("Code block"), QStringLiteral("code"), OutlineTint::indigo);
        return item;
    case BlockType::quote: {
        const QuoteContent* quote = block.quote();
        const QString text = quote ? quote->text.trimmed() : QString();
        set(text.isEmpty() ? QStringLiteral("Quote") : text, QStringLiteral("format_quote"),
            OutlineTint::orange);
        return item;
    }
    case BlockType::divider:
        set(QStringLiteral("Divider"), QStringLiteral("horizontal_rule"), OutlineTint::grey);
        return item;
    case BlockType::math: {
        const int n = bump(counters, QStringLiteral("math"));
        set(numbered(QStringLiteral("Equation"), n), QStringLiteral("functions"),
            OutlineTint::deepPurple);
        return item;
    }
    case BlockType::graph: {
        const int n = bump(counters, QStringLiteral("graph"));
        set(numbered(QStringLiteral("Graph"), n), QStringLiteral("show_chart"),
            OutlineTint::indigo);
        item.showThumbnail = true;
        return item;
    }
    case BlockType::chart: {
        const auto* chart = dynamic_cast<const ChartContent*>(content);
        const QString title = chart ? chart->title.trimmed() : QString();
        set(title.isEmpty()
                ? humanise(chart ? chartTypeName(chart->type) : QStringLiteral("data")) +
                      QStringLiteral(" chart")
                : title,
            chartIconName(chart ? std::optional<ChartType>(chart->type) : std::nullopt),
            OutlineTint::teal);
        item.showThumbnail = true;
        return item;
    }
    case BlockType::file: {
        const int n = bump(counters, QStringLiteral("file"));
        const auto* file = dynamic_cast<const FileContent*>(content);
        const QString name = file ? file->fileName.trimmed() : QString();
        set(name.isEmpty() ? numbered(QStringLiteral("File"), n) : name, fileIconName(name),
            OutlineTint::indigo);
        return item;
    }
    case BlockType::smartart: {
        const auto* art = dynamic_cast<const SmartArtContent*>(content);
        const QString layout = humanise(art ? smartart::smartArtLayoutName(art->data.layout)
                                            : QStringLiteral("diagram"));
        const QString first =
            art && !art->data.nodes.empty() ? art->data.nodes.front().text.trimmed() : QString();
        if (first.isEmpty()) {
            set(layout, QStringLiteral("account_tree"), OutlineTint::indigo);
        } else {
            set(QStringLiteral("SmartArt · ") + first, QStringLiteral("account_tree"),
                OutlineTint::indigo);
            item.subtitle = layout;
        }
        item.showThumbnail = true;
        return item;
    }
    case BlockType::mindmap: {
        const auto* map = dynamic_cast<const MindmapContent*>(content);
        const bool embedded = map && map->mode == MindmapMode::embedded;
        const QString title = map ? map->mapData.title.trimmed() : QString();
        set(title.isEmpty()
                ? (embedded ? QStringLiteral("Mind map (embedded)") : QStringLiteral("Mind map"))
                : title,
            embedded ? QStringLiteral("bubble_chart") : QStringLiteral("hub"),
            embedded ? OutlineTint::deepPurple : OutlineTint::teal);
        item.showThumbnail = true;
        return item;
    }
    case BlockType::spacer:
        set(QStringLiteral("Spacer"), QStringLiteral("height"), OutlineTint::blueGrey);
        return item;
    case BlockType::pageBreak:
        set(QStringLiteral("Page break"), QStringLiteral("insert_page_break"),
            OutlineTint::blueGrey);
        return item;
    case BlockType::other:
        // A kind outside the built-in table has no outline entry yet.
        break;
    }
    return std::nullopt;
}

} // namespace

QList<OutlineItem> buildOutline(const DocumentPageData& page)
{
    QList<OutlineItem> lines;
    QHash<QString, int> counters;
    int level = 0;
    for (const BlockNode& block : page.nodes) {
        if (block.type == BlockType::text)
            if (const TextContent* text = block.text();
                text && !text->linkPageId && text->headingLevel > 0)
                level = text->headingLevel;
        if (std::optional<OutlineItem> line = describe(block, counters, level))
            lines.append(std::move(*line));
    }
    return lines;
}

bool hasOutlineLines(const DocumentPageData& page)
{
    // Every block describes itself but a text block without text content.
    return std::any_of(page.nodes.begin(), page.nodes.end(), [](const BlockNode& block) {
        return block.type != BlockType::text || block.text() != nullptr;
    });
}

QString pagePreview(const DocumentPageData& page)
{
    constexpr qsizetype kPreviewLength = 20;
    for (const BlockNode& block : page.nodes) {
        if (block.type != BlockType::text)
            continue;
        const TextContent* text = block.text();
        if (!text)
            continue;
        const QString body = paragraphText(*text);
        if (body.isEmpty())
            continue;
        if (body.size() <= kPreviewLength)
            return body;
        qsizetype cut = kPreviewLength;
        if (body.at(cut - 1).isHighSurrogate())
            --cut;
        return body.left(cut) + QStringLiteral("...");
    }
    return QStringLiteral("Empty page");
}

QString humanise(const QString& text)
{
    static const QRegularExpression kCamel(QStringLiteral("([a-z])([A-Z])"));
    QString spaced = text;
    spaced.replace(kCamel, QStringLiteral("\\1 \\2"));
    if (!spaced.isEmpty())
        spaced[0] = spaced[0].toUpper();
    return spaced;
}

QString chartIconName(std::optional<ChartType> type)
{
    if (!type)
        return QStringLiteral("insert_chart");
    switch (*type) {
    case ChartType::bar:
    case ChartType::histogram:
        return QStringLiteral("bar_chart");
    case ChartType::line:
        return QStringLiteral("stacked_line_chart");
    case ChartType::pie:
        return QStringLiteral("pie_chart");
    case ChartType::scatter:
        return QStringLiteral("scatter_plot");
    case ChartType::box:
        return QStringLiteral("candlestick_chart");
    }
    return QStringLiteral("insert_chart");
}

QString fileIconName(const QString& fileName)
{
    const QString name = fileName.toLower();
    const auto endsWithAny = [&name](std::initializer_list<const char*> endings) {
        return std::any_of(endings.begin(), endings.end(), [&name](const char* ending) {
            return name.endsWith(QLatin1String(ending));
        });
    };
    if (name.endsWith(QLatin1String(".pdf")))
        return QStringLiteral("picture_as_pdf");
    if (endsWithAny({".doc", ".docx"}))
        return QStringLiteral("description");
    if (endsWithAny({".png", ".jpg", ".jpeg", ".gif", ".webp"}))
        return QStringLiteral("image");
    if (endsWithAny({".mp3", ".wav", ".m4a", ".aac", ".ogg", ".flac"}))
        return QStringLiteral("audio_file");
    return QStringLiteral("insert_drive_file");
}

QList<PageRowModel> buildPageRows(const DocumentPages& pages, int currentIndex,
                                  const QSet<QString>& expanded)
{
    QList<PageRowModel> rows;
    const QList<NotesEditorState::PageTreeRow> tree =
        NotesEditorState::pageTreeRows(pages, currentIndex);
    rows.reserve(tree.size());
    for (const NotesEditorState::PageTreeRow& node : tree) {
        const DocumentPageData& page = pages[std::size_t(node.pageIndex)];
        PageRowModel row;
        row.pageIndex = node.pageIndex;
        row.pageId = page.id;
        row.title = capped(page.title);
        row.depth = std::min(node.depth, kMaxPageDepth);
        row.current = node.current;
        if (!row.current)
            row.preview = pagePreview(page);
        // Only open outlines are worked out line by line: a rebuild must not describe every
        // block of a long document.
        row.hasOutline = hasOutlineLines(page);
        row.expanded = row.hasOutline && expanded.contains(page.id);
        if (row.expanded)
            row.outline = buildOutline(page);
        rows.append(std::move(row));
    }
    return rows;
}

QString galleryDateText(const Timestamp& time, const Timestamp& now)
{
    const std::int64_t micros = now.microsecondsSinceEpoch() - time.microsecondsSinceEpoch();
    const std::int64_t minutes = micros / 60'000'000;
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min ago");
    const std::int64_t hours = minutes / 60;
    const Timestamp localTime = time.toLocal();
    const Timestamp localNow = now.toLocal();
    if (hours < 24 && localNow.day() == localTime.day())
        return QStringLiteral("today");
    if (hours / 24 < 2)
        return QStringLiteral("yesterday");
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int month = std::clamp(localTime.month(), 1, 12);
    return QLatin1String(kMonths[month - 1]) + QLatin1Char(' ') + QString::number(localTime.day());
}

QList<DocumentMeta> tabDocuments(const QStringList& openIds, const QList<DocumentMeta>& documents,
                                 const Timestamp& now)
{
    QHash<QString, qsizetype> byId;
    for (qsizetype i = documents.size() - 1; i >= 0; --i)
        byId.insert(documents[i].id, i); // the first entry of an id wins
    QList<DocumentMeta> tabs;
    tabs.reserve(openIds.size());
    for (const QString& id : openIds) {
        if (const auto found = byId.constFind(id); found != byId.cend()) {
            tabs.append(documents[*found]);
            continue;
        }
        DocumentMeta standIn;
        standIn.id = id;
        standIn.name = QStringLiteral("Untitled");
        standIn.updatedAt = now;
        standIn.preview = QString();
        standIn.nameManuallySet = false;
        tabs.append(std::move(standIn));
    }
    return tabs;
}

QString labelText(const QString& text)
{
    return capped(text);
}

QString tabLabel(const DocumentMeta& document)
{
    return document.name.isEmpty() ? QStringLiteral("Untitled") : capped(document.name);
}

QString deleteDocumentMessage(const QString& name, QChar opening)
{
    return QString(opening) + capped(name) + QStringLiteral("\u201D will be permanently deleted.");
}

} // namespace tavora::notes
