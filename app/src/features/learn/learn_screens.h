#pragma once

#include "src/shell/screen_request.h"

// The study screens. All take the set's id as "setId".
namespace tavora::learn {

inline constexpr char kSpacedRepetitionScreen[] = "spacedRepetition";
inline constexpr char kTestScreen[] = "test";
// The library's study commands on one own set. The first opens the due-card page over the
// cards due today, or says none is due, and stores what the page returns; the second opens
// the learning space in test mode, for a set with cards only.
inline constexpr char kStudyDueCardsScreen[] = "studyDueCards";
inline constexpr char kStartTestScreen[] = "startTest";
inline constexpr char kDueSummaryScreen[] = "dueSummary"; // the dialog of the cards due by tomorrow
inline constexpr char kLearningModesScreen[] = "learningModes"; // also "mode": "solo"
inline constexpr char kMultiplayerLobbyScreen[] = "multiplayerLobby";

// One of the screens above for the set (`extra` adds further arguments).
inline ScreenRequest studyRequest(const char* screen, const QString& title, const QString& setId,
                                  QVariantMap extra = {})
{
    extra.insert(QStringLiteral("setId"), setId);
    return screenRequest(QString::fromLatin1(screen), title, std::move(extra));
}

inline ScreenRequest dueSummaryRequest()
{
    return screenRequest(QString::fromLatin1(kDueSummaryScreen), QStringLiteral("Due summary"));
}

} // namespace tavora::learn
