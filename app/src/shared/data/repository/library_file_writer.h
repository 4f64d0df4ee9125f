#pragma once

#include "src/core/json_output.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

// One record's text in the library file, byte for byte what dumpJson(record.toJson()) gives,
// written straight from the record with no JSON tree in between.
void writeFolderText(JsonOutput& out, const FlashFolder& folder, LocalZoneCache& zone);
void writeSetText(JsonOutput& out, const FlashSet& set, LocalZoneCache& zone);

} // namespace tavora
