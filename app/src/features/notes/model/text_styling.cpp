/*
 * Queries and changes the attributions on character ranges of an AttributedText that the caller
 * passes in; nothing is kept between calls. The range functions clamp first and stop early when no
 * character is left. toggleAttribution lets coversRange decide between removing and adding, and
 * replaceAttributionKind asks attributionsOfKind which values to remove before it adds the new
 * one.
 */
#include "src/features/notes/model/text_styling.h"

#include <algorithm>

namespace tavora::notes {

namespace {

// The range clamped to the text; nullopt when no character is left.
std::optional<std::pair<int, int>> clampedRange(const AttributedText& text, int start, int end)
{
    start = std::max(start, 0);
    // In a text of length 8, 6..20 becomes 6..7, while 8..9 becomes 8..7 and gives nullopt. An
    // empty text makes end -1, so it has no valid range.
    end = std::min(end, text.length() - 1);
    if (start > end)
        return std::nullopt;
    return std::make_pair(start, end);
}

} // namespace

bool sameAttributionKind(const Attribution& a, const Attribution& b)
{
    // Must come first: std::get below throws if b holds another alternative than a.
    if (a.index() != b.index())
        return false;
    if (const auto* named = std::get_if<NamedAttribution>(&a))
        return named->name == std::get<NamedAttribution>(b).name;
    // Values do not count here, so red and blue are the same kind.
    return true;
}

bool coversRange(const AttributedText& text, const Attribution& attribution, int start, int end)
{
    const auto range = clampedRange(text, start, end);
    if (!range)
        return false;
    // Spans of one attribution may lie side by side without being merged: sweep them in
    // order of their starts.
    std::vector<std::pair<int, int>> spans;
    for (const AttributionSpan& span : text.spans())
        if (span.attribution == attribution && span.end >= range->first
            && span.start <= range->second)
            spans.emplace_back(span.start, span.end);
    std::sort(spans.begin(), spans.end());
    int next = range->first; // first character not yet known to be covered
    for (const auto& [from, to] : spans) {
        if (from > next)
            return false;
        // For the range 0..4, spans 0..1 and 2..4 move next from 0 to 2 to 5, which is past the
        // end: covered. With 3..4 as the second span, 3 > 2 shows the gap. The max keeps a span
        // inside an earlier one from moving next back.
        next = std::max(next, to + 1);
        if (next > range->second)
            return true;
    }
    return false;
}

bool toggleAttribution(AttributedText& text, const Attribution& attribution, int start, int end)
{
    const auto range = clampedRange(text, start, end);
    if (!range)
        return false;
    if (coversRange(text, attribution, range->first, range->second)) {
        text.removeAttribution(attribution, range->first, range->second);
        return false;
    }
    return text.addAttribution(attribution, range->first, range->second);
}

void replaceAttributionKind(AttributedText& text, const Attribution& kind,
                            const std::optional<Attribution>& replacement, int start, int end)
{
    const auto range = clampedRange(text, start, end);
    if (!range)
        return;
    // The loop runs over a separate list, so removing spans from the text does not disturb it.
    for (const Attribution& old : attributionsOfKind(text, kind, range->first, range->second))
        text.removeAttribution(old, range->first, range->second);
    if (replacement)
        text.addAttribution(*replacement, range->first, range->second);
}

std::vector<Attribution> attributionsOfKind(const AttributedText& text, const Attribution& kind,
                                            int start, int end)
{
    std::vector<Attribution> found;
    const auto range = clampedRange(text, start, end);
    if (!range)
        return found;
    // Red, blue, red gives red, blue: a value that returns in a later span is listed once.
    for (const AttributionSpan& span : text.spansInRange(range->first, range->second))
        if (sameAttributionKind(span.attribution, kind)
            && std::find(found.begin(), found.end(), span.attribution) == found.end())
            found.push_back(span.attribution);
    return found;
}

std::vector<Attribution> attributionsAt(const AttributedText& text, int offset)
{
    std::vector<Attribution> found;
    if (offset < 0 || offset >= text.length())
        return found;
    for (const AttributionSpan& span : text.spansInRange(offset, offset))
        if (std::find(found.begin(), found.end(), span.attribution) == found.end())
            found.push_back(span.attribution);
    return found;
}

} // namespace tavora::notes
