/*
 * Puts a button on a game page that mirrors the shared ambient sound controller and opens a sheet
 * to choose or stop a sound. The sheet does not talk to the button: a tile or Stop calls the
 * controller, whose changed signal makes the button refresh its note. Which track is marked and
 * whether Stop appears are decided while the sheet is built, from the controller's state at that
 * moment.
 */
#include "game_ambient_button.h"

#include "game_sheets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "game_sheets.h"
#include "games_look.h"
#include "src/core/async.h"
#include "src/features/focus/ambient_audio_controller.h"
#include "src/features/focus/ambient_catalogue.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::games {

// The controller is kept by reference and has to outlive the button and a sheet opened from it.
GameAmbientButton::GameAmbientButton(focus::AmbientAudioController& ambient, QWidget* parent)
    : IconButton(QStringLiteral("music_note"), QStringLiteral("Background sound"), parent),
      m_ambient(ambient)
{
    setObjectName(QStringLiteral("backgroundSoundButton"));
    // The connection ends with this button.
    connect(&m_ambient, &focus::AmbientAudioController::changed, this, [this] { refresh(); });
    // A sound that cannot play would otherwise only leave the note as it was.
    connect(
        &m_ambient, &focus::AmbientAudioController::playFailed, this,
        [this](const QString&, const QString& reason) {
            // The signal also reaches a button whose page is not on screen; that one stays quiet.
            if (!isVisible())
                return;
            if (SnackBarHost* snacks = SnackBarHost::of(this))
                snacks->showMessage(SnackBarMessage{
                    .text = focus::AmbientAudioController::failureMessage(reason), .error = true});
        });
    connect(this, &IconButton::clicked, this, [this] {
        // The click handler cannot wait for the sheet, so the coroutine is detached and runs on by
        // itself.
        detach(showBackgroundSoundSheet(this, m_ambient), QStringLiteral("background sound"));
    });
    // A sound may already be playing when the button is made, and no signal would come for that.
    refresh();
}

void GameAmbientButton::refresh()
{
    const AppPalette palette = AppPalette::of(this);
    const bool playing = m_ambient.playing();
    // A filled note while a sound plays, an outlined one otherwise (never a struck-out note:
    // nothing is switched off).
    setOutlined(!playing);
    setColor(playing ? palette.accent : palette.textSecondary);
}

// Builds the sheet's content, opens it and suspends until the sheet gives its result. Without a
// context it ends at once.
QCoro::Task<> showBackgroundSoundSheet(QWidget* context, focus::AmbientAudioController& ambient)
{
    if (!context)
        co_return;
    const AppPalette palette = AppPalette::of(context);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 0, 20, 16);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Background sound"));
    gameslook::style(title, gameslook::Sheet::title, palette);
    head->addWidget(title, 1);
    auto* sheet = new Sheet(context, content);
    sheet->setObjectName(QStringLiteral("backgroundSoundSheet"));
    closeWithPage(sheet, context);
    // Without a current track there is nothing to stop, so the head holds the title alone.
    if (!ambient.currentTrack().isEmpty()) {
        auto* stop = new QPushButton(QStringLiteral("Stop"));
        stop->setObjectName(QStringLiteral("backgroundSoundStop"));
        gameslook::style(stop, gameslook::Sheet::stopButton, palette);
        // The sheet is the context object, so this connection ends with it. It is told it is done
        // before the controller acts, here as in the tiles.
        QObject::connect(stop, &QPushButton::clicked, sheet, [sheet, &ambient] {
            sheet->done(true);
            ambient.stop();
        });
        head->addWidget(stop);
    }
    layout->addLayout(head);
    auto* scroll = new QScrollArea;
    // Lets the grid take the width of the scroll area, so the expanding tiles share it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    gameslook::transparent(scroll);
    auto* grid = new QWidget;
    gameslook::transparent(grid);
    auto* tiles = new QGridLayout(grid);
    tiles->setSpacing(8);
    const QStringList& ids = focus::ambientSoundIds();
    for (int i = 0; i < ids.size(); ++i) {
        // A copy for each turn of the loop, which the click handler below captures by value, so
        // each tile plays its own track.
        const QString id = ids[i];
        auto* tile = new QToolButton;
        tile->setObjectName(QStringLiteral("track_") + id);
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setText(focus::ambientSoundLabel(id));
        const QPixmap picture(QStringLiteral(":/lib/assets/ambient_sounds/icons/") + id +
                              QStringLiteral(".png"));
        // Records whether the picture was found, since the tile gets an icon in both cases.
        tile->setProperty("picture", !picture.isNull());
        if (!picture.isNull()) {
            tile->setIcon(QIcon(picture));
        } else {
            // The waveform glyph stands in for a missing picture.
            QPixmap glyph(64, 64);
            // A new pixmap has undefined content until it is filled. At 64 px it is twice the size
            // at which the icon is shown.
            glyph.fill(Qt::transparent);
            QPainter painter(&glyph);
            painter.setFont(iconFont(44));
            painter.setPen(id == ambient.currentTrack() ? gameslook::currentTrack()
                                                        : palette.textSecondary);
            painter.drawText(glyph.rect(), Qt::AlignCenter, iconText(u"graphic_eq"));
            // The painter has to release the pixmap before the icon takes it.
            painter.end();
            tile->setIcon(QIcon(glyph));
        }
        tile->setIconSize(QSize(32, 32));
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tile->setMinimumHeight(72);
        gameslook::style(tile,
                         id == ambient.currentTrack() ? gameslook::Sheet::currentTrackTile
                                                      : gameslook::Sheet::trackTile,
                         palette);
        QObject::connect(tile, &QToolButton::clicked, sheet, [sheet, &ambient, id] {
            sheet->done(true);
            ambient.play(id);
        });
        // Four tiles to a row: index 5 goes to row 1, column 1, both counted from 0.
        tiles->addWidget(tile, i / 4, i % 4);
    }
    scroll->setWidget(grid);
    layout->addWidget(scroll, 1);
    sheet->setSnapFractions({0.4, 0.62, 0.9});
    // Starts at the middle one of the three snap heights.
    sheet->setFraction(0.62);
    sheet->open();
    // The result is not used, as the tiles and Stop act on the controller themselves.
    co_await sheet->result();
}

} // namespace tavora::games
