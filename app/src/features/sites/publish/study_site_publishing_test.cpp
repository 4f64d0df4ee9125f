/*
 * Exercises the publishing helpers on an in-memory set of ten cards and a two-page note, with
 * small lambdas in place of the user's library. The fixtures plant values that must not be
 * published, such as a local path, saved hints and an ink stroke, and the pack test looks for them
 * in the result. Deck widgets take two paths: a choice of cards loses its link to the set, while a
 * whole set keeps it. Refreshing changes the config in place, whereas packing works on a copy, so
 * the pack test looks at the source note again at the end.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "src/features/sites/picker/public_deck_snapshot.h"
#include "src/features/sites/publish/study_site_publishing.h"

using namespace Qt::StringLiterals;

namespace tavora::sites {
namespace {

// Cards c1 to c10 have numbered questions and answers, so a test can tell from the text alone
// which cards were published.
FlashSet tenCardSet()
{
    FlashSet set;
    set.id = u"set-1"_s;
    set.name = u"Capitals"_s;
    set.emoji = u"🌍"_s;
    for (int i = 1; i <= 10; ++i) {
        FlashCard card;
        card.id = u"c%1"_s.arg(i);
        card.question = u"Q%1"_s.arg(i);
        card.answer = u"A%1"_s.arg(i);
        card.options = {u"wrong"_s};
        // A marker text with no other use: finding it in a snapshot means that private card data
        // got through.
        card.savedHints = {u"private hint"_s};
        card.isFlagged = true;
        set.cards.append(card);
    }
    return set;
}

// The order of the blocks matters, because tests reach them by index: node 0 is the file, node 1
// the image and node 2 the flashcards.
notes::DocumentPages twoPages()
{
    notes::DocumentPages pages;
    std::vector<notes::BlockNode> first;
    auto file = std::make_unique<notes::FileContent>(u"f1"_s);
    file->filePath = u"/home/me/lecture.m4a"_s;
    file->fileName = u"lecture.m4a"_s;
    first.emplace_back(u"b1"_s, std::move(file));
    // One picture is a local path and one a web address. Only the local one counts as an upload,
    // and it is listed by its base name, "cell.png".
    first.emplace_back(
        u"b2"_s, std::make_unique<notes::ImageContent>(
                     u"i1"_s, QString(),
                     QStringList{u"/home/me/pics/cell.png"_s, u"https://example.org/x.png"_s}));
    // The card is given an option so that the later check for empty options has something to
    // remove.
    notes::NoteFlashcard own{u"n1"_s, u"What?"_s, u"That"_s, u"c7"_s, {u"opt"_s}, {}, {}};
    first.emplace_back(u"b3"_s, std::make_unique<notes::FlashcardContent>(
                                    u"fc"_s, std::vector<notes::NoteFlashcard>{own}));
    pages.emplace_back(u"p1"_s, u"Intro"_s, std::move(first));
    // Without a stroke here, the check that the published page has no ink would pass even if
    // nothing were removed.
    pages.back().inkStrokes.push_back(notes::InkStroke{});
    // A title of spaces only has to come out as "Section", just like an empty one.
    pages.emplace_back(u"p2"_s, u"   "_s);
    return pages;
}

// An empty `cardIds` stands for the whole set. Without a snapshot, the cards can come only from
// the lookup.
studysite::StudySiteWidget deckWidget(QStringList cardIds, std::optional<Json> snapshot = {})
{
    studysite::StudySiteWidget widget(u"deck-1"_s, studysite::StudySiteWidgetType::deck,
                                      u"Capitals"_s);
    widget.deckId = u"set-1"_s;
    widget.cardIds = std::move(cardIds);
    widget.deckSnapshot = std::move(snapshot);
    return widget;
}

TEST(StudySitePublishing, FileNameKeepsOnlySafeCharacters)
{
    // Runs of white space become one "_" and are not trimmed at the ends, so "  a \t b" starts
    // with "_a_b". Slashes are dropped but dots stay: "../../etc" turns into "....etc". A title
    // with no permitted character leaves just the extension.
    const struct {
        QString title;
        QString expected;
    } cases[] = {
        {u"Cell biology: week 3!"_s, u"Cell_biology_week_3.vidazurero"_s},
        {u"  a \t b.v-1_x  "_s, u"_a_b.v-1_x_.vidazurero"_s},
        {u"ÄÖÜ★"_s, u".vidazurero"_s},
        {u"../../etc/passwd"_s, u"....etcpasswd.vidazurero"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(studySiteFileName(c.title), c.expected) << c.title.toStdString();
}

TEST(StudySitePublishing, PublicCopyCarriesOnlyWhatTheSiteShows)
{
    const FlashSet set = tenCardSet();
    // Knows one id and answers nullopt for others. It captures `set` by reference, so the set has
    // to outlive the lookup.
    const StudySiteSetLookup library = [&set](const QString& id) -> std::optional<FlashSet> {
        if (id == set.id)
            return set;
        return std::nullopt;
    };
    studysite::StudySiteConfig config;
    // Two chosen cards and no stored snapshot: their contents must be taken from the live set.
    config.widgets.append(deckWidget({u"c2"_s, u"c5"_s}));
    studysite::StudySiteWidget quiz(u"q"_s, studysite::StudySiteWidgetType::quiz, u"Quiz"_s);
    config.widgets.append(quiz);

    const notes::DocumentPages pages = twoPages();
    const StudySitePublicPack pack = studySitePublicPack(pages, config, library);

    ASSERT_EQ(pack.pages.size(), 2u);
    EXPECT_EQ(pack.sections, (QStringList{u"Intro"_s, u"Section"_s}));
    EXPECT_EQ(pack.pictures, QStringList{u"cell.png"_s});
    EXPECT_EQ(pack.keptPrivate, QStringList{u"lecture.m4a"_s});
    EXPECT_TRUE(pack.pages[0].inkStrokes.empty());

    const auto* file = dynamic_cast<notes::FileContent*>(pack.pages[0].nodes[0].content.get());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->filePath.isEmpty());
    EXPECT_EQ(file->fileName, u"lecture.m4a"_s);
    const auto* cards =
        dynamic_cast<notes::FlashcardContent*>(pack.pages[0].nodes[2].content.get());
    ASSERT_TRUE(cards);
    EXPECT_TRUE(cards->cards[0].options.isEmpty());
    EXPECT_FALSE(cards->cards[0].linkedId.has_value());
    EXPECT_EQ(cards->cards[0].question, u"What?"_s);

    // The design travels on the first page, which is where the published widgets are read from.
    ASSERT_TRUE(pack.pages[0].studySite.has_value());
    const studysite::StudySiteWidget& deck = pack.pages[0].studySite->widgets[0];
    ASSERT_TRUE(deck.deckSnapshot.has_value());
    const std::string snapshot = dumpJson(*deck.deckSnapshot);
    EXPECT_EQ(snapshot.find("private hint"), std::string::npos);
    // The closing quote limits the match to c1's question; a bare Q1 would also match Q10.
    EXPECT_EQ(snapshot.find("Q1\""), std::string::npos);
    EXPECT_NE(snapshot.find("Q2"), std::string::npos);
    EXPECT_NE(snapshot.find("Q5"), std::string::npos);
    // A choice of cards is never widened to the whole live set.
    EXPECT_FALSE(deck.deckId.has_value());
    EXPECT_TRUE(deck.cardIds.isEmpty());
    // Reading the snapshot back shows that it is still a usable deck and not merely free of
    // private text.
    const std::optional<FlashSet> shown = readPublicDeckSnapshot(*deck.deckSnapshot);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->cards.size(), 2);
    EXPECT_EQ(pack.decks.size(), 1);
    EXPECT_TRUE(pack.decks[0].contains(u"2 cards"_s));

    // The author's note is untouched.
    const auto* original = dynamic_cast<notes::FileContent*>(pages[0].nodes[0].content.get());
    // Packing must deep-copy the block contents: clearing the path in a shared block would also
    // clear it in the author's note.
    EXPECT_EQ(original->filePath, u"/home/me/lecture.m4a"_s);
    // What moderation reads of the site besides its pages.
    const QStringList texts = studySiteInteractionTexts(pack);
    EXPECT_TRUE(texts.contains(u"Quiz"_s));
    EXPECT_TRUE(texts.contains(u"Q5"_s));
    // The list compares whole strings, so no quote is needed here to tell Q1 from Q10.
    EXPECT_FALSE(texts.contains(u"Q1"_s));
    const QString summary = studySitePublicSummary(pack);
    EXPECT_TRUE(summary.contains(u"cell.png"_s));
    EXPECT_TRUE(summary.contains(u"lecture.m4a"_s));
}

TEST(StudySitePublishing, DeletedSetPublishesItsLastSnapshotAndWholeSetsStayLive)
{
    const FlashSet set = tenCardSet();
    // Every lookup fails, as if the library had lost all its sets.
    const StudySiteSetLookup empty = [](const QString&) { return std::optional<FlashSet>(); };
    studysite::StudySiteConfig config;
    config.widgets.append(deckWidget({}, set.toJson()));
    // This deck has neither a live set nor a snapshot, so there is nothing to publish and it must
    // be dropped.
    studysite::StudySiteWidget lost(u"deck-2"_s, studysite::StudySiteWidgetType::deck, u"Gone"_s);
    lost.deckId = u"set-gone"_s;
    config.widgets.append(lost);

    // With no live set found, the refresh has to leave the stored JSON alone, since it is the last
    // copy of the cards.
    refreshStudySiteDeckSnapshots(config, empty);
    ASSERT_TRUE(config.widgets[0].deckSnapshot.has_value());

    const StudySitePublicPack pack = studySitePublicPack(twoPages(), config, empty);
    const auto& widgets = pack.pages[0].studySite->widgets;
    ASSERT_EQ(widgets.size(), 1) << "a deck with nothing to show is left out";
    // No cards were chosen, so the link to the set survives, unlike in the test with c2 and c5.
    EXPECT_EQ(widgets[0].deckId, std::optional<QString>(u"set-1"_s));
    EXPECT_EQ(readPublicDeckSnapshot(*widgets[0].deckSnapshot)->cards.size(), 10);
}

TEST(StudySitePublishing, RefreshTakesTheLiveSet)
{
    FlashSet set = tenCardSet();
    studysite::StudySiteConfig config;
    // The snapshot starts as an empty object, so the name checked below can come only from the
    // live set.
    config.widgets.append(deckWidget({}, Json::object()));
    // The rename comes after the widget was built; the lookup captures the set by reference and
    // therefore hands out the new name.
    set.name = u"Renamed"_s;
    refreshStudySiteDeckSnapshots(config,
                                  [&set](const QString&) { return std::optional<FlashSet>(set); });
    EXPECT_EQ(FlashSet::fromJson(*config.widgets[0].deckSnapshot).name, u"Renamed"_s);
}

TEST(StudySitePublishing, RevisionRows)
{
    // Built in the system's zone so that the expected 09:07 holds wherever the test runs.
    const QDateTime local(QDate(2025, 3, 5), QTime(9, 7), QTimeZone::systemTimeZone());
    EXPECT_EQ(formatStudySiteRevisionDate(local), u"2025-03-05 · 09:07"_s);

    // The row carries the time in UTC, so it must be converted back: two hours ahead of UTC, 09:07
    // is sent as 07:07 and has to read 09:07 again.
    const QString created = local.toUTC().toString(Qt::ISODate);
    const QList<Json> rows = {
        Json{{"revision", 3}, {"created_at", created.toStdString()}},
        Json{{"revision", 2}, {"created_at", "not a date"}},
        Json::object(),
    };
    const QList<StudySiteRevisionRow> out = studySiteRevisionRows(rows);
    ASSERT_EQ(out.size(), 3);
    // The first row is the newest and alone gets "Latest"; the second row also shows that an
    // unreadable date falls back to the fixed subtitle.
    EXPECT_EQ(out[0], (StudySiteRevisionRow{3, u"Revision 3 · Latest"_s, u"2025-03-05 · 09:07"_s}));
    EXPECT_EQ(out[1], (StudySiteRevisionRow{2, u"Revision 2"_s, u"Saved publication snapshot"_s}));
    // Three rows minus position 2 gives number 1.
    EXPECT_EQ(out[2].number, 1) << "without a number: the row count minus the position";
}

} // namespace
} // namespace tavora::sites
