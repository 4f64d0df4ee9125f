#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora {
class Clock;
class FlashRepository;
class Preferences;
class SupabaseSync;
namespace mindmaps {
class MindmapIndex;
}
namespace notes {
class DocumentLibrary;
class ImageStore;
} // namespace notes
} // namespace tavora

namespace tavora::search {

// Publishing a folder, a note or a mind map from the folder page, and taking it down again:
// the item is packed into one file (a folder bundle, a note bundle, a map's text), checked
// against the community guidelines, confirmed with the publishing rights, uploaded, and its
// public link shown. One run per toggle; its dialogs hang on the anchor.
class PublicExportFlow final : public QObject {
    Q_OBJECT
public:
    struct Services {
        SupabaseSync& sync;
        FlashRepository& repository;
        Preferences& preferences;
        Clock& clock;
        QPointer<notes::DocumentLibrary> documents;
        QPointer<notes::ImageStore> images;
        QPointer<mindmaps::MindmapIndex> mindmaps;
        // Opens the public link in the browser.
        std::function<void(const QString& link)> openLink;
    };

    PublicExportFlow(QWidget* anchor, Services services);

    QCoro::Task<> toggleFolder(QString folderId);
    QCoro::Task<> toggleNote(QString documentId, std::optional<QString> folderId);
    QCoro::Task<> toggleMindmap(QString mindmapId);
    // The "Published" dialog of a published folder.
    QCoro::Task<> showFolderLink(QString folderId);

private:
    struct Export;
    QCoro::Task<> toggle(QString kind, QString sourceId, QString name,
                         std::function<QCoro::Task<std::optional<Export>>()> build);
    QCoro::Task<std::optional<Export>> buildFolder(QString folderId, QString name);
    QCoro::Task<std::optional<Export>> buildNote(QString documentId, std::optional<QString> folder);
    QCoro::Task<std::optional<Export>> buildMindmap(QString mindmapId);
    // Moderation, then the publish dialog; true only when the user confirmed.
    QCoro::Task<bool> confirmExport(QString kind, QStringList texts, QString name);
    QCoro::Task<> showPublishedLink(QString name, QString link);
    void showMessage(const QString& text);
    void tellAnchor();

    QPointer<QWidget> m_anchor;
    Services m_services;
};

} // namespace tavora::search
