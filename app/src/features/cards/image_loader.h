#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace tavora::cards {

// Fetches card images over the network through a disk cache, so a studied set's pictures
// load once.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    ImageLoader(const QString& cacheDir, QObject* parent = nullptr);

    // `done` runs on the event loop with the bytes, or with nothing on failure; never after
    // `context` is gone.
    void fetch(const QUrl& url, QObject* context,
               std::function<void(const QByteArray& bytes, bool ok)> done);

private:
    QNetworkAccessManager* m_network;
};

} // namespace tavora::cards
