#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include "sets_look.h"

class QPainter;

namespace tavora {
class FloatingBlobs;
class WindowLook;
class MirelOwlScatter;
} // namespace tavora

namespace tavora::sets {

// Everything of the page's background below its content: the base picture, the floating
// shapes and the owl scatter (seed 2, at most 10). Follows the design at once; takes no
// input.
class SetPageBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOwlSeed = 2;
    static constexpr int kOwlCount = 10;
    static constexpr double kVaultVeil = 0.40;

    SetPageBackdrop(WindowLook& windowLook, bool dark, QWidget* parent = nullptr);

    SetBackdropLook look() const { return m_look; }
    bool dark() const { return m_dark; }
    FloatingBlobs* blobs() const { return m_blobs; }
    MirelOwlScatter* owls() const { return m_owls; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followDesign();

    QPointer<WindowLook> m_windowLook;
    bool m_dark;
    SetBackdropLook m_look = SetBackdropLook::aurora;
    FloatingBlobs* m_blobs;
    MirelOwlScatter* m_owls;
    QImage m_vault;
};

// The strip under the action chips: the Greek-key band (14 high, at 55 %) for "mirel_pure",
// otherwise a 4-point gap.
class GreekKeyStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 14;
    static constexpr int kGap = 4;
    static constexpr double kOpacity = 0.55;

    explicit GreekKeyStrip(QWidget* parent = nullptr);
    void setShown(bool shown);
    bool isBandShown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_shown = false;
};

} // namespace tavora::sets
