/*
 * Turns the bytes of a PDF into a one-page notes document, judging its structure from where the
 * text stands. A worker job has poppler list each page's words as positioned fragments, gathers
 * them into lines and the lines into headings and paragraphs, with one median text height as the
 * yardstick throughout. The finished pages then go back to the coroutine, which hands them to the
 * library. A stop or a page that is too slow surfaces as an exception that the coroutine turns
 * into a message for the user; other failures are only logged.
 */
#include "pdf_import.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <poppler-qt6.h>

#include "src/core/log.h"
#include "src/shared/data/storage/background_reading.h"

namespace tavora::notes::importing {

namespace {

struct Line {
    QString text;
    double centre = 0;
    // Height of the tallest fragment on the line, so a single large word can make the whole line a
    // heading.
    double height = 0;
};

double fontSizeOf(int level)
{
    // Body text is level 0 and falls through to 16, as would any level other than 1 or 2.
    return level == 1 ? 28 : level == 2 ? 22 : 16;
}

BlockNode textBlock(const QString& text, int level, PdfImportIds& ids)
{
    // Drawn in its own statement so that the block takes the lower number and its text the next
    // one, such as 0 and 1.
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
        // A hyphen at a line end is taken as a word break: "exam-" and "ple" give "example". A
        // real hyphen there goes too, so "well-" and "known" give "wellknown".
        if (out.endsWith(u'-'))
            out.chop(1);
        else
            out += u' ';
        out += texts[i];
    }
    return out;
}

// Takes the parts by value because it reorders them left to right; a line that is blank after
// trimming is dropped.
void closeLine(std::vector<const PdfFragment*> parts, double centre, double reference,
               std::vector<Line>& lines)
{
    std::stable_sort(parts.begin(), parts.end(),
                     [](const PdfFragment* a, const PdfFragment* b) { return a->left < b->left; });
    QString text;
    double height = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // With a reference of 10, a gap of 2.6 puts in a space and 2.4 joins the pieces. Text that
        // already ends in a space, as words from poppler may, gets no second one.
        if (i > 0 && parts[i]->left - parts[i - 1]->right > 0.25 * reference &&
            !text.endsWith(u' '))
            text += u' ';
        text += parts[i]->text;
        height = std::max(height, parts[i]->height());
    }
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        lines.push_back({trimmed, centre, height});
}

std::vector<Line> groupLines(const std::vector<const PdfFragment*>& fragments, double reference)
{
    std::vector<const PdfFragment*> sorted = fragments;
    // Since y grows upwards, descending centres read from top to bottom. The sort is stable, so
    // fragments at equal height keep their given order.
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
            // The vector was moved from just above, so it is given fresh contents here rather than
            // appended to.
            current = {f};
            centre = f->centre();
        } else {
            current.push_back(f);
            // The centre drifts with the line. With a reference of 10, centres 100 and 96 average
            // to 98, so a fragment at 93 still joins although it is 7 below the first.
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
    const Line* previous = nullptr;
    // Does nothing when no lines are waiting, so it can be called before every heading and at the
    // end.
    const auto flush = [&] {
        if (!pending.isEmpty())
            blocks.push_back(textBlock(joinLines(pending), 0, ids));
        pending.clear();
    };
    for (const Line& line : lines) {
        const double gap = previous ? previous->centre - line.centre : 0;
        // With a reference of 10, a height of 13 makes level 2 and 17 makes level 1. Each heading
        // line becomes a block of its own, so a heading over two lines gives two blocks.
        if (line.height >= 1.3 * reference) {
            flush();
            blocks.push_back(textBlock(line.text, line.height >= 1.7 * reference ? 1 : 2, ids));
        } else {
            if (previous && gap > 1.6 * reference && !pending.isEmpty())
                flush();
            pending.append(line.text);
        }
        previous = &line;
    }
    flush();
}

// A NaN coordinate would break the ordering the sorts rely on, so such fragments are left out
// before any sorting.
bool finite(const PdfFragment& f)
{
    return std::isfinite(f.left) && std::isfinite(f.right) && std::isfinite(f.top) &&
           std::isfinite(f.bottom);
}

} // namespace

QString PdfImportIds::next(const QString& kind)
{
    // One counter serves all kinds, so no number repeats within an import.
    return QStringLiteral("pdf-%1-%2-%3").arg(kind).arg(m_stamp).arg(m_counter++);
}

std::vector<BlockNode> reconstructPdfText(const std::vector<PdfFragment>& fragments,
                                          PdfImportIds& ids)
{
    // These pointers lead into the caller's vector, which must stay unchanged until the blocks are
    // built.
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
    // The median keeps a few large titles from shifting the yardstick. For an even count it is the
    // upper of the middle two: 10, 10, 13, 17 gives 13. If no fragment has a positive height, 12
    // stands in.
    const double reference = heights.empty() ? 12.0 : heights[heights.size() / 2];
    // Heights start afresh on each page, so pages are grouped apart; the map visits them in
    // ascending order whatever order the fragments came in.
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
        // A default QDeadlineTimer counts as expired, so it has to be set before each page is
        // read.
        QDeadlineTimer page;
    } watch{&budget, QDeadlineTimer()};
    const Poppler::Page::ShouldAbortQueryFunc shouldAbort = [](const QVariant& closure) {
        const auto* watching = static_cast<const PageWatch*>(closure.value<void*>());
        return watching->budget->stopRequested() || watching->page.hasExpired();
    };
    // Carries the address of the watch, not a copy, so the callback sees the deadline set for the
    // current page.
    const QVariant closure = QVariant::fromValue(static_cast<void*>(&watch));
    std::vector<PdfFragment> out;
    // A longer PDF is cut without an error, and so is one with too many fragments.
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
        // Tested after the budget, so a cancel or the overall deadline is reported ahead of the
        // slow page. A page that finishes just past its limit is refused as well.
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
            const QRectF r = box->boundingBox();
            // Poppler cuts a line into words and says where a space followed.
            QString text = box->text();
            if (box->hasSpaceAfter())
                text += u' ';
            // On a page 800 high, a box from 100 to 112 below the top gets top 700 and bottom 688,
            // which keeps height() positive. Page numbers start at 1.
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
    // Happens when no fragment had usable text; the notice keeps the document from having no
    // blocks.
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
        // Taken once, so the page id and the block ids of this import share one stamp.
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
            // The layout step takes no budget and runs to its end, so this is the last point in
            // the job where a stop is noticed.
            budget.checkpoint();
            return pdfDocumentPages(*fragments, name, stamp);
        };
        auto reading = runReading<std::optional<DocumentPages>>(control, std::move(job));
        const std::optional<DocumentPages> pages = co_await reading;
        if (!pages)
            co_return result;
        // The library may have been destroyed while the worker was reading, so the pointer is
        // tested only after the wait. The exception is caught below and logged.
        if (!library)
            throw std::runtime_error("the document library is not available");
        auto creating = library->create(std::move(folder), name, *pages);
        result.meta = co_await std::move(creating);
    } catch (const ReadStopped& e) {
        // Only a stopped reading fills the refusal; an unreadable or locked PDF leaves both fields
        // of the result empty.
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
    // The refusal is dropped here, so a caller who has to show the reason needs
    // importPdfWithRefusal.
    co_return std::move(result.meta);
}

} // namespace tavora::notes::importing
