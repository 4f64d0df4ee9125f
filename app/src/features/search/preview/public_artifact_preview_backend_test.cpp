// One user publishes a note with a study site; another opens it by its public id, as the
// public link's route does, against the local backend.

#include <QAbstractButton>
#include <QWidget>

#include "public_artifact_preview_page.h"
#include "public_preview_services.h"
#include "src/features/notes/export/document_bundle.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/search/search_feature.h"
#include "src/features/sites/viewer/study_site_view.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/feature_registry.h"
#include "src/shell/screen_request.h"

namespace tavora::search {
namespace {

using namespace tavora::test;

// Builds two pages: the first has one text block and carries the study site config, the second has
// no blocks. The test later expects both pages in the viewer and the tagline that is set here.
notes::DocumentPages sitePages()
{
    std::vector<notes::BlockNode> nodes;
    nodes.emplace_back(
        QStringLiteral("b1"),
        std::make_unique<notes::TextContent>(QStringLiteral("c1"), QStringLiteral("Mitochondria")));
    notes::DocumentPages pages;
    pages.emplace_back(QStringLiteral("p1"), QStringLiteral("Cells at work"), std::move(nodes));
    pages.emplace_back(QStringLiteral("p2"), QStringLiteral("Energy"));
    studysite::StudySiteConfig config;
    config.tagline = QStringLiteral("Ada's cell guide");
    pages.front().studySite = config;
    return pages;
}

// Fixture with two roles: publishSite runs as the owner and returns the public id, then open shows
// that id to another account. The page is a child of window, so it lives as long as the fixture,
// and its close callback may count into closed.
class PublicPreviewBackendTest : public AccountDataTest {
protected:
    // Publishes Ada's note bundle and answers the publication's id.
    QString publishSite(Account& ada)
    {
        ArtifactPublication publication;
        // The asset lookup answers nullopt whatever it is asked for, so this note brings no asset
        // bytes with it.
        publication.bytes = notes::exporting::DocumentBundleService::buildBundle(
            sitePages(), QStringLiteral("Cells"),
            [](const QString&) { return std::optional<QByteArray>(); }, ada.clock().now());
        publication.fileName = QStringLiteral("Cells.vidazurero");
        publication.itemCounts.insert(QStringLiteral("total"), 1);
        publication.itemCounts.insert(QStringLiteral("notes"), 1);
        publication.mimeType = QStringLiteral("application/zip");
        publication.searchText = QStringLiteral("cells");
        publication.sourceId = QStringLiteral("note-cells");
        publication.sourceType = QStringLiteral("note");
        publication.title = QStringLiteral("Cells");
        const QString shareUrl =
            await(ada.context().service<SupabaseSync>().publishArtifact(std::move(publication)));
        // The id is what follows the marker in the share link: a link ending in "/#/public/abc"
        // gives "abc".
        const QString marker = QStringLiteral("/#/public/");
        EXPECT_TRUE(shareUrl.contains(marker)) << shareUrl.toStdString();
        return shareUrl.mid(shareUrl.indexOf(marker) + marker.size());
    }

    PublicArtifactPreviewPage* open(Account& visitor, const QString& id)
    {
        window.resize(1000, 760);
        // The page reports its outcomes through the window's snack bar host and stays silent
        // without one, so the host is made before the page.
        snacks = new SnackBarHost(&window, visitor.context().clock());
        auto* page = new PublicArtifactPreviewPage(
            id, QString(), [this] { ++closed; }, publicPreviewServices(visitor.context()), &window);
        page->resize(1000, 760);
        window.show();
        page->show();
        // Showing the page is what starts the load. loading() is true from construction, so this
        // wait cannot end before the load has begun.
        EXPECT_TRUE(
            runUntil([page] { return !page->preview().loading(); }, std::chrono::seconds(60)));
        return page;
    }

    QWidget window;
    SnackBarHost* snacks = nullptr;
    int closed = 0;
};

TEST_F(PublicPreviewBackendTest, AnotherUserSeesThePublishedStudySiteAndRemixesIt)
{
    auto ada = account(kAda);
    const QString id = publishSite(*ada);
    auto bob = account(kBob);

    PublicArtifactPreviewPage* page = open(*bob, id);
    EXPECT_FALSE(page->preview().error().has_value())
        << page->preview().error().value_or(QString()).toStdString();
    // ASSERT rather than EXPECT, because the next line dereferences the view.
    ASSERT_NE(page->studySiteView(), nullptr);
    const auto& shown = page->studySiteView()->model().pages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(page->preview().title(), QStringLiteral("Cells"));
    EXPECT_EQ(page->preview().studySite()->config.tagline, QStringLiteral("Ada's cell guide"));
    ASSERT_NE(page->action(QStringLiteral("Download a copy")), nullptr);

    // The remix goes to the top of the notes library, not to whatever folder a window shows.
    auto& library = bob->context().service<notes::DocumentLibrary>();
    library.setFolderContext(QStringLiteral("open-folder"));
    QAbstractButton* remix = page->action(QStringLiteral("Remix into Tavora"));
    ASSERT_NE(remix, nullptr);
    remix->click();
    // The message is raised after the remix has been awaited, so once it is here the library can
    // be listed for the copy.
    ASSERT_TRUE(runUntil([this] { return snacks->queue().current() != nullptr; },
                         std::chrono::seconds(60)));
    // A failed remix raises a message too, so the text has to be compared and not just its
    // presence.
    EXPECT_EQ(snacks->queue().current()->message.text,
              QStringLiteral("Remixed into your Mirel Notes library."));
    // nullopt lists the top level. Finding the copy there, and then nothing in "open-folder",
    // shows that the folder context set above had no influence.
    const QList<notes::DocumentMeta> top = await(library.list(std::nullopt));
    EXPECT_TRUE(std::any_of(top.begin(), top.end(), [](const notes::DocumentMeta& meta) {
        return meta.name == QStringLiteral("Cells");
    }));
    EXPECT_TRUE(await(library.list(QStringLiteral("open-folder"))).isEmpty());
}

// The check before registerFeature shows that the screen is not there by default, so the second
// check really tests this feature's registration.
TEST_F(PublicPreviewBackendTest, ThePublicLinksScreenHasItsPage)
{
    auto bob = account(kBob);
    FeatureRegistry registry(bob->context());
    EXPECT_FALSE(registry.hasScreen(QString::fromLatin1(screens::kPublicPreview)));
    registerFeature(registry);
    EXPECT_TRUE(registry.hasScreen(QString::fromLatin1(screens::kPublicPreview)));
}

// An id that was never published ends the load with an error: the page shows the unavailable text
// and offers no download.
TEST_F(PublicPreviewBackendTest, AnUnknownIdIsUnavailable)
{
    auto bob = account(kBob);
    PublicArtifactPreviewPage* page = open(*bob, QStringLiteral("no-such-publication"));
    EXPECT_EQ(page->unavailableMessage(),
              QStringLiteral("This publication is unavailable or has been unpublished."));
    EXPECT_EQ(page->action(QStringLiteral("Download a copy")), nullptr);
}

} // namespace
} // namespace tavora::search
