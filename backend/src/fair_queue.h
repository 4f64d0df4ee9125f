#pragma once

#include <QHash>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

namespace tavora::backend {

// Whose work it is. Each signed-in user has a lane of his own; anonymous requests, sign-ins
// (and the other account requests without a user) and the server's own work (realtime
// delivery) have one shared lane each.
struct WorkLane {
    enum class Kind { User, Anonymous, Accounts, Server };
    Kind kind = Kind::Server;
    QString user; // the verified token's subject, for Kind::User

    static WorkLane ofUser(const QString& user) { return {Kind::User, user}; }
    static WorkLane anonymous() { return {Kind::Anonymous, {}}; }
    static WorkLane accounts() { return {Kind::Accounts, {}}; }
    static WorkLane server() { return {Kind::Server, {}}; }

    QString key() const;
    bool operator==(const WorkLane&) const = default;
};

// Which queued work starts next on `workers` workers, so that nobody can take every one: a
// lane runs at most `perLane` jobs at once, the rest wait in the lane's order; users' lanes
// together, and the shared lanes together, each leave at least one worker to the other kind
// (with more than one worker). Free places go round the lanes in turn. Not thread-safe: the
// pool calls it under its lock.
class FairQueue {
public:
    using Job = std::function<void()>;

    FairQueue(int workers, int perLane);

    // At most this many jobs of one lane run at once.
    int perLane() const { return m_perLane; }

    void push(const WorkLane& lane, Job job);

    struct Start {
        QString lane; // to hand back to finished()
        bool user = false;
        Job job;
    };
    // The job to start now, if one may; it counts as running until finished().
    std::optional<Start> take();
    void finished(const Start& started);
    // Drops every job still waiting.
    void clear();
    bool hasWaiting() const { return !m_ready.empty(); }

private:
    struct Lane {
        bool user = false;
        int running = 0;
        std::deque<Job> waiting;
    };

    int m_perLane;
    int m_perKind;
    int m_runningUsers = 0;
    int m_runningShared = 0;
    QHash<QString, Lane> m_lanes;
    // Lanes with waiting jobs, the one served longest ago first.
    std::deque<QString> m_ready;
};

} // namespace tavora::backend
