// The PDF import of a long file:
//
//   tavora_pdf_import_bench
//
// PdfImport/Document: a 100-page PDF (per page a heading and forty lines of body text, written by
// Qt's PDF writer) read page by page and rebuilt into headings and paragraphs. Goal: at most 1 s.
// PdfImport/Reconstruct: the layout analysis alone, over the text pieces already read.

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

#include "src/features/notes/import/pdf_import.h"

namespace tavora::notes::importing {
namespace {

constexpr int kPages = 100;
constexpr int kLines = 40;

QByteArray longPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter(&writer);
    const QFont heading(QStringLiteral("Sans"), 20, QFont::Bold);
    const QFont body(QStringLiteral("Sans"), 10);
    for (int p = 0; p < kPages; ++p) {
        if (p > 0)
            writer.newPage();
        painter.setFont(heading);
        painter.drawText(QPointF(40, 60), QStringLiteral("Chapter %1").arg(p + 1));
        painter.setFont(body);
        for (int l = 0; l < kLines; ++l)
            painter.drawText(QPointF(40, 100 + 17.0 * l),
                             QStringLiteral("Line %1 of page %2 tells how cells divide and "
                                            "grow, and how their membranes carry ions.")
                                 .arg(l + 1)
                                 .arg(p + 1));
    }
    painter.end();
    return buffer.data();
}

void importDocument(benchmark::State& state)
{
    const QByteArray bytes = longPdf();
    qsizetype blocks = 0;
    for (auto _ : state) {
        QString error;
        const auto fragments = pdfFragments(bytes, &error, ReadBudget());
        const DocumentPages pages =
            pdfDocumentPages(fragments.value_or(std::vector<PdfFragment>{}), "Long", 1);
        blocks = qsizetype(pages[0].nodes.size());
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["blocks"] = double(blocks);
}

void reconstruct(benchmark::State& state)
{
    QString error;
    const std::vector<PdfFragment> fragments =
        pdfFragments(longPdf(), &error, ReadBudget()).value();
    for (auto _ : state) {
        PdfImportIds ids(1);
        benchmark::DoNotOptimize(reconstructPdfText(fragments, ids));
    }
    state.counters["pieces"] = double(fragments.size());
}

} // namespace
} // namespace tavora::notes::importing

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("PdfImport/Document", tavora::notes::importing::importDocument)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PdfImport/Reconstruct", tavora::notes::importing::reconstruct)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
