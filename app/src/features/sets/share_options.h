#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include "src/shared/models/flash_entities.h"

namespace tavora::sets {

struct ShareModeOption {
    QString title;
    QString description;
};

// The ways a set can be shared and the links and texts of a share, free of widgets.
class ShareOptions {
public:
    // View, Share, Collaborate, Test and Publish, in this order.
    static const QList<ShareModeOption>& modes();
    // What a share sheet offers: never Test, and Collaborate only for the user's own sets
    // (a received copy cannot be shared for collaboration).
    static QList<ShareModeOption> offeredModes(const FlashSet& set);
    static bool isReceivedCopy(const FlashSet& set);
    // The deck a share names: a received copy is shared under the deck it came from.
    static QString sharedDeckId(const FlashSet& set);
    // The site address without a trailing slash.
    static QString siteAddress(const QUrl& site);
    static QString setLink(const QUrl& site, const QString& deckId);
    static QString invitationLink(const QUrl& site, const QString& deckId, const QString& token);
    static bool receiverCanEdit(const QString& mode);
    static bool receiverChangesSync(const QString& mode);
    static bool testShowAnswers(const QString& mode);
    // The same words whether or not an account uses the address: the answer must not tell
    // who has signed up.
    static QString emailShareNote(const QString& setName, const QString& email,
                                  const QString& mode);
    static QString languageAppMessage(const std::optional<QString>& email);
};

} // namespace tavora::sets
