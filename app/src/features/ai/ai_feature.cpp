#include "ai_feature.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QPointer>
#include <QPushButton>
#include <qcoro/qcorotimer.h>

#include "ai_consent_prompt.h"
#include "ai_data_consent_dialog.h"
#include "dismissible_warning_dialog.h"
#include "src/core/preferences.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shell/feature_registry.h"

namespace tavora::ai {

void registerFeature(FeatureRegistry&)
{
    // No pages or commands of its own: the screens that use AI open these dialogs.
}

namespace {

// A frame: the event loop turns in between.
constexpr std::chrono::milliseconds kOpenAfterLayout{16};

QCoro::Task<std::optional<AiDataConsentChoice>>
askWithConsentDialog(QWidget* anchor, bool allowDismiss, UrlOpener openUrl, bool openLater)
{
    if (!openUrl)
        openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    auto* dialog = new AiDataConsentDialog(anchor, allowDismiss, std::move(openUrl));
    if (openLater) {
        // The page's own question goes with the page, in a turn of its own: an answer would
        // find nobody to take it.
        QObject::connect(
            anchor, &QObject::destroyed, dialog, [dialog] { dialog->dismiss(); },
            Qt::QueuedConnection);
        const QPointer<AiDataConsentDialog> made(dialog);
        co_await QCoro::sleepFor(kOpenAfterLayout);
        // Gone with its window or its page: never answered.
        if (!made || made->isDone())
            co_return std::nullopt;
    }
    dialog->open();
    dialog->allowButton()->setFocus();
    const QVariant result = co_await dialog->result();
    const QString choice = result.toString();
    if (choice == QLatin1String(AiDataConsentDialog::kAllowed))
        co_return AiDataConsentChoice::allowed;
    if (choice == QLatin1String(AiDataConsentDialog::kDeclined))
        co_return AiDataConsentChoice::declined;
    // Dismissed, or its window closed first.
    co_return allowDismiss ? std::nullopt : std::optional(AiDataConsentChoice::declined);
}

} // namespace

QCoro::Task<std::optional<AiDataConsentChoice>>
showAiDataConsentDialog(QWidget* anchor, bool allowDismiss, UrlOpener openUrl)
{
    return askWithConsentDialog(anchor, allowDismiss, std::move(openUrl), false);
}

QCoro::Task<std::optional<AiDataConsentChoice>> askAiDataConsentOverPage(QWidget* page)
{
    return askWithConsentDialog(page, false, {}, true);
}

void offerAiConsentChoice(QWidget* page, AiDataConsentService& consent,
                          std::function<QCoro::Task<>(QWidget* page)> then)
{
    new AiConsentPrompt(page, consent, std::move(then));
}

QCoro::Task<bool> showDismissibleWarning(QWidget* anchor, Preferences& preferences, QString message,
                                         QString prefKey, QString title, WarningOptions options)
{
    if (preferences.getBool(prefKey).value_or(false))
        co_return true;
    // A screen that is gone cannot have had its question answered.
    if (!anchor)
        co_return false;
    auto* dialog = new DismissibleWarningDialog(anchor, title, message, options.cancelLabel,
                                                options.confirmLabel, options.destructive);
    const QPointer<QCheckBox> box = dialog->dontShowAgain();
    dialog->open();
    dialog->confirmButton()->setFocus();
    const QVariant result = co_await dialog->result();
    // The dialog is deleted only later, so the box still tells what was ticked.
    const bool silence = box && box->isChecked();
    const bool confirmed = result.isValid() && result.toBool();
    if (confirmed && silence)
        preferences.setBool(prefKey, true);
    co_return confirmed;
}

} // namespace tavora::ai
