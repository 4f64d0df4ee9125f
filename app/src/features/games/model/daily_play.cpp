/*
 * Nothing is cached here: each query reads Preferences again, with one entry per game and kind of
 * value. Numbers pass through count() and days through parseDayKey(), which turn unreadable
 * entries into none, and the simple queries then fall back to 0 or false. The recording calls
 * share one pattern: read what is stored, return early if it already stands, otherwise write and
 * then emit changed(), so slots read the new values. What counts as today comes from the injected
 * clock.
 */
#include "daily_play.h"

#include <algorithm>
#include <limits>

#include "src/core/clock.h"
#include "src/core/preferences.h"

namespace tavora::games {

namespace {

constexpr qint64 kMaxCount = std::numeric_limits<int>::max();

} // namespace

DailyPlay::DailyPlay(Preferences& preferences, const Clock& clock, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_clock(clock)
{
}

std::optional<int> DailyPlay::count(const QString& key) const
{
    // The range is checked on the 64-bit value, before the cast: a stored 2147483648 gives none
    // instead of a wrapped int.
    const std::optional<qint64> value = m_preferences.getInt(key);
    if (!value || *value < 0 || *value > kMaxCount)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<QDate> DailyPlay::lastPlayed(const QString& id) const
{
    const std::optional<QString> stored = m_preferences.getString(lastPlayedKey(id));
    return stored ? parseDayKey(*stored) : std::nullopt;
}

bool DailyPlay::playedToday(const QString& id) const
{
    // A missing or unreadable day is an empty optional, which equals no date, so it counts as not
    // played.
    return lastPlayed(id) == today();
}

int DailyPlay::streak(const QString& id) const
{
    // The last-played day is not consulted, so a lapsed streak still shows its old length until
    // markCompleted() restarts it.
    return count(streakKey(id)).value_or(0);
}

int DailyPlay::bestStreak(const QString& id) const
{
    return count(bestStreakKey(id)).value_or(0);
}

std::optional<int> DailyPlay::bestTime(const QString& id) const
{
    return count(bestTimeKey(id));
}

std::optional<int> DailyPlay::bestScore(const QString& id) const
{
    return count(bestScoreKey(id));
}

bool DailyPlay::hasSeenRules(const QString& id) const
{
    return m_preferences.getBool(rulesSeenKey(id)).value_or(false);
}

bool DailyPlay::warmedUpToday() const
{
    const std::optional<QString> stored = m_preferences.getString(QString::fromLatin1(kWarmUpKey));
    return stored && parseDayKey(*stored) == today();
}

int DailyPlay::longestStreak(const QStringList& ids) const
{
    int longest = 0;
    for (const QString& id : ids)
        longest = std::max(longest, streak(id));
    return longest;
}

QDate DailyPlay::today() const
{
    return m_clock.now().toLocal().date();
}

QString DailyPlay::dayKey() const
{
    return dayKey(today());
}

QString DailyPlay::dayKey(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> DailyPlay::parseDayKey(const QString& key)
{
    // Empty parts are kept, so a trailing dash makes a fourth part and fails the size check.
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() != 3 || parts[0].isEmpty() || parts[0].size() > 4 ||
        parts[0].startsWith(QLatin1Char('0')) || parts[1].size() != 2 || parts[2].size() != 2)
        return std::nullopt;
    int fields[3] = {};
    for (int i = 0; i < 3; ++i) {
        // toInt() would also take a sign, as in "+9", so the characters are checked one by one
        // first.
        for (QChar c : parts[i])
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        fields[i] = parts[i].toInt();
    }
    const QDate date(fields[0], fields[1], fields[2]);
    // Well-formed digits can still name no day, such as 2026-02-30.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString DailyPlay::fmtTime(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void DailyPlay::markCompleted(const QString& id)
{
    // Taken once, so the comparisons and the stored key agree even if midnight passes during the
    // call.
    const QDate now = today();
    // contains() tells an entry that cannot be read from one that was never written; both give
    // none from the getters.
    const bool hasDay = m_preferences.contains(lastPlayedKey(id));
    const std::optional<QDate> last = lastPlayed(id);
    const std::optional<int> storedStreak = count(streakKey(id));
    const std::optional<int> storedBest = count(bestStreakKey(id));
    // A value the store holds but cannot be read starts this game's record afresh; the other
    // games keep theirs.
    const bool corrupt = (hasDay && !last) ||
                         (m_preferences.contains(streakKey(id)) && !storedStreak) ||
                         (m_preferences.contains(bestStreakKey(id)) && !storedBest);
    if (!corrupt && last && *last >= now)
        return;
    int streak = 1;
    // addDays() steps the calendar, not 24 hours: in Berlin, 24 hours before 00:30 on 30 March
    // 2026 is 23:30 on 28 March, which would miss a completion on the 29th. The sum is made in 64
    // bits, so a streak at the int limit stays there instead of overflowing.
    if (!corrupt && last && *last == now.addDays(-1))
        streak = std::min<qint64>(qint64(storedStreak.value_or(0)) + 1, kMaxCount);
    m_preferences.setString(lastPlayedKey(id), dayKey(now));
    m_preferences.setInt(streakKey(id), streak);
    // A readable best survives a restart of the streak: with a best of 9 and a new streak of 1,
    // the 9 stays.
    if (!storedBest || *storedBest < streak)
        m_preferences.setInt(bestStreakKey(id), streak);
    emit changed();
}

bool DailyPlay::recordBestTime(const QString& id, qint64 seconds)
{
    // Clamped to the range count() accepts, so the stored time can be read back.
    seconds = std::clamp<qint64>(seconds, 0, kMaxCount);
    const std::optional<int> best = bestTime(id);
    if (best && seconds >= *best)
        return false;
    m_preferences.setInt(bestTimeKey(id), seconds);
    emit changed();
    // `best` still holds the value from before the write, so a first time is stored but returns
    // false.
    return best.has_value();
}

void DailyPlay::recordBestHigh(qint64 score)
{
    score = std::clamp<qint64>(score, 0, kMaxCount);
    const QString key = bestScoreKey(QStringLiteral("2048"));
    const std::optional<int> best = count(key);
    // Without a stored best even a score of 0 is written.
    if (best && score <= *best)
        return;
    m_preferences.setInt(key, score);
    emit changed();
}

void DailyPlay::recordBestLow(qint64 flips)
{
    flips = std::clamp<qint64>(flips, 0, kMaxCount);
    const QString key = bestScoreKey(QStringLiteral("memory_match"));
    const std::optional<int> best = count(key);
    if (best && flips >= *best)
        return;
    m_preferences.setInt(key, flips);
    emit changed();
}

void DailyPlay::markRulesSeen(const QString& id)
{
    if (hasSeenRules(id))
        return;
    m_preferences.setBool(rulesSeenKey(id), true);
    emit changed();
}

void DailyPlay::markWarmUp()
{
    if (warmedUpToday())
        return;
    m_preferences.setString(QString::fromLatin1(kWarmUpKey), dayKey());
    emit changed();
}

} // namespace tavora::games
