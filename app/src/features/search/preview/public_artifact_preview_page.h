#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "public_artifact_preview.h"
#include "src/features/notes/library/document_meta.h"

class QAbstractButton;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace tavora {
class WorkingIndicator;
}

namespace tavora::sites {
class StudySiteView;
struct StudySiteViewInputs;
} // namespace tavora::sites

namespace tavora::search {

// One published item, opened by its public link or from the search: read-only, with a
// download of its file and, for a note with a study site, a remix into the user's notes.
class PublicArtifactPreviewPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        PublicationSource source;
        // The public address of a published file.
        std::function<QUrl(const QString& storagePath)> fileUrl;
        // False when no application opened the address.
        std::function<bool(const QUrl&)> openUrl;
        // A new notes document from the bundle, read on a worker until `control` stops it; none
        // when none was made. Throws with a message for the user when the bundle was refused or
        // the reading stopped.
        std::function<QCoro::Task<std::optional<notes::DocumentMeta>>(
            QByteArray bundle, QString title, std::shared_ptr<ReadControl> control)>
            remix;
        std::function<std::optional<QString>()> signedInUserId;
        // Takes the signed-in user's publication down; throws with a message for the user.
        std::function<QCoro::Task<>(QString id)> unpublish;
        // Whether the user confirms making a room private; the confirm dialog by default.
        std::function<QCoro::Task<bool>(QWidget* anchor)> confirmMakePrivate;
        // The visitor's library, network access and link launcher for a study site shown in
        // `owner`; none: decks show the site's own cards, web pictures stay empty.
        std::function<void(sites::StudySiteViewInputs& inputs, QWidget* owner)> siteServices;
    };

    PublicArtifactPreviewPage(QString id, QString titleHint, std::function<void()> onClose,
                              Services services, QWidget* parent = nullptr);
    ~PublicArtifactPreviewPage() override;

    const PublicArtifactPreview& preview() const { return *m_preview; }
    // Starts loading unless it has started; showing the page does it too.
    void startLoading();

    // The app bar's action carrying `label` (as text or tooltip), or null.
    QAbstractButton* action(const QString& label) const;
    QAbstractButton* backButton() const { return m_back; }
    bool compact() const { return m_compact; }
    // The site viewer when a study site is shown, else null.
    sites::StudySiteView* studySiteView() const { return m_siteView; }
    // The message of the unavailable view, empty when it is not shown.
    QString unavailableMessage() const;
    // Every text the body shows, in order (labels only).
    QStringList bodyTexts() const;

    void goBack();
    void download();
    QCoro::Task<> remixStudySite();
    QCoro::Task<> openInMindmap();
    QCoro::Task<> makePrivate();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class BodyKind { None, Loading, Unavailable, StudySite, Items };

    void sync();
    void rebuildActions();
    void rebuildBody();
    BodyKind wantedBody() const;
    QWidget* buildUnavailable(const QString& message);
    QWidget* buildStudySite();
    QWidget* buildItems();
    QWidget* buildHeader();
    QWidget* buildNoteTile(const PublicationItem& item,
                           const std::optional<QString>& context = std::nullopt);
    QWidget* buildRoomCard(const PublicRoomBundlePreview& room);
    QWidget* buildNotice();
    void showSnack(const QString& text);

    PublicArtifactPreview* m_preview = nullptr;
    // Shown while the downloaded file is read, with a Cancel.
    std::unique_ptr<WorkingIndicator> m_working;
    std::function<void()> m_onClose;
    Services m_services;
    QAbstractButton* m_back = nullptr;
    QHBoxLayout* m_actionsRow = nullptr;
    QList<QAbstractButton*> m_actions;
    QVBoxLayout* m_bodyHolder = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_unavailableMessage = nullptr;
    sites::StudySiteView* m_siteView = nullptr;
    BodyKind m_bodyKind = BodyKind::None;
    PreviewActions m_shownActions;
    bool m_compact = false;
    bool m_actionsBuilt = false;
};

} // namespace tavora::search
