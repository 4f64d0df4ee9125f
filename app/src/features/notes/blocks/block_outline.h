#pragma once

// A page's outline as the navigator shows it: one line per block whose kind gives one.

#include <QHash>
#include <QString>
#include <optional>

namespace tavora::notes {

// The colour family of an outline line's icon; the look file picks the shade.
enum class OutlineTint {
    deepPurple,
    purple,
    blue,
    teal,
    brown,
    green,
    pink,
    indigo,
    orange,
    grey,
    blueGrey
};

// One line of a page's outline.
struct OutlineItem {
    QString title;
    std::optional<QString> subtitle;
    int level = 0; // 16 logical pixels of indent each
    QString icon;  // an icon-font name
    OutlineTint tint = OutlineTint::deepPurple;
    QString blockId;
    bool isHeading = false;
    bool showThumbnail = false; // a visual block: its cached picture stands in for the icon

    bool operator==(const OutlineItem&) const = default;
};

// What the lines of one page share while the kinds describe its blocks in order.
class OutlineSweep {
public:
    // The indent of the lines under the last heading.
    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }
    // 1 for the first call with `counter` on this page, then 2, 3, ...
    int next(const QString& counter) { return ++m_counters[counter]; }

private:
    int m_level = 0;
    QHash<QString, int> m_counters;
};

// At most 200 characters, cut before a split surrogate pair.
QString outlineLabel(QString text);
// Fills a line's title (as outlineLabel()), icon and tint.
void setOutlineLine(OutlineItem& line, QString title, QString icon, OutlineTint tint);
// "Table 3".
QString numberedOutlineTitle(const QString& word, int n);
// "basicProcess" -> "Basic Process".
QString humanise(const QString& text);

} // namespace tavora::notes
