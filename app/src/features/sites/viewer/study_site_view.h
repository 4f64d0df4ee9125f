#pragma once

// The study site of one notes document: theme, navigation, hero, progress, pages and footer.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "src/features/sites/blocks/site_block_context.h"
#include "src/features/sites/viewer/site_view_model.h"

class QNetworkAccessManager;
class QScrollArea;

namespace tavora::sites {

// Longer texts of a site are cut: a label lays out every character it holds.
inline constexpr qsizetype kStudySiteMaxShownText = 20000;

struct StudySiteViewInputs {
    QString title;
    std::shared_ptr<const notes::DocumentPages> pages;
    studysite::StudySiteConfig config;
    QHash<QString, QByteArray> assets; // archive name -> image bytes
    std::function<void(const QString& deckId)> onOpenDeck;
    std::function<void(const notes::BlockNode&)> onEditBlock;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> revisionId;

    // What the blocks and interactions need of the host; each may be left out.
    // The visitor's own sets; none: decks show the set the site carries.
    OwnSetLookup ownSet;
    // Changes of the visitor's library; none: decks keep the set they found when shown.
    LibraryChangeSubscription subscribeLibrary;
    // The window's network access, outliving the view; none: web pictures stay empty tiles.
    QNetworkAccessManager* network = nullptr;
    // A button's address is shown to the visitor first; without both nothing opens.
    std::function<bool(const QString& shownTarget)> confirmOpen;
    std::function<void(const QUrl& url)> openUrl;
};

struct SiteViewBlockContext {
    const StudySiteViewInputs& inputs;
    bool narrow = false;
    // What the block widgets are made with, built from the inputs.
    const SiteBlockContext& blocks;
};

// Builds the widget of one page block; the view owns what it returns. Null: nothing shown.
using SiteBlockFactory =
    std::function<QWidget*(const notes::BlockNode&, const SiteViewBlockContext&)>;

// Every block kind as the site shows it, with the edit button when the host can edit blocks.
SiteBlockFactory defaultSiteBlockFactory();

class StudySiteView : public QWidget {
    Q_OBJECT
public:
    explicit StudySiteView(QWidget* parent = nullptr);

    void setInputs(StudySiteViewInputs inputs);
    void setBlockFactory(SiteBlockFactory factory);
    // Also what page links and page buttons call.
    void selectPage(const QString& id);

    const StudySiteViewModel& model() const { return m_model; }
    bool narrow() const;
    bool showsSidebar() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildSidebar(const class StudySiteScale& scale);
    QWidget* buildTopBar(const StudySiteScale& scale);
    QWidget* buildBrand();
    QWidget* buildNavButton(const SiteNavEntry& entry, const StudySiteScale& scale, bool full);
    QWidget* buildProgressCard();
    QWidget* buildContent(const StudySiteScale& scale);
    QWidget* buildHero(const StudySiteScale& scale);
    QWidget* buildFooter(const StudySiteScale& scale);
    QWidget* buildPageBody(const StudySiteScale& scale, const SiteBlockContext& blocks);
    SiteBlockContext blockContext(bool narrow);

    StudySiteViewInputs m_inputs;
    QMap<QString, QByteArray> m_assets; // the inputs' assets, as the blocks look them up
    StudySiteViewModel m_model;
    SiteBlockFactory m_blockFactory;
    QWidget* m_root = nullptr;
    std::optional<bool> m_builtNarrow;
};

} // namespace tavora::sites
