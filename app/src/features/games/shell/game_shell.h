#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "game_context.h"

class QHBoxLayout;
class QLabel;

namespace tavora {
class IconButton;
} // namespace tavora

namespace tavora::games {

class GameAmbientButton;
class GamesBackdrop;

// The frame of every game page: a transparent title bar (back, title, the page's actions,
// the background-sound button and "How to play") over the games backdrop, and the game's
// body centred in a column at most 720 px wide. The first time a game is opened its rules
// sheet shows once after the first frame; the flag is stored before the sheet opens.
class GameShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxBodyWidth = 720;

    GameShell(GameContext context, const QString& title, QWidget* body,
              const QList<QWidget*>& actions, const QString& rulesId, QWidget* parent = nullptr);

    const GameContext& context() const { return m_context; }
    QWidget* body() const { return m_body; }
    QLabel* titleLabel() const { return m_title; }
    // Null for a game without rules.
    IconButton* helpButton() const { return m_help; }
    GameAmbientButton* ambientButton() const { return m_ambient; }
    const QString& rulesId() const { return m_rulesId; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void afterFirstFrame();

    GameContext m_context;
    QString m_rulesId;
    GamesBackdrop* m_backdrop;
    QLabel* m_title;
    QWidget* m_body;
    IconButton* m_help = nullptr;
    GameAmbientButton* m_ambient;
    bool m_started = false;
};

} // namespace tavora::games
