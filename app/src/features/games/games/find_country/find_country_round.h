#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "geo_data.h"

namespace tavora::games {

enum class AnswerMode { Choose, Type };
enum class QuestionKind { Country, Capital };
enum class MapView { Shape, MapName, MapFind };
// How a country is marked on the world map; the page picks the colours.
enum class MapMark { Current, Right, Wrong };

// One round of "Find the Country" without widgets: up to ten countries drawn from a seed,
// one answer per question (an option, a typed text, a map tap or a reveal).
class FindCountryRound {
public:
    enum class Outcome { Ignored, Skipped, Correct, Wrong };

    // `dailySeed` seeds the answer options, in practice rounds too.
    FindCountryRound(const GeoData& data, int dailySeed);

    // Starts a round on the seed (the daily seed or a practice seed).
    void setup(std::int64_t seed);

    AnswerMode mode() const { return m_mode; }
    QuestionKind kind() const { return m_kind; }
    MapView view() const { return m_view; }
    void setMode(AnswerMode mode) { m_mode = mode; }
    // The caller starts a new round after changing either of these.
    void setKind(QuestionKind kind) { m_kind = kind; }
    void setView(MapView view) { m_view = view; }

    int total() const { return static_cast<int>(m_countries.size()); }
    int questionIndex() const { return m_index; }
    int score() const { return m_score; }
    bool finished() const { return m_finished; }
    bool answered() const { return m_answered; }
    bool lastCorrect() const { return m_lastCorrect; }
    const QString& answerText() const { return m_answerText; }
    const GeoCountry* current() const;
    const GeoCountry* tappedCountry() const { return m_tapped; }
    bool isCapitalQuestion() const
    {
        return m_kind == QuestionKind::Capital && m_view != MapView::MapFind;
    }
    QString currentDisplay() const;
    QString expectedAnswer() const;
    QString questionLabel() const;

    // The open question's options: the right one and up to three others, in a fixed order.
    QStringList choices() const;
    QHash<QString, MapMark> mapMarks() const;

    Outcome submit(const QString& text);
    void reveal();
    Outcome mapTap(const GeoCountry* hit);
    // Moves on; answers true when that finished the round.
    bool next();

private:
    const GeoData& m_data;
    int m_dailySeed;
    AnswerMode m_mode = AnswerMode::Choose;
    QuestionKind m_kind = QuestionKind::Country;
    MapView m_view = MapView::Shape;
    std::vector<const GeoCountry*> m_countries;
    int m_index = 0;
    int m_score = 0;
    bool m_finished = false;
    bool m_answered = false;
    bool m_lastCorrect = false;
    QString m_answerText;
    const GeoCountry* m_tapped = nullptr;
};

} // namespace tavora::games
