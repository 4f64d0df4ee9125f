/*
 * Keeps the learner's typing results in memory and as one JSON text in the preferences. Loading
 * happens once, in the constructor: each entry is parsed on its own, a bad one is dropped by
 * catching its JsonTypeError, and the whole original text is then copied to a backup key.
 * Recording folds a result into the bests of its exercise and the totals of its course, signals
 * the change and rewrites the full text. The free functions at the top turn JSON numbers into
 * bounded values, so the parsed structures hold no negative counts or non-finite speeds.
 */
#include "progress_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/core/log.h"
#include "src/core/preferences.h"

namespace tavora::typing {
namespace {

// A member read leniently: missing counts as 0; any number is taken; anything else throws.
double number(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end())
        return 0;
    if (!it->is_number())
        throw JsonTypeError(std::string("not a number: ") + name);
    const double value = it->get<double>();
    return std::isfinite(value) ? value : 0;
}

// Truncated to a whole count, never negative.
qint64 count(double value)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0))
        return 0;
    // About 2.1e15: below 2^53, so a double holds it exactly, and far inside qint64, so the cast
    // below cannot overflow even for infinity.
    constexpr double kMax = static_cast<double>(std::numeric_limits<qint32>::max()) * 1e6;
    return static_cast<qint64>(std::min(value, kMax));
}

qint64 wholeCount(const Json& value)
{
    if (!value.is_number())
        throw JsonTypeError("not a number");
    return count(value.get<double>());
}

double oneDecimal(double value)
{
    // The detour through decimal text gives the double nearest to the one-decimal number, which
    // also keeps the saved JSON short: 20.04 becomes "20.0" and then 20.0.
    return QString::number(value, 'f', 1).toDouble();
}

// Returns a reference into the object or to the caller's empty value, so both must outlive its
// use.
const Json& objectMember(const Json& object, const char* name, const Json& empty)
{
    const auto it = object.find(name);
    if (it == object.end())
        return empty;
    if (!it->is_object())
        throw JsonTypeError(std::string("not an object: ") + name);
    return *it;
}

// One count that is not a number throws out of the loop, so the caller loses the whole course
// entry rather than a single key.
OrderedMap<QString, qint64> keyCounts(const Json& object)
{
    OrderedMap<QString, qint64> out;
    for (const auto& [key, value] : object.items())
        out.insert(QString::fromStdString(key), wholeCount(value));
    return out;
}

Json keyCountsJson(const OrderedMap<QString, qint64>& counts)
{
    Json out = Json::object();
    for (const auto& [key, value] : counts)
        out[key.toStdString()] = value;
    return out;
}

} // namespace

Json ExerciseProgress::toJson() const
{
    Json out = Json::object();
    out["s"] = stars;
    out["w"] = bestWpm;
    out["a"] = bestAccuracy;
    out["n"] = attempts;
    return out;
}

ExerciseProgress ExerciseProgress::fromJson(const Json& json)
{
    if (!json.is_object())
        throw JsonTypeError("exercise progress is not an object");
    ExerciseProgress out;
    // Limited before the narrowing cast: a stored 9 gives 5 stars, 2.7 gives 2 and -1 gives 0.
    out.stars = static_cast<int>(std::min<qint64>(count(number(json, "s")), 5));
    out.bestWpm = std::max(0.0, number(json, "w"));
    out.bestAccuracy = std::clamp(number(json, "a"), 0.0, 1.0);
    out.attempts = static_cast<int>(
        std::min<qint64>(count(number(json, "n")), std::numeric_limits<int>::max()));
    return out;
}

void AggregateStats::addResult(const ExerciseResult& result)
{
    for (const auto& [key, stat] : result.keyStats) {
        if (qint64* presses = keyPresses.find(key))
            *presses += stat.presses;
        else
            keyPresses.insert(key, stat.presses);
        // Keys without a miss get no entry here; errorRate() reads a missing entry as 0 errors.
        if (stat.misses > 0) {
            if (qint64* errors = keyErrors.find(key))
                *errors += stat.misses;
            else
                keyErrors.insert(key, stat.misses);
        }
    }
    totalChars += result.correctChars;
    totalErrors += result.errors;
    totalMillis += std::max<qint64>(0, result.elapsed.count());
    ++exercisesCompleted;
    // A negative or non-finite speed still takes a place in the history, as 0, so each completed
    // exercise adds one value.
    wpmHistory.append(oneDecimal(std::isfinite(result.wpm) ? std::max(0.0, result.wpm) : 0.0));
    while (wpmHistory.size() > kHistoryLength)
        wpmHistory.removeFirst();
}

qint64 AggregateStats::totalPresses() const
{
    qint64 sum = 0;
    for (const auto& [key, presses] : keyPresses)
        sum += presses;
    return sum;
}

double AggregateStats::overallAccuracy() const
{
    const qint64 presses = totalPresses();
    // Guards the division below. With 14 presses and 1 error the result is 13/14, about 0.93; with
    // 2 presses and 5 errors it would be -1.5 and is clamped to 0.
    if (presses <= 0)
        return 0;
    // Stored totals are read apart, so the errors may exceed the presses.
    return std::clamp(static_cast<double>(presses - totalErrors) / presses, 0.0, 1.0);
}

// Looks only at the kept history, so a record disappears once 60 newer results have pushed it out.
// The lasting best of an exercise is in ExerciseProgress.
double AggregateStats::bestWpm() const
{
    if (wpmHistory.isEmpty())
        return 0;
    return *std::max_element(wpmHistory.begin(), wpmHistory.end());
}

double AggregateStats::avgWpm() const
{
    if (wpmHistory.isEmpty())
        return 0;
    double sum = 0;
    for (double wpm : wpmHistory)
        sum += wpm;
    return sum / wpmHistory.size();
}

std::optional<double> AggregateStats::errorRate(const QString& key) const
{
    const qint64 presses = keyPresses.value(key, 0);
    // A key never pressed has no rate, which differs from a rate of 0 for a key pressed without a
    // miss.
    if (presses <= 0)
        return std::nullopt;
    return static_cast<double>(keyErrors.value(key, 0)) / presses;
}

Json AggregateStats::toJson() const
{
    Json out = Json::object();
    out["kp"] = keyCountsJson(keyPresses);
    out["ke"] = keyCountsJson(keyErrors);
    out["tc"] = totalChars;
    out["te"] = totalErrors;
    out["tm"] = totalMillis;
    out["ec"] = exercisesCompleted;
    Json history = Json::array();
    for (double wpm : wpmHistory)
        history.push_back(wpm);
    out["wh"] = std::move(history);
    return out;
}

AggregateStats AggregateStats::fromJson(const Json& json)
{
    if (!json.is_object())
        throw JsonTypeError("course statistics are not an object");
    // A named object, because objectMember() may return a reference to it.
    const Json empty = Json::object();
    AggregateStats out;
    out.keyPresses = keyCounts(objectMember(json, "kp", empty));
    out.keyErrors = keyCounts(objectMember(json, "ke", empty));
    out.totalChars = count(number(json, "tc"));
    out.totalErrors = count(number(json, "te"));
    out.totalMillis = count(number(json, "tm"));
    out.exercisesCompleted = count(number(json, "ec"));
    if (const auto it = json.find("wh"); it != json.end()) {
        if (!it->is_array())
            throw JsonTypeError("history is not an array");
        for (const Json& value : *it) {
            // One bad value rejects the whole course, including totals already read into the local
            // object.
            if (!value.is_number())
                throw JsonTypeError("history value is not a number");
            const double wpm = value.get<double>();
            out.wpmHistory.append(std::isfinite(wpm) ? std::max(0.0, wpm) : 0.0);
        }
        while (out.wpmHistory.size() > kHistoryLength)
            out.wpmHistory.removeFirst();
    }
    return out;
}

ProgressStore::ProgressStore(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences)
{
    load();
}

ProgressStore::~ProgressStore() = default;

void ProgressStore::load()
{
    const std::optional<QString> stored = m_preferences.getString(QLatin1String(kKey));
    if (!stored)
        return;
    const std::optional<Json> root = tryParseJson(stored->toUtf8());
    // Nothing can be recovered entry by entry here, so the store starts empty with the text backed
    // up.
    if (!root || !root->is_object()) {
        keepBackup(*stored);
        return;
    }
    bool skipped = false;
    // Both sections share the skipped flag. The entry is parsed completely before it is inserted,
    // so a throw leaves nothing half-read in the maps.
    const auto readSection = [&](const char* name, auto&& readEntry) {
        const auto section = root->find(name);
        if (section == root->end())
            return;
        // A section of the wrong kind is passed over as a whole; the other section is still read.
        if (!section->is_object()) {
            skipped = true;
            return;
        }
        for (const auto& [id, value] : section->items()) {
            try {
                readEntry(QString::fromStdString(id), value);
            } catch (const JsonTypeError&) {
                skipped = true;
            }
        }
    };
    readSection("ex", [this](const QString& id, const Json& value) {
        m_exercises.insert(id, ExerciseProgress::fromJson(value));
    });
    readSection("agg", [this](const QString& id, const Json& value) {
        m_aggregates.insert(id, AggregateStats::fromJson(value));
    });
    // Done once, after both sections, while the preference still holds the original text; the next
    // save() replaces it without the skipped entries.
    if (skipped)
        keepBackup(*stored);
}

void ProgressStore::keepBackup(const QString& text)
{
    // Never over an earlier backup of other text: it may hold the only copy of older entries.
    for (int slot = 1; slot <= kBackupSlots; ++slot) {
        const QString key =
            slot == 1 ? QLatin1String(kBackupKey)
                      : QLatin1String(kBackupKey) + QLatin1Char('_') + QString::number(slot);
        const std::optional<QString> existing = m_preferences.getString(key);
        // Slot 1 uses the plain backup key, later ones add "_2" to "_9". The search moves on while
        // a slot holds different text, and the last slot is taken whatever it holds.
        if (existing && *existing != text && slot < kBackupSlots)
            continue;
        // Text already kept in this slot is not written again, so loading the same unreadable text
        // twice uses one slot.
        if (!existing || *existing != text)
            m_preferences.setString(key, text);
        m_backupKey = key;
        logLine(LogKind::Warning,
                QStringLiteral("typing progress: unreadable entries skipped, the stored text is "
                               "kept under %1")
                    .arg(key));
        return;
    }
}

bool ProgressStore::record(const QString& courseId, const QString& exerciseId,
                           const ExerciseResult& result)
{
    ExerciseProgress progress = m_exercises.value(exerciseId);
    ++progress.attempts;
    // At least one star, since isExerciseDone() takes 0 stars to mean never finished.
    const int stars = std::clamp(result.stars, 1, 5);
    if (stars > progress.stars)
        progress.stars = stars;
    // Each best is compared separately, so the stored speed and accuracy may come from different
    // attempts.
    if (std::isfinite(result.wpm) && result.wpm > progress.bestWpm)
        progress.bestWpm = result.wpm;
    if (std::isfinite(result.accuracy) && result.accuracy > progress.bestAccuracy)
        progress.bestAccuracy = std::min(result.accuracy, 1.0);
    m_exercises.insert(exerciseId, progress);
    aggregateFor(courseId).addResult(result);
    // Sent after both maps are updated but before the write: a slot reading this store sees the
    // new result, while the preference still has the old text.
    emit changed();
    return save();
}

// Asking for an unknown course adds an empty entry, which the next save writes out too.
AggregateStats& ProgressStore::aggregateFor(const QString& courseId)
{
    if (AggregateStats* found = m_aggregates.find(courseId))
        return *found;
    m_aggregates.insert(courseId, AggregateStats{});
    return *m_aggregates.find(courseId);
}

int ProgressStore::starsForExercise(const QString& id) const
{
    const ExerciseProgress* found = m_exercises.find(id);
    return found ? found->stars : 0;
}

int ProgressStore::starsForExercises(const QStringList& ids) const
{
    int sum = 0;
    for (const QString& id : ids)
        sum += starsForExercise(id);
    return sum;
}

// Removes only the main text; backup texts stay in the preferences.
bool ProgressStore::resetAll()
{
    m_exercises.clear();
    m_aggregates.clear();
    emit changed();
    return m_preferences.remove(QLatin1String(kKey));
}

// Both sections are written even when empty, so an empty store gives an object with "ex" and
// "agg".
std::string ProgressStore::encode() const
{
    Json root = Json::object();
    Json exercises = Json::object();
    for (const auto& [id, progress] : m_exercises)
        exercises[id.toStdString()] = progress.toJson();
    Json aggregates = Json::object();
    for (const auto& [id, stats] : m_aggregates)
        aggregates[id.toStdString()] = stats.toJson();
    root["ex"] = std::move(exercises);
    root["agg"] = std::move(aggregates);
    return dumpJson(root);
}

bool ProgressStore::save()
{
    return m_preferences.setString(QLatin1String(kKey), QString::fromStdString(encode()));
}

} // namespace tavora::typing
