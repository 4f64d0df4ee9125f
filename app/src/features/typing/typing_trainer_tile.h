#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "typing_look.h"

class QLabel;
class QPainter;
class QPainterPath;
class QPushButton;

namespace tavora {
class HomeState;
}

namespace tavora::typing {

class TypingObserver;

// The tile's frame follows the window's design.
enum class TypingTileStyle { Glass, Papyrus, PlainLight, PlainDark };
TypingTileStyle typingTileStyleFor(const QString& backdropId);

// "avg 42 wpm", or "avg — wpm" without a speed; the speed to the nearest whole number.
QString typingTileSpeedText(std::optional<double> wordsPerMinute);

// What the tile needs from the typing trainer and the typing observer, so that it does not
// depend on how either is built.
struct TypingTrainerLinks {
    // The user's observed average speed in words per minute; none before anything has been
    // observed. Asked again at every rebuild of the tile. Empty: never any speed.
    std::function<QCoro::Task<std::optional<double>>()> observedWpm;
    // Completes once the trainer's code can be used. Empty: the trainer is linked in.
    std::function<QCoro::Task<>()> loadTrainer;
    // The trainer as a full page, with every lesson open when `unlockAll`; it reports each
    // finished exercise to the typing observer and calls `onBack` to leave. Empty: a titled
    // placeholder page stands in for the trainer.
    std::function<QWidget*(bool unlockAll, std::function<void()> onBack)> makeTrainerPage;
};

// The links of a tile that shows `observer`'s speed; the observer outlives the tile (both
// belong to one engine).
TypingTrainerLinks typingTrainerLinks(TypingObserver& observer);

// The library's entry to the typing trainer: the observed speed, a short pitch and a button
// that opens the trainer with every lesson open on the nearest navigator above the tile.
// The whole tile opens it too. Its frame follows the design selected in the window's
// HomeState and changes with it at once.
class TypingTrainerTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 212;
    static constexpr QRgb kAccent = typinglook::kAccent;

    TypingTrainerTile(HomeState& home, TypingTrainerLinks links, QWidget* parent = nullptr);
    ~TypingTrainerTile() override;

    TypingTileStyle tileStyle() const { return m_style; }
    // The speed the pill shows now; none while none is known.
    std::optional<double> shownWpm() const { return m_wpm; }

    // Restyles from the home state and asks for the speed again.
    void rebuild();
    // Opens the trainer; nothing is pushed when the tile is gone before the trainer's code
    // is ready, or when there is no navigator above it.
    QCoro::Task<> open();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The speed that was asked for has arrived and shows.
    void speedShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class TileContent;

    void buildShell(std::optional<double> wpm, TypingTileStyle style);
    void paintPapyrusTile(QPainter& painter);
    QCoro::Task<> askSpeed();
    void openDetached();
    // The frame's outline, for the ink response and the clip.
    QPainterPath frameShape() const;

    QPointer<HomeState> m_home;
    TypingTrainerLinks m_links;
    TileContent* m_content = nullptr;
    TypingTileStyle m_style = TypingTileStyle::Glass;
    std::optional<double> m_wpm;
    int m_speedRequest = 0;
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace tavora::typing
