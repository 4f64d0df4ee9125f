#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QGraphicsProxyWidget;
class QGraphicsView;
class QScrollArea;
class QScrollBar;

namespace tavora::notes {

// Holds the page's canvas: on wide areas with 200 px of sideways room on each side (and, at a
// scale other than 1, drawn scaled about its top centre), on narrow ones filling the area. It
// also carries the zoom buttons of wide areas.
class CanvasFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideRoom = 200;
    static constexpr int kWideFrom = 600;

    explicit CanvasFrame(QWidget* parent = nullptr);
    ~CanvasFrame() override;

    // Takes `canvas` (or none) into the frame; a previous one is deleted.
    void setCanvas(QWidget* canvas);
    // Deletes the canvas where it stands, as its page goes: moving it out of its container
    // first would walk the focus chain of a window that may itself be going away.
    void deleteCanvas();
    QWidget* canvas() const { return m_canvas; }
    void setScale(double scale);
    double scale() const { return m_scale; }
    // The canvas's own up-and-down bar, which wide areas hide beyond their side room: the frame
    // shows a bar of its own at its right edge that follows it.
    void followVerticalBar(QScrollBar* inner);
    QScrollBar* verticalBar() const { return m_vbar; }
    // The zoom buttons' actions: they receive the scale asked for.
    void setOnZoom(std::function<void(double)> onZoom) { m_onZoom = std::move(onZoom); }

    bool isWide() const { return width() >= kWideFrom; }
    bool isScaled() const { return m_view != nullptr; }
    // The sideways scroll of wide areas (the scroll area's, else the scaled view's); null on
    // narrow ones.
    QScrollBar* sidewaysBar() const;
    QAbstractButton* zoomInButton() const { return m_zoomIn; }
    QAbstractButton* zoomOutButton() const { return m_zoomOut; }
    // Brings the page's middle to the middle of a scaled view.
    void centre();
    // A point of a widget inside the canvas on the screen, scaling included.
    QPoint toGlobal(const QWidget* inner, QPoint local) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Mode { none, narrow, wide, scaled };
    Mode wantedMode() const;
    void arrange();
    void arrangeOnce();
    void release();
    void sizeCanvas();
    void placeButtons();

    QPointer<QWidget> m_canvas;
    QScrollArea* m_scroll = nullptr;
    QGraphicsView* m_view = nullptr;
    QGraphicsProxyWidget* m_proxy = nullptr;
    QScrollBar* m_vbar = nullptr;
    QPointer<QScrollBar> m_innerBar;
    QAbstractButton* m_zoomOut = nullptr;
    QAbstractButton* m_zoomIn = nullptr;
    std::function<void(double)> m_onZoom;
    Mode m_mode = Mode::none;
    double m_scale = 1.0;
    bool m_arranging = false;
    bool m_arrangeAgain = false;
};

} // namespace tavora::notes
