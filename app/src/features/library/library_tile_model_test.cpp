// How a library grid's model follows a new list of tiles.

#include <gtest/gtest.h>

#include "library_tile_model.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::library {
namespace {

// "s1" is set 1, "f1" folder 1, "+" the add tile; "s1*" set 1 with another card count.
QList<LibraryTileEntry> tileRow(const QStringList& codes)
{
    QList<LibraryTileEntry> entries;
    for (const QString& code : codes) {
        LibraryTileEntry entry;
        if (code == u"+") {
            entry.kind = LibraryTileEntry::Kind::add;
        } else {
            entry.kind = code.startsWith(u'f') ? LibraryTileEntry::Kind::folder
                                               : LibraryTileEntry::Kind::set;
            // Drops the kind letter and the mark, so "s2" and "s2*" both get the id "2" and count
            // as one tile with different contents, 1 card against 5.
            entry.id = code.mid(1).remove(u'*');
            entry.set.cardCount = code.endsWith(u'*') ? 5 : 1;
        }
        entries << entry;
    }
    return entries;
}

TEST(LibraryTileModelTest, ANewListBecomesTheSmallestChangeAtItsEnds)
{
    struct Case {
        const char* name;
        QStringList before, after;
        TileRowDiff diff;
    };
    // When only "s2" turns into "s2*", all four rows still match by identity, so first is 4 and
    // row 1 is listed as changed. When s2 and s3 swap, only one row is kept at each end, so the
    // two between are removed and inserted again.
    const QList<Case> cases{
        {"the same", {u"s1"_s, u"s2"_s, u"+"_s}, {u"s1"_s, u"s2"_s, u"+"_s}, {}},
        {"one set changed",
         {u"s1"_s, u"s2"_s, u"s3"_s, u"+"_s},
         {u"s1"_s, u"s2*"_s, u"s3"_s, u"+"_s},
         {.first = 4, .changed = {1}}},
        {"a set added before the add tile",
         {u"s1"_s, u"+"_s},
         {u"s1"_s, u"s2"_s, u"+"_s},
         {.first = 1, .inserted = 1}},
        {"a set removed in the middle",
         {u"s1"_s, u"s2"_s, u"s3"_s, u"+"_s},
         {u"s1"_s, u"s3"_s, u"+"_s},
         {.first = 1, .removed = 1}},
        {"a folder and a set of one id are different tiles",
         {u"f1"_s, u"+"_s},
         {u"s1"_s, u"+"_s},
         {.first = 0, .removed = 1, .inserted = 1}},
        {"two moved sets replace the run between them",
         {u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s},
         {u"s1"_s, u"s3"_s, u"s2"_s, u"s4"_s},
         {.first = 1, .removed = 2, .inserted = 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TileRowDiff diff = diffTileRows(tileRow(c.before), tileRow(c.after));
        // An unchanged list is judged by isEmpty alone, since its other fields, such as first,
        // need not equal those of a default diff.
        if (c.diff.isEmpty())
            EXPECT_TRUE(diff.isEmpty());
        else
            EXPECT_EQ(diff, c.diff);

        // The same change also goes through a model, whose removals, insertions and updates must
        // end in exactly the new list.
        LibraryTileModel model;
        model.setEntries(tileRow(c.before));
        model.setEntries(tileRow(c.after));
        EXPECT_EQ(model.entries(), tileRow(c.after));
    }
}

} // namespace
} // namespace tavora::library
