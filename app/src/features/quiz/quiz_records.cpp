/*
 * Turns JSON rows of the quiz tables into session, player, question and answer values, and maps
 * the two enums to their column texts. Each fromMap first insists on an object, then reads column
 * by column: the required helpers throw when a column has no value, while the other reads fall
 * back to a default or stay unset. A record is returned only after its last column was read, so a
 * bad row never yields a half-filled one.
 */
#include "quiz_records.h"

namespace tavora::quiz {
namespace {

QString keyText(std::string_view key)
{
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

QString requiredText(const Json& row, std::string_view key)
{
    const auto text = optString(row, key);
    if (!text)
        throw JsonTypeError(
            QStringLiteral("quiz row without text \"%1\"").arg(keyText(key)).toStdString());
    return *text;
}

int requiredInt(const Json& row, std::string_view key)
{
    const auto value = optInt(row, key);
    if (!value)
        throw JsonTypeError(
            QStringLiteral("quiz row without integer \"%1\"").arg(keyText(key)).toStdString());
    return int(*value);
}

// Strict parsing throws on text that is no time; toLocal changes how the moment is shown, not the
// moment itself.
Timestamp requiredTime(const Json& row, std::string_view key)
{
    return Timestamp::parseStrict(requiredText(row, key)).toLocal();
}

// Only an absent value gives none. Text that is present but does not parse still throws.
std::optional<Timestamp> optionalTime(const Json& row, std::string_view key)
{
    const auto text = optString(row, key);
    if (!text)
        return std::nullopt;
    return Timestamp::parseStrict(*text).toLocal();
}

void requireObject(const Json& row)
{
    if (!row.is_object())
        throw JsonTypeError("a quiz row must be an object");
}

} // namespace

QString gameStatusName(GameStatus status)
{
    switch (status) {
    case GameStatus::lobby:
        return QStringLiteral("lobby");
    case GameStatus::question:
        return QStringLiteral("question");
    case GameStatus::result:
        return QStringLiteral("result");
    case GameStatus::leaderboard:
        return QStringLiteral("leaderboard");
    case GameStatus::ended:
        return QStringLiteral("ended");
    }
    // The switch has no default, so a compiler can warn when a new status lacks a name. This line
    // serves values outside the enumerators.
    return QStringLiteral("lobby");
}

CorrectionMode correctionModeFromString(const std::optional<QString>& text)
{
    // The comparison is case-sensitive: "MANUAL" gives automatic.
    return text && *text == QLatin1String("manual") ? CorrectionMode::manual
                                                    : CorrectionMode::automatic;
}

QString correctionModeName(CorrectionMode mode)
{
    return mode == CorrectionMode::manual ? QStringLiteral("manual") : QStringLiteral("automatic");
}

GameSession GameSession::fromMap(const Json& row)
{
    requireObject(row);
    GameSession s;
    s.id = requiredText(row, "id");
    s.hostId = requiredText(row, "host_id");
    s.deckId = requiredText(row, "deck_id");
    const QString status = optString(row, "status").value_or(QString());
    // Lobby is left out because it is already the member's initial value, and an unknown text such
    // as "dancing" leaves it there. A new status has to be added to this list as well as to
    // gameStatusName, or its rows read as lobby.
    for (GameStatus each : {GameStatus::question, GameStatus::result, GameStatus::leaderboard,
                            GameStatus::ended})
        if (status == gameStatusName(each))
            s.status = each;
    // The fallbacks here and below repeat the member defaults in the struct, -1 and 45 among them,
    // so change both together.
    s.currentQuestionIndex = int(optInt(row, "current_question_index").value_or(-1));
    s.questionStartedAt = optionalTime(row, "question_started_at");
    s.timerSeconds = int(optInt(row, "timer_seconds").value_or(45));
    s.hostPlays = optBool(row, "host_plays").value_or(false);
    s.correctionMode = correctionModeFromString(optString(row, "correction_mode"));
    s.createdAt = requiredTime(row, "created_at");
    return s;
}

GamePlayer GamePlayer::fromMap(const Json& row)
{
    requireObject(row);
    GamePlayer p;
    p.id = requiredText(row, "id");
    p.sessionId = requiredText(row, "session_id");
    p.userId = optString(row, "user_id");
    p.displayName = requiredText(row, "display_name");
    p.totalPoints = int(optInt(row, "total_points").value_or(0));
    p.joinedAt = requiredTime(row, "joined_at");
    p.isHost = optBool(row, "is_host").value_or(false);
    return p;
}

// The ids stay empty and the join time is a fixed zero, so every placeholder is alike whenever it
// is made.
GamePlayer GamePlayer::placeholder()
{
    GamePlayer p;
    p.displayName = QStringLiteral("?");
    p.joinedAt = Timestamp::fromMicrosecondsSinceEpoch(0, true);
    return p;
}

GameQuestion GameQuestion::fromMap(const Json& row)
{
    requireObject(row);
    GameQuestion q;
    q.sessionId = requiredText(row, "session_id");
    q.questionIndex = requiredInt(row, "question_index");
    q.questionText = requiredText(row, "question_text");
    q.answerText = optString(row, "answer_text");
    // A missing list leaves the options unset, while an empty one is stored as set but empty;
    // isMcq is false for both. An entry that is not text, as in ["a",2], makes the whole row
    // throw.
    if (const Json* options = optArray(row, "options")) {
        if (!options->is_array())
            throw JsonTypeError("\"options\" must be a list");
        QStringList list;
        for (const Json& option : *options)
            list.append(toQString(option));
        q.options = list;
    }
    return q;
}

GameAnswer GameAnswer::fromMap(const Json& row)
{
    requireObject(row);
    GameAnswer a;
    a.id = requiredText(row, "id");
    a.sessionId = requiredText(row, "session_id");
    a.playerId = requiredText(row, "player_id");
    a.questionIndex = requiredInt(row, "question_index");
    // An answer without text, points or verdict still reads: it gets an empty text, 0 points and
    // not correct.
    a.answerText = optString(row, "answer_text").value_or(QString());
    a.answeredAt = optionalTime(row, "answered_at");
    a.pointsEarned = int(optInt(row, "points_earned").value_or(0));
    a.isCorrect = optBool(row, "is_correct").value_or(false);
    return a;
}

} // namespace tavora::quiz
