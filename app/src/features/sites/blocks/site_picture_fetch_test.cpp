/*
 * Checks that fetchSitePicture gives no picture, and completes no request, for addresses that are
 * not public https ones.
 */
#include "site_picture_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(SitePictureFetch, UnsafeAddressesAreNeverRequested)
{
    QNetworkAccessManager network;
    int requests = 0;
    // The manager emits finished for each reply that ends, so this counts requests however they
    // turn out.
    QObject::connect(&network, &QNetworkAccessManager::finished, [&] { ++requests; });
    const QString addresses[] = {u"http://images.example.org/a.png"_s,
                                 u"https://127.0.0.1:1/a.png"_s, u"https://localhost/a.png"_s,
                                 u"file:///etc/passwd"_s};
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        auto fetching = fetchSitePicture(&network, QUrl(address));
        EXPECT_FALSE(QCoro::waitFor(fetching).has_value());
    }
    // The address is a public one, so only the missing manager can be the reason for the empty
    // result.
    EXPECT_FALSE(QCoro::waitFor(fetchSitePicture(nullptr, QUrl(u"https://example.org/a.png"_s)))
                     .has_value());
    EXPECT_EQ(requests, 0);
}

} // namespace
} // namespace tavora::sites
