#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tavora::auth {

// A single-line field with its label above it, on the glass. Obscured fields show "•" for
// each character. Return submits nothing.
class GlassField : public QWidget {
    Q_OBJECT
public:
    GlassField(const QString& label, bool obscured, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);

private:
    QLabel* m_label;
    QLineEdit* m_edit;
};

} // namespace tavora::auth
