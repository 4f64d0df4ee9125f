#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavora::games {

// How a deck's tiles are made: the same emoji twice, the same picture twice, or a face and its
// label (a flag and its country).
enum class MatchKind { glyph, image, labeled };

struct MatchPair {
    QString face;
    QString label;
};

struct MatchDeck {
    QString title;
    MatchKind kind = MatchKind::glyph;
    QStringList glyphs;
    QStringList images;
    QList<MatchPair> pairs;

    int itemCount() const;
};

// The twelve built-in decks, in their stored order (the seeded deal depends on it).
const QList<MatchDeck>& memoryDecks();

} // namespace tavora::games
