#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tavora {

// A round, borderless button showing one glyph of the icon font (a top bar's menu, back or
// overflow button). 40 px with a 24 px glyph unless told otherwise; the tooltip doubles as
// its accessible name.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(const QString& iconName, const QString& tooltip, QWidget* parent = nullptr);

    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }
    // An invalid colour follows the theme's text colour.
    void setColor(const QColor& color);
    void setGlyphSize(int px);
    // Draws only the glyph's outline (the font has no outlined style of its own).
    void setOutlined(bool outlined);
    bool isOutlined() const { return m_outlined; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_iconName;
    QColor m_color;
    int m_glyphSize = 24;
    bool m_outlined = false;
    bool m_hovered = false;
};

} // namespace tavora
