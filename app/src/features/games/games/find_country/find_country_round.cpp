/*
 * Runs a round of country questions as a small state machine over a list that setup() draws once.
 * submit(), reveal() and mapTap() each close the open question, next() opens the following one,
 * and once the index reaches the total the round is finished and ignores further answers. The
 * countries depend on the seed given to setup(), the options on the constructor's seed and the
 * question index, so both can be repeated exactly. Countries are held as pointers into the GeoData
 * passed in, which must outlive the round.
 */
#include "find_country_round.h"

#include "country_answers.h"
#include "src/features/games/model/seeded_random.h"

namespace tavora::games {

FindCountryRound::FindCountryRound(const GeoData& data, int dailySeed)
    : m_data(data), m_dailySeed(dailySeed)
{
}

void FindCountryRound::setup(std::int64_t seed)
{
    // The names arrive sorted, so the order of the map file has no influence on which countries a
    // seed draws.
    QStringList candidates = m_data.sovereignNames();
    if (isCapitalQuestion())
        candidates.removeIf([](const QString& name) { return !GeoData::capitalOf(name); });
    SeededRandom random(seed);
    const QStringList names = random.pick(candidates, std::min<qsizetype>(10, candidates.size()));
    m_countries.clear();
    for (const QString& name : names)
        if (const GeoCountry* country = m_data.byName(name))
            m_countries.push_back(country);
    m_index = 0;
    m_score = 0;
    // With no candidates the round is over at once, and current() stays null.
    m_finished = m_countries.empty();
    m_answered = false;
    m_lastCorrect = false;
    m_answerText.clear();
    m_tapped = nullptr;
}

const GeoCountry* FindCountryRound::current() const
{
    if (m_index < 0 || m_index >= total())
        return nullptr;
    return m_countries[static_cast<std::size_t>(m_index)];
}

QString FindCountryRound::currentDisplay() const
{
    const GeoCountry* country = current();
    return country ? GeoData::displayName(country->name()) : QString();
}

QString FindCountryRound::expectedAnswer() const
{
    const GeoCountry* country = current();
    if (!country)
        return {};
    // An empty text here is what makes submit() skip the question.
    if (isCapitalQuestion())
        return GeoData::capitalOf(country->name()).value_or(QString());
    return currentDisplay();
}

QString FindCountryRound::questionLabel() const
{
    if (m_view == MapView::MapFind)
        return QStringLiteral("Find ") + currentDisplay() + QStringLiteral(" on the map");
    if (!isCapitalQuestion())
        return QStringLiteral("Which country is highlighted?");
    if (m_view == MapView::MapName)
        return QStringLiteral("Capital of the highlighted country?");
    return QStringLiteral("Capital of ") + currentDisplay();
}

QStringList FindCountryRound::choices() const
{
    const GeoCountry* country = current();
    if (!country)
        return {};
    const bool capital = m_kind == QuestionKind::Capital;
    const QString correct = capital ? GeoData::capitalOf(country->name()).value_or(QString())
                                    : currentDisplay();
    QStringList pool;
    if (capital) {
        pool = m_data.allCapitals();
    } else {
        for (const QString& name : m_data.sovereignNames())
            pool.append(GeoData::displayName(name));
    }
    // Every copy goes, so the right answer cannot turn up twice among the options.
    pool.removeAll(correct);
    // The sum is made in 64 bits and cut to 31, so it neither overflows nor turns negative:
    // 2147483647 + 1 wraps to 0.
    SeededRandom others((static_cast<std::int64_t>(m_dailySeed) + m_index) & 0x7fffffff);
    others.shuffle(pool);
    QStringList options{correct};
    // A short pool simply gives fewer options: three capitals leave two others, three options in
    // all.
    options.append(pool.mid(0, 3));
    SeededRandom order(static_cast<std::int64_t>(m_dailySeed) + 7 * static_cast<std::int64_t>(m_index));
    order.shuffle(options);
    return options;
}

QHash<QString, MapMark> FindCountryRound::mapMarks() const
{
    QHash<QString, MapMark> marks;
    const GeoCountry* country = current();
    if (!country || m_finished)
        return marks;
    if (m_view == MapView::MapName) {
        marks.insert(country->name(), MapMark::Current);
    } else if (m_view == MapView::MapFind && m_answered) {
        marks.insert(country->name(), MapMark::Right);
        // A tap on the sea leaves m_tapped null, so only the right country is marked.
        if (m_tapped && m_tapped != country)
            marks.insert(m_tapped->name(), MapMark::Wrong);
    }
    return marks;
}

FindCountryRound::Outcome FindCountryRound::submit(const QString& text)
{
    if (m_finished || m_answered || !current())
        return Outcome::Ignored;
    const QString expected = expectedAnswer();
    if (expected.isEmpty()) {
        // The skipped question is already left behind here, perhaps finishing the round, so the
        // caller must not call next() for it as well.
        next();
        return Outcome::Skipped;
    }
    const bool correct = isCapitalQuestion() ? matchesCapital(text, current()->name())
                                             : matchesCountry(text, current()->name());
    m_lastCorrect = correct;
    m_answerText = expected;
    m_answered = true;
    if (correct)
        ++m_score;
    return correct ? Outcome::Correct : Outcome::Wrong;
}

void FindCountryRound::reveal()
{
    if (m_finished || m_answered || !current())
        return;
    m_answerText = expectedAnswer();
    m_lastCorrect = false;
    m_answered = true;
}

FindCountryRound::Outcome FindCountryRound::mapTap(const GeoCountry* hit)
{
    if (m_finished || m_answered || !current() || m_view != MapView::MapFind)
        return Outcome::Ignored;
    // A null hit is the sea and counts as a wrong answer.
    const bool correct = hit && hit->name() == current()->name();
    m_tapped = hit;
    m_lastCorrect = correct;
    m_answerText = currentDisplay();
    m_answered = true;
    if (correct)
        ++m_score;
    return correct ? Outcome::Correct : Outcome::Wrong;
}

bool FindCountryRound::next()
{
    if (m_finished)
        return false;
    ++m_index;
    // m_lastCorrect keeps its old value, so it only speaks for the current question while
    // m_answered is set.
    m_answered = false;
    m_answerText.clear();
    m_tapped = nullptr;
    if (m_index >= total()) {
        m_index = total();
        m_finished = true;
        return true;
    }
    return false;
}

} // namespace tavora::games
