#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/core/json.h"
#include "src/core/timestamp.h"

namespace tavora::quiz {

enum class GameStatus { lobby, question, result, leaderboard, ended };
enum class CorrectionMode { automatic, manual };

QString gameStatusName(GameStatus status);
// "manual" is manual; anything else, null included, automatic.
CorrectionMode correctionModeFromString(const std::optional<QString>& text);
QString correctionModeName(CorrectionMode mode);

// Rows of the quiz tables. fromMap throws JsonTypeError for a missing required column or a
// value of the wrong type, and TimeFormatError for a time that does not parse.
struct GameSession {
    QString id; // the join code
    QString hostId;
    QString deckId;
    GameStatus status = GameStatus::lobby;
    int currentQuestionIndex = -1;
    std::optional<Timestamp> questionStartedAt;
    int timerSeconds = 45;
    bool hostPlays = false;
    CorrectionMode correctionMode = CorrectionMode::automatic;
    Timestamp createdAt;

    static GameSession fromMap(const Json& row);
};

struct GamePlayer {
    QString id;
    QString sessionId;
    std::optional<QString> userId;
    QString displayName;
    int totalPoints = 0;
    Timestamp joinedAt;
    bool isHost = false;

    static GamePlayer fromMap(const Json& row);
    // For answers whose player is not (yet) in the list.
    static GamePlayer placeholder();
};

struct GameQuestion {
    QString sessionId;
    int questionIndex = 0;
    QString questionText;
    // None until the question's result is shown.
    std::optional<QString> answerText;
    std::optional<QStringList> options;

    bool isMcq() const { return options && !options->isEmpty(); }
    static GameQuestion fromMap(const Json& row);
};

struct GameAnswer {
    QString id;
    QString sessionId;
    QString playerId;
    int questionIndex = 0;
    QString answerText;
    std::optional<Timestamp> answeredAt;
    int pointsEarned = 0;
    bool isCorrect = false;

    static GameAnswer fromMap(const Json& row);
};

// A question as the host writes it at the start.
struct QuestionDraft {
    QString questionText;
    QString answerText;
    std::optional<QStringList> options;
};

} // namespace tavora::quiz
