#pragma once

// The floating "Format" panel the canvas shows beside a node (it lives in the scene, so it
// scales with the zoom). Its commands go through FormatToolbarModel.

#include <QFrame>
#include <QHash>
#include <QPoint>
#include <array>
#include <optional>

#include "format_toolbar_model.h"

class QAbstractButton;
class QToolButton;

namespace tavora::mindmaps {

class FormatToolbar : public QFrame {
    Q_OBJECT
public:
    explicit FormatToolbar(FormatToolbarModel& model, QWidget* parent = nullptr);

    // Shows the flags and pin of this node.
    void showFor(const QString& nodeId);
    const QString& nodeId() const { return m_nodeId; }

    // "b", "i", "u", "s", "textBlock", "pin", "close", "Copy Style", "Paste Style", and each
    // swatch by its row and colour text ("Node Fill #FFFFFF").
    QAbstractButton* button(const QString& name) const { return m_buttons.value(name); }

signals:
    // A short notice ("Style copied").
    void messageShown(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QToolButton* styleButton(const QString& name, const QString& icon);
    void refreshLooks();

    FormatToolbarModel& m_model;
    QString m_nodeId;
    QHash<QString, QAbstractButton*> m_buttons;
    std::optional<QPoint> m_dragFrom; // global pixels
    // What the buttons show; restyling only when it changes keeps drags smooth.
    std::optional<std::array<bool, 6>> m_shown;
};

} // namespace tavora::mindmaps
