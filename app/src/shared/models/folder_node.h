#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "src/shared/models/flash_entities.h"

namespace tavora::library {

// A library folder as its tile shows it, built by FlashFolder::toNode. The folders view has a
// tile of its own, entities::FolderNode.
struct FolderNode {
    QString id;
    QString name;
    QString subtitle;
    int setCount = 0;
    std::uint32_t color = kDefaultLibraryColor;
    std::optional<QString> icon;

    bool operator==(const FolderNode&) const = default;
};

} // namespace tavora::library
