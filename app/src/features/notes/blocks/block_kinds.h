#pragma once

#include <string_view>
#include <vector>

#include "src/features/notes/blocks/block_kind.h"

namespace tavora::notes {

// The kinds a document may hold, found by their stored kind. A set never changes once made;
// the kinds it points to live as long as the program (or, for a test's kind, the test).
class BlockKinds {
public:
    BlockKinds() = default;
    // A kind whose stored kind is already in the set is left out: the first one stays.
    explicit BlockKinds(const std::vector<const BlockKind*>& kinds);

    // The kinds the App is built with, in the insert menu's order; made once.
    static const BlockKinds& builtIn();

    // This set and `extra` (left out when its stored kind is taken).
    BlockKinds with(const BlockKind& extra) const;

    const BlockKind* find(std::string_view storedKind) const;
    const std::vector<const BlockKind*>& all() const { return m_kinds; }

private:
    std::vector<const BlockKind*> m_kinds;
};

} // namespace tavora::notes
