#pragma once

// The menu a line of the canvas opens under the pointer ("Link actions") and its dialogs:
// arrow and pattern, colour, and the removal question. Each dialog applies its change through
// the service when confirmed; cancelling changes nothing.

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <functional>

#include "connection_actions.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tavora::mindmaps {

class TransformLinkDialog : public QDialog {
    Q_OBJECT
public:
    // `valueNames`: the entries show the values' own names (tree lines) rather than words.
    TransformLinkDialog(TransformChoice initial, bool valueNames, QWidget* parent);
    TransformChoice choice() const;
    QComboBox* arrowField() const { return m_arrow; }
    QComboBox* patternField() const { return m_pattern; }
    QLineEdit* labelField() const { return m_label; }

signals:
    void saved(TransformChoice choice);

private:
    QComboBox* m_arrow = nullptr;
    QComboBox* m_pattern = nullptr;
    QLineEdit* m_label = nullptr;
};

class LinkColourDialog : public QDialog {
    Q_OBJECT
public:
    LinkColourDialog(const QString& initial, QWidget* parent);
    QLineEdit* field() const { return m_field; }
    QPushButton* applyButton() const { return m_apply; }

signals:
    void applied(const QString& colour);

private:
    QLineEdit* m_field = nullptr;
    QPushButton* m_apply = nullptr;
};

class ConnectionMenu : public QObject {
    Q_OBJECT
public:
    using HitTest = std::function<const ConnectionVisual*(QPointF)>;
    ConnectionMenu(mindmap::MindMapService& service, HitTest hitTest, QWidget* host);

    // Opens the menu of the line nearest to a canvas point, at a screen position; nothing
    // when no line is near.
    void showAt(QPointF canvasPoint, QPoint globalPosition);
    // The open menu or dialog, for tests.
    QMenu* menu() const { return m_menu; }
    QDialog* dialog() const { return m_dialog; }

signals:
    // After a change went to the service.
    void applied();

private:
    void openTransform(const LineRef& line);
    void openColour(const LineRef& line);
    void confirmRemove(const LineRef& line);
    void showDialog(QDialog* dialog);

    mindmap::MindMapService& m_service;
    ConnectionActions m_actions;
    HitTest m_hitTest;
    QWidget* m_host;
    QPointer<QMenu> m_menu;
    QPointer<QDialog> m_dialog;
};

} // namespace tavora::mindmaps
