/*
 * Maps each intent to its display texts and to the name it is stored under, and reads a stored
 * name back. Reading compares against nameOf, so writing and reading cannot drift apart.
 */
#include "user_intent.h"

#include <array>

#include "src/core/preferences.h"

namespace tavora::auth {

namespace {

// The values tried when reading. One left out here would read back as student even though nameOf
// can write it.
constexpr std::array kAll{UserIntent::student, UserIntent::brainHealth, UserIntent::productivity};

} // namespace

QString title(UserIntent intent)
{
    switch (intent) {
    case UserIntent::student:
        return QStringLiteral("Student");
    case UserIntent::brainHealth:
        return QStringLiteral("Brain Health");
    case UserIntent::productivity:
        return QStringLiteral("Productivity");
    }
    // Reached only by a number cast to the enum that matches no case; the text is then null.
    return {};
}

QString subtitle(UserIntent intent)
{
    switch (intent) {
    case UserIntent::student:
        return QStringLiteral("Ace exams & build lasting knowledge");
    case UserIntent::brainHealth:
        return QStringLiteral("Stay sharp with daily mental exercise");
    case UserIntent::productivity:
        return QStringLiteral("Train focus & maximise deep work");
    }
    return {};
}

QString nameOf(UserIntent intent)
{
    switch (intent) {
    case UserIntent::student:
        return QStringLiteral("student");
    case UserIntent::brainHealth:
        return QStringLiteral("brainHealth");
    case UserIntent::productivity:
        return QStringLiteral("productivity");
    }
    return {};
}

std::optional<UserIntent> loadUserIntent(const Preferences& preferences)
{
    const std::optional<QString> stored =
        preferences.getString(QString::fromLatin1(kUserIntentKey));
    if (!stored)
        return std::nullopt;
    // The match is exact and case-sensitive: "BrainHealth" finds nothing and falls through to
    // student.
    for (UserIntent intent : kAll)
        if (nameOf(intent) == *stored)
            return intent;
    return UserIntent::student;
}

} // namespace tavora::auth
