#pragma once

#include <QPixmap>
#include <QWidget>

#include "memory_match_game.h"

class QVariantAnimation;

namespace tavora::games {

// One memory tile: turns about its vertical axis over 320 ms when it goes face up or down,
// showing its back (a question mark on green) or its face (the emoji, the name or the
// picture). A matched face turns green.
class FlipTile : public QWidget {
    Q_OBJECT
public:
    explicit FlipTile(QWidget* parent = nullptr);

    void setTile(const MatchTile& tile, bool faceUp);
    bool isFaceUp() const { return m_faceUp; }
    // 0 face down … 1 face up.
    qreal turn() const { return m_turn; }
    // Ends any turn at once (a new deal).
    void settle();

    // At most two code points (an emoji, a flag) draw large; longer texts small.
    static bool isShortText(const QString& text);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MatchTile m_tile;
    QPixmap m_picture;
    bool m_faceUp = false;
    qreal m_turn = 0;
    qreal m_matchTint = 0;
    QVariantAnimation* m_turning;
    QVariantAnimation* m_tinting;
};

} // namespace tavora::games
