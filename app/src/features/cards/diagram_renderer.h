#pragma once

#include <QFrame>

#include "diagram.h"

class QVBoxLayout;
class QLabel;

namespace tavora::cards {

// Draws a card diagram as a rounded panel with a header and one of five layouts. Read-only:
// a new diagram rebuilds the body.
class DiagramRenderer : public QFrame {
    Q_OBJECT
public:
    DiagramRenderer(const Diagram& diagram, bool isDark, QWidget* parent = nullptr);

    void setDiagram(const Diagram& diagram);
    const Diagram& diagram() const { return m_diagram; }
    QString headerText() const;

private:
    void rebuild();

    Diagram m_diagram;
    bool m_dark;
    QLabel* m_header;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
};

} // namespace tavora::cards
