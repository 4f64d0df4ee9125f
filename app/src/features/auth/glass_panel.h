#pragma once

#include <QColor>
#include <QWidget>

namespace tavora::auth {

// The frosted, translucent rounded card that holds a sign-in screen's content; the content
// goes into its layout.
class GlassPanel : public QWidget {
    Q_OBJECT
public:
    explicit GlassPanel(QWidget* parent = nullptr, int radius = 28);

    // A solid colour under the glass, for a card that lies over other content.
    void setBase(const QColor& base) { m_base = base; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius;
    QColor m_base; // invalid: none
};

} // namespace tavora::auth
