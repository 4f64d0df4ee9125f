#pragma once

#include "src/shell/screen_request.h"

// The search feature's own screens, which the Search tab opens.
namespace tavora::search {

// args: name, and deckId, publisherId, description, emoji for a public set, or sharedSetId
// for a set shared with the user.
inline constexpr char kPublicSetPreviewScreen[] = "publicSetPreview";
// args: name, subtitle.
inline constexpr char kPublicFolderPreviewScreen[] = "publicFolderPreview";

} // namespace tavora::search
