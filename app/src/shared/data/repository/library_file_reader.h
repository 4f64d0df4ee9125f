#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "src/shared/data/repository/library_records.h"

namespace tavora {

// What the library file holds.
struct LibraryFileContent {
    std::optional<QString> userId;
    LibraryRecords records;
};

// Reads the library file's text straight into records, with no JSON tree. It takes the file
// as LibraryDocument writes it, and also older files with missing or null members and unknown
// ones, reading them as LibraryDocument::fromJson reads the parsed document. Anything rarer
// (a repeated member, a value of another type, text where a number belongs, a number out of
// range, broken JSON) makes it throw without telling which: then the tree reader decides, so
// that such files read exactly as before. `text` must be valid UTF-8. `done` hears now and then
// how many bytes from the start the reader needs no more.
LibraryFileContent readLibraryText(std::string_view text,
                                   const std::function<void(std::size_t)>& done = {});

} // namespace tavora
