#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora {

struct StudyRemindersResult {
    bool ok = false;
    std::optional<QString> message; // for the user, when there is something to say
    int sets = 0;                   // sets that took part
};

// The study-plan reminders and calendar file as screens outside the library see them. The
// library feature defines it as an engine service over its calendar sync; absent when that
// feature is not registered.
class StudyReminders : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~StudyReminders() override = default;

    virtual bool autoSync() const = 0;
    virtual bool isSyncing() const = 0;
    virtual QCoro::Task<> init() = 0;
    virtual QCoro::Task<> checkAndAutoSync() = 0;
    virtual QCoro::Task<> setAutoSync(bool value) = 0;
    virtual QCoro::Task<StudyRemindersResult> syncNow() = 0;
    virtual QCoro::Task<StudyRemindersResult> exportIcs() = 0;

signals:
    void changed();
};

} // namespace tavora
