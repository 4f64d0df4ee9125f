#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace tavora::games {

// Three pills in a centred row, the chosen one filled with the accent.
class DifficultyPicker : public QWidget {
    Q_OBJECT
public:
    explicit DifficultyPicker(const QStringList& labels, QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    QList<QPushButton*> pills() const { return m_pills; }

signals:
    void changed(int value);

private:
    void restyle();

    QList<QPushButton*> m_pills;
    int m_value = 0;
};

} // namespace tavora::games
