#pragma once

// A ZIP archive made in memory: entries added in order, each compressed with Deflate, names in
// UTF-8. Used for the files the App writes (Word documents, note bundles).

#include <QByteArray>
#include <QString>
#include <memory>

namespace tavora {

class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `stored`: kept uncompressed (e.g. an OPC "mimetype"-like first entry). False when the
    // name is empty, absolute, holds ".." or a backslash, or was added before.
    bool add(const QString& name, const QByteArray& bytes, bool stored = false);
    // The whole archive; empty when it could not be made. The writer is spent afterwards.
    QByteArray finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tavora
