#pragma once

#include <QWidget>

class QScrollArea;

namespace tavora::auth {

// The backdrop of the sign-in screens: a dark blue diagonal gradient with three soft glows.
// Decoration only; the screen's content lies in its layout.
class LiquidBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit LiquidBackdrop(QWidget* parent = nullptr);

    // A frameless scroll area on `parent` showing `content` without a background, its scroll
    // bar drawn for the dark glass; `content` fills its width.
    static QScrollArea* glassScrollArea(QWidget* parent, QWidget* content);

protected:
    // A frameless scroll area over the backdrop, showing `content` without a background and
    // with a scroll bar drawn for the dark glass.
    QScrollArea* scrollOverBackdrop(QWidget* content);
    // Lays `panel` into `content`, centred across it and at most `maxWidth` wide, at the height
    // its content needs at that width (`vertical` places it), so the scroll range fits it.
    static void centrePanel(QWidget* content, QWidget* panel, int maxWidth, Qt::Alignment vertical,
                            int bottomMargin = 0);
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavora::auth
