#pragma once

#include <optional>
#include <vector>

#include "src/shared/models/rich_text.h"

// Styling over character ranges of an attributed text. Ranges are start..end with both ends
// included and are clamped to the text; a range that holds no character changes nothing.
namespace tavora::notes {

// Same class of attribution; named attributions are of one kind only with the same name.
bool sameAttributionKind(const Attribution& a, const Attribution& b);

// Whether `attribution` covers every character of start..end; false for an empty range.
bool coversRange(const AttributedText& text, const Attribution& attribution, int start, int end);

// Removes `attribution` from start..end when it covers all of it, else adds it over all of
// it. Returns whether the range has it afterwards.
bool toggleAttribution(AttributedText& text, const Attribution& attribution, int start, int end);

// Every attribution of the kind of `kind` is removed inside start..end (outside the range
// its spans stay), then `replacement` is added over the range when given.
void replaceAttributionKind(AttributedText& text, const Attribution& kind,
                            const std::optional<Attribution>& replacement, int start, int end);

// The distinct attributions of the kind of `kind` whose spans touch start..end, in the order
// of their spans.
std::vector<Attribution> attributionsOfKind(const AttributedText& text, const Attribution& kind,
                                            int start, int end);

// The attributions that cover the character at `offset`, in the order of their spans.
std::vector<Attribution> attributionsAt(const AttributedText& text, int offset);

} // namespace tavora::notes
