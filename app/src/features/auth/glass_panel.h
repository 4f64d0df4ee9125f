#pragma once

#include <QWidget>

namespace tavora::auth {

// The frosted, translucent rounded card that holds a sign-in screen's content; the content
// goes into its layout.
class GlassPanel : public QWidget {
    Q_OBJECT
public:
    explicit GlassPanel(QWidget* parent = nullptr, int radius = 28);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius;
};

} // namespace tavora::auth
