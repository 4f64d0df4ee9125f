#include "pdf_import.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <poppler-qt6.h>
#include <string_view>

#include "src/core/log.h"
#include "src/shared/data/storage/background_reading.h"

namespace tavora::notes::importing {

namespace {

struct Line {
    QString text;
    double centre = 0;
    double height = 0;
    double left = 0;
    double right = 0;
    // The first fragment's width: what would have fitted at the end of the line above.
    double firstWidth = 0;
};

// Poppler's word boxes reach from the font's ascent to its descent, so single-spaced lines touch
// (1.01 to 1.04 heights apart in files from LibreOffice, pandoc and Qt; paragraphs 1.40 to 1.79).
// The layout rules measure boxes drawn round the glyphs, where such lines stand 1.2 heights apart.
constexpr double kPopplerLineBoxToTextBox = 1.0 / 1.2;

// A bullet or a number opening the line ("•", "1.", "12)", "(3)", "b)", "iv."): the line opens
// a list item. Bullets drawn in symbol fonts arrive in the private use area.
bool opensListItem(const QString& text)
{
    constexpr std::u16string_view bullets =
        u"\u2022\u25E6\u25AA\u25AB\u2023\u2043\u2219\u25CF\u25CB\u25A0\u25A1\u25BA\u27A2"
        u"\u2713\u2714\uF0B7\uF0A7\uF0D8\uF0FC";
    if (text.isEmpty())
        return false;
    if (bullets.find(text.front().unicode()) != std::u16string_view::npos)
        return true;
    // A number, a Roman number or one letter, closed by "." or ")" and followed by a space.
    const qsizetype space = text.indexOf(u' ');
    if (space < 2)
        return false;
    const QChar close = text.at(space - 1);
    if (close != u'.' && close != u')')
        return false;
    QStringView inner = QStringView(text).first(space - 1);
    if (inner.startsWith(u'(')) {
        if (close != u')')
            return false;
        inner = inner.sliced(1);
    }
    const auto all = [&](auto accepts) {
        return !inner.isEmpty() && std::all_of(inner.begin(), inner.end(), accepts);
    };
    if (all([](QChar c) { return c >= u'0' && c <= u'9'; }))
        return inner.size() <= 3;
    if (inner.size() <= 4 && all([](QChar c) { return c == u'i' || c == u'v' || c == u'x'; }))
        return true;
    return inner.size() == 1 && inner.front().isLetter() && close == u')';
}

double fontSizeOf(int level)
{
    return level == 1 ? 28 : level == 2 ? 22 : 16;
}

BlockNode textBlock(const QString& text, int level, PdfImportIds& ids)
{
    const QString blockId = ids.next(QStringLiteral("text"));
    TextContent::Style style;
    style.fontSize = fontSizeOf(level);
    style.headingLevel = level;
    return BlockNode(
        blockId, std::make_unique<TextContent>(ids.next(QStringLiteral("textdata")), text, style));
}

QString joinLines(const QStringList& texts)
{
    QString out = texts.value(0);
    for (qsizetype i = 1; i < texts.size(); ++i) {
        if (out.endsWith(u'-'))
            out.chop(1);
        else
            out += u' ';
        out += texts[i];
    }
    return out;
}

void closeLine(std::vector<const PdfFragment*> parts, double centre, double reference,
               std::vector<Line>& lines)
{
    std::stable_sort(parts.begin(), parts.end(),
                     [](const PdfFragment* a, const PdfFragment* b) { return a->left < b->left; });
    QString text;
    double height = 0;
    double right = parts.front()->right;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && parts[i]->left - parts[i - 1]->right > 0.25 * reference &&
            !text.endsWith(u' '))
            text += u' ';
        text += parts[i]->text;
        height = std::max(height, parts[i]->height());
        right = std::max(right, parts[i]->right);
    }
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        lines.push_back({trimmed, centre, height, parts.front()->left, right,
                         parts.front()->right - parts.front()->left});
}

std::vector<Line> groupLines(const std::vector<const PdfFragment*>& fragments, double reference)
{
    std::vector<const PdfFragment*> sorted = fragments;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfFragment* a, const PdfFragment* b) {
        return a->centre() > b->centre();
    });
    std::vector<Line> lines;
    std::vector<const PdfFragment*> current;
    double centre = 0;
    for (const PdfFragment* f : sorted) {
        if (current.empty()) {
            current.push_back(f);
            centre = f->centre();
        } else if (std::abs(centre - f->centre()) > 0.5 * reference) {
            closeLine(std::move(current), centre, reference, lines);
            current = {f};
            centre = f->centre();
        } else {
            current.push_back(f);
            centre = (centre + f->centre()) / 2;
        }
    }
    if (!current.empty())
        closeLine(std::move(current), centre, reference, lines);
    return lines;
}

void emitParagraphs(const std::vector<Line>& lines, std::vector<BlockNode>& blocks,
                    PdfImportIds& ids, double reference)
{
    QStringList pending;
    double pendingRight = 0;        // the widest line of the paragraph so far
    std::optional<double> itemLeft; // where the marker of a pending list item stands
    const Line* previous = nullptr;
    const auto flush = [&] {
        if (!pending.isEmpty())
            blocks.push_back(textBlock(joinLines(pending), 0, ids));
        pending.clear();
    };
    // A line breaker moves a word down only when it does not fit: when the first word of this
    // line would have fitted after the line above, that line ended its paragraph.
    const auto endedEarly = [&](const Line& above, const Line& line) {
        const double blockRight = std::max(pendingRight, line.right);
        return !above.text.endsWith(u'-') &&
               above.right + 0.5 * reference + line.firstWidth < blockRight;
    };
    for (const Line& line : lines) {
        const double gap = previous ? previous->centre - line.centre : 0;
        if (line.height >= 1.3 * reference) {
            flush();
            blocks.push_back(textBlock(line.text, line.height >= 1.7 * reference ? 1 : 2, ids));
        } else {
            const bool opensItem = opensListItem(line.text);
            // A list item's own lines stand right of its marker.
            const bool leavesItem = itemLeft && line.left < *itemLeft - 0.5 * reference;
            if (previous && !pending.isEmpty() &&
                (gap > 1.6 * reference || opensItem || leavesItem || endedEarly(*previous, line)))
                flush();
            if (pending.isEmpty()) {
                pendingRight = line.right;
                itemLeft = opensItem ? std::optional(line.left) : std::nullopt;
            }
            pending.append(line.text);
            pendingRight = std::max(pendingRight, line.right);
        }
        previous = &line;
    }
    flush();
}

bool finite(const PdfFragment& f)
{
    return std::isfinite(f.left) && std::isfinite(f.right) && std::isfinite(f.top) &&
           std::isfinite(f.bottom);
}

} // namespace

QString PdfImportIds::next(const QString& kind)
{
    return QStringLiteral("pdf-%1-%2-%3").arg(kind).arg(m_stamp).arg(m_counter++);
}

std::vector<BlockNode> reconstructPdfText(const std::vector<PdfFragment>& fragments,
                                          PdfImportIds& ids)
{
    std::vector<const PdfFragment*> kept;
    for (const PdfFragment& f : fragments)
        if (!f.text.trimmed().isEmpty() && finite(f))
            kept.push_back(&f);
    std::vector<BlockNode> blocks;
    if (kept.empty())
        return blocks;
    std::vector<double> heights;
    for (const PdfFragment* f : kept)
        if (f->height() > 0)
            heights.push_back(f->height());
    std::sort(heights.begin(), heights.end());
    const double reference = heights.empty() ? 12.0 : heights[heights.size() / 2];
    std::map<int, std::vector<const PdfFragment*>> pages;
    for (const PdfFragment* f : kept)
        pages[f->page].push_back(f);
    for (const auto& [page, onPage] : pages) {
        Q_UNUSED(page);
        emitParagraphs(groupLines(onPage, reference), blocks, ids, reference);
    }
    return blocks;
}

std::optional<std::vector<PdfFragment>> pdfFragments(const QByteArray& bytes, QString* error,
                                                     const ReadBudget& budget)
{
    budget.checkpoint();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document) {
        if (error)
            *error = QStringLiteral("not a readable PDF");
        return std::nullopt;
    }
    if (document->isLocked()) {
        if (error)
            *error = QStringLiteral("the PDF needs a password");
        return std::nullopt;
    }
    // Poppler asks this while it runs a page's content, so a stop holds inside one page too.
    struct PageWatch {
        const ReadBudget* budget;
        QDeadlineTimer page;
    } watch{&budget, QDeadlineTimer()};
    const Poppler::Page::ShouldAbortQueryFunc shouldAbort = [](const QVariant& closure) {
        const auto* watching = static_cast<const PageWatch*>(closure.value<void*>());
        return watching->budget->stopRequested() || watching->page.hasExpired();
    };
    const QVariant closure = QVariant::fromValue(static_cast<void*>(&watch));
    std::vector<PdfFragment> out;
    const int pages = std::min(document->numPages(), kPdfImportMaxPages);
    for (int i = 0; i < pages && qsizetype(out.size()) < kPdfImportMaxFragments; ++i) {
        budget.checkpoint();
        std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            continue;
        const double height = page->pageSizeF().height();
        watch.page = QDeadlineTimer(kPdfPageReadTime);
        const std::vector<std::unique_ptr<Poppler::TextBox>> boxes =
            page->textList(Poppler::Page::Rotate0, shouldAbort, closure);
        // An aborted page comes back empty, as one without text would.
        budget.checkpoint();
        if (watch.page.hasExpired())
            throw ReadLimitError(
                QStringLiteral("Page %1 of the PDF takes too long to read, and the file was "
                               "not imported.")
                    .arg(i + 1)
                    .toStdString());
        for (const std::unique_ptr<Poppler::TextBox>& box : boxes) {
            if (qsizetype(out.size()) >= kPdfImportMaxFragments)
                break;
            // Poppler measures from the top of the page; the fragments from the bottom.
            const QRectF line = box->boundingBox();
            const double textHeight = line.height() * kPopplerLineBoxToTextBox;
            const QRectF r(line.left(), line.center().y() - textHeight / 2, line.width(),
                           textHeight);
            // Poppler cuts a line into words and says where a space followed.
            QString text = box->text();
            if (box->hasSpaceAfter())
                text += u' ';
            out.push_back({std::move(text), r.left(), height - r.top(), r.right(),
                           height - r.bottom(), i + 1});
        }
    }
    return out;
}

DocumentPages pdfDocumentPages(const std::vector<PdfFragment>& fragments, const QString& name,
                               qint64 stampMicros)
{
    PdfImportIds ids(stampMicros);
    std::vector<BlockNode> blocks = reconstructPdfText(fragments, ids);
    if (blocks.empty()) {
        PdfImportIds notice(stampMicros);
        blocks.push_back(textBlock(kPdfNoTextNotice, 0, notice));
    }
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("pdf-page-%1").arg(stampMicros), name, std::move(blocks));
    return pages;
}

QCoro::Task<PdfImportResult> importPdfWithRefusal(QPointer<DocumentLibrary> library,
                                                  DocumentLibrary::Folder folder, QByteArray bytes,
                                                  QString name,
                                                  std::shared_ptr<ReadControl> control)
{
    if (!control)
        control = std::make_shared<ReadControl>(kImportReadTime);
    PdfImportResult result;
    try {
        const qint64 stamp = QDateTime::currentMSecsSinceEpoch() * 1000;
        // The late result of a stopped reading is dropped on the worker: its pages are plain
        // data, and the worker holds the PDF and one page's text until poppler gives up.
        std::function<std::optional<DocumentPages>()> job =
            [bytes = std::move(bytes), name, stamp,
             budget = control->budget(ReadLimits{})]() -> std::optional<DocumentPages> {
            QString error;
            const std::optional<std::vector<PdfFragment>> fragments =
                pdfFragments(bytes, &error, budget);
            if (!fragments) {
                logPlain(QStringLiteral("[PDF import] error: ") + error);
                return std::nullopt;
            }
            budget.checkpoint();
            return pdfDocumentPages(*fragments, name, stamp);
        };
        auto reading = runReading<std::optional<DocumentPages>>(control, std::move(job));
        const std::optional<DocumentPages> pages = co_await reading;
        if (!pages)
            co_return result;
        if (!library)
            throw std::runtime_error("the document library is not available");
        auto creating = library->create(std::move(folder), name, *pages);
        result.meta = co_await std::move(creating);
    } catch (const ReadStopped& e) {
        result.refusal = QString::fromUtf8(e.what());
        logPlain(QStringLiteral("[PDF import] error: ") + result.refusal);
    } catch (const std::exception& e) {
        logPlain(QStringLiteral("[PDF import] error: ") + QString::fromUtf8(e.what()));
    }
    co_return result;
}

QCoro::Task<std::optional<DocumentMeta>> importPdfFromBytes(DocumentLibrary& library,
                                                            DocumentLibrary::Folder folder,
                                                            QByteArray bytes, QString name,
                                                            std::shared_ptr<ReadControl> control)
{
    auto importing = importPdfWithRefusal(&library, std::move(folder), std::move(bytes),
                                          std::move(name), std::move(control));
    PdfImportResult result = co_await importing;
    co_return std::move(result.meta);
}

} // namespace tavora::notes::importing
