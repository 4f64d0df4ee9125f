#include "publication_files.h"

#include "tests/support/document_fixtures.h"

#include <gtest/gtest.h>

namespace tavora::backend::test {
namespace {

using tavora::test::zipOf;

QStringList linesOf(const QByteArray& texts)
{
    return QString::fromUtf8(texts).split(u'\n', Qt::SkipEmptyParts);
}

// A folder export as the App writes it: a manifest, a set, a mind map and a note bundle, the
// note holding its own manifest, document and picture.
TEST(BundleTextsTest, AFolderExportGivesTheTextsOfEveryItemItShows)
{
    const QByteArray note = zipOf({
        {QStringLiteral("manifest.json"), R"({"format":"vidazurero","name":"Cells"})"},
        {QStringLiteral("document.json"),
         R"({"pages":[{"blocks":[{"type":"text","text":"Mito\u0063hondria"}]}]})"},
        {QStringLiteral("assets/0_cell.png"), "the words of a picture"},
    });
    const QByteArray folder = zipOf({
        {QStringLiteral("manifest.json"),
         R"({"format":"mirelfolder","name":"Biology","items":[{"title":"Cell set"}]})"},
        {QStringLiteral("sets/Cell set.json"),
         R"({"name":"Cell set","cards":[{"question":"Q1","answer":"A1","options":["o1"]}]})"},
        {QStringLiteral("mindmaps/Map.mirel"), "Map\n---\nOrganelle"},
        {QStringLiteral("notes/Cells.vidazurero"), note},
        {QStringLiteral("notes/"), {}},
    });
    const QStringList texts = linesOf(bundleTexts(folder));
    for (const char* expected :
         {"Biology", "Cell set", "Q1", "A1", "o1", "Map", "Organelle", "Cells", "Mitochondria"}) {
        EXPECT_TRUE(texts.contains(QLatin1String(expected))) << expected;
    }
    // Values, not keys or markup; pictures are not read.
    for (const char* absent : {"format", "question", "the words of a picture"}) {
        EXPECT_FALSE(texts.join(u'\n').contains(QLatin1String(absent))) << absent;
    }
}

TEST(BundleTextsTest, SingleFilesAndWhatIsNoText)
{
    const struct {
        const char* what;
        QByteArray file;
        QStringList texts;
    } cases[] = {
        {"a mind map's text", "Root\n---\nBranch", {"Root", "---", "Branch"}},
        {"JSON escapes are read as the App reads them",
         R"(["buy\u0020followers"])",
         {"buy followers"}},
        {"a U+0000 ends a text", R"(["one\u0000two"])", {"one", "two"}},
        {"not UTF-8", QByteArray("\xff\xfe\x00k", 4), {}},
        {"an archive that does not open", QByteArray("PK\x03\x04garbage", 11), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linesOf(bundleTexts(c.file)), c.texts) << c.what;
    }
    // Only one archive level down is opened, as the App opens no deeper one.
    const QByteArray deepest = zipOf({{QStringLiteral("document.json"), R"(["deep"])"}});
    const QByteArray middle = zipOf({{QStringLiteral("inner.zip"), deepest},
                                     {QStringLiteral("manifest.json"), R"(["middle"])"}});
    const QByteArray outer = zipOf({{QStringLiteral("middle.zip"), middle}});
    EXPECT_EQ(linesOf(bundleTexts(outer)), QStringList{QStringLiteral("middle")});
}

TEST(BundleTextsTest, FilesPastTheLimitsAreNotVouchedFor)
{
    BundleTextLimits limits;
    limits.maxEntries = 3;
    limits.maxInflatedBytes = 1000;
    limits.maxTextBytes = 100;
    limits.maxJsonDepth = 4;
    const QByteArray entries = zipOf({{QStringLiteral("a.json"), "[]"},
                                      {QStringLiteral("b.json"), "[]"},
                                      {QStringLiteral("c.json"), "[]"},
                                      {QStringLiteral("d.json"), "[]"}});
    EXPECT_THROW(bundleTexts(entries, limits), BundleTooLarge);
    // What is inflated counts, inside nested archives too.
    const QByteArray inflating =
        zipOf({{QStringLiteral("inner.zip"),
                zipOf({{QStringLiteral("big.txt"), QByteArray(2000, ' ')}})}});
    EXPECT_THROW(bundleTexts(inflating, limits), BundleTooLarge);
    EXPECT_THROW(bundleTexts(QByteArray(101, 'x'), limits), BundleTooLarge);
    // Pictures cost nothing, however large.
    const QByteArray picture = zipOf({{QStringLiteral("big.PNG"), QByteArray(5000, 'x')}});
    EXPECT_TRUE(bundleTexts(picture, limits).isEmpty());
    // JSON nested deeper than the limit is read as the plain text it is.
    EXPECT_EQ(linesOf(bundleTexts(R"([[[[["kill you"]]]]])", limits)),
              QStringList{QStringLiteral(R"([[[[["kill you"]]]]])")});
    EXPECT_EQ(linesOf(bundleTexts(R"([[[["kill you"]]]])", limits)),
              QStringList{QStringLiteral("kill you")});
}

} // namespace
} // namespace tavora::backend::test
