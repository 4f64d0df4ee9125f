#pragma once

#include <QFrame>

class QLabel;

namespace tavora::games {

// The full-width hint shown while a word game's add-a-word mode is on.
class AddModeBanner : public QFrame {
    Q_OBJECT
public:
    explicit AddModeBanner(const QString& message, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }

private:
    QLabel* m_message;
};

} // namespace tavora::games
