/*
 * Reads and writes a label's stored form and keeps its spans in step with the text. displayTextOf
 * and parseSpans split a stored label at the first marker, and serializeLabel joins the parts
 * again. While the user types, RichLabelEditState holds text, selection and spans: text changes
 * pass through remapSpans, style changes through toggleSpanAttribute. Spans may overlap and may
 * reach past the text; textRuns clamps them and merges them into the gapless runs to draw.
 */
#include "rich_label.h"

#include <algorithm>
#include <array>
#include <climits>

#include "src/core/json.h"

namespace tavora::mindmaps {

namespace {

// A suffix larger than this cannot be a label's spans; it is read as plain.
constexpr qsizetype kMaxSuffixChars = 256 * 1024;

// Halving the int range leaves room for remapSpans to add a length difference without overflow. A
// stored offset of 5000000000 becomes 1073741823.
int clampOffset(std::int64_t value)
{
    return int(std::clamp<std::int64_t>(value, INT_MIN / 2, INT_MAX / 2));
}

// The index in this array is the bit number in textRuns' masks, and its order is the order of
// attributes in a run.
const std::array<QString, 4>& drawnAttrs()
{
    static const std::array<QString, 4> attrs{kSpanBold, kSpanItalic, kSpanUnderline, kSpanStrike};
    return attrs;
}

} // namespace

QString displayTextOf(QStringView label)
{
    const qsizetype at = label.indexOf(kRichLabelMarker);
    return (at < 0 ? label : label.left(at)).toString();
}

TextSpans parseSpans(QStringView label)
{
    const qsizetype at = label.indexOf(kRichLabelMarker);
    if (at < 0)
        return {};
    const QStringView suffix = label.mid(at + kRichLabelMarker.size());
    // Checked before the conversion and the parse, so an oversized suffix costs neither.
    if (suffix.size() > kMaxSuffixChars)
        return {};
    const std::optional<Json> json = tryParseJson(suffix.toUtf8());
    if (!json || !json->is_array() || json->size() > size_t(kMaxLabelSpans))
        return {};
    TextSpans spans;
    spans.reserve(json->size());
    for (const Json& element : *json) {
        if (!element.is_object())
            return {};
        const auto s = element.find("s");
        const auto e = element.find("e");
        const auto attrs = element.find("attrs");
        if (s == element.end() || e == element.end() || attrs == element.end() ||
            !s->is_number_integer() || !e->is_number_integer() || !attrs->is_array() ||
            attrs->size() > size_t(kMaxSpanAttrs))
            return {};
        TextSpan span;
        // Offsets are not compared with the text or each other here; textRuns drops the spans that
        // are empty after clamping.
        span.start = clampOffset(s->get<std::int64_t>());
        span.end = clampOffset(e->get<std::int64_t>());
        for (const Json& attr : *attrs) {
            if (!attr.is_string())
                return {};
            // Names that are not drawn are kept too, so they survive saving again; repeated names
            // are stored once.
            const QString name = toQString(attr);
            if (!span.attrs.contains(name))
                span.attrs.append(name);
        }
        spans.push_back(std::move(span));
    }
    return spans;
}

QString serializeLabel(const QString& text, const TextSpans& spans)
{
    // Plain text is stored without a marker, so it reads back with no spans.
    if (spans.empty())
        return text;
    Json array = Json::array();
    for (const TextSpan& span : spans) {
        Json attrs = Json::array();
        for (const QString& attr : span.attrs)
            attrs.push_back(toJson(attr));
        Json object = Json::object();
        object["s"] = span.start;
        object["e"] = span.end;
        object["attrs"] = std::move(attrs);
        array.push_back(std::move(object));
    }
    return text + kRichLabelMarker + QString::fromStdString(dumpJson(array));
}

// Finds the replaced part as what lies between the common prefix of i characters and the common
// suffix of j, then shifts offsets behind it by m - n. "hello world" to "hello big world" gives i
// = 6 and j = 5, so a span [6, 11) on "world" becomes [10, 15).
TextSpans remapSpans(QStringView oldText, QStringView newText, const TextSpans& spans)
{
    const int n = int(oldText.size());
    const int m = int(newText.size());
    int i = 0;
    while (i < std::min(n, m) && oldText[i] == newText[i])
        ++i;
    int j = 0;
    // Stops the suffix from counting prefix characters again: for "aa" to "aaa" the prefix takes
    // both, and 0 are left.
    const int maxSuffix = std::min(n, m) - i;
    while (j < maxSuffix && oldText[n - 1 - j] == newText[m - 1 - j])
        ++j;
    const int replacedEnd = n - j;
    // A start inside the replaced part moves behind the new text, and a start right at an
    // insertion shifts with its characters, so text typed before a span does not join it.
    const auto mapStart = [&](int x) {
        if (x < i)
            return x;
        if (x < replacedEnd)
            return m - j;
        return x + (m - n);
    };
    // An end inside the replaced part falls back to i. An end exactly at an insertion shifts
    // along, so text typed at the end of a span takes its style.
    const auto mapEnd = [&](int x) {
        if (x < i)
            return x;
        if (x < replacedEnd)
            return i;
        return x + (m - n);
    };
    TextSpans out;
    out.reserve(spans.size());
    for (const TextSpan& span : spans) {
        const int s = std::clamp(mapStart(span.start), 0, m);
        const int e = std::clamp(mapEnd(span.end), 0, m);
        // Spans whose characters were all replaced come out empty and are dropped.
        if (s < e)
            out.push_back({s, e, span.attrs});
    }
    return out;
}

TextSpans toggleSpanAttribute(const TextSpans& spans, int start, int end, const QString& attr)
{
    TextSpans list = spans;
    // The exact range goes first, so toggling twice undoes itself, and the split below always
    // leaves a piece on at least one side.
    const auto same = std::find_if(list.begin(), list.end(), [&](const TextSpan& span) {
        return span.start == start && span.end == end;
    });
    if (same != list.end()) {
        QStringList attrs = same->attrs;
        if (attrs.contains(attr))
            attrs.removeAll(attr);
        else
            attrs.append(attr);
        if (attrs.isEmpty())
            list.erase(same);
        else
            *same = TextSpan{start, end, attrs};
        return list;
    }
    const auto coversWithAttr = [&](const TextSpan& span) {
        return span.start <= start && span.end >= end && span.attrs.contains(attr);
    };
    if (std::any_of(list.begin(), list.end(), coversWithAttr)) {
        // Only the chosen characters lose the attribute: the covering span keeps it on either
        // side, and its other attributes stay on the middle.
        TextSpans out;
        // One covering span becomes up to three. Bold and italic on [0, 10) with bold toggled on
        // [3, 6) gives [0, 3) with both, [3, 6) italic, [6, 10) with both.
        out.reserve(list.size() + 2);
        for (const TextSpan& span : list) {
            if (!coversWithAttr(span)) {
                out.push_back(span);
                continue;
            }
            if (span.start < start)
                out.push_back({span.start, start, span.attrs});
            QStringList rest = span.attrs;
            rest.removeAll(attr);
            if (!rest.isEmpty())
                out.push_back({start, end, rest});
            if (end < span.end)
                out.push_back({end, span.end, span.attrs});
        }
        return out;
    }
    // A partly overlapping span is left as it is: bold on [0, 5) plus this one on [3, 8) draws as
    // bold over [0, 8).
    list.push_back({start, end, {attr}});
    return list;
}

// Bold [0, 5) and italic [3, 8) in 10 characters give events at 0, 3, 5 and 8, and the runs [0, 3)
// bold, [3, 5) both, [5, 8) italic, [8, 10) plain.
std::vector<TextRun> textRuns(int length, const TextSpans& spans)
{
    std::vector<TextRun> runs;
    if (length <= 0)
        return runs;
    // A sweep over span ends keeps this linear in the spans, whatever a document holds.
    struct Event {
        int at;
        int delta;
        int attrMask;
    };
    std::vector<Event> events;
    events.reserve(spans.size() * 2);
    const auto& attrs = drawnAttrs();
    for (const TextSpan& span : spans) {
        const int s = std::clamp(span.start, 0, length);
        const int e = std::clamp(span.end, 0, length);
        if (s >= e)
            continue;
        int mask = 0;
        for (size_t k = 0; k < attrs.size(); ++k)
            if (span.attrs.contains(attrs[k]))
                mask |= 1 << k;
        events.push_back({s, +1, mask});
        events.push_back({e, -1, mask});
    }
    // Order among events at one position does not matter, because all of them are applied before
    // the counts are read.
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.at < b.at; });
    // Counts instead of flags, since overlapping spans may hold the same attribute and it ends
    // only with the last of them.
    std::array<int, 4> counts{};
    int position = 0;
    size_t next = 0;
    while (position < length) {
        while (next < events.size() && events[next].at <= position) {
            for (size_t k = 0; k < attrs.size(); ++k)
                if (events[next].attrMask & (1 << k))
                    counts[k] += events[next].delta;
            ++next;
        }
        // The remaining events lie beyond `position`, so each pass moves forward and the loop
        // ends.
        const int until = next < events.size() ? std::min(events[next].at, length) : length;
        QStringList active;
        for (size_t k = 0; k < attrs.size(); ++k)
            if (counts[k] > 0)
                active.append(attrs[k]);
        // Joins neighbours with equal styling, such as bold [0, 3) next to bold [3, 6), into one
        // run.
        if (!runs.empty() && runs.back().attrs == active)
            runs.back().end = until;
        else
            runs.push_back({position, until, active});
        position = until;
    }
    return runs;
}

RichLabelEditState::RichLabelEditState(QString text, TextSpans spans)
    : m_text(std::move(text)), m_spans(std::move(spans))
{
    m_selStart = m_selEnd = int(m_text.size());
}

void RichLabelEditState::setValue(const QString& text, int anchor, int position)
{
    const bool textChanged = text != m_text;
    // Needs the old text, so it runs before m_text is replaced.
    if (textChanged && !m_spans.empty())
        m_spans = remapSpans(m_text, text, m_spans);
    const int length = int(text.size());
    anchor = std::clamp(anchor, 0, length);
    position = std::clamp(position, 0, length);
    // While the flag is set, the first selection of the whole text becomes a caret at the end:
    // "abc" with 0 to 3 gives 3 to 3. This happens once; a later select-all is kept. Empty text is
    // excluded, as its caret would look like a full selection.
    if (m_collapseSelectAll) {
        if (length > 0 && std::min(anchor, position) == 0 && std::max(anchor, position) == length) {
            m_collapseSelectAll = false;
            m_text = text;
            m_selStart = m_selEnd = length;
            return;
        }
        if (textChanged)
            m_collapseSelectAll = false;
    }
    m_text = text;
    m_selStart = std::min(anchor, position);
    m_selEnd = std::max(anchor, position);
}

// Spans are remapped, not cleared, so styling on unchanged characters stays.
void RichLabelEditState::resetTo(const QString& text)
{
    if (text != m_text && !m_spans.empty())
        m_spans = remapSpans(m_text, text, m_spans);
    m_text = text;
    m_selStart = m_selEnd = int(text.size());
    m_collapseSelectAll = false;
}

bool RichLabelEditState::toggleOnSelection(const QString& attr)
{
    if (!hasSelection())
        return false;
    // The selection stays in place, so a second call with the same attribute turns the style back.
    m_spans = toggleSpanAttribute(m_spans, m_selStart, m_selEnd, attr);
    return true;
}

} // namespace tavora::mindmaps
