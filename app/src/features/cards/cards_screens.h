#pragma once

#include "src/shell/screen_request.h"

// The card composer, which the set page, the library and the study pages open.
namespace tavora::cards {

inline constexpr char kCardComposerScreen[] = "cardComposer"; // args: setId, cardId, folderId, ...

// `extra` adds the optional arguments (cardId, folderId, table).
inline ScreenRequest cardComposerRequest(const QString& setId, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("setId"), setId);
    return screenRequest(QString::fromLatin1(kCardComposerScreen), QStringLiteral("Card composer"),
                         std::move(extra));
}

} // namespace tavora::cards
