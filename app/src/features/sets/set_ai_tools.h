#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "duplicate_review.h"

class QWidget;

namespace tavora {
class AiService;
class FlashRepository;
} // namespace tavora

namespace tavora::sets {

// The fact check and the duplicate search of a set, one window's worth. Each runs once at a
// time per set; they report in the snack bar of the page they were started from, and not
// at all when that page has gone meanwhile.
class SetAiTools : public QObject {
    Q_OBJECT
public:
    // Shows the found pairs and resolves when the user is done with them.
    using ReviewDuplicates =
        std::function<QCoro::Task<>(QWidget* anchor, QString setId, DuplicateReview review)>;

    SetAiTools(AiService& ai, FlashRepository& repository, ReviewDuplicates review,
               QObject* parent = nullptr);

    QCoro::Task<> runFactCheck(QString setId, QPointer<QWidget> anchor);
    QCoro::Task<> runFindDuplicates(QString setId, QPointer<QWidget> anchor);

    bool isFactChecking(const QString& setId) const { return m_factChecking.contains(setId); }
    bool isFindingDuplicates(const QString& setId) const
    {
        return m_findingDuplicates.contains(setId);
    }

    static QString noDuplicatesMessage() { return QStringLiteral("No duplicate cards found."); }
    static QString duplicatesFailedMessage()
    {
        return QStringLiteral("Duplicate check failed. Please try again.");
    }
    static QString localOnlyMessage()
    {
        return QStringLiteral("The AI check failed; showing look-alikes found on this device.");
    }

signals:
    void runningChanged(const QString& setId);

private:
    static void tell(const QPointer<QWidget>& anchor, const QString& text);

    AiService& m_ai;
    FlashRepository& m_repository;
    ReviewDuplicates m_review;
    QSet<QString> m_factChecking;
    QSet<QString> m_findingDuplicates;
};

} // namespace tavora::sets
