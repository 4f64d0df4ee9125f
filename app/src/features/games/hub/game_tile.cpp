/*
 * Builds one card of the games hub from a catalogue entry and the play record. Picture, streak and
 * today's result are all read in the constructor and nothing here listens for later changes, so a
 * new state needs a new tile. The flags and the streak label are kept as members so that callers
 * can ask what was drawn without searching the child widgets.
 */
#include "game_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "model/daily_play.h"
#include "shell/games_look.h"
#include "shell/glass_pill.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::games {

GameTile::GameTile(const GameMeta& game, const DailyPlay& play, std::function<void()> onOpen,
                   QWidget* parent)
    : GlassCard(14, 28, parent), m_id(game.id)
{
    setObjectName(QStringLiteral("gameTile_") + game.id);
    setAccessibleName(game.title);
    setOnTap(std::move(onOpen));
    const AppPalette palette = AppPalette::of(parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    contentLayout()->addLayout(row);

    auto* badge = new QLabel;
    badge->setFixedSize(54, 54);
    badge->setAlignment(Qt::AlignCenter);
    gameslook::tintSquare(badge, game.accent);
    // An empty path and a path that fails to load both give a null pixmap, so both end in the icon
    // branch below.
    const QPixmap picture = game.image.isEmpty() ? QPixmap() : QPixmap(game.image);
    m_picture = !picture.isNull();
    if (m_picture) {
        // The longer side becomes 46, so a 92 x 46 picture is drawn 46 x 23 and stays inside the
        // 54 pixel square.
        badge->setPixmap(picture.scaled(46, 46, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        badge->setFont(iconFont(28));
        badge->setText(iconText(game.icon));
        gameslook::tintSquare(badge, game.accent, true);
    }
    row->addWidget(badge);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* title = new QLabel(game.title);
    title->setTextFormat(Qt::PlainText);
    gameslook::style(title, gameslook::Sheet::tileTitle, palette);
    titleRow->addWidget(title);
    const int streak = play.streak(game.id);
    // At 0 or 1 the label is not created; m_streak then stays null, which streakText() turns into
    // an empty string.
    if (streak > 1) {
        m_streak = new QLabel(QStringLiteral("🔥 %1").arg(streak));
        m_streak->setObjectName(QStringLiteral("tileStreak"));
        gameslook::style(m_streak, gameslook::Sheet::tileTitle, palette);
        titleRow->addWidget(m_streak);
    }
    // The stretch takes the spare width, which keeps the flame right beside the title.
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto* subtitle = new QLabel(game.subtitle);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    gameslook::style(subtitle, gameslook::Sheet::tileSubtitle, palette);
    texts->addWidget(subtitle);
    // Stretch 1 gives the texts the spare width and pushes the pill or play mark to the right
    // edge.
    row->addLayout(texts, 1);

    m_done = play.playedToday(game.id);
    if (m_done) {
        auto* pill = new GlassPill(gameslook::done());
        pill->setObjectName(QStringLiteral("tileDone"));
        auto* check = new QLabel(iconText(u"check"));
        check->setFont(iconFont(16));
        gameslook::style(check, gameslook::Sheet::doneText, palette);
        pill->contentLayout()->addWidget(check);
        auto* done = new QLabel(QStringLiteral("Done"));
        gameslook::style(done, gameslook::Sheet::doneText, palette);
        pill->contentLayout()->addWidget(done);
        row->addWidget(pill);
    } else {
        auto* play = new QLabel(iconText(u"play_circle_filled"));
        play->setObjectName(QStringLiteral("tilePlay"));
        play->setFont(iconFont(34));
        gameslook::tintText(play, game.accent);
        row->addWidget(play);
    }
}

QString GameTile::streakText() const
{
    return m_streak ? m_streak->text() : QString();
}

} // namespace tavora::games
