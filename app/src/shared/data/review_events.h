#pragma once

#include <QObject>
#include <QString>

namespace tavora {

// The window's broadcast that a set's cards were rated, so the study reminders of that set
// can follow without the learning screens knowing who keeps them. One per engine.
class ReviewEvents : public QObject {
    Q_OBJECT
public:
    void setReviewed(const QString& setId) { emit reviewed(setId); }

signals:
    void reviewed(const QString& setId);
};

} // namespace tavora
