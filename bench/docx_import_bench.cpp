// The Word import of a long document:
//
//   tavora_docx_import_bench
//
// DocxImport/Document: a 50-page Word file (per page a heading, eight paragraphs of 110 words
// with bold and coloured runs, five bullet items and a 5 x 4 table; five pictures of 400 KB)
// imported whole: package read, pictures copied into the image store, body converted, the
// document written into the library. Goal: at most 1 s.
// DocxImport/Conversion: the body alone, parsed and converted into blocks.

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "src/core/clock.h"
#include "src/core/zip_writer.h"
#include "src/features/notes/import/docx_body_converter.h"
#include "src/features/notes/import/docx_import_service.h"
#include "src/features/notes/import/docx_xml.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes::importing {
namespace {

// Generates a Word package in memory and times its import, once as a whole and once for the body
// alone. bodyXml() writes the document part, and packageBytes() adds the parts it refers to: the
// relationships, the pictures and the list numbering. The two functions are tied together by ids,
// rIdPic0 and up for pictures and numId 1 for lists, so a change in one has to be made in the
// other. All content comes from fixed arithmetic or a fixed seed and is made before the timed
// loops.
constexpr int kPages = 50;
// Has to divide kPages evenly. With 7 pictures the step would be 50 / 7 = 7 pages, and pages 0, 7,
// … 49 would refer to eight pictures, one more than packageBytes() writes.
constexpr int kPictures = 5;

// Repeatable filler: seed 17 starts with word24 (17 × 31 = 527, less 503) and goes on with word31
// and word38. As 7 and 503 have no common factor, no word comes twice within the first 503.
QString words(int seed, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("word%1").arg((seed * 31 + i * 7) % 503));
    return list.join(QLatin1Char(' '));
}

// Both arguments go into the XML as they are: rPr is meant to be markup, and text must not contain
// characters such as < or &.
QString run(const QString& text, const QString& rPr = {})
{
    return QStringLiteral("<w:r><w:rPr>%1</w:rPr><w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(rPr, text);
}

QByteArray bodyXml()
{
    QString body;
    for (int page = 0; page < kPages; ++page) {
        body += QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>%1</w:p>")
                    .arg(run(QStringLiteral("Chapter %1").arg(page)));
        // Each paragraph has three runs of 50, 10 and 50 words: plain, bold and coloured.
        for (int p = 0; p < 8; ++p) {
            body += QStringLiteral("<w:p>%1%2%3</w:p>")
                        .arg(run(words(page * 10 + p, 50)), run(words(p, 10), "<w:b/>"),
                             run(words(page + p, 50), "<w:color w:val=\"1F3864\"/>"));
        }
        // numId 1 is defined in the numbering part that packageBytes() writes, where it leads to a
        // bullet format for level 0.
        for (int item = 0; item < 5; ++item) {
            body += QStringLiteral("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
                                   "w:val=\"1\"/></w:numPr></w:pPr>%1</w:p>")
                        .arg(run(words(item, 12)));
        }
        QString rows;
        for (int r = 0; r < 5; ++r) {
            rows += "<w:tr>";
            for (int c = 0; c < 4; ++c)
                rows += QStringLiteral("<w:tc><w:p>%1</w:p></w:tc>").arg(run(words(r + c, 3)));
            rows += "</w:tr>";
        }
        body += "<w:tbl>" + rows + "</w:tbl>";
        // With 50 pages and 5 pictures the step is 10, so pages 0, 10, 20, 30 and 40 refer to
        // rIdPic0 to rIdPic4.
        if (page % (kPages / kPictures) == 0) {
            body += QStringLiteral("<w:p><w:r><w:drawing><a:blip r:embed=\"rIdPic%1\"/>"
                                   "</w:drawing></w:r></w:p>")
                        .arg(page / (kPages / kPictures));
        }
    }
    // The root declares the three prefixes used in the body; a namespace-aware XML reader rejects
    // a prefix that is not declared.
    return QStringLiteral("<w:document xmlns:w=\"urn:w\" xmlns:r=\"urn:r\" xmlns:a=\"urn:a\">"
                          "<w:body>%1</w:body></w:document>")
        .arg(body)
        .toUtf8();
}

QByteArray packageBytes()
{
    ZipWriter writer;
    writer.add("word/document.xml", bodyXml());
    QString rels = "<Relationships>";
    QRandomGenerator random(7);
    for (int i = 0; i < kPictures; ++i) {
        // The target is relative to the folder of the document part, so media/p0.jpg means the
        // entry word/media/p0.jpg added below.
        rels += QStringLiteral("<Relationship Id=\"rIdPic%1\" Target=\"media/p%1.jpg\"/>").arg(i);
        // Left uninitialised because the loop writes every byte. Random bytes hardly compress, so
        // the pictures keep the package near its full 2 MB; they have the name of a JPEG but not
        // its format.
        QByteArray picture(400 * 1024, Qt::Uninitialized);
        for (char& byte : picture)
            byte = char(random.bounded(256));
        writer.add(QStringLiteral("word/media/p%1.jpg").arg(i), picture);
    }
    writer.add("word/_rels/document.xml.rels", (rels + "</Relationships>").toUtf8());
    writer.add("word/numbering.xml",
               "<w:numbering xmlns:w=\"urn:w\"><w:abstractNum w:abstractNumId=\"0\"><w:lvl "
               "w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum><w:num "
               "w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>");
    return writer.finish();
}

// The package is built once, outside the timing. One library and one folder serve all iterations,
// and the folder is declared before the objects that work in it, so it is removed after they are
// destroyed.
void documentImport(benchmark::State& state)
{
    const QByteArray bytes = packageBytes();
    QTemporaryDir dir;
    const QString docs = dir.path() + QStringLiteral("/documents");
    SystemClock clock;
    LibraryFileHub hub;
    DocumentLibrary library(hub, clock, docs, nullptr);
    ImageStore images(clock, docs);
    DocxImportService service(library, images, clock);
    for (auto _ : state) {
        // The wait is inside the loop, so the time covers the import until its result is there,
        // not just the call that starts it.
        const auto meta = test::await(service.importFromBytes(bytes, QStringLiteral("Thesis")));
        if (!meta)
            state.SkipWithError("the import failed");
    }
    state.counters["package_MB"] = double(bytes.size()) / (1024 * 1024);
}
BENCHMARK(documentImport)->Name("DocxImport/Document")->Unit(benchmark::kMillisecond);

void conversion(benchmark::State& state)
{
    const QByteArray xml = bodyXml();
    for (auto _ : state) {
        // Parsing is timed together with the conversion, and a new importer for each iteration
        // keeps state from carrying over.
        const XmlNode root = parseXml(xml);
        DocxImporter importer({}, {}, 0);
        benchmark::DoNotOptimize(importer.parseBody(*root.child(u"body")));
    }
}
BENCHMARK(conversion)->Name("DocxImport/Conversion")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavora::notes::importing

// The BENCHMARK macros have registered both functions before main() starts, but their bodies run
// only in RunSpecifiedBenchmarks(), when the application object already exists.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
