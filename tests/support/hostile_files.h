#pragma once

// Files made to cost a reader far more than their size, built in the test and small in memory
// while they are built. Header-only: the users link zlib.

#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <zlib.h>

#include "src/core/json.h"
#include "src/core/zip_writer.h"

namespace tavora::test {

// A PDF of `pages` pages sharing one content stream that shows a word `operators` times on
// the same spot: poppler's text extraction spends seconds on every page (20,000: most of a
// minute). Raw PDF text, the stream Flate-compressed.
inline QByteArray operatorHeavyPdf(int pages, int operators)
{
    const QByteArray word = "BT /F1 12 Tf 72 700 Td (Hello world) Tj ET\n";
    QByteArray content = "BT /F1 24 Tf 72 740 Td (Title) Tj ET\n";
    content.reserve(content.size() + word.size() * operators);
    for (int i = 0; i < operators; ++i)
        content += word;
    // qCompress puts the length before a zlib stream, which is what FlateDecode reads.
    const QByteArray stream = qCompress(content, 9).mid(4);

    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(5 + i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    objects << "<< /Length " + QByteArray::number(stream.size()) +
                   " /Filter /FlateDecode >>\nstream\n" + stream + "\nendstream";
    for (int i = 0; i < pages; ++i)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                   "/Resources << /Font << /F1 3 0 R >> >> >>";

    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype n = 0; n < objects.size(); ++n) {
        offsets << pdf.size();
        pdf += QByteArray::number(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

namespace detail {

inline void putLittle(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// Raw deflate of `input`, ending with `flush`. After a full flush the compressor starts
// afresh, so the same input gives the same bytes again: a repeated chunk is compressed once.
inline QByteArray deflated(z_stream& stream, const QByteArray& input, int flush)
{
    QByteArray out;
    char buffer[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        EXPECT_NE(deflate(&stream, flush), Z_STREAM_ERROR);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
    return out;
}

} // namespace detail

// A note bundle whose "document.json" is one page with a list of about `inflatedBytes` of
// `unit` repeated: JSON numbers ("0,0,0,...") by default, or white space (" "), which a parser
// passes quickly. Compressed a chunk at a time: the test never holds more than one megabyte of
// the text, and the archive is about a thousandth of it. Its headers declare `declaredBytes` as
// the entry's size (none: the true size).
inline QByteArray floodNoteBundle(qint64 inflatedBytes, const QByteArray& unit = "0,",
                                  std::optional<qint64> declaredBytes = std::nullopt)
{
    const QByteArray head = R"({"version":5,"pages":[{"id":"p","title":"Flood","nodes":[],"n":[)";
    const QByteArray tail = "0]}]}";
    const QByteArray chunk =
        unit.repeated(std::min<qint64>(1024 * 1024, inflatedBytes) / unit.size());
    const qint64 chunks = std::max<qint64>(1, inflatedBytes / chunk.size());

    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    const QByteArray headPacked = detail::deflated(stream, head, Z_FULL_FLUSH);
    const QByteArray chunkPacked = detail::deflated(stream, chunk, Z_FULL_FLUSH);
    const QByteArray tailPacked = detail::deflated(stream, tail, Z_FINISH);
    deflateEnd(&stream);

    const qint64 size = head.size() + chunks * chunk.size() + tail.size();
    const qint64 packed = headPacked.size() + chunks * chunkPacked.size() + tailPacked.size();
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.constData()), uInt(head.size()));
    const uLong chunkCrc =
        crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()));
    for (qint64 i = 0; i < chunks; ++i)
        crc = crc32_combine(crc, chunkCrc, z_off_t(chunk.size()));
    crc = crc32_combine(
        crc, crc32(0, reinterpret_cast<const Bytef*>(tail.constData()), uInt(tail.size())),
        z_off_t(tail.size()));

    // One deflated entry, no data descriptor: the sizes and the CRC stand in both headers.
    const QByteArray name = "document.json";
    const auto entryFields = [&](QByteArray& out) {
        detail::putLittle(out, 20, 2);   // version needed
        detail::putLittle(out, 0, 2);    // flags
        detail::putLittle(out, 8, 2);    // deflated
        detail::putLittle(out, 0, 2);    // time
        detail::putLittle(out, 0x21, 2); // date: 1 January 1980
        detail::putLittle(out, crc, 4);
        detail::putLittle(out, quint64(packed), 4);
        detail::putLittle(out, quint64(declaredBytes.value_or(size)), 4);
        detail::putLittle(out, quint64(name.size()), 2);
        detail::putLittle(out, 0, 2); // extra field
    };
    QByteArray local;
    detail::putLittle(local, 0x04034b50, 4);
    entryFields(local);
    local += name;
    QByteArray central;
    detail::putLittle(central, 0x02014b50, 4);
    detail::putLittle(central, 20, 2); // made by
    entryFields(central);
    detail::putLittle(central, 0, 2); // comment
    detail::putLittle(central, 0, 2); // disk
    detail::putLittle(central, 0, 2); // internal attributes
    detail::putLittle(central, 0, 4); // external attributes
    detail::putLittle(central, 0, 4); // local header at the start
    central += name;
    QByteArray end;
    detail::putLittle(end, 0x06054b50, 4);
    detail::putLittle(end, 0, 4); // disks
    detail::putLittle(end, 1, 2);
    detail::putLittle(end, 1, 2);
    detail::putLittle(end, quint64(central.size()), 4);
    detail::putLittle(end, quint64(local.size() + packed), 4);
    detail::putLittle(end, 0, 2); // comment

    QByteArray archive = local + headPacked;
    archive.reserve(archive.size() + chunks * chunkPacked.size() + 1024);
    for (qint64 i = 0; i < chunks; ++i)
        archive += chunkPacked;
    return archive + tailPacked + central + end;
}

// A folder export of `items` note bundles titled "Harmless": each under a path of its own, or
// all under one path that the manifest names `items` times.
inline QByteArray nestedNotesFolder(const QByteArray& note, int items, bool samePath)
{
    ZipWriter writer;
    Json entries = Json::array();
    for (int i = 0; i < items; ++i) {
        const QString path = QStringLiteral("notes/n%1.vidazurero").arg(samePath ? 0 : i);
        if (!samePath || i == 0) {
            EXPECT_TRUE(writer.add(path, note));
        }
        entries.push_back(Json{{"type", "note"}, {"title", "Harmless"}, {"path", toJson(path)}});
    }
    Json manifest = Json::object();
    manifest["format"] = "mirelfolder";
    manifest["items"] = std::move(entries);
    EXPECT_TRUE(
        writer.add(QStringLiteral("manifest.json"), QByteArray::fromStdString(dumpJson(manifest))));
    return writer.finish();
}

} // namespace tavora::test
