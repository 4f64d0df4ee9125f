/*
 * Gives the answers used when nobody is signed in or no connectivity monitor is supplied. Deck
 * writes and the library load throw inside their coroutine, so the caller meets the error on
 * awaiting the task; the other calls finish with nothing, false or an empty result. The
 * LibraryBackend bodies are defaults that a backend can override.
 */
#include "src/shared/data/library_backend.h"

#include <algorithm>
#include <stdexcept>

namespace tavora {

LibraryBackend::~LibraryBackend() = default;
SignedOutBackend::~SignedOutBackend() = default;
ConnectivityMonitor::~ConnectivityMonitor() = default;
AlwaysOnlineMonitor::~AlwaysOnlineMonitor() = default;

QCoro::Task<> LibraryBackend::recordCardReview(QString, QString, int, bool)
{
    co_return;
}

void LibraryBackend::subscribeToDeckShares(std::function<void()>)
{
}

QCoro::Task<QList<FlashCard>> LibraryBackend::fetchLiveDeckCards(QString)
{
    co_return QList<FlashCard>();
}

QCoro::Task<std::optional<AttachmentUploadResult>>
LibraryBackend::uploadAttachment(CardAttachment, QString, QString, std::optional<QString>)
{
    co_return std::nullopt;
}

QCoro::Task<> SignedOutBackend::deleteDeck(QString)
{
    // The co_return below is never reached, but it makes this function a coroutine. Without it the
    // exception would leave the call itself instead of being kept in the task.
    throw std::runtime_error("deleteDeck: not authenticated");
    co_return;
}

QCoro::Task<bool> SignedOutBackend::deleteCardCollaborate(QString, QString)
{
    co_return false;
}

QCoro::Task<> SignedOutBackend::setCardMnemonicImage(QString, std::optional<QString>)
{
    co_return;
}

QCoro::Task<> SignedOutBackend::setCardSavedHints(QString, QStringList)
{
    co_return;
}

QCoro::Task<> SignedOutBackend::setCardAiVerdict(QString, QString, QString)
{
    co_return;
}

QCoro::Task<> SignedOutBackend::setPublished(QString, bool)
{
    throw std::runtime_error("Not authenticated");
    co_return;
}

QCoro::Task<> SignedOutBackend::setShowInLanguageApp(QString, bool)
{
    throw std::runtime_error("Not authenticated");
    co_return;
}

QCoro::Task<> SignedOutBackend::loadLibrary()
{
    throw std::runtime_error("Not authenticated");
    co_return;
}

QCoro::Task<QList<FlashSet>> SignedOutBackend::loadSharedSets()
{
    co_return QList<FlashSet>{};
}

QCoro::Task<QSet<QString>> SignedOutBackend::loadActiveSharerDeckIds()
{
    co_return QSet<QString>{};
}

bool isOnlineState(const QList<ConnectionKind>& kinds)
{
    // An empty list counts as offline, and so does {none}; {none, wifi} is online.
    return std::any_of(kinds.begin(), kinds.end(),
                       [](ConnectionKind kind) { return kind != ConnectionKind::none; });
}

QCoro::Task<QList<ConnectionKind>> AlwaysOnlineMonitor::currentState()
{
    co_return QList<ConnectionKind>{ConnectionKind::other};
}

} // namespace tavora
