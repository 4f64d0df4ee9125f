#pragma once

#include <QSet>
#include <QString>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

#include "src/shared/models/flash_entities.h"

namespace tavora {
class FlashRepository;
class SupabaseSync;
} // namespace tavora

namespace tavora::sets {

// How one share ended: what to present, or the message to show instead (none: it ended
// silently).
struct ShareOutcome {
    bool shared = false;
    QString title;
    QString link;
    QString note;
    QString message;
};

// Shares a set by e-mail or by invitation link, and makes a set of selected cards to share.
// Screen-free: the share flow asks, this does the work.
class SetSharing {
public:
    SetSharing(FlashRepository& repository, SupabaseSync& sync, QUrl site);

    bool isSignedIn() const;
    // Sends this one set to the backend so that a share can name it. Never fails (logged).
    QCoro::Task<> pushSet(QString setId);
    QCoro::Task<ShareOutcome> shareByEmail(QString setId, QString mode, QString email);
    QCoro::Task<ShareOutcome> shareByLink(QString setId, QString mode);
    // "Shared " and the set's name, holding new copies of the given cards in the set's order;
    // none when the set is gone or holds none of them.
    std::shared_ptr<FlashSet> makeSetFromCards(const QString& setId, const QSet<QString>& cardIds);
    static QString setFromCardsName(const FlashSet& set);
    // The user's own copy of a set shared with him for collaboration, made (empty; the next
    // sync run fills it) when he has none. None for any other set.
    static std::shared_ptr<FlashSet> collaborativeCopy(FlashRepository& repository,
                                                       const QString& setId);

private:
    // The set names the share's mode and deck from now on (a received copy keeps its own),
    // and counts as shared by the user.
    void recordShare(const QString& setId, const QString& mode, const QString& deckId);

    FlashRepository& m_repository;
    SupabaseSync& m_sync;
    QUrl m_site;
};

} // namespace tavora::sets
