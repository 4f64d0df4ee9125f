#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "set_sharing.h"

class QWidget;

namespace tavora {
class DialogCard;
class Preferences;
class Sheet;
class SupabaseSync;
} // namespace tavora

namespace tavora::sets {

// The share sheet and what follows it: the mode, the method, the address, the link shown
// and copied. Lives as long as one run; all its screens hang on the anchor.
class ShareFlow final : public QObject {
    Q_OBJECT
public:
    ShareFlow(QWidget* anchor, FlashRepository& repository, SupabaseSync& sync, QUrl site,
              Preferences& preferences);

    // With card ids, first offers to make a set of those cards and shares that one.
    QCoro::Task<> run(QString setId, QStringList cardIds);
    // The sheet of modes for the set; ends with the chosen title or none.
    static Sheet* openModeSheet(QWidget* anchor, const FlashSet& set, bool madeFromCards);
    // "How do you want to share?": a link or an address, or none when cancelled.
    static DialogCard* openMethodDialog(QWidget* anchor);
    // True when the clipboard now holds the text.
    static bool copyToClipboard(const QString& text);

private:
    QCoro::Task<> performShare(QString setId, QString mode);
    QCoro::Task<> shareByEmail(QString setId, QString mode);
    QCoro::Task<> shareByLink(QString setId, QString mode);
    QCoro::Task<> togglePublish(QString setId);
    QCoro::Task<> present(ShareOutcome outcome);
    void showMessage(const QString& text);

    QPointer<QWidget> m_anchor;
    FlashRepository& m_repository;
    QPointer<SupabaseSync> m_sync;
    SetSharing m_sharing;
    Preferences& m_preferences;
};

} // namespace tavora::sets
