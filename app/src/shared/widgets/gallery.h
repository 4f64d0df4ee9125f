#pragma once

#include <QWidget>

namespace tavora {

class Clock;

// Every piece of the kit on one page, in a fixed state, for screenshots and for looking at
// the theme as a whole. Opened only from a developer flag.
class WidgetGallery : public QWidget {
    Q_OBJECT
public:
    WidgetGallery(Clock& clock, QWidget* parent = nullptr);
};

} // namespace tavora
