#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora {
class AiDataConsentService;
class FeatureRegistry;
class Preferences;
enum class AiDataConsentChoice;
} // namespace tavora

namespace tavora::ai {

// The assistant's dialogs that other screens call: the AI data-sharing question and the
// warnings the user can silence. The services behind them (AiService,
// AiDataConsentService, MirelAudioService) are the data layer's.
void registerFeature(FeatureRegistry& registry);

using UrlOpener = std::function<void(const QUrl&)>;

// Asks whether AI features may send content to the AI providers, over `anchor`'s window.
// Gives allowed or declined, or none when the dialog was dismissed, which only
// `allowDismiss` permits (Escape or a tap outside). Stores nothing: the caller does. The
// privacy policy opens in the browser unless `openUrl` says otherwise.
QCoro::Task<std::optional<AiDataConsentChoice>>
showAiDataConsentDialog(QWidget* anchor, bool allowDismiss = false, UrlOpener openUrl = {});

// The home page's question for a new account: on the event loop's turn after `page` is
// made, while the account's choice is still open, asks with the consent dialog and stores
// the answer (closing it in any other way declines). Then runs `then` with the page, if the
// page is still there: the design check-in comes after it.
void offerAiConsentChoice(QWidget* page, AiDataConsentService& consent,
                          std::function<QCoro::Task<>(QWidget* page)> then = {});

struct WarningOptions {
    std::optional<QString> cancelLabel;
    QString confirmLabel = QStringLiteral("Got it");
    bool destructive = false;
};

// Shows `message` unless the user silenced the warning under the boolean preference
// `prefKey`. True means that the caller may go ahead: a silenced warning gives true at once.
// Confirming with "Don't show this again" ticked silences it; a cancelled or dismissed dialog
// stores nothing and gives false, and so does an anchor that is already gone.
QCoro::Task<bool> showDismissibleWarning(QWidget* anchor, Preferences& preferences, QString message,
                                         QString prefKey, QString title,
                                         WarningOptions options = {});

} // namespace tavora::ai
