#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "src/core/timestamp.h"

namespace tavora::library {

// One all-day event of the study-plan calendar file: the cards of one set due on one day.
struct StudyPlanEvent {
    QString id; // "tv_<set id>_<yyyymmdd>"
    QString title;
    std::optional<QString> description;
    QDate date;
    int durationMinutes = 30; // not written to the file
};

// The whole file in the standard form (CRLF, folded); `stamp` is DTSTAMP of every event.
QByteArray buildStudyPlanIcs(const QList<StudyPlanEvent>& events, const Timestamp& stamp);

} // namespace tavora::library
