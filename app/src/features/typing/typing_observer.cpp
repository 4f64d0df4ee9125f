#include "typing_observer.h"

#include <QUrlQuery>
#include <algorithm>
#include <cmath>

#include "src/core/clock.h"
#include "src/core/json.h"
#include "src/core/preferences.h"
#include "src/shared/data/backend_client/backend_client.h"

namespace tavora::typing {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

QString tablePath()
{
    return QStringLiteral("/rest/v1/") + QString::fromLatin1(TypingObserver::kTable);
}

} // namespace

TypingObserver::TypingObserver(Preferences& preferences, Clock& clock, BackendClient* client,
                               QObject* parent)
    : QObject(parent), m_preferences(preferences), m_clock(clock), m_client(client)
{
}

TypingObserver::~TypingObserver() = default;

std::optional<double> TypingObserver::answerSpeed(int characters, std::chrono::microseconds elapsed)
{
    if (characters < kMinCharacters)
        return std::nullopt;
    // Whole seconds, the fraction dropped, kept within reason: a pause or a paste must not
    // make a typist look very slow or very fast.
    const auto seconds =
        std::clamp<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(),
                                 kMinSeconds, kMaxSeconds);
    // A word is five characters: characters / 5 per seconds / 60.
    return double(characters) / double(seconds) * 12.0;
}

bool TypingObserver::nudgeDue(const Values& values)
{
    return values.count > kNudgeMinCount && values.average < kNudgeBelowWpm && !values.nudgeDone;
}

// ---- operations

QCoro::Task<> TypingObserver::recordAnswer(int characters, std::chrono::microseconds elapsed)
{
    const std::optional<double> speed = answerSpeed(characters, elapsed);
    if (!speed)
        co_return;
    const ObjectGuard alive(this);
    auto loading = _ensureLoaded();
    co_await std::move(loading);
    if (!alive)
        co_return;
    // The plain mean of every answer counted for the user.
    const double count = double(m_values.count);
    m_values.average = (m_values.average * count + *speed) / (count + 1);
    m_values.count += 1;
    emit changed();
    _pushInBackground();
}

QCoro::Task<> TypingObserver::recordTypingSession(TypingSessionResult result)
{
    const ObjectGuard alive(this);
    auto loading = _ensureLoaded();
    co_await std::move(loading);
    if (!alive || !(result.wpm > m_values.best))
        co_return;
    m_values.best = result.wpm;
    emit changed();
    _pushInBackground();
}

QCoro::Task<std::optional<double>> TypingObserver::observedWpm()
{
    const ObjectGuard alive(this);
    auto loading = _ensureLoaded();
    co_await std::move(loading);
    if (!alive || m_values.count < 1)
        co_return std::nullopt;
    co_return m_values.average;
}

QCoro::Task<bool> TypingObserver::shouldShowNudge()
{
    if (m_markedInRun)
        co_return false;
    const ObjectGuard alive(this);
    auto loading = _ensureLoaded();
    co_await std::move(loading);
    // Marked while the values were loading: still once per run.
    if (!alive || m_markedInRun)
        co_return false;
    co_return nudgeDue(m_values);
}

QCoro::Task<> TypingObserver::markNudgeShown()
{
    // First, so that the nudge is not asked for again in this run even if storing fails.
    m_markedInRun = true;
    const ObjectGuard alive(this);
    auto loading = _ensureLoaded();
    co_await std::move(loading);
    if (!alive)
        co_return;
    m_values.nudgeDone = true;
    emit changed();
    _pushInBackground();
}

// ---- loading

QCoro::Task<> TypingObserver::_ensureLoaded()
{
    if (!m_loading) {
        m_loaded = true;
        m_loading.emplace();
        detach(_runLoad(*m_loading), QStringLiteral("TypingObserver._ensureLoaded"));
    }
    // Every operation, the first included, waits on the same load, so that they go on in
    // the order in which they came.
    auto waiting = m_loading->wait();
    co_await waiting;
}

QCoro::Task<> TypingObserver::_runLoad(Completer<bool> done)
{
    const ObjectGuard alive(this);
    try {
        auto reading = _load();
        co_await std::move(reading);
    } catch (...) {
        // _load keeps its failures; whatever slips through leaves the defaults.
    }
    if (alive)
        emit changed();
    done.complete(true);
}

QCoro::Task<> TypingObserver::_load()
{
    const std::optional<QString> userId = _userId();
    if (!userId) {
        _readLocal();
        co_return;
    }
    const ObjectGuard alive(this);
    bool taken = false;
    try {
        auto fetching = _loadFromSupabase(*userId);
        taken = co_await std::move(fetching);
    } catch (...) {
        // Unreachable or refused: the local copy stands in, silently.
        taken = false;
    }
    if (alive && !taken)
        _readLocal();
}

QCoro::Task<bool> TypingObserver::_loadFromSupabase(QString userId)
{
    QPointer<BackendClient> client = m_client;
    if (!client)
        co_return false;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("select"), QStringLiteral("*"));
    query.addQueryItem(QStringLiteral("user_id"),
                       QStringLiteral("eq.") +
                           QString::fromLatin1(QUrl::toPercentEncoding(userId)));
    const ObjectGuard alive(this);
    auto fetching = client->sendChecked("GET", tablePath(), query);
    const HttpReply reply = co_await std::move(fetching);
    if (!alive)
        co_return false;
    const Json rows = parseJson(reply.body);
    if (!rows.is_array() || rows.empty())
        co_return false;
    const Json& row = rows.front();
    // Read whole before anything changes: a row of the wrong shape leaves the values alone.
    Values values;
    values.average = readReal(row, "observed_avg_wpm");
    values.count = readInt(row, "observed_count");
    values.best = readReal(row, "best_typing_wpm");
    values.nudgeDone = readBool(row, "nudge_done");
    m_values = values;
    // The backend's row wins and replaces the local copy.
    _writeLocal();
    co_return true;
}

void TypingObserver::_readLocal()
{
    m_values.average = m_preferences.getDouble(key(kAverageKey)).value_or(0);
    m_values.count = m_preferences.getInt(key(kCountKey)).value_or(0);
    m_values.best = m_preferences.getDouble(key(kBestKey)).value_or(0);
    m_values.nudgeDone = m_preferences.getBool(key(kNudgeDoneKey)).value_or(false);
}

void TypingObserver::_writeLocal()
{
    // A failed write is not reported: the next change writes all four again.
    m_preferences.setDouble(key(kAverageKey), m_values.average);
    m_preferences.setInt(key(kCountKey), m_values.count);
    m_preferences.setDouble(key(kBestKey), m_values.best);
    m_preferences.setBool(key(kNudgeDoneKey), m_values.nudgeDone);
}

// ---- storing

std::optional<QString> TypingObserver::_userId() const
{
    return m_client ? m_client->currentUserId() : std::nullopt;
}

QCoro::Task<> TypingObserver::_push()
{
    _writeLocal();
    const std::optional<QString> userId = _userId();
    QPointer<BackendClient> client = m_client;
    if (!userId || !client) {
        emit stored();
        co_return;
    }
    Json row = Json::object();
    row["user_id"] = toJson(*userId);
    row["observed_avg_wpm"] = m_values.average;
    row["observed_count"] = m_values.count;
    row["best_typing_wpm"] = m_values.best;
    row["nudge_done"] = m_values.nudgeDone;
    // UTC with its zone: a zone-less time would be read in the server's zone.
    row["updated_at"] = toJson(m_clock.nowUtc().toIsoText());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("on_conflict"), QStringLiteral("user_id"));
    const QByteArray body = QByteArray::fromStdString(dumpJson(row));
    QList<QPair<QByteArray, QByteArray>> headers{
        {"Prefer", "resolution=merge-duplicates,return=minimal"}};
    const ObjectGuard alive(this);
    try {
        auto sending = client->sendChecked("POST", tablePath(), query, body, headers);
        co_await std::move(sending);
    } catch (...) {
        // Ignored: the preferences hold the values, and the next change sends them again.
    }
    if (alive)
        emit stored();
}

void TypingObserver::_pushInBackground()
{
    detach(_push(), QStringLiteral("TypingObserver._push"));
}

} // namespace tavora::typing
