#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "game_flow.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace tavora {
class AppLocalizations;
}

namespace tavora::quiz {

// The live quiz on one device: the phase views over a GameFlow. The body is built again only
// when what it shows changes; the header's countdown is updated in place.
class GamePage : public QWidget {
    Q_OBJECT
public:
    GamePage(MultiplayerService& service, Clock& clock, GameSession session, GamePlayer me,
             bool isHost, int totalQuestions, QWidget* parent = nullptr);

    GameFlow& flow() { return *m_flow; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QString bodyKey() const;
    void rebuildBody();
    QWidget* waitingView();
    QWidget* questionView();
    QWidget* answerInput();
    QWidget* hostLiveView();
    QWidget* resultView();
    QWidget* selfGradeCard();
    QWidget* answerList();
    QWidget* choiceBars();
    QWidget* rankingView();
    QWidget* closedView();
    QWidget* hostButton(const QString& label, std::function<QCoro::Task<>()> action);
    QWidget* doneButton();
    void askToLeave();
    bool isDark() const;

    GameFlow* m_flow;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_body = nullptr;
    QString m_bodyKey;
    QPointer<QLabel> m_timer;
    QPointer<QProgressBar> m_progress;
    QPointer<QLabel> m_progressText;
    QPointer<QLineEdit> m_answerEdit;
    bool m_styledDark = false;
    std::shared_ptr<const AppLocalizations> m_texts;
};

} // namespace tavora::quiz
