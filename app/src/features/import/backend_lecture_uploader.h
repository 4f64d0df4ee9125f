#pragma once

#include "lecture_uploader.h"

namespace tavora {
class BackendClient;
class Clock;
} // namespace tavora

namespace tavora::import {

// Stores recordings in the owner-only bucket "lecture-transcriptions" under the user's own
// folder. The address handed on is the authenticated one: the bucket has no public address,
// so only the signed-in owner (and the AI function acting for them) can read it.
class BackendLectureUploader : public LectureUploader {
public:
    static constexpr auto kBucket = "lecture-transcriptions";

    BackendLectureUploader(BackendClient& client, Clock& clock);

    QCoro::Task<std::optional<QString>> upload(QByteArray bytes, QString extension) override;

private:
    BackendClient& m_client;
    Clock& m_clock;
};

} // namespace tavora::import
