#pragma once

#include <QWidget>

namespace tavora::games {

// What lies behind a game or the hub: a diagonal gradient and three large soft circles. It
// takes no input.
class GamesBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit GamesBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavora::games
