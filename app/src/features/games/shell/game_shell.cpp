/*
 * Builds the frame around one game's body and decides when its rules sheet opens unasked. The
 * constructor loads the feedback settings, then assembles the bar and the body column; the
 * backdrop stays outside the layouts, so resizing stretches it by hand. The first show queues one
 * check, which asks the play record whether these rules were seen. That check and the help button
 * open the sheet by the same detached call.
 */
#include "game_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "game_ambient_button.h"
#include "game_sheets.h"
#include "games_backdrop.h"
#include "games_look.h"
#include "model/daily_play.h"
#include "model/game_feedback.h"
#include "model/game_rules.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_button.h"

namespace tavora::games {

// The button is built from m_context, not from context, which has been moved from by then. This
// relies on m_context being declared before m_ambient in the class.
GameShell::GameShell(GameContext context, const QString& title, QWidget* body,
                     const QList<QWidget*>& actions, const QString& rulesId, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_rulesId(rulesId),
      m_backdrop(new GamesBackdrop(this)), m_title(new QLabel(title)), m_body(body),
      m_ambient(new GameAmbientButton(m_context.ambient))
{
    setObjectName(QStringLiteral("gameShell"));
    m_context.feedback.load();
    const AppPalette palette = AppPalette::of(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    auto* back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("gameBack"));
    back->setColor(palette.text);
    connect(back, &IconButton::clicked, this, [this] {
        if (m_context.close)
            m_context.close();
    });
    bar->addWidget(back);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("gameTitle"));
    gameslook::style(m_title, gameslook::Sheet::title, palette);
    m_title->setMinimumWidth(0);
    bar->addWidget(m_title, 1);
    for (QWidget* action : actions)
        bar->addWidget(action);
    bar->addWidget(m_ambient);
    if (localizedRules(rulesId)) {
        m_help = new IconButton(QStringLiteral("help_outline"), QStringLiteral("How to play"));
        m_help->setObjectName(QStringLiteral("howToPlayButton"));
        m_help->setColor(palette.text);
        connect(m_help, &IconButton::clicked, this,
                [this] { detach(showHowToPlay(this, m_rulesId), QStringLiteral("rules sheet")); });
        bar->addWidget(m_help);
    }
    layout->addLayout(bar);

    auto* column = new QHBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    if (m_body) {
        m_body->setParent(this);
        m_body->setMaximumWidth(kMaxBodyWidth);
        // Stretches of 1, 100 and 1 give a narrow window almost wholly to the body. Once the body
        // reaches its maximum the side stretches share the rest: of 984 px inside the margins it
        // takes 720, leaving 132 on each side.
        column->addWidget(m_body, 100);
    }
    column->addStretch(1);
    layout->addLayout(column, 1);
    m_backdrop->lower();
}

void GameShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
}

void GameShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The zero timer runs once control is back in the event loop, and having this as its context
    // cancels it if the shell is destroyed first.
    QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
}

void GameShell::afterFirstFrame()
{
    if (!localizedRules(m_rulesId) || m_context.play.hasSeenRules(m_rulesId))
        return;
    // Stored first: the sheet shows once per game, not once per closing.
    m_context.play.markRulesSeen(m_rulesId);
    if (isVisible())
        detach(showHowToPlay(this, m_rulesId), QStringLiteral("rules sheet"));
}

} // namespace tavora::games
