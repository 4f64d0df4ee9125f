#pragma once

// The in-app editor of a node's text block: a window-modal sheet over the canvas with a close
// dot, a title naming the node and "Save". Closing it with changed text (the dot, Escape)
// asks before the changes are dropped.

#include <QDialog>

class QPlainTextEdit;

namespace tavora::mindmaps {

class TextBlockDialog : public QDialog {
    Q_OBJECT
public:
    TextBlockDialog(const QString& nodeDisplayText, const QString& text, QWidget* parent);

    QString text() const;
    // Shown while the dialog asks whether changed text may be dropped.
    QWidget* discardBar() const { return m_discardBar; }

    void reject() override;

signals:
    void saved(const QString& text);

private:
    QPlainTextEdit* m_editor = nullptr;
    QWidget* m_discardBar = nullptr;
    QString m_initial;
};

} // namespace tavora::mindmaps
