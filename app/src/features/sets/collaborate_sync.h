#pragma once

#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora {
class FlashRepository;
class SupabaseSync;
} // namespace tavora

namespace tavora::sets {

// How one collaboration run of a set ended.
struct CollaborateRunReport {
    // False when it did nothing at all: nobody signed in, or the set is not the user's own.
    bool ran = false;
    // The failure's own text when the run failed (the local cards are then as they were).
    std::optional<QString> error;
    int pushed = 0;  // local cards newer than the deck's, sent to it
    int added = 0;   // deck cards this copy did not hold
    int updated = 0; // deck cards this copy held, changed or not
    int removed = 0; // local cards the deck no longer has

    bool succeeded() const { return ran && !error; }
};

// Keeps one set in step with the deck it is shared under for collaboration: sends the cards
// changed here, fetches the deck's cards and merges them into the set. The deck is the set's
// origin, or the set itself for its owner. Screen-free: the set page reports the outcome.
class CollaborateSync {
public:
    CollaborateSync(FlashRepository& repository, SupabaseSync* sync);

    // Never throws: a failure is logged and returned in the report.
    QCoro::Task<CollaborateRunReport> run(QString setId);

    // "Collaborate sync complete: 2 new, 5 updated."
    static QString completeText(const CollaborateRunReport& report);
    // What a manual run ends with: the local count before and after it.
    static QString manualSummary(int before, int after);

private:
    FlashRepository& m_repository;
    QPointer<SupabaseSync> m_sync;
};

} // namespace tavora::sets
