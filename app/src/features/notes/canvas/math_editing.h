#pragma once

#include <QString>
#include <vector>

namespace tavora::notes::canvas {

// One key of the math keyboard: what it shows and the LaTeX it inserts.
struct MathKey {
    QString label;
    QString latex;
};

struct MathKeyCategory {
    QString name;
    std::vector<MathKey> keys;
};

// The keyboard's categories in the order of their chips, each with its keys in order. A key
// may sit in several categories.
const std::vector<MathKeyCategory>& mathKeyboardTable();

// The source after a snippet replaced the selection [start, end) (an offset below 0 stands
// for the end of the text), and where the caret goes: between the braces of the snippet's
// first "{}", else after the snippet.
struct SnippetEdit {
    QString text;
    int caret = 0;
    bool operator==(const SnippetEdit&) const = default;
};
SnippetEdit insertMathSnippet(const QString& text, int start, int end, const QString& snippet);

// Keys per row of the keyboard at an available width: keys about 52 wide with their gap,
// 4 to 14 of them.
int mathKeyboardColumns(double availableWidth);

} // namespace tavora::notes::canvas
