#pragma once

#include <QElapsedTimer>
#include <optional>
#include <span>
#include <vector>

#include "src/shared/widgets/modal_overlay.h"

namespace tavora {

// Where a dragged sheet comes to rest. `fraction` is the sheet's height over the window's,
// `velocity` its change in fractions per second (positive upwards). A fast fling goes to the
// next snap in its direction; a slow release to the nearest snap. Nothing means dismiss: a
// fling down below the lowest snap, or a release under half of it.
std::optional<double> snapSheetFraction(double fraction, double velocity,
                                        std::span<const double> snaps, bool dismissible = true,
                                        double flingVelocity = 1.5);

// A modal sheet that rises from the bottom of a window and holds one content widget.
// Plain sheets take the content's height (at most 90 % of the window); draggable ones
// rest on snap fractions and follow a drag on their handle.
class Sheet : public ModalOverlay {
    Q_OBJECT
public:
    explicit Sheet(QWidget* anchor, QWidget* content = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Makes the sheet draggable between `snaps` (fractions of the window height), starting
    // at the first one.
    void setSnapFractions(std::vector<double> snaps);
    bool isDraggable() const { return !m_snaps.empty(); }
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);

    QWidget* panel() const { return m_panel; }
    static constexpr int kHandleHeight = 28;
    static constexpr int kMaxWidth = 640;

protected:
    QRect contentRect() const override;
    void layoutContent() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_panel;
    QWidget* m_content = nullptr;
    std::vector<double> m_snaps;
    double m_fraction = 0.0;
    std::optional<double> m_dragStartY;
    double m_dragStartFraction = 0.0;
    double m_lastY = 0.0;
    qint64 m_lastEventMs = 0;
    double m_velocity = 0.0;
};

} // namespace tavora
