#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <functional>

namespace tavora {
class IconButton;
}

// Small widgets the navigator, the gallery and the tab bar share.
namespace tavora::notes::nav {

// A frame that reports a left click anywhere on it (children without their own handling
// pass theirs up). The report runs after the event, on `context`: it may rebuild the list
// this frame sits in.
class TapFrame : public QFrame {
public:
    TapFrame(QObject* context, std::function<void()> onTap);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QObject* m_context;
    std::function<void()> m_onTap;
};

// One line of plain text cut with an ellipsis at the width it is given.
class ElideLabel : public QLabel {
public:
    ElideLabel(const QString& text, QWidget* parent);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

QLabel* iconLabel(const QString& name, int size, const QColor& color, QWidget* parent);
// An ElideLabel in the given size (fractions allowed) and weight.
QLabel* textLabel(const QString& text, double pixelSize, QFont::Weight weight, QWidget* parent);
IconButton* smallButton(const QString& icon, const QString& tooltip, QWidget* parent,
                        int glyph = 18);

} // namespace tavora::notes::nav
