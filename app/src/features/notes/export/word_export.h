#pragma once

// A notes document as a Word file (".docx"): a ZIP package of WordprocessingML with direct
// formatting only (no styles or numbering part) and the document's pictures embedded.

#include <QByteArray>
#include <QString>
#include <optional>

#include "pdf_rasters.h"
#include "src/features/notes/model/document_model.h"
#include "word_block_writer.h"

namespace tavora::notes::exporting {

// A picture file as the package holds it.
struct WordImageInfo {
    QString ext; // "png" or "jpeg"
    qint64 width = 0;
    qint64 height = 0;
};

// PNG by its signature and header size; none for anything else.
std::optional<WordImageInfo> wordPngSize(const QByteArray& bytes);
// PNG, else a JPEG by its first start-of-frame marker; none for any other bytes.
std::optional<WordImageInfo> wordImageInfo(const QByteArray& bytes);

class WordExportService {
public:
    // The user's picture files embedded in one export stop here; later ones show their
    // placeholder, so that a note of huge photos cannot make a file too big to write.
    static constexpr qint64 kMaxMediaBytes = qint64(256) * 1024 * 1024;
    // Longest width a picture at its natural size takes: 6 inches in EMU.
    static constexpr qint64 kMaxPictureWidthEmu = 5'486'400;

    // The whole .docx file. Pictures are made one at a time in document order as the blocks'
    // kinds ask for them, from `sources` (formulas, mind maps, image files and SmartArt
    // pictures need theirs; drawings and diagrams need none). Throws std::runtime_error when the
    // archive cannot be made.
    static QByteArray buildDocument(const DocumentPages& pages, const QString& title,
                                    const PdfRasterSources& sources = {});
};

} // namespace tavora::notes::exporting
