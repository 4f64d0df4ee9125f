#pragma once

#include <qcoro/qcorotask.h>

#include "src/shared/widgets/icon_button.h"

namespace tavora::focus {
class AmbientAudioController;
} // namespace tavora::focus

namespace tavora::games {

// The title bar's background-sound button: a filled note in the accent colour while a sound
// plays, an outlined one otherwise. It opens the background-sound sheet. The player is the
// engine's one ambient player, so the focus page shows and stops the same sound.
class GameAmbientButton : public IconButton {
    Q_OBJECT
public:
    explicit GameAmbientButton(focus::AmbientAudioController& ambient, QWidget* parent = nullptr);

private:
    void refresh();

    focus::AmbientAudioController& m_ambient;
};

// The sheet of the 26 background sounds, four to a row; a tile plays its sound, "Stop" (only
// while a track is current) stops it. Both close the sheet.
QCoro::Task<> showBackgroundSoundSheet(QWidget* context, focus::AmbientAudioController& ambient);

} // namespace tavora::games
