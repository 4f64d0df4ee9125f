/*
 * Builds a library in memory from one seeded random generator that is handed by reference through
 * all the helpers. Each draw moves the generator on, so adding, removing or reordering a draw
 * changes everything generated after it. buildLibrary() makes the folders first, because the sets
 * are then linked to them, and fills each set with its cards before moving it into the result.
 * Card ids come from newUuidV4() and not from the generator.
 */
#pragma once

// The benchmarks' big library: made up, with the mix of scripts, attachments, schedules and
// options a long-used library has.

#include <random>

#include "src/core/ids.h"
#include "src/core/timestamp.h"
#include "src/shared/data/repository/library_records.h"
#include "src/shared/models/flash_entities.h"

namespace tavora::benchlib {

inline constexpr int kSets = 2000;
// Not passed to buildLibrary(): it matches the default set count only because 1,000 × 30 + 1,000 ×
// 70 = 100,000, so it has to change together with kSets and the cards per set.
inline constexpr int kCards = 100000;
inline constexpr int kFolders = 100;

inline constexpr const char* kWords[] = {
    "the",
    "cell",
    "membrane",
    "controls",
    "what",
    "enters",
    "and",
    "leaves",
    "Mitochondrium",
    "Zellkern",
    "Fotosynthese",
    "Übersetzung",
    "élément",
    "naïve",
    "Straße",
    "año",
    "während",
    "électron",
    "photosynthesis",
    "chlorophyll",
    "energy",
    "light",
    "reaction",
    "equation",
    "Pythagoras",
    "triangle",
    "hypotenuse",
    "square",
    "sum",
    "of",
    "revolution",
    "1789",
    "Bastille",
    "Napoleon",
    "empire",
    "treaty",
    "Vokabel",
    "Grammatik",
    "Konjugation",
    "subjonctif",
    "passé",
    "composé",
    "derivative",
    "integral",
    "limit",
    "function",
    "x²",
    "∑",
    "日本語",
    "漢字",
    "ひらがな",
    "capital",
    "Paris",
    "Berlin",
    "🙂",
    "🧪",
    "river",
    "mountain",
    "ocean",
    "climate",
};

// Draws a target length, then adds whole words until the text reaches it, so the result can run
// past maxLength by part of the last word. With a target of 5, "the" (3) is too short and adding
// "cell" gives 8. A target of 0 gives an empty text. Lengths are in UTF-16 units, so an emoji
// counts as two.
inline QString words(std::mt19937& rng, int minLength, int maxLength)
{
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    const int target = length(rng);
    QString text;
    while (text.size() < target) {
        if (!text.isEmpty())
            text += u' ';
        text += QString::fromUtf8(kWords[pick(rng)]);
    }
    return text;
}

// Both ends of the range can be drawn; they lie 70 million seconds, about 810 days, apart. The utc
// flag is only passed on and does not affect the draw.
inline Timestamp someTime(std::mt19937& rng, bool utc)
{
    std::uniform_int_distribution<std::int64_t> micros(1'650'000'000'000'000,
                                                       1'720'000'000'000'000);
    return Timestamp::fromMicrosecondsSinceEpoch(micros(rng), utc);
}

// Everything but the byte size follows from the index, in a pattern that repeats every six: 0 is
// uploaded audio, 1 a local image, 2 an uploaded image, 3 local audio, 4 an uploaded image and 5 a
// local image.
inline CardAttachment someAttachment(std::mt19937& rng, int index)
{
    CardAttachment a;
    const bool audio = index % 3 == 0;
    a.type = audio ? AttachmentType::audio : AttachmentType::image;
    const QString name = QString::number(1714546800000000LL + index) + (audio ? ".m4a" : ".jpg");
    a.label = audio ? QStringLiteral("Recording") : QStringLiteral("IMG_%1.HEIC").arg(index);
    // Audio is chosen by the same remainder, so audio always gets side value 0 and images get 1 or
    // 2.
    a.side = AttachmentSide(index % 3);
    a.mimeType = audio ? QStringLiteral("audio/mp4") : QStringLiteral("image/jpeg");
    a.byteSize = std::uniform_int_distribution<int>(20'000, 900'000)(rng);
    if (index % 2 == 0) {
        a.path = QStringLiteral("deck/card/") + name;
        a.storageKey = a.path;
        // A hash of the file name, not of any content; no file exists behind these records.
        a.checksum = sha256Hex(name.toUtf8());
        a.isUploaded = true;
    } else {
        a.path = QStringLiteral("/home/someone/.local/share/Tavora/attachments/") + name;
    }
    return a;
}

// 2,000 sets with 100,000 cards (30 or 70 each) in 100 folders, the same on every call.
inline LibraryRecords buildLibrary(int sets = kSets, int folders = kFolders)
{
    // The generator is local and starts from a fixed seed, so one call does not influence the
    // next.
    std::mt19937 rng(20240501);
    std::uniform_int_distribution<int> percent(0, 99);
    LibraryRecords library;
    for (int f = 0; f < folders; ++f) {
        FlashFolder folder;
        folder.name = words(rng, 5, 30);
        folder.subtitle = words(rng, 0, 40);
        folder.sortOrder = f;
        folder.updatedAt = someTime(rng, false);
        library.folders.append(folder);
    }
    // Counts through the whole library and not per card, so that no two attachments share a file
    // name.
    int attachmentIndex = 0;
    for (int s = 0; s < sets; ++s) {
        FlashSet set;
        set.name = words(rng, 8, 40);
        set.context = words(rng, 0, 120);
        set.sortOrder = s;
        set.updatedAt = someTime(rng, false);
        set.tags = {QStringLiteral("biology"), QStringLiteral("exam")};
        // About four sets in five go into a folder, dealt out in turn: set 205 of the default
        // library would go to folder 5. The link is stored on both sides, as folderId and in
        // setIds, and the two must agree. The number of folders must be at least 1 as soon as
        // there are sets, because it is the divisor.
        if (percent(rng) < 80) {
            FlashFolder& folder = library.folders[s % folders];
            set.folderId = folder.id;
            folder.setIds.insert(set.id);
        }
        const int cardCount = s % 2 == 0 ? 30 : 70; // 100,000 in all
        set.cards.reserve(cardCount);
        for (int c = 0; c < cardCount; ++c) {
            FlashCard card;
            card.id = newUuidV4();
            card.question = words(rng, 20, 200);
            card.answer = words(rng, 20, 200);
            card.status = CardStatus(percent(rng) % 4);
            card.updatedAt = someTime(rng, false);
            if (percent(rng) < 70) {
                card.nextReviewDate = someTime(rng, false);
                // Slightly uneven: of the 100 possible draws, the intervals 0 to 9 each come up
                // four times and 10 to 29 three times.
                card.reviewInterval = percent(rng) % 30;
            }
            // The second attachment is drawn only after a first, so about 4.5 % of the cards have
            // two (15 % of 30 %).
            if (percent(rng) < 15) {
                card.attachments.append(someAttachment(rng, attachmentIndex++));
                if (percent(rng) < 30)
                    card.attachments.append(someAttachment(rng, attachmentIndex++));
            }
            // The elements of a braced list are evaluated from left to right, which keeps the
            // order of the draws fixed.
            if (percent(rng) < 20)
                card.options = {words(rng, 5, 40), words(rng, 5, 40), words(rng, 5, 40)};
            card.isFlagged = percent(rng) < 5;
            if (percent(rng) < 5)
                card.savedHints = {words(rng, 20, 80)};
            set.cards.append(card);
        }
        library.sets.append(std::move(set));
    }
    return library;
}

} // namespace tavora::benchlib
