#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;

namespace tavora {
class Sheet;
}

namespace tavora::focus {

class AmbientAudioController;

// The grid of the 26 sounds, four to a row, the current one tinted violet. A tap picks a
// sound; a right click (or a long press) tells what it is.
class AmbientSoundPicker : public QWidget {
    Q_OBJECT
public:
    AmbientSoundPicker(const QString& currentTrack, std::function<void(const QString&)> onSelect,
                       std::function<void()> onStop, QWidget* parent = nullptr);

    QList<QAbstractButton*> tiles() const { return m_tiles; }
    QAbstractButton* stopButton() const { return m_stop; }
    // The dialog with the sound's label and description.
    void showDescription(const QString& id);

private:
    QList<QAbstractButton*> m_tiles;
    QAbstractButton* m_stop = nullptr;
};

// Opens the picker over `anchor`'s window; a choice closes it and plays, "Stop" closes it and
// stops.
Sheet* openAmbientSoundPicker(QWidget* anchor, AmbientAudioController& ambient);

} // namespace tavora::focus
