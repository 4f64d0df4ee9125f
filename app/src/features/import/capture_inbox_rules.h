#pragma once

#include <QString>

#include "import_look.h"
#include "src/core/timestamp.h"

namespace tavora::import {

enum class CaptureSourceType { vocabulary, quickNote };

// How the capture inbox names what it files: language folders, month sets and answers.
class CaptureInboxRules {
public:
    static constexpr std::uint32_t kColor = importlook::kCaptureInboxColour;
    static QString rootName() { return QStringLiteral("Capture"); }
    static QString rootIcon() { return QStringLiteral("⚡"); }
    static QString generalFolder() { return QStringLiteral("General"); }
    static QString noDefinition() { return QStringLiteral("— add definition —"); }

    // By the part of the code before any "-", in upper case: "pt-BR" is Portuguese. An
    // unknown code names itself; its flag is a globe.
    static QString languageName(const QString& code);
    static QString languageEmoji(const QString& code);
    // Exact name lookup; a name outside the table counts as English.
    static QString langCodeFromName(const QString& name);

    // A card of no known language goes to "General".
    static QString folderName(const QString& languageCode);
    static QString folderIcon(const QString& folderName);
    static QString monthLabel(const Timestamp& localNow); // "Mar 2026"
    static QString monthSetName(CaptureSourceType type, const Timestamp& localNow);
    static QString monthSetEmoji(CaptureSourceType type);
    static QString answerWithSource(const QString& answer, const QString& sourceLabel);
};

} // namespace tavora::import
