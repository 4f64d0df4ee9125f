#pragma once

#include "src/shell/screen_request.h"

// A set's own screens besides its page; all take the set's id as "setId".
namespace tavora::sets {

inline constexpr char kSetAnalyticsScreen[] = "setAnalytics";
inline constexpr char kShareSetScreen[] = "shareSet"; // also "cardIds" (optional)
inline constexpr char kSetAiToolsScreen[] = "setAiTools";
inline constexpr char kFactCheckScreen[] = "factCheck";
inline constexpr char kFindDuplicatesScreen[] = "findDuplicates";
inline constexpr char kFindMnemonicsScreen[] = "findMnemonics";
inline constexpr char kDeckChatScreen[] = "deckChat";
inline constexpr char kDuplicateSetScreen[] = "duplicateSet";
inline constexpr char kGenerateAudioScreen[] = "generateAudio";
inline constexpr char kGenerateImagesScreen[] = "generateImages";

// One of the screens above for the set (`extra` adds further arguments).
inline ScreenRequest setScreenRequest(const char* screen, const QString& title,
                                      const QString& setId, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("setId"), setId);
    return screenRequest(QString::fromLatin1(screen), title, std::move(extra));
}

} // namespace tavora::sets
