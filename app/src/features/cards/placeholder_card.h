#pragma once

#include <QFrame>

namespace tavora::cards {

// Stands in for a view that has no content yet: an icon, a title and a message.
class PlaceholderCard : public QFrame {
    Q_OBJECT
public:
    PlaceholderCard(const QString& icon, const QString& title, const QString& message,
                    QWidget* parent = nullptr);
};

} // namespace tavora::cards
