/*
 * Flips the stored flag that shows a set in the language app. toggle() reads the set, asks for
 * confirmation only when turning the flag on, awaits the repository's update and reports success
 * or failure in a snack bar. The anchor can be destroyed during any co_await, so it is held in a
 * QPointer and tested again before use.
 */
#include "language_app_toggle.h"

#include "share_options.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::sets {

namespace {

// Finds the host only when there is something to say; without an anchor or a host the text is
// dropped silently.
void showMessage(const QPointer<QWidget>& anchor, const QString& text)
{
    if (!anchor)
        return;
    if (SnackBarHost* snacks = SnackBarHost::of(anchor))
        snacks->showMessage(text);
}

} // namespace

QCoro::Task<> LanguageAppToggle::toggle(QPointer<QWidget> anchor, FlashRepository& repository,
                                        QString setId, std::optional<QString> email)
{
    const auto set = repository.getAnySetById(setId);
    if (!set || !anchor)
        co_return;
    const bool show = !set->showInLanguageApp;
    // Taken before the first co_await, so the message names the set as it was when the toggle
    // began.
    const QString name = set->name;
    if (show) {
        ConfirmOptions options;
        options.title = l10n(anchor)->showInMirelQuenda();
        options.message = ShareOptions::languageAppMessage(email);
        options.confirmLabel = QStringLiteral("Show it there");
        auto asking = confirm(anchor, options);
        const bool yes = co_await asking;
        // A refusal and a vanished anchor both end here, with the flag unchanged.
        if (!yes || !anchor)
            co_return;
    }
    try {
        auto updating = repository.setShowInLanguageApp(setId, show);
        co_await updating;
        showMessage(anchor, QStringLiteral("\"") + name +
                                (show ? QStringLiteral("\" will appear in Mirel Quenda.")
                                      : QStringLiteral("\" hidden from Mirel Quenda.")));
    } catch (...) {
        showMessage(anchor,
                    QStringLiteral("Failed to update: ") + rest_requests::caughtErrorText());
    }
}

} // namespace tavora::sets
