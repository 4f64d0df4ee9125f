#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavora {
class Clock;
class Preferences;
} // namespace tavora

namespace tavora::games {

// The player's local progress in the mind games, in the preferences store: the day each game
// was last solved, streaks, best times and scores, the rules sheets seen and the warm-up.
// One per window engine; every engine's store reads the same file, so two windows see each
// other's writes at once and a second completion on the same day changes nothing.
//
// The store is read from the moment this object exists, so queries answer stored progress
// from the first call. Writes are synchronous: each recording call reads and writes the
// store before it returns, which leaves no gap for two windows to both count one day.
class DailyPlay : public QObject {
    Q_OBJECT
public:
    DailyPlay(Preferences& preferences, const Clock& clock, QObject* parent = nullptr);

    // ---- Queries
    bool playedToday(const QString& id) const;
    int streak(const QString& id) const;
    int bestStreak(const QString& id) const;
    std::optional<int> bestTime(const QString& id) const;
    // "mg_bestscore_" + id: the highest 2048 score, the fewest Memory Match flips.
    std::optional<int> bestScore(const QString& id) const;
    bool hasSeenRules(const QString& id) const;
    bool warmedUpToday() const;
    int longestStreak(const QStringList& ids) const;
    // The stored last-played day, none when missing or unreadable.
    std::optional<QDate> lastPlayed(const QString& id) const;

    QDate today() const;
    QString dayKey() const;
    // Year without leading zeros, two-digit month and day: "2026-03-09".
    static QString dayKey(const QDate& date);
    // None for anything but a valid date in that form.
    static std::optional<QDate> parseDayKey(const QString& key);
    // Whole minutes, ":", two-digit seconds: 65 gives "1:05", 3600 gives "60:00".
    static QString fmtTime(qint64 seconds);

    // ---- Recording. Each notifies once after writing, and not at all when it writes nothing.
    // Today as a completed day: the streak goes on from yesterday's completion (the calendar
    // day before, whatever the clock change), else starts at 1. A second completion on the
    // same day, or one while the stored day lies after today (the clock was set back), writes
    // nothing. A record the store holds in an unreadable form starts afresh for that game.
    void markCompleted(const QString& id);
    // True only when an earlier best existed and was beaten; a tie is no record.
    bool recordBestTime(const QString& id, qint64 seconds);
    // 2048: keeps the highest score.
    void recordBestHigh(qint64 score);
    // Memory Match: keeps the fewest flips.
    void recordBestLow(qint64 flips);
    void markRulesSeen(const QString& id);
    void markWarmUp();

    static QString lastPlayedKey(const QString& id)
    {
        return QStringLiteral("mg_lastplayed_") + id;
    }
    static QString streakKey(const QString& id) { return QStringLiteral("mg_streak_") + id; }
    static QString bestStreakKey(const QString& id)
    {
        return QStringLiteral("mg_beststreak_") + id;
    }
    static QString bestTimeKey(const QString& id) { return QStringLiteral("mg_besttime_") + id; }
    static QString bestScoreKey(const QString& id) { return QStringLiteral("mg_bestscore_") + id; }
    static QString rulesSeenKey(const QString& id) { return QStringLiteral("mg_rules_seen_") + id; }
    static constexpr auto kWarmUpKey = "mg_warmup_day";

signals:
    void changed();

private:
    // A stored count: none when missing, of another type or out of range.
    std::optional<int> count(const QString& key) const;

    Preferences& m_preferences;
    const Clock& m_clock;
};

} // namespace tavora::games
