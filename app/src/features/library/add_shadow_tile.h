#pragma once

#include <QWidget>
#include <functional>

#include "library_rules.h"

class QPainter;

namespace tavora::library {

// The "New folder" and "New set" tile at the end of a grid: a plus over its label.
class AddShadowTile : public QWidget {
    Q_OBJECT
public:
    AddShadowTile(QString label, TileLook look, std::function<void()> onTap,
                  QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    void tap();

    // The tile's face over `tile` (the shadow takes its last 10 px).
    static void paintFace(QPainter& painter, const QRectF& tile, const QFont& font,
                          const QString& label, TileLook look);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    TileLook m_look;
    std::function<void()> m_onTap;
};

} // namespace tavora::library
