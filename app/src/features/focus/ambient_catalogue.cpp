/*
 * Holds the fixed table of ambient sounds and answers questions about them by id. Description,
 * source, glyph and family are looked up through entryOf(), with a fallback for an id that is not
 * in the table. The id list is built from the same table, so the order of the rows is the order
 * the picker shows. The label alone is worked out from the id's text, without a lookup.
 */
#include "ambient_catalogue.h"

#include <QHash>

namespace tavora::focus {

namespace {

// A row holds only pointers to string literals and a number, so a pointer to a row stays valid as
// long as the program runs.
struct AmbientEntry {
    // Also the stem of the .wav resource and the text the label is made from, so renaming a sound
    // here means renaming its resource too.
    const char* id;
    // Read as UTF-8, unlike the id and the glyph: some texts hold dashes that Latin-1 lacks.
    const char* description;
    const char* glyph;
    // Picks the tile's gradient, by way of ambientIconColours().
    int family;
};

// Families: 0 rooms, 1 tones, 2 water, 3 noise, 4 nature, 5 weather and journeys.
const AmbientEntry kEntries[] = {
    {"mirel_library",
     "Warm ancient library — distant pages turning, Mediterranean birdsong, stone resonance.",
     "local_library", 0},
    {"mirel_chamber",
     "Intimate stone alcove with an oil lamp — quiet flame, faint quill on parchment, deep "
     "focus.",
     "wb_incandescent", 0},
    {"alpha_waves", "8–14 Hz brain-wave tones to deepen concentration and calm the mind.",
     "graphic_eq", 1},
    {"babbling_brook", "Gentle flowing water for a soothing natural atmosphere.", "water", 2},
    {"brown_noise", "Deep rumbling sound — softer than white noise, great for focus.", "blur_on",
     3},
    {"calming_rain", "Soft steady rain to relax and block distractions.", "grain", 5},
    {"cicadas", "Rhythmic summer insect chorus for a warm outdoor feel.", "bug_report", 4},
    {"cinematic", "Epic orchestral ambience to fuel creative or deep work.", "movie", 1},
    {"fireplace", "Cozy crackling fire — perfect for a warm study environment.", "whatshot", 0},
    {"forest_birds", "Peaceful birdsong from a tranquil sunlit forest canopy.", "park", 4},
    {"forest_wind_birds", "Wind through leaves with distant birdsong — airy and open.", "nature",
     4},
    {"frogs_at_night", "Nighttime wetland chorus, serene and full of life.", "nights_stay", 4},
    {"gamma_waves_rain", "40 Hz gamma tones layered with gentle rain for peak focus.",
     "multiline_chart", 1},
    {"grey_noise", "Softer than white noise, balanced across frequencies.", "blur_linear", 3},
    {"lofi_rain", "Lo-fi beats with rain texture — relaxed, productive vibes.", "headphones", 1},
    {"mystery_sound", "An intriguing otherworldly soundscape to spark curiosity.",
     "auto_awesome", 1},
    {"ocean_waves", "Rhythmic ocean surf to wash stress away.", "waves", 2},
    {"pink_noise", "Deeper tones than white noise — gentle and easy on the ears.", "blur_circular",
     3},
    {"rain_and_birds", "Refreshing rain shower with cheerful chirping birds.", "cloud", 5},
    {"river", "Steady flowing river for a peaceful outdoor feeling.", "water_drop", 2},
    {"thunder", "Dramatic distant thunder rolls for immersive deep focus.", "flash_on", 5},
    {"thunder_rain", "Heavy rain and rumbling thunder — intense and cocooning.", "thunderstorm",
     5},
    {"train_journey", "Steady train rhythm and ambient carriage sounds.", "train", 5},
    {"water_runoff", "Trickling water over stones from a quiet stream.", "opacity", 2},
    {"white_noise", "Classic broadband noise to mask all background sounds.", "blur_off", 3},
    {"wind", "Gentle breeze sweeping across an open landscape.", "air", 5},
};

// Walks the table and returns the matching row, or null when there is none. The match is exact and
// case-sensitive: "river" is found, "River" is not.
const AmbientEntry* entryOf(const QString& id)
{
    for (const AmbientEntry& entry : kEntries)
        if (id == QLatin1String(entry.id))
            return &entry;
    return nullptr;
}

} // namespace

const QStringList& ambientSoundIds()
{
    // Built on the first call and then kept, which is what allows the function to return a
    // reference.
    static const QStringList ids = [] {
        QStringList out;
        for (const AmbientEntry& entry : kEntries)
            out.append(QString::fromLatin1(entry.id));
        return out;
    }();
    return ids;
}

QString ambientSoundLabel(const QString& id)
{
    // Two underscores in a row give an empty part, which has no first letter to raise and must be
    // skipped; "a__b" becomes "A  B" with two spaces.
    QStringList parts = id.split(QLatin1Char('_'));
    for (QString& part : parts)
        if (!part.isEmpty())
            part[0] = part[0].toUpper();
    return parts.join(QLatin1Char(' '));
}

QString ambientSoundDescription(const QString& id)
{
    const AmbientEntry* entry = entryOf(id);
    return entry ? QString::fromUtf8(entry->description) : QString();
}

QString ambientSoundSource(const QString& id)
{
    const AmbientEntry* entry = entryOf(id);
    // The path is built from the table's own id, not from the caller's text. An empty result is
    // how AmbientAudioController::play() knows to refuse an id.
    return entry ? QStringLiteral("qrc:/lib/assets/ambient_sounds/audio/%1.wav")
                       .arg(QLatin1String(entry->id))
                 : QString();
}

QString ambientSoundGlyph(const QString& id)
{
    const AmbientEntry* entry = entryOf(id);
    return entry ? QString::fromLatin1(entry->glyph) : QStringLiteral("music_note");
}

int ambientSoundFamily(const QString& id)
{
    const AmbientEntry* entry = entryOf(id);
    // An unknown id gets family 1, as it gets the "music_note" glyph above, so a tile can be drawn
    // for it without a special case.
    return entry ? entry->family : 1;
}

} // namespace tavora::focus
