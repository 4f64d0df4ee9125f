#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

#include "src/shared/data/attachments/attachment_saver.h"

namespace tavora {

// Saves into the engine's application-support directory + "/attachments", under the
// engine clock's current time in microseconds plus an extension. The file work and the
// image re-encoding run on a pool thread, so a large photo does not freeze the window.
class FileAttachmentSaver final : public AttachmentSaver {
public:
    FileAttachmentSaver(Clock& clock, QString appSupport);

    QCoro::Task<CardAttachment> save(QString fileName, QString sourcePath,
                                     AttachmentType type) override;

private:
    Clock& m_clock;
    QString m_appSupport;
};

// The blocking part of FileAttachmentSaver::save; `micros` names the new file. When a file
// of that name exists already (two saves in one microsecond), the next free number is
// taken. Throws AttachmentSaveError.
CardAttachment saveAttachmentFile(const QString& directory, std::int64_t micros,
                                  const QString& fileName, const QString& sourcePath,
                                  AttachmentType type);

// Shrinks an image to at most 1920 pixels wide and re-encodes it as JPEG of quality 70,
// turned upright as its EXIF orientation says. Bytes that cannot be decoded or encoded
// come back unchanged (logged).
QByteArray compressImage(const QByteArray& bytes, const QString& fileName);

// The extension with its dot: from the last dot of the last path segment; empty when the
// segment has no dot or its only dot begins it.
QString fileExtension(QStringView fileName);

// The MIME type a saved attachment records; none for documents and diagrams.
std::optional<QString> guessMime(AttachmentType type, QStringView extension);

// The content type by the leading bytes; none when no known signature matches (the
// uploader then refuses the file).
std::optional<QString> detectMimeFromBytes(QByteArrayView bytes);

// The file extension (with its dot) for a MIME type; empty when unknown.
QString extFromMime(QStringView mimeType);

// The MIME type by a path's ending; "application/octet-stream" when unknown.
QString mimeFromPath(QStringView path);

} // namespace tavora
