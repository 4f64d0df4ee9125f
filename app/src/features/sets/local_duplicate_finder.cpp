/*
 * Compares every card with each later one and reports the pairs that are close enough. find()
 * treats equal normalised questions as a full match and otherwise scores question and answer
 * together through similarity(). The number of comparisons grows with the square of the card
 * count, so normalized() caps the text that each one has to read.
 */
#include "local_duplicate_finder.h"

#include <algorithm>
#include <vector>

namespace tavora::sets {

namespace {

// Long answers say little more about sameness and would make the comparison slow.
constexpr qsizetype kCompared = 160;

// Levenshtein distance in a single row: row[j] holds the cost of turning the part of `a` read so
// far into the first j characters of `b`. `diagonal` saves the value from the previous row that
// the loop has just overwritten. "cat" and "cart" give 1.
qsizetype editDistance(const QString& a, const QString& b)
{
    std::vector<qsizetype> row(size_t(b.size() + 1));
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[size_t(j)];
            row[size_t(j)] = std::min(
                {above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

} // namespace

QString LocalDuplicateFinder::normalized(const QString& text)
{
    QString out;
    bool space = false;
    for (const QChar c : text.toCaseFolded()) {
        if (c.isLetterOrNumber()) {
            // A separator is written only ahead of a later letter or digit, so runs shrink to one
            // space and none leads: "  What's  H2O?" becomes "what s h2o".
            if (space && !out.isEmpty())
                out += u' ';
            out += c;
            space = false;
        } else {
            space = true;
        }
    }
    return out.left(kCompared);
}

double LocalDuplicateFinder::similarity(const QString& a, const QString& b)
{
    const QString x = normalized(a);
    const QString y = normalized(b);
    const qsizetype longest = std::max(x.size(), y.size());
    // Two texts without letters or digits count as equal, which also avoids dividing by zero.
    if (longest == 0)
        return 1.0;
    return 1.0 - double(editDistance(x, y)) / double(longest);
}

QList<DuplicatePair> LocalDuplicateFinder::find(const QList<FlashCard>& cards)
{
    QList<QString> questions;
    QList<QString> both;
    for (const FlashCard& card : cards) {
        questions.append(normalized(card.question));
        both.append(card.question + u' ' + card.answer);
    }
    QList<DuplicatePair> pairs;
    for (int a = 0; a < cards.size(); ++a) {
        for (int b = a + 1; b < cards.size(); ++b) {
            // Without this, two blank questions would compare equal and score 1.0.
            if (questions[a].isEmpty() || questions[b].isEmpty())
                continue;
            // Equal questions match whatever their answers say. Otherwise, over 20 characters, one
            // edit scores 0.95 and is a duplicate, three score 0.85 and are similar, and five
            // score 0.75 and are dropped.
            const double score = questions[a] == questions[b] ? 1.0 : similarity(both[a], both[b]);
            if (score < kSimilarFrom)
                continue;
            pairs.append({.indexA = a,
                          .indexB = b,
                          .similarity = score,
                          .category = score >= kDuplicateFrom ? QStringLiteral("duplicate")
                                                              : QStringLiteral("similar")});
        }
    }
    return pairs;
}

} // namespace tavora::sets
