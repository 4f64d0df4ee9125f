#pragma once

#include <QObject>

namespace tavora {

// A request to capture a card from anywhere (the tray menu, the games).
struct CaptureEvent {
    bool quickNote = false; // a quick note rather than a vocabulary card
};

// The window's broadcast of capture requests; the root app opens the capture sheet for each.
class CaptureEventBus : public QObject {
    Q_OBJECT
public:
    void fire(CaptureEvent event) { emit events(event); }

signals:
    void events(tavora::CaptureEvent event);
};

} // namespace tavora
