/*
 * Connects a study site view to the running application by filling in its callbacks. Set lookups
 * and change notices go straight to the flash repository, while a link passes from openUrl into a
 * detached coroutine that asks over the owner and opens the address only on a yes. The callbacks
 * hold a plain pointer to the repository, so it has to outlive the inputs.
 */
#include "study_site_view_services.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>

#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::sites {

namespace {

// Both parameters are taken by value, because the coroutine frame outlives the call that started
// it.
QCoro::Task<> askThenOpen(QPointer<QWidget> owner, QUrl url)
{
    if (!owner)
        co_return;
    ConfirmOptions options;
    options.title = QStringLiteral("Open this address?");
    options.message = url.toDisplayString();
    options.confirmLabel = QStringLiteral("Open");
    auto asking = confirm(owner, std::move(options));
    const bool agreed = co_await std::move(asking);
    // The owner is tested again because it may have been destroyed while the dialog was open; the
    // QPointer is null by then and the answer is dropped.
    if (agreed && owner)
        QDesktopServices::openUrl(url);
}

} // namespace

void addStudySiteViewServices(StudySiteViewInputs& inputs, EngineContext& engine, QWidget* owner)
{
    FlashRepository* repository = &engine.service<FlashRepository>();
    inputs.ownSet = [repository](const QString& setId) -> std::optional<FlashSet> {
        if (std::shared_ptr<FlashSet> set = repository->getSetById(setId))
            return *set;
        return std::nullopt;
    };
    inputs.subscribeLibrary = [repository](QObject* receiver, std::function<void()> onChange) {
        // Naming the receiver as context ends the connection when the receiver is destroyed, so
        // onChange is not called for a view that is gone.
        QObject::connect(repository, &FlashRepository::changed, receiver,
                         [onChange = std::move(onChange)] { onChange(); });
    };
    if (owner) {
        // Looking the manager up by name lets repeated calls for the same owner share one. The
        // owner is its parent and deletes it.
        auto* network = owner->findChild<QNetworkAccessManager*>(QStringLiteral("siteNetwork"),
                                                                 Qt::FindDirectChildrenOnly);
        if (!network) {
            network = new QNetworkAccessManager(owner);
            network->setObjectName(QStringLiteral("siteNetwork"));
        }
        inputs.network = network;
    }
    // The address was checked and is shown before it opens; the dialog is asynchronous, so the
    // answer comes with the opening itself.
    inputs.confirmOpen = [](const QString&) { return true; };
    const QPointer<QWidget> anchor(owner);
    inputs.openUrl = [anchor](const QUrl& url) {
        detach(askThenOpen(anchor, url), QStringLiteral("[Study site] open address"));
    };
}

} // namespace tavora::sites
