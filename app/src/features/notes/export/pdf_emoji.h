#pragma once

#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QString>
#include <QStringView>

class QTextCursor;
class QTextCharFormat;

namespace tavora::notes::exporting {

class PdfTheme;

// Colour emoji as small pictures in PDF text: the PDF writer embeds outline faces only, so a
// colour emoji would come out blank. Pictures are made once per emoji and size.
class PdfEmojiPictures {
public:
    explicit PdfEmojiPictures(const PdfTheme& theme);

    // A grapheme cluster that starts with an emoji the text face does not draw.
    bool needsPicture(QStringView cluster) const;
    // The emoji drawn at `points` (null when no face draws it), 4 pixels per point.
    QImage picture(const QString& cluster, double points);

    // Inserts `text` in `format`, each emoji that needs it as a picture sized to the run.
    void insertText(QTextCursor& cursor, const QString& text, const QTextCharFormat& format);

private:
    QRawFont m_textFace;
    QString m_emojiFamily;
    QHash<QString, QImage> m_cache;
    int m_next = 0;
};

} // namespace tavora::notes::exporting
