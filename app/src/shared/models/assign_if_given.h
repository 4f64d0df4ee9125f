#pragma once

#include <type_traits>
#include <utility>

namespace tavora {

// One field of a change set applied to a record: a given value (an engaged optional, a
// non-null pointer) replaces the field, a left-out one keeps it. A change of the field's own
// type is assigned whole, any other is unwrapped. Pass the change as an rvalue to move it.
template <typename Field, typename Change>
void assignIfGiven(Field& field, Change&& change)
{
    if (!change)
        return;
    if constexpr (std::is_same_v<Field, std::remove_cvref_t<Change>>)
        field = std::forward<Change>(change);
    else
        field = *std::forward<Change>(change);
}

} // namespace tavora
