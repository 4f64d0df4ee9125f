#pragma once

// A node label's character styling: the stored form (display text, marker, compact JSON
// spans), span bookkeeping while the user types, the bold/italic/underline/strike toggle and
// the runs that the box and the edit field draw.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace tavora::mindmaps {

// NUL then "SPANS:".
inline const QString kRichLabelMarker = QStringLiteral("\u0000SPANS:");

inline const QString kSpanBold = QStringLiteral("b");
inline const QString kSpanItalic = QStringLiteral("i");
inline const QString kSpanUnderline = QStringLiteral("u");
inline const QString kSpanStrike = QStringLiteral("s");

// Stored labels come from documents: a suffix holding more spans than this reads as plain.
inline constexpr int kMaxLabelSpans = 2'000;
inline constexpr int kMaxSpanAttrs = 16;

// Characters [start, end) in UTF-16 units; attrs in the order they were added.
struct TextSpan {
    int start = 0;
    int end = 0;
    QStringList attrs;
    bool operator==(const TextSpan&) const = default;
};
using TextSpans = std::vector<TextSpan>;

// The text before the first marker; the whole label without one.
QString displayTextOf(QStringView label);
// All spans or none: a suffix that is not an array of {"s": int, "e": int, "attrs": [text]}
// gives none.
TextSpans parseSpans(QStringView label);
// The text alone without spans.
QString serializeLabel(const QString& text, const TextSpans& spans);

// Keeps spans on the same characters after `oldText` became `newText` by one replacement.
TextSpans remapSpans(QStringView oldText, QStringView newText, const TextSpans& spans);

// Bold, italic, underline or strike over [start, end): the same range toggles that span's
// attribute, a covering span holding it is split so only [start, end) loses it, anything else
// adds a span.
TextSpans toggleSpanAttribute(const TextSpans& spans, int start, int end, const QString& attr);

// One piece of text drawn with the union of the attributes of the spans covering it.
struct TextRun {
    int start = 0;
    int end = 0;
    QStringList attrs; // empty: the base style
    bool operator==(const TextRun&) const = default;
};
// Consecutive runs covering [0, length); spans are clamped to the text. Empty text: no runs.
std::vector<TextRun> textRuns(int length, const TextSpans& spans);

// The in-place editor's text, caret and spans, widget-free: every change of the text goes
// through setValue so spans follow the characters.
class RichLabelEditState {
public:
    RichLabelEditState() = default;
    RichLabelEditState(QString text, TextSpans spans);

    const QString& text() const { return m_text; }
    const TextSpans& spans() const { return m_spans; }
    int selectionStart() const { return m_selStart; }
    int selectionEnd() const { return m_selEnd; }
    bool collapseSelectAll() const { return m_collapseSelectAll; }

    // A selection from `anchor` to `position`, either way round.
    void setValue(const QString& text, int anchor, int position);
    void setSpans(TextSpans spans) { m_spans = std::move(spans); }
    void setCollapseSelectAll(bool on) { m_collapseSelectAll = on; }
    // Caret at the end; the flag cleared.
    void resetTo(const QString& text);

    bool hasSelection() const { return m_selStart != m_selEnd; }
    // False when nothing is selected.
    bool toggleOnSelection(const QString& attr);

    QString storedLabel() const { return serializeLabel(m_text, m_spans); }

private:
    QString m_text;
    TextSpans m_spans;
    int m_selStart = 0;
    int m_selEnd = 0;
    bool m_collapseSelectAll = false;
};

} // namespace tavora::mindmaps
