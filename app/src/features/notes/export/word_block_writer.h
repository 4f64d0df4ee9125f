#pragma once

// What a block's kind writes its part of a Word export with: runs, paragraphs and escaping,
// the pictures the package embeds, the numbering of lists and the entries of the contents.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "pdf_rasters.h"
#include "src/shared/models/rich_text.h"

namespace tavora::notes::exporting {

// How one run looks; what is unset stays as Word shows text by default.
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

// A picture the package holds, as the writer handed it out.
struct WordPicture {
    int index = 0;
};

// A file of the package's media folder.
struct WordMediaPart {
    QString name; // "image1.png"
    QString relId;
    QByteArray bytes;
    qint64 width = 0;
    qint64 height = 0;
};

// A Word export under way, as a block's kind sees it. The pictures are made as the blocks ask
// for them, in document order, so that their parts are numbered as the body meets them.
class WordBlockWriter {
public:
    explicit WordBlockWriter(const PdfRasterSources& sources) : m_sources(sources) {}
    WordBlockWriter(const WordBlockWriter&) = delete;
    WordBlockWriter& operator=(const WordBlockWriter&) = delete;

    // ---- text

    // Text for XML: entities escaped; characters XML cannot hold (lone surrogates, controls)
    // dropped.
    static QString escaped(const QString& text);
    // One run; each "\n" in `text` is a line break.
    static QString run(const QString& text, const WordRunStyle& style = {});
    static QString paragraph(const QString& content, const QString& properties = {});
    // An italic paragraph standing in for what the file cannot show.
    static QString placeholder(const QString& text);
    // Paragraph properties that centre it.
    static QString centred();
    static QString pageBreak();
    // "RRGGBB", alpha left out.
    static QString hexColor(Argb argb);

    // ---- pictures

    const PdfRasterSources& sources() const { return m_sources; }
    // `latex` (trimmed) typeset at `size` points; equal formulas at one size share one part.
    // None for an empty source, past kMaxFormulaRasters, or without a typesetter.
    std::optional<WordPicture> formula(const QString& latex, double size);
    // A picture made for the block, centred at its natural size; without one, `fallback` as a
    // placeholder.
    QString pictureOr(const std::optional<QImage>& image, const QString& fallback);
    // A picture file of the user's, embedded once however often it is shown; none when it
    // cannot be read or decoded, or once the files reach WordExportService::kMaxMediaBytes.
    std::optional<WordPicture> imageFile(const QString& path);
    // An inline run `heightPt` tall, else at its natural size and at most
    // WordExportService::kMaxPictureWidthEmu wide.
    QString pictureRun(WordPicture picture, std::optional<double> heightPt = std::nullopt);
    // At its natural size, alone in a centred paragraph.
    QString pictureParagraph(WordPicture picture);

    // ---- lists and contents

    // A block that is an item of a numbered list says so: the next block's `listNumber` follows
    // its own, where otherwise it starts again at 1.
    void continueNumberedList() { m_continuesList = true; }
    // A heading the contents at the top of the document lists.
    void addContentsEntry(int level, const QString& text);

    // ---- the package

    // The blocks of one page, each through its kind; a block without one writes nothing.
    QString blocks(const std::vector<BlockNode>& nodes);
    const std::vector<std::pair<int, QString>>& contentsEntries() const { return m_contents; }
    const std::vector<WordMediaPart>& media() const { return m_media; }
    // word/_rels/document.xml.rels
    QString documentRels() const;

private:
    int addPng(const QByteArray& bytes);
    std::optional<int> addImage(const QByteArray& bytes);
    int addMedia(const QByteArray& bytes, const QString& ext, qint64 width, qint64 height);

    const PdfRasterSources& m_sources;
    std::vector<WordMediaPart> m_media;
    QHash<QString, int> m_formulas;   // -1: tried, no picture
    QHash<QString, int> m_imageFiles; // -1: tried, no picture
    int m_formulaCount = 0;
    qint64 m_mediaBytes = 0;
    int m_nextDocPrId = 1;
    bool m_continuesList = false;
    std::vector<std::pair<int, QString>> m_contents;
};

} // namespace tavora::notes::exporting
