#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora::import {

// Where a lecture recording goes before it is transcribed; tests stand in their own.
class LectureUploader {
public:
    virtual ~LectureUploader() = default;
    // The address the AI function reads the recording from; none without a signed-in user
    // or when the upload fails.
    virtual QCoro::Task<std::optional<QString>> upload(QByteArray bytes, QString extension) = 0;
};

} // namespace tavora::import
