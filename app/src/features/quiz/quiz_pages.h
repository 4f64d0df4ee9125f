#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "quiz_records.h"
#include "src/core/json.h"
#include "src/shared/models/flash_entities.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace tavora {
class Clock;
class WritesInFlight;
} // namespace tavora

namespace tavora::quiz {

class MultiplayerService;

// The display name a user starts with: the metadata's "full_name", else the part of the
// e-mail address before its first at sign, else empty.
QString defaultDisplayName(const Json& metadata, const QString& email);
// Keeps the letters A to Z (in either case, upper-cased) and digits, at most six.
QString normaliseCode(const QString& typed);
// The questions of a set's cards, in order; reversed asks the answer and expects the question.
// `shuffle` puts each question's choices in the order they are shown (the card's list has the
// answer first); none keeps that order.
QList<QuestionDraft> questionsOf(const QList<FlashCard>& cards, bool reversed,
                                 const std::function<void(QStringList&)>& shuffle = {});
// The join link: the site's address, "/join/" and the code.
QString joinLink(const QUrl& site, const QString& code);

struct QuizServices {
    MultiplayerService& service;
    Clock& clock;
    // Counts the game's closing at quit; none in tests that do not need it.
    WritesInFlight* writes = nullptr;
};

// Joining a game by its code and a display name; a join puts the game page in its place.
class PlayerJoinPage : public QWidget {
    Q_OBJECT
public:
    PlayerJoinPage(QuizServices services, std::optional<QString> initialCode, QString initialName,
                   std::function<void()> onBack, QWidget* parent = nullptr);

    // Validates and joins; the error shows on the page.
    void join();
    QString errorText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> joinTask(QString code, QString name);
    void setJoining(bool joining);

    QuizServices m_services;
    std::function<void()> m_onBack;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QLabel* m_codeError;
    QLabel* m_nameError;
    QLabel* m_error;
    QPushButton* m_joinButton;
    bool m_joining = false;
};

struct LobbySet {
    QString id;
    QString name;
    QList<FlashCard> cards;
};

// The host's lobby over one set: makes the session at once, shows its code and link, its
// settings and the players as they join; "Start game" puts the game page in its place.
// Closed before the start, it deletes the session.
class HostLobbyPage : public QWidget {
    Q_OBJECT
public:
    HostLobbyPage(QuizServices services, LobbySet set, int defaultSeconds, QString hostName,
                  QUrl site, std::function<void()> onBack, QWidget* parent = nullptr);
    ~HostLobbyPage() override;

    const std::optional<GameSession>& session() const { return m_session; }
    int nonHostPlayerCount() const;
    // The slider's label: "45s per question".
    static QString secondsText(int seconds);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> createSession();
    QCoro::Task<> startGame();
    void subscribe();
    void rebuild();
    void copyLink();
    void setMode(CorrectionMode mode);

    QuizServices m_services;
    LobbySet m_set;
    QString m_hostName;
    QUrl m_site;
    std::function<void()> m_onBack;
    std::optional<GameSession> m_session;
    QList<GamePlayer> m_players;
    bool m_hostPlays = false;
    int m_seconds = 45;
    CorrectionMode m_mode = CorrectionMode::automatic;
    bool m_reversed = false;
    bool m_loading = false;
    bool m_starting = false;
    bool m_started = false;
    QString m_error;
    // Built once; updated in place so that a drag of the slider survives updates.
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorViewText = nullptr;
    QWidget* m_lobbyView = nullptr;
    QLabel* m_codeLabel = nullptr;
    QLabel* m_linkLabel = nullptr;
    QLabel* m_secondsLabel = nullptr;
    QSlider* m_slider = nullptr;
    QCheckBox* m_hostPlaysBox = nullptr;
    QCheckBox* m_reversedBox = nullptr;
    QPushButton* m_automaticChip = nullptr;
    QPushButton* m_manualChip = nullptr;
    QLabel* m_playerBadge = nullptr;
    QVBoxLayout* m_playerList = nullptr;
    QLabel* m_lobbyError = nullptr;
    QPushButton* m_startButton = nullptr;
};

} // namespace tavora::quiz
