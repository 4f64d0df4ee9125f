#pragma once

// The in-app editor of a node's text block: a window-modal sheet over the canvas with a close
// dot that discards, a title naming the node and "Save".

#include <QDialog>

class QPlainTextEdit;

namespace tavora::mindmaps {

class TextBlockDialog : public QDialog {
    Q_OBJECT
public:
    TextBlockDialog(const QString& nodeDisplayText, const QString& text, QWidget* parent);

    QString text() const;

signals:
    void saved(const QString& text);

private:
    QPlainTextEdit* m_editor = nullptr;
};

} // namespace tavora::mindmaps
