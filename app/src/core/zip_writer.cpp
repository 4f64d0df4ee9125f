/*
 * Builds a ZIP archive in memory with libzip. add() only queues entries; finish() closes the
 * archive, which writes it into a buffer source, and then reads that buffer back. The failed flag
 * marks a writer that never opened as well as one already finished, and in both states add() and
 * finish() give up at once.
 */
#include "zip_writer.h"

#include <QSet>
#include <zip.h>

namespace tavora {

struct ZipWriter::Impl {
    zip_source_t* buffer = nullptr; // holds the archive once closed
    zip_t* archive = nullptr;
    QSet<QString> names;
    bool failed = false;
};

ZipWriter::ZipWriter() : m_impl(std::make_unique<Impl>())
{
    zip_error_t error;
    zip_error_init(&error);
    m_impl->buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (m_impl->buffer) {
        // Kept past zip_close, which would otherwise free it with the archive.
        zip_source_keep(m_impl->buffer);
        m_impl->archive = zip_open_from_source(m_impl->buffer, ZIP_TRUNCATE, &error);
    }
    // The constructor does not throw; a failed open shows up later as false from add() and empty
    // bytes from finish().
    m_impl->failed = !m_impl->archive;
    zip_error_fini(&error);
}

ZipWriter::~ZipWriter()
{
    if (m_impl->archive)
        zip_discard(m_impl->archive);
    if (m_impl->buffer)
        zip_source_free(m_impl->buffer);
}

bool ZipWriter::add(const QString& name, const QByteArray& bytes, bool stored)
{
    if (m_impl->failed || !m_impl->archive || name.isEmpty() || name.startsWith(u'/') ||
        name.contains(u'\\') || name.split(u'/').contains(QStringLiteral("..")) ||
        m_impl->names.contains(name))
        return false;
    // The archive reads the bytes when it is closed; it keeps its own copy until then.
    void* copy = malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
    // An empty entry still asks for 1 byte, because malloc(0) may return null and would look like
    // a failure here.
    if (!copy)
        return false;
    memcpy(copy, bytes.constData(), size_t(bytes.size()));
    // The last argument gives the copy to the source, so from here on freeing the source frees the
    // bytes too.
    zip_source_t* source = zip_source_buffer(m_impl->archive, copy, zip_uint64_t(bytes.size()), 1);
    if (!source) {
        free(copy);
        return false;
    }
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index =
        zip_file_add(m_impl->archive, utf8.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds.
        zip_source_free(source);
        return false;
    }
    zip_set_file_compression(m_impl->archive, zip_uint64_t(index),
                             stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    m_impl->names.insert(name);
    return true;
}

QByteArray ZipWriter::finish()
{
    if (m_impl->failed || !m_impl->archive)
        return {};
    const int closed = zip_close(m_impl->archive);
    // A failed zip_close leaves the archive open, so it must be discarded.
    if (closed != 0) {
        zip_discard(m_impl->archive);
        m_impl->archive = nullptr;
        m_impl->failed = true;
        return {};
    }
    m_impl->archive = nullptr;
    m_impl->failed = true; // spent
    QByteArray out;
    if (zip_source_open(m_impl->buffer) < 0)
        return {};
    char chunk[65536];
    for (;;) {
        const zip_int64_t n = zip_source_read(m_impl->buffer, chunk, sizeof chunk);
        if (n < 0) {
            // A read error drops what was gathered, so callers never get half an archive.
            out.clear();
            break;
        }
        if (n == 0)
            break;
        out.append(chunk, qsizetype(n));
    }
    zip_source_close(m_impl->buffer);
    return out;
}

} // namespace tavora
