#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "capture_inbox_rules.h"
#include "src/shared/services/ai_results.h"

namespace tavora {
class AiService;
class Clock;
struct FlashFolder;
class FlashRepository;
class Preferences;
struct FlashSet;
} // namespace tavora

namespace tavora::import {

struct CapturedCard {
    QString setId;
    QString setName;
    QString folderName;
};

struct CaptureRequest {
    QString front;
    QString back;        // empty: translated into the native language
    QString sourceLabel; // appended to the answer
    // The front's language when already known (the sheet's own translation).
    QString detectedLanguage;
    CaptureSourceType type = CaptureSourceType::vocabulary;
};

// Files captured words and notes into the library's capture inbox: "Capture", a folder per
// language, a set per month and kind. It keeps no state of its own besides the remembered
// root folder id.
class CaptureInboxService {
public:
    static constexpr auto kRootFolderKey = "capture_inbox_root_folder_id";

    CaptureInboxService(FlashRepository& repository, AiService& ai, Preferences& preferences,
                        Clock& clock);

    QString nativeLanguage() const;
    // Into the native language; none without consent or on any failure.
    QCoro::Task<std::optional<TranslationResult>> translate(QString text);
    // Throws when the card cannot be filed.
    QCoro::Task<CapturedCard> capture(CaptureRequest request);

private:
    QString ensureRootFolder();
    QString ensureLanguageFolder(const QString& rootId, const QString& name);
    std::shared_ptr<FlashSet> ensureMonthSet(const QString& folderId, CaptureSourceType type);

    FlashRepository& m_repository;
    AiService& m_ai;
    Preferences& m_preferences;
    Clock& m_clock;
};

} // namespace tavora::import
