#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "src/shared/services/ai_results.h"

// The profile and settings dialog's fixed tables and checks.
namespace tavora::account {

struct ModelChoice {
    QString label;
    AiQuality quality;
};
// "Nimba", "Corvo", "Zeph", in display order.
const QList<ModelChoice>& modelChoices();
// The chip shown selected for a stored tier; any unknown tier selects the first.
int modelChoiceForTier(const QString& tier);

struct NativeLanguage {
    QString label;
    QString code;
};
// The 32 languages in the dropdown's order.
const QList<NativeLanguage>& nativeLanguages();
int nativeLanguageIndex(const QString& code);

// "Enter a valid email" for a text that cannot be an address, else none.
std::optional<QString> sharingEmailError(const QString& text);
// Only an address the user has proved may receive shares: the login address, or the stored
// one (the backend stores others only once their mailed link is opened). Compared trimmed and
// in lower case; any other address needs the mail link first.
bool isProvenSharingEmail(const QString& address, const std::optional<QString>& loginEmail,
                          const std::optional<QString>& storedEmail);

// Whether "Save school" has something to store: a chosen school or a typed name. An empty
// field in either mode would only erase the stored school.
bool canSaveSchool(bool hasSelectedSchool, const QString& query);

} // namespace tavora::account
