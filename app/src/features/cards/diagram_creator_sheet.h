/*
 * Declares a form widget that keeps its rows of line edits in one list and hands the finished Json
 * out through a stored callback.
 */
#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "src/core/json.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tavora::cards {

class DiagramRenderer;

// Builds a small diagram by hand: a kind, a title and numbered nodes, with a live preview.
// `onAdd` receives the diagram JSON.
class DiagramCreatorSheet : public QWidget {
    Q_OBJECT
public:
    explicit DiagramCreatorSheet(std::function<void(Json)> onAdd, QWidget* parent = nullptr);

    Json buildDiagram() const;
    bool canAdd() const;
    void setType(const QString& type);
    void addNode();
    void removeNode(qsizetype index);

    qsizetype nodeCount() const { return m_rows.size(); }
    QLineEdit* titleField() const { return m_title; }
    // The index reaches the list unchecked, so it must lie between 0 and nodeCount() - 1; with
    // three rows, 2 is the last valid one.
    QLineEdit* labelField(qsizetype row) const { return m_rows[row].label; }
    QLineEdit* detailField(qsizetype row) const { return m_rows[row].detail; }
    QPushButton* addButton() const { return m_add; }
    DiagramRenderer* preview() const { return m_preview; }

private:
    // Plain pointers without ownership: dropping a Row from the list does not destroy its widgets.
    struct Row {
        QWidget* widget;
        QLineEdit* label;
        QLineEdit* detail;
    };
    void rebuildRows();
    void refresh();

    std::function<void(Json)> m_onAdd;
    // Holds the kind as the string setType() takes, so a new sheet starts out as "steps".
    QString m_type = QStringLiteral("steps");
    QList<QPushButton*> m_kinds;
    QLineEdit* m_title;
    QVBoxLayout* m_rowsLayout;
    QList<Row> m_rows;
    QWidget* m_previewBox;
    DiagramRenderer* m_preview;
    QPushButton* m_add;
};

} // namespace tavora::cards
