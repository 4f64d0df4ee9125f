/*
 * Opens a ZIP archive from bytes in memory with libzip, lists its entry names and inflates single
 * entries chunk by chunk. The constructor leaves either an open archive or an exception, so
 * names() and read() use the handle without checking it.
 */
#include "zip_reader.h"

#include <zip.h>

namespace tavora::backend {

ZipReader::ZipReader(const QByteArray& file, qint64 maxEntries)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the bytes; it does not copy them either, so the data of
    // `file` must outlive the reader.
    zip_source_t* source =
        zip_source_buffer_create(file.constData(), zip_uint64_t(file.size()), 0, &error);
    if (source != nullptr) {
        m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (m_archive == nullptr) {
            // A successful open takes over the source; after a failed one it is still ours to
            // free.
            zip_source_free(source);
        }
    }
    zip_error_fini(&error);
    if (m_archive == nullptr) {
        throw Unreadable();
    }
    if (zip_get_num_entries(m_archive, 0) > maxEntries) {
        // The destructor does not run for a constructor that throws.
        zip_discard(m_archive);
        throw OverBudget();
    }
}

ZipReader::~ZipReader()
{
    zip_discard(m_archive);
}

QStringList ZipReader::names() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        if (const char* name = zip_get_name(m_archive, zip_uint64_t(index), 0)) {
            names.append(QString::fromUtf8(name));
        }
    }
    return names;
}

QByteArray ZipReader::read(const QString& name, qint64& budget)
{
    zip_file_t* entry = zip_fopen(m_archive, name.toUtf8().constData(), 0);
    if (entry == nullptr) {
        throw Unreadable();
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    zip_int64_t got = 0;
    while ((got = zip_fread(entry, buffer, sizeof buffer)) > 0) {
        // Charged before the chunk is kept: with 100 bytes left, a chunk of 150 throws.
        budget -= got;
        if (budget < 0) {
            zip_fclose(entry);
            throw OverBudget();
        }
        bytes.append(buffer, qsizetype(got));
    }
    zip_fclose(entry);
    if (got < 0) {
        throw Unreadable();
    }
    return bytes;
}

} // namespace tavora::backend
