/*
 * Decides which lane's job starts next by counting what runs per lane and per kind of lane. push()
 * files a job under its lane's key, take() moves one from waiting to running, and finished() gives
 * its place back, so each Start taken must be returned exactly once. A key stands in m_ready just
 * while its lane has jobs waiting.
 */
#include "fair_queue.h"

#include <algorithm>

namespace tavora::backend {

QString WorkLane::key() const
{
    switch (kind) {
    case Kind::User:
        return QStringLiteral("user:") + user;
    case Kind::Anonymous:
        return QStringLiteral("anonymous");
    case Kind::Accounts:
        return QStringLiteral("accounts");
    case Kind::Server:
        break;
    }
    return QStringLiteral("server");
}

// With 4 workers and perLane 2, a lane may run 2 jobs and a kind 3. With 1 worker both limits are
// 1, as a limit of 0 would start nothing.
FairQueue::FairQueue(int workers, int perLane)
    : m_perLane(std::clamp(perLane, 1, std::max(1, workers - 1))),
      m_perKind(std::max(1, workers - 1))
{
}

void FairQueue::push(const WorkLane& lane, Job job)
{
    const QString key = lane.key();
    Lane& entry = m_lanes[key];
    entry.user = lane.kind == WorkLane::Kind::User;
    // Only the first waiting job lists the lane; later ones would give it several turns per round.
    if (entry.waiting.empty()) {
        m_ready.push_back(key);
    }
    entry.waiting.push_back(std::move(job));
}

std::optional<FairQueue::Start> FairQueue::take()
{
    // Of the lanes that may start a job, the one with the fewest under way; among equals, the
    // one served longest ago.
    auto chosen = m_ready.end();
    int fewest = 0;
    for (auto it = m_ready.begin(); it != m_ready.end(); ++it) {
        const Lane& lane = *m_lanes.constFind(*it);
        const int kindRunning = lane.user ? m_runningUsers : m_runningShared;
        if (lane.running >= m_perLane || kindRunning >= m_perKind) {
            continue;
        }
        // The strict comparison keeps the earlier lane on a tie, which is the one served longest
        // ago.
        if (chosen == m_ready.end() || lane.running < fewest) {
            chosen = it;
            fewest = lane.running;
        }
    }
    if (chosen == m_ready.end()) {
        return std::nullopt;
    }
    Lane& lane = m_lanes[*chosen];
    Start start{*chosen, lane.user, std::move(lane.waiting.front())};
    lane.waiting.pop_front();
    ++lane.running;
    ++(lane.user ? m_runningUsers : m_runningShared);
    // Served now, so last in turn; a lane with nothing more waiting leaves the round.
    m_ready.erase(chosen);
    if (!lane.waiting.empty()) {
        m_ready.push_back(start.lane);
    }
    return start;
}

void FairQueue::finished(const Start& started)
{
    --(started.user ? m_runningUsers : m_runningShared);
    const auto lane = m_lanes.find(started.lane);
    if (lane == m_lanes.end()) {
        return;
    }
    // Idle lanes are dropped, so the table does not grow with every user ever seen.
    if (--lane->running <= 0 && lane->waiting.empty()) {
        m_lanes.erase(lane);
    }
}

void FairQueue::clear()
{
    m_ready.clear();
    for (auto it = m_lanes.begin(); it != m_lanes.end();) {
        it->waiting.clear();
        // Lanes with running jobs stay, so that their share still counts until finished().
        it = it->running > 0 ? std::next(it) : m_lanes.erase(it);
    }
}

} // namespace tavora::backend
