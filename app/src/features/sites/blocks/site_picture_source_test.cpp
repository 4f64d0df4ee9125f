/*
 * Checks both halves of the picture source: how a path is sorted into asset, network or none, and
 * which bytes decodeSitePicture refuses. The pictures are real PNG bytes made in memory, so no
 * files or network are needed.
 */
#include "site_picture_source.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;

// A single colour compresses well, so even a very wide picture stays small in bytes and can reach
// the side cap without touching the byte cap.
QByteArray pngOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(SitePictureSource, AddressRules)
{
    // With one known key the table can tell an exact match from a near one: ../img/a.png is none,
    // as paths are not normalised before the lookup.
    const QMap<QString, QByteArray> assets{{u"img/a.png"_s, pngOfSize(2, 2)}};
    struct Case {
        QString path;
        enum { asset, network, none } expected;
    };
    const Case cases[] = {
        {u"https://images.example.org/cat.png"_s, Case::network},
        {u"HTTPS://images.example.org/cat.png"_s, Case::network},
        {u"http://images.example.org/cat.png"_s, Case::none},
        {u"https://localhost/a.png"_s, Case::none},
        {u"https://printer.local/a.png"_s, Case::none},
        {u"https://intranet/a.png"_s, Case::none},
        {u"https://127.0.0.1/a.png"_s, Case::none},
        {u"https://10.1.2.3/a.png"_s, Case::none},
        {u"https://172.20.0.1/a.png"_s, Case::none},
        {u"https://192.168.1.1/a.png"_s, Case::none},
        {u"https://169.254.169.254/latest"_s, Case::none},
        {u"https://0.0.0.0/a.png"_s, Case::none},
        {u"https://[::1]/a.png"_s, Case::none},
        {u"https://[fd00::1]/a.png"_s, Case::none},
        {u"https://[::ffff:127.0.0.1]/a.png"_s, Case::none},
        {u"https://user:pw@images.example.org/a.png"_s, Case::none},
        {u"https://93.184.216.34/a.png"_s, Case::network},
        {u"img/a.png"_s, Case::asset},
        {u"img/missing.png"_s, Case::none},
        {u"file:///etc/passwd"_s, Case::none},
        {u"/etc/passwd"_s, Case::none},
        {u"../img/a.png"_s, Case::none},
    };
    for (const Case& c : cases) {
        // Sorting only looks at the path and the map, so the network cases send no request.
        const SitePictureSource source = sitePictureSource(c.path, assets);
        switch (c.expected) {
        case Case::asset:
            EXPECT_TRUE(std::holds_alternative<PictureFromAsset>(source)) << c.path.toStdString();
            break;
        case Case::network:
            EXPECT_TRUE(std::holds_alternative<PictureFromNetwork>(source)) << c.path.toStdString();
            break;
        case Case::none:
            EXPECT_TRUE(std::holds_alternative<PictureWithoutSource>(source))
                << c.path.toStdString();
            break;
        }
    }
}

TEST(SitePictureSource, DecodingIsCapped)
{
    EXPECT_TRUE(decodeSitePicture(pngOfSize(40, 30)).has_value());
    EXPECT_FALSE(decodeSitePicture(QByteArray("not a picture")).has_value());
    EXPECT_FALSE(decodeSitePicture(QByteArray()).has_value());
    // Small in bytes, too many pixels once decoded.
    EXPECT_FALSE(decodeSitePicture(pngOfSize(kMaxSitePictureSide + 1, 1)).has_value());
    // One byte over the cap is refused by its length, before a reader is made.
    EXPECT_FALSE(decodeSitePicture(QByteArray(kMaxSitePictureBytes + 1, 'x')).has_value());
}

} // namespace
} // namespace tavora::sites
