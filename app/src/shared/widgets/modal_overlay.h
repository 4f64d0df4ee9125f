#pragma once

#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "src/core/async.h"

namespace tavora {

// A layer over a whole window: a scrim that blocks the page below and a content area laid
// out by the subclass. Escape and a click on the scrim dismiss it. It ends exactly once,
// with a result (an invalid QVariant when dismissed), then deletes itself later.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    // Covers the overlay host of `anchor` (see overlayHost) and follows its size.
    explicit ModalOverlay(QWidget* anchor);

    // Marks `widget` as the area that overlays opened from inside it cover, instead of
    // the whole window (a preview frame, a pane of a split window).
    static void setOverlayHost(QWidget* widget);
    // The nearest marked widget above `anchor` (itself included), else its window.
    static QWidget* overlayHost(QWidget* anchor);
    ~ModalOverlay() override;

    void open();
    void done(QVariant result);
    void dismiss() { done(QVariant()); }
    bool isDone() const { return m_completer.isCompleted(); }

    // Resolves when the overlay ends, also when its window goes away first.
    QCoro::Task<QVariant> result() const;

    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    bool isDismissible() const { return m_dismissible; }
    // The widget it was opened from: it covers a whole window, above the App view it belongs
    // to. Null once that widget is gone.
    QWidget* anchor() const { return m_anchor; }

signals:
    void finished(const QVariant& result);

protected:
    // The rectangle of the content; clicks outside it hit the scrim.
    virtual QRect contentRect() const = 0;
    virtual void layoutContent() {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    double m_scrimOpacity = 1.0;

private:
    Completer<QVariant> m_completer;
    bool m_dismissible = true;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_previousFocus;
};

} // namespace tavora
