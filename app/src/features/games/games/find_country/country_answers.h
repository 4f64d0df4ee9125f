#pragma once

#include <QString>

namespace tavora::games {

// Typed answers compared loosely: trimmed, lower-case, accents and marks stripped after
// decomposition, letters without a decomposition folded (ł → l, ø → o, æ → ae, ß → ss, ...),
// then everything but a-z and 0-9 removed. "Chisinau" thus answers "Chișinău".
QString normalizeAnswer(const QString& text);

// The typed text names the country: its display name or its name in the map asset.
bool matchesCountry(const QString& text, const QString& assetName);
// The typed text names the country's capital or one of its accepted alternatives.
bool matchesCapital(const QString& text, const QString& assetName);

} // namespace tavora::games
