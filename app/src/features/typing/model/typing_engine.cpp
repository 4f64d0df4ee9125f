/*
 * Scores one exercise as it is typed: the text of a keystroke is matched against the segment at
 * m_index, while m_pending holds the part of that segment already typed. handleChar() drives this,
 * counts presses and misses under the expected character and starts the clock. The start, pause
 * and finish stamps feed elapsed(), from which the speed, the remaining time and the progress of a
 * timed run are derived. The ticker is a chain of one-shot timers, renewed by tick() until the run
 * is finished, paused, restarted or disposed of.
 */
#include "typing_engine.h"

#include <algorithm>
#include <cmath>

namespace tavora::typing {

using std::chrono::milliseconds;

TypingEngine::TypingEngine(Exercise exercise, int targetWpm, std::optional<milliseconds> timeLimit,
                           Clock& clock, QObject* parent)
    : QObject(parent), m_exercise(std::move(exercise)), m_targetWpm(targetWpm),
      m_timeLimit(timeLimit), m_clock(clock)
{
    m_segments = m_exercise.segments ? *m_exercise.segments : charSegments(m_exercise.text);
    // A segment that accepts nothing could never be completed: it takes its display text.
    for (TypeSegment& segment : m_segments)
        if (segment.accepts.isEmpty() || segment.accepts.first().isEmpty())
            segment.accepts =
                QStringList{segment.display.isEmpty() ? QStringLiteral(" ") : segment.display};
    // Runs parallel to m_segments, index for index; restart() refills it without resizing, so the
    // two stay the same length.
    m_missed = QList<bool>(m_segments.size(), false);
    for (const TypeSegment& segment : std::as_const(m_segments))
        m_totalInputChars += static_cast<int>(segment.accepts.first().size());
    m_pending.reserve(8);
}

TypingEngine::~TypingEngine()
{
    stopTicker();
}

const QString* TypingEngine::activeInput() const
{
    if (m_index >= m_segments.size())
        return nullptr;
    // With "shi" and "si" accepted, both an empty m_pending and "s" select "shi", so after "s" the
    // expected character is "h" even though "i" would be taken too.
    const QStringList& accepts = m_segments[m_index].accepts;
    for (const QString& input : accepts)
        if (input.startsWith(m_pending))
            return &input;
    return &accepts.first();
}

std::optional<QChar> TypingEngine::expectedChar() const
{
    const QString* input = activeInput();
    if (!input || m_pending.size() >= input->size())
        return std::nullopt;
    return input->at(m_pending.size());
}

bool TypingEngine::handleChar(const QString& text)
{
    if (isFinished())
        return false;
    const std::optional<QChar> expected = expectedChar();
    if (!expected || text.isEmpty())
        return false;
    // Resuming comes before the press is scored, so the time away is already out of elapsed() if
    // this key ends the exercise.
    if (m_pausedAt)
        resume();
    if (!m_startedAt) {
        m_startedAt = m_clock.now();
        startTicker();
    }
    // Counted before the match is known and under the expected character, so a key's misses can
    // never exceed its presses.
    ++m_presses;
    if (int* count = m_keyPresses.find(*expected))
        ++*count;
    else
        m_keyPresses.insert(*expected, 1);

    // All accepted inputs are tried, not just the hinted one. With "s" pending and "i" typed,
    // typed is 2: "shi" fails because its rest "hi" does not start with "i", while "si" matches
    // and has length 2, which completes the segment.
    const qsizetype typed = m_pending.size() + text.size();
    const QStringList& accepts = m_segments[m_index].accepts;
    bool accepted = false;
    bool complete = false;
    for (const QString& input : accepts) {
        if (input.size() < typed || !input.startsWith(m_pending) ||
            !QStringView(input).mid(m_pending.size()).startsWith(text))
            continue;
        accepted = true;
        // A full match beats a longer one that is still open: "n" closes its segment even where
        // "nn" is accepted as well.
        if (input.size() == typed) {
            complete = true;
            break;
        }
    }
    if (accepted) {
        ++m_correctChars;
        if (complete) {
            ++m_index;
            m_pending.clear();
            if (m_index >= m_segments.size())
                finish();
        } else {
            m_pending.append(text);
        }
        emit changed();
        return true;
    }
    // m_index and m_pending stay as they are, so the learner goes on from the same character.
    ++m_errors;
    m_missed[m_index] = true;
    if (int* count = m_keyMisses.find(*expected))
        ++*count;
    else
        m_keyMisses.insert(*expected, 1);
    emit changed();
    return false;
}

milliseconds TypingEngine::elapsed() const
{
    if (!m_startedAt)
        return milliseconds(0);
    // The finish stamp outranks the pause stamp, and both freeze the time; the live clock counts
    // only while neither is set.
    const Timestamp end = m_finishedAt ? *m_finishedAt : m_pausedAt ? *m_pausedAt : m_clock.now();
    const std::int64_t micros =
        end.microsecondsSinceEpoch() - m_startedAt->microsecondsSinceEpoch();
    // A wall clock set back during the exercise must not make the time negative.
    return milliseconds(std::max<std::int64_t>(0, micros / 1000));
}

milliseconds TypingEngine::remaining() const
{
    if (!m_timeLimit)
        return milliseconds(0);
    return std::max(milliseconds(0), *m_timeLimit - elapsed());
}

double TypingEngine::wpm() const
{
    // Five characters make a word: 4 characters in 3 s are 0.8 words in 0.05 minutes, so 16.
    const double minutes = static_cast<double>(elapsed().count()) / 60000.0;
    if (!(minutes > 0) || m_correctChars <= 0)
        return 0;
    return m_correctChars / 5.0 / minutes;
}

double TypingEngine::accuracy() const
{
    if (m_presses <= 0)
        return 1;
    return std::clamp(static_cast<double>(m_presses - m_errors) / m_presses, 0.0, 1.0);
}

double TypingEngine::progress() const
{
    // A timed exercise progresses with the clock, any other with its completed segments.
    if (m_timeLimit && m_timeLimit->count() > 0)
        return std::clamp(static_cast<double>(elapsed().count()) / m_timeLimit->count(), 0.0, 1.0);
    if (m_segments.isEmpty())
        return 1;
    return static_cast<double>(m_index) / m_segments.size();
}

int TypingEngine::starsFor(double accuracy, double wpm, int targetWpm)
{
    // NaN would fail every comparison below, but an infinite speed would pass them, so both are
    // settled here with one star.
    if (!std::isfinite(accuracy) || !std::isfinite(wpm))
        return 1;
    const double target = std::max(0, targetWpm);
    if (accuracy >= 0.99 && wpm >= 1.25 * target)
        return 5;
    if (accuracy >= 0.97 && wpm >= target)
        return 4;
    if (accuracy >= 0.95)
        return 3;
    if (accuracy >= 0.90)
        return 2;
    return 1;
}

QList<KeyMiss> TypingEngine::problemKeys() const
{
    // The map yields keys in first-missed order, and the stable sort keeps that order between
    // equal counts.
    QList<std::pair<QChar, int>> misses(m_keyMisses.begin(), m_keyMisses.end());
    std::stable_sort(misses.begin(), misses.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QList<KeyMiss> out;
    for (const auto& [key, count] : misses) {
        if (out.size() == 5)
            break;
        out.append({key == QLatin1Char(' ') ? QStringLiteral("␣") : QString(key), count});
    }
    return out;
}

ExerciseResult TypingEngine::buildResult() const
{
    ExerciseResult result;
    result.wpm = wpm();
    result.accuracy = accuracy();
    result.elapsed = elapsed();
    result.totalInputChars = m_totalInputChars;
    result.correctChars = m_correctChars;
    result.errors = m_errors;
    result.stars = starsFor(result.accuracy, result.wpm, m_targetWpm);
    result.problemKeys = problemKeys();
    result.keyStats.reserve(m_keyPresses.size());
    for (const auto& [key, presses] : m_keyPresses)
        result.keyStats.insert(QString(key), KeyStat{presses, m_keyMisses.value(key, 0)});
    result.timedOut = m_timeLimit.has_value() && m_index < m_segments.size();
    return result;
}

CharStatus TypingEngine::statusAt(int segment) const
{
    if (segment < m_index)
        return m_missed.value(segment) ? CharStatus::corrected : CharStatus::correct;
    if (segment == m_index && !isFinished())
        return CharStatus::current;
    return CharStatus::pending;
}

void TypingEngine::restart()
{
    stopTicker();
    m_index = 0;
    m_pending.clear();
    m_missed.fill(false);
    m_keyMisses.clear();
    m_keyPresses.clear();
    m_presses = 0;
    m_errors = 0;
    m_correctChars = 0;
    m_startedAt.reset();
    m_finishedAt.reset();
    m_pausedAt.reset();
    emit changed();
}

void TypingEngine::pause()
{
    if (!m_startedAt || m_finishedAt || m_pausedAt)
        return;
    m_pausedAt = m_clock.now();
    stopTicker();
    emit changed();
}

void TypingEngine::resume()
{
    if (!m_pausedAt)
        return;
    // Moving the start forward removes the pause: started at 10 s, paused at 14 s and resumed at
    // 20 s, the start becomes 16 s and elapsed() goes on from 4 s.
    const std::int64_t away =
        std::max<std::int64_t>(0, m_clock.now().microsecondsSinceEpoch() -
                                      m_pausedAt->microsecondsSinceEpoch());
    m_startedAt = m_startedAt->addMicroseconds(away);
    m_pausedAt.reset();
    startTicker();
    emit changed();
}

void TypingEngine::dispose()
{
    stopTicker();
    disconnect(this, &TypingEngine::changed, nullptr, nullptr);
}

void TypingEngine::startTicker()
{
    stopTicker();
    // The id is dropped before tick() runs, because the timer has already fired and startTicker()
    // would otherwise cancel it.
    m_ticker = m_clock.schedule(kTick, this, [this] {
        m_ticker.reset();
        tick();
    });
}

void TypingEngine::stopTicker()
{
    if (m_ticker) {
        m_clock.cancel(*m_ticker);
        m_ticker.reset();
    }
}

void TypingEngine::tick()
{
    if (isFinished())
        return;
    // Finishing comes before the signal, so listeners of changed() already see the final state.
    if (m_timeLimit && elapsed() >= *m_timeLimit)
        finish();
    else
        startTicker();
    emit changed();
}

void TypingEngine::finish()
{
    if (!m_finishedAt)
        m_finishedAt = m_clock.now();
    stopTicker();
}

} // namespace tavora::typing
