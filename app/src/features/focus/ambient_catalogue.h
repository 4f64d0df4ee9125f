#pragma once

#include <QString>
#include <QStringList>

namespace tavora::focus {

// The 26 looped sounds, in the picker's order.
const QStringList& ambientSoundIds();
// "frogs_at_night" → "Frogs At Night".
QString ambientSoundLabel(const QString& id);
// Empty for an id outside the catalogue.
QString ambientSoundDescription(const QString& id);
// The loop's resource, "qrc:/lib/assets/ambient_sounds/audio/<id>.wav"; ids outside the
// catalogue get none (they never become a path).
QString ambientSoundSource(const QString& id);
// The icon-font glyph and colour family of a sound's tile.
QString ambientSoundGlyph(const QString& id);
int ambientSoundFamily(const QString& id);

} // namespace tavora::focus
