/*
 * Turns the inputs of a study site into a widget tree and throws that tree away whenever something
 * visible changes. setInputs(), setBlockFactory() and selectPage() update the stored state and
 * then call rebuild(), which reads m_inputs and m_model and hangs everything under m_root. The
 * scale, made from the config and the current width, decides between sidebar and top bar and
 * between narrow and wide measures. The build methods return widgets without a parent, which the
 * caller adopts by adding them to a layout. Since a rebuild discards the pressed button too,
 * clicks reach selectPage() through the event queue.
 */
#include "study_site_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "src/features/sites/blocks/site_blocks.h"
#include "src/features/sites/blocks/site_page_grid_layout.h"
#include "src/features/sites/paint/site_theme.h"
#include "src/features/sites/viewer/site_view_look.h"
#include "src/shared/widgets/theme.h"

namespace tavora::sites {

namespace {

// Every text of a site is the author's: never let a label interpret it.
QLabel* siteViewLabel(const QString& text, QWidget* parent, std::uint32_t argb, int pixelSize,
                      int weight = 400, const char* name = nullptr)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // A text of exactly 20000 characters is shown whole; one of 20001 is cut to 20000 plus the
    // ellipsis.
    label->setText(text.size() > kStudySiteMaxShownText ? text.left(kStudySiteMaxShownText) + u'…'
                                                        : text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lookSiteText(label, argb, pixelSize, weight);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Texts were sized while their parents were still unattached, which pins the window's family:
// the site's family is set on each of them, except code and formulas.
void applySiteFontFamily(QWidget* root, const QString& family)
{
    // Looks at the widget and its ancestors up to, but not including, the root. One match shields
    // the whole subtree, so labels nested inside a code or formula block keep their face as well.
    const auto keepsItsFace = [root](QWidget* widget) {
        for (QWidget* w = widget; w && w != root; w = w->parentWidget())
            if (w->objectName() == u"siteCode" || w->objectName() == u"siteMath")
                return true;
        return false;
    };
    // The search goes through all levels below the root but leaves out the root itself, whose font
    // rebuild() sets.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (keepsItsFace(widget))
            continue;
        // Starting from the widget's own font keeps its size and weight; only the family changes.
        // The fallback call stays after setFamily(), which replaces the families set before.
        QFont font = widget->font();
        font.setFamily(family);
        useEmojiFallback(font);
        widget->setFont(font);
    }
}

} // namespace

// Passes on only context.blocks. A factory given to setBlockFactory() can also use the raw inputs
// and the narrow flag.
SiteBlockFactory defaultSiteBlockFactory()
{
    return [](const notes::BlockNode& block, const SiteViewBlockContext& context) -> QWidget* {
        return makeEditableSiteBlock(block, context.blocks);
    };
}

StudySiteView::StudySiteView(QWidget* parent)
    : QWidget(parent), m_blockFactory(defaultSiteBlockFactory())
{
    // The layout has to exist before rebuild(), which adds the new root to it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

void StudySiteView::setInputs(StudySiteViewInputs inputs)
{
    m_inputs = std::move(inputs);
    // Without the clear, images of the previous site would remain available to the blocks of the
    // new one.
    m_assets.clear();
    for (auto it = m_inputs.assets.cbegin(); it != m_inputs.assets.cend(); ++it)
        m_assets.insert(it.key(), it.value());
    // The model gets its pages and config from the same inputs the view keeps, so its page and
    // widget indices fit m_inputs. A null pages pointer becomes an empty list, which leads to the
    // "no pages" message.
    m_model.setInputs(m_inputs.title,
                      m_inputs.pages ? StudySiteViewModel::refsOf(*m_inputs.pages)
                                     : QList<SiteNavPage>{},
                      m_inputs.config);
    rebuild();
}

void StudySiteView::setBlockFactory(SiteBlockFactory factory)
{
    // An empty function is replaced by the default, so buildPageBody() can call m_blockFactory
    // without checking it.
    m_blockFactory = factory ? std::move(factory) : defaultSiteBlockFactory();
    rebuild();
}

// Rebuilds at once, even if the page is already shown. Code running inside a widget of the tree
// must therefore queue this call, as the navigation buttons do, or its own widget is discarded
// under it.
void StudySiteView::selectPage(const QString& id)
{
    m_model.selectPage(id);
    rebuild();
}

bool StudySiteView::narrow() const
{
    // Worked out from the present width on each call, while m_builtNarrow remembers what the
    // existing tree was built for.
    return StudySiteScale(m_inputs.config, width()).narrow();
}

bool StudySiteView::showsSidebar() const
{
    return StudySiteScale(m_inputs.config, width()).sidebar();
}

void StudySiteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Compares against the mode the tree was built in, so widths within the same mode keep the
    // existing widgets, with their scroll position and state, and leave the resizing to the
    // layouts.
    if (m_builtNarrow != narrow())
        rebuild();
}

void StudySiteView::rebuild()
{
    // The old tree disappears now but is deleted only once control returns to the event loop.
    // Until then it is still a child of this view, so a search by object name can find widgets of
    // both trees.
    if (m_root) {
        m_root->hide();
        m_root->deleteLater();
        m_root = nullptr;
    }
    const StudySiteScale scale(m_inputs.config, width());
    m_builtNarrow = scale.narrow();
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);

    m_root = new QWidget(this);
    m_root->setObjectName(QStringLiteral("siteRoot"));
    lookSitePanel(m_root, theme.background);
    // With no family for the configured font, the root keeps the font it inherits, and the pass at
    // the end of the build is skipped too.
    if (const auto family = studySiteFontFamily(m_inputs.config.font)) {
        QFont font = m_root->font();
        font.setFamily(*family);
        useEmojiFallback(font);
        m_root->setFont(font);
    }
    // Changing a copy of the root's palette leaves the roles not named here as they were.
    QPalette palette = m_root->palette();
    palette.setColor(QPalette::Highlight, QColor::fromRgba(theme.accent));
    palette.setColor(QPalette::Base, QColor::fromRgba(theme.surface));
    palette.setColor(QPalette::Button, QColor::fromRgba(theme.surface));
    m_root->setPalette(palette);
    // The cast is unchecked and relies on the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_root);

    auto* rootLayout = new QHBoxLayout(m_root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);

    // Without pages there is no navigation, hero or footer, only one centred message.
    if (m_model.pages().isEmpty()) {
        auto* empty = siteViewLabel(QStringLiteral("This study site has no pages yet."), m_root,
                                    theme.mutedText, 16, 400, "siteEmpty");
        empty->setAlignment(Qt::AlignCenter);
        rootLayout->addWidget(empty);
        return;
    }

    // The sidebar is placed beside the scroll area and stays put while the page scrolls. The top
    // bar, used when there is no sidebar, goes inside the scrolled column and moves away with the
    // content.
    if (scale.sidebar())
        rootLayout->addWidget(buildSidebar(scale));

    auto* scroll = new QScrollArea(m_root);
    scroll->setObjectName(QStringLiteral("siteScroll"));
    // The column follows the width of the viewport, so word-wrapped labels break to fit instead of
    // making the page scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("siteColumn"));
    lookSitePanel(column, theme.background);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    if (!scale.sidebar())
        columnLayout->addWidget(buildTopBar(scale));
    columnLayout->addWidget(buildContent(scale));
    // On a short page the stretch takes the spare height and keeps the footer at the bottom.
    columnLayout->addStretch(1);
    columnLayout->addWidget(buildFooter(scale));
    scroll->setWidget(column);
    rootLayout->addWidget(scroll, 1);
    // Has to come after the whole tree is attached, because it reaches only widgets that are
    // already descendants of m_root.
    if (const auto family = studySiteFontFamily(m_inputs.config.font))
        applySiteFontFamily(m_root, *family);
    m_root->show();
}

QWidget* StudySiteView::buildBrand()
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    auto* brand = new QWidget;
    auto* row = new QHBoxLayout(brand);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* badge = new QLabel(QStringLiteral("\U0001F4D6"));
    badge->setObjectName(QStringLiteral("siteBrandBadge"));
    badge->setTextFormat(Qt::PlainText);
    badge->setFixedSize(38, 38);
    badge->setAlignment(Qt::AlignCenter);
    lookSiteGradient(badge, theme.heroStart, theme.heroEnd, false, 13);
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* title = siteViewLabel(m_inputs.title, brand, theme.text, 17, 900, "siteBrandTitle");
    // Limits the wrapped title to about two lines: a line spacing of 20 gives 48 pixels, and
    // anything longer is clipped. The metrics are read after the label got its font, so the limit
    // fits the size in use.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 8);
    row->addWidget(title, 1);
    return brand;
}

QWidget* StudySiteView::buildNavButton(const SiteNavEntry& entry, const StudySiteScale& scale,
                                       bool full)
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    // Buttons draw their text without rich-text guessing, so a title stays plain.
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("siteNavEntry"));
    // All navigation buttons share one object name; this property tells them apart.
    button->setProperty("pageId", entry.pageId);
    button->setCursor(Qt::PointingHandCursor);
    // Depth 1 gives 12 + 14 = 26 before scaling. The cap on depth keeps a long parent chain from
    // using up the button's width.
    const int indent =
        int(scale.space(12 + 14 * std::min(entry.depth, StudySiteViewModel::kMaxIndentDepth)));
    const QString label = entry.label.left(kStudySiteMaxShownText);
    // The 244 is the width buildSidebar() fixes, so both must change together. An indent of 26
    // leaves 244 - 24 - 26 - 12 = 182 pixels for the text. Eliding is done before "&" is doubled,
    // so the width is measured on the real title and a cut cannot split a doubled pair.
    const int room = full ? 244 - 24 - indent - 12 : 260;
    // "&" in a title is a character, not a keyboard shortcut.
    button->setText(button->fontMetrics()
                        .elidedText(label, Qt::ElideRight, room)
                        .replace(u'&', QStringLiteral("&&")));
    button->setToolTip(label);
    lookSiteNavEntry(button, theme, entry.selected, indent);
    // The click comes long after this call, when the entry reference may no longer be valid, so
    // the handlers capture a copy of the id.
    const QString id = entry.pageId;
    connect(button, &QPushButton::clicked, this, [this, id] {
        // Deferred: the rebuild deletes this very button.
        QMetaObject::invokeMethod(
            this, [this, id] { selectPage(id); }, Qt::QueuedConnection);
    });
    return button;
}

QWidget* StudySiteView::buildProgressCard()
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    const SiteProgress progress = m_model.progress();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("siteProgressCard"));
    lookSitePanel(card, theme.surfaceTint, 16);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(siteViewLabel(QStringLiteral("Your progress"), card, theme.text, 13, 700));
    auto* bar = new QProgressBar(card);
    bar->setObjectName(QStringLiteral("siteProgressBar"));
    // The bar takes whole numbers, so the fraction is shown in thousandths, rounded down: 0.5
    // becomes 500.
    bar->setRange(0, 1000);
    bar->setValue(int(progress.fraction() * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    lookSiteProgressBar(bar, theme);
    column->addWidget(bar);
    column->addWidget(
        siteViewLabel(progress.line(), card, theme.mutedText, 12, 400, "siteProgressLine"));
    return card;
}

QWidget* StudySiteView::buildSidebar(const StudySiteScale& scale)
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("siteSidebar"));
    lookSitePanel(sidebar, theme.surface, 0, SiteEdge::right, theme.outline);
    sidebar->setFixedWidth(244);
    // This minimum also acts on the root layout, which cannot become lower than the sidebar it
    // holds.
    sidebar->setMinimumHeight(720);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(int(scale.space(18)), int(scale.space(22)), int(scale.space(18)),
                               int(scale.space(18)));
    column->setSpacing(6);
    column->addWidget(buildBrand());
    column->addSpacing(int(scale.space(22)));
    column->addWidget(siteViewLabel(QStringLiteral("SECTIONS"), sidebar, theme.mutedText, 11, 800));
    // Long page lists scroll inside the sidebar rather than being cut off.
    auto* entries = new QScrollArea(sidebar);
    entries->setFrameShape(QFrame::NoFrame);
    entries->setWidgetResizable(true);
    entries->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lookSiteClear(entries);
    auto* list = new QWidget;
    lookSiteClear(list);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    // The sidebar uses the tree form of the navigation, with depths that buildNavButton() turns
    // into indents; the top bar uses the flat menu entries.
    for (const SiteNavEntry& entry : m_model.navigationEntries())
        listLayout->addWidget(buildNavButton(entry, scale, true));
    // Keeps a short list at the top instead of spreading the buttons over the height.
    listLayout->addStretch(1);
    entries->setWidget(list);
    // The list takes all spare height, which puts the progress card at the bottom edge.
    column->addWidget(entries, 1);
    // The card is built only here, so a layout with the top bar shows no progress even when the
    // config asks for it.
    if (m_inputs.config.showProgress)
        column->addWidget(buildProgressCard());
    return sidebar;
}

QWidget* StudySiteView::buildTopBar(const StudySiteScale& scale)
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("siteTopBar"));
    lookSitePanel(bar, theme.surface, 0, SiteEdge::bottom, theme.outline);
    const int side = int(scale.space(scale.narrow() ? 18 : 32));
    // The menu scrolls sideways when the pages do not fit on one line.
    auto* menuScroll = new QScrollArea;
    menuScroll->setFrameShape(QFrame::NoFrame);
    menuScroll->setWidgetResizable(true);
    menuScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lookSiteClear(menuScroll);
    auto* menu = new QWidget;
    menu->setObjectName(QStringLiteral("sitePageMenu"));
    lookSiteClear(menu);
    auto* menuRow = new QHBoxLayout(menu);
    menuRow->setContentsMargins(0, 0, 0, 0);
    menuRow->setSpacing(6);
    // The stretch in front pushes the entries to the right when they take less than the full
    // width.
    menuRow->addStretch(1);
    for (const SiteNavEntry& entry : m_model.menuEntries())
        menuRow->addWidget(buildNavButton(entry, scale, false));
    menuScroll->setWidget(menu);
    // Must follow the loop that adds the buttons, because the size hint is taken from them. The
    // vertical scroll bar is off, so the height has to be enough for the whole row.
    menuScroll->setFixedHeight(menu->sizeHint().height() + 14);

    // Narrow puts the brand above the menu; otherwise they share a row and the menu gets two parts
    // of the width to the brand's one.
    if (scale.narrow()) {
        auto* column = new QVBoxLayout(bar);
        column->setContentsMargins(side, 14, side, 10);
        column->setSpacing(10);
        column->addWidget(buildBrand());
        column->addWidget(menuScroll);
    } else {
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(side, 14, side, 14);
        row->setSpacing(16);
        row->addWidget(buildBrand(), 1);
        row->addWidget(menuScroll, 2);
    }
    return bar;
}

QWidget* StudySiteView::buildHero(const StudySiteScale& scale)
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    const SiteHeroText text = m_model.hero();
    const bool narrow = scale.narrow();
    auto* hero = new QFrame;
    hero->setObjectName(QStringLiteral("siteHero"));
    lookSiteGradient(hero, theme.heroStart, theme.heroEnd, true,
                     int(scale.radius(narrow ? 24 : 32)));
    const int inner = int(scale.space(narrow ? 24 : 42));
    auto* column = new QVBoxLayout(hero);
    column->setContentsMargins(inner, inner, inner, inner);
    column->setSpacing(0);
    auto* eyebrow =
        siteViewLabel(text.eyebrow, hero, kSiteHeroEyebrowColor, 13, 800, "siteHeroEyebrow");
    // Styles the label a second time to pass the last argument, which siteViewLabel() has no
    // parameter for. Colour, size and weight must match the call above.
    lookSiteText(eyebrow, kSiteHeroEyebrowColor, 13, 800, 1.1);
    column->addWidget(eyebrow);
    column->addSpacing(int(scale.space(12)));
    column->addWidget(siteViewLabel(text.title, hero, kSiteHeroTitleColor, narrow ? 38 : 58, 900,
                                    "siteHeroTitle"));
    // The model leaves the tagline out when it is blank, and then its spacing goes as well, so no
    // gap is left under the title.
    if (text.tagline) {
        column->addSpacing(int(scale.space(16)));
        auto* tagline = siteViewLabel(*text.tagline, hero, kSiteHeroTaglineColor, narrow ? 16 : 19,
                                      400, "siteHeroTagline");
        tagline->setMaximumWidth(660);
        column->addWidget(tagline);
    }
    return hero;
}

QWidget* StudySiteView::buildContent(const StudySiteScale& scale)
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    const bool narrow = scale.narrow();
    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("sitePageArea"));
    auto* outerRow = new QHBoxLayout(outer);
    const int side = int(scale.space(narrow ? 18 : 34));
    outerRow->setContentsMargins(side, int(scale.space(26)), side, int(scale.space(34)));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("sitePageColumn"));
    page->setMaximumWidth(int(contentMaxWidth(m_inputs.config.contentWidth)));
    // The page column grows first, up to its maximum width. What remains goes to the stretches on
    // both sides, which centres the page on a wide view.
    outerRow->addStretch(0);
    outerRow->addWidget(page, 1);
    outerRow->addStretch(0);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scale.space(14)));

    if (m_model.shownPageIsHome()) {
        column->addWidget(buildHero(scale));
        // The layout adds its own spacing to this gap, so it is subtracted here. Unscaled, 14 from
        // the layout and 10 from the spacer make the wanted 24.
        column->addSpacing(int(scale.space(24)) - column->spacing());
    } else {
        column->addWidget(siteViewLabel(m_model.shownPageTitle(), page, theme.text,
                                        narrow ? 30 : 42, 900, "sitePageTitle"));
        column->addSpacing(18 - column->spacing());
    }

    // One context serves both the page blocks and the interactions, so links, assets and host
    // callbacks behave the same in either.
    const SiteBlockContext blocks = blockContext(narrow);
    column->addWidget(buildPageBody(scale, blocks));

    const QList<int> widgets = m_model.shownWidgetIndices();
    // The heading is left out too when the shown page has no interactions.
    if (!widgets.isEmpty()) {
        column->addSpacing(int(scale.space(30)));
        column->addWidget(siteViewLabel(QStringLiteral("Learning lab"), page, theme.text, 26, 900,
                                        "siteLearningLab"));
        column->addWidget(siteViewLabel(QStringLiteral("Practise what you just explored."), page,
                                        theme.mutedText, 15));
        column->addSpacing(int(scale.space(12)));
        auto* lab = new QWidget(page);
        lab->setObjectName(QStringLiteral("siteLearningItems"));
        auto* labColumn = new QVBoxLayout(lab);
        labColumn->setContentsMargins(0, 0, 0, 0);
        labColumn->setSpacing(0);
        for (int i : widgets) {
            // The index comes from the model, which was given this same config in setInputs().
            // Changing m_inputs.config without passing it to the model would make these indices
            // wrong.
            QWidget* item = makeSiteInteraction(m_inputs.config.widgets[i], blocks, lab);
            if (!item)
                continue;
            // Cards keep their own room below; a bare button gets the same.
            const bool card = qobject_cast<SiteCard*>(item) || qobject_cast<SiteDeckBlock*>(item);
            // An empty alignment lets a card fill the width, while AlignLeft keeps a bare button
            // at its natural size.
            labColumn->addWidget(item, 0, card ? Qt::Alignment() : Qt::AlignLeft);
            if (!card)
                labColumn->addSpacing(int(scale.space(12)));
        }
        column->addWidget(lab);
    }
    return outer;
}

QWidget* StudySiteView::buildPageBody(const StudySiteScale& scale, const SiteBlockContext& blocks)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("sitePageBody"));
    const int index = m_model.shownPageIndex();
    // Missing pages or an index out of range, such as a negative one, give an empty body rather
    // than a read outside the list.
    if (!m_inputs.pages || index < 0 || index >= int(m_inputs.pages->size()))
        return body;
    const notes::DocumentPageData& page = (*m_inputs.pages)[std::size_t(index)];
    auto* grid = new SitePageGridLayout(m_inputs.config, page.id, scale.narrow(), body);
    // Holds references to m_inputs and to the caller's local block context. It is valid only
    // during this call, so a factory must copy whatever its widget needs later.
    const SiteViewBlockContext context{m_inputs, scale.narrow(), blocks};
    for (const notes::BlockNode& block : page.nodes) {
        // A null result takes no place in the grid. Any other widget becomes a child of the body
        // and is deleted along with the tree at a later rebuild.
        if (QWidget* widget = m_blockFactory(block, context)) {
            widget->setParent(body);
            grid->addWidget(widget);
        }
    }
    return body;
}

SiteBlockContext StudySiteView::blockContext(bool narrow)
{
    SiteBlockContext context;
    context.theme = studySiteTheme(m_inputs.config.theme);
    context.config = m_inputs.config;
    context.narrow = narrow;
    context.assets = m_assets;
    if (m_inputs.pages) {
        context.pages.reserve(m_inputs.pages->size());
        for (const notes::DocumentPageData& page : *m_inputs.pages)
            context.pages.push_back({page.id, page.title});
    }
    // Deferred: showing the page rebuilds the view and deletes the pressed button.
    context.onSelectPage = [self = QPointer<StudySiteView>(this)](const QString& id) {
        // The callback may be kept longer than the view; once the view is gone it does nothing.
        if (!self)
            return;
        // With the view as the receiver, Qt drops the queued call if the view is destroyed first,
        // which is why the raw pointer inside may be used.
        QMetaObject::invokeMethod(
            self.data(), [view = self.data(), id] { view->selectPage(id); }, Qt::QueuedConnection);
    };
    // The host's callbacks are passed on as they are and may be empty.
    context.confirmOpen = m_inputs.confirmOpen;
    context.openUrl = m_inputs.openUrl;
    context.ownSet = m_inputs.ownSet;
    context.subscribeLibrary = m_inputs.subscribeLibrary;
    context.onOpenDeck = m_inputs.onOpenDeck;
    context.network = m_inputs.network;
    // Without a host callback context.onEditBlock stays empty. The wrapper holds its own copy of
    // the callback and does not reach back into the view.
    if (m_inputs.onEditBlock) {
        // The pages stay alive while a button may still hand over one of their blocks.
        context.onEditBlock = [edit = m_inputs.onEditBlock, pages = m_inputs.pages](
                                  const notes::BlockNode& block) { edit(block); };
    }
    return context;
}

QWidget* StudySiteView::buildFooter(const StudySiteScale& scale)
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("siteFooter"));
    lookSitePanel(footer, theme.surface, 0, SiteEdge::top, theme.outline);
    auto* start = siteViewLabel(QStringLiteral("\U0001F4D6 Made with Tavora"), footer,
                                theme.mutedText, 13, 700);
    auto* end = new QWidget(footer);
    auto* endColumn = new QVBoxLayout(end);
    endColumn->setContentsMargins(0, 0, 0, 0);
    endColumn->setSpacing(2);
    // Captures by reference, so it may only be used while this method runs.
    const auto addEnd = [&](const QString& text, int size, const char* name) {
        auto* label = siteViewLabel(text, end, theme.mutedText, size, 400, name);
        label->setAlignment(Qt::AlignRight);
        // Undoes the wrapping that siteViewLabel() turns on, so each of these short lines stays on
        // one row.
        label->setWordWrap(false);
        endColumn->addWidget(label);
    };
    addEnd(QStringLiteral("Interactive study site"), 12, nullptr);
    // The time may be present and still be invalid; the line is left out in both cases.
    if (m_inputs.updatedAt && m_inputs.updatedAt->isValid())
        addEnd(QStringLiteral("Updated ") + StudySiteViewModel::formatDate(*m_inputs.updatedAt), 11,
               "siteFooterUpdated");
    if (m_inputs.revisionId)
        addEnd(StudySiteViewModel::revisionLine(*m_inputs.revisionId), 10, "siteFooterRevision");

    const int side = int(scale.space(scale.narrow() ? 18 : 34));
    // The two branches create different types, so one is cast to the shared base to give the
    // expression a single type.
    QBoxLayout* layout = scale.narrow() ? static_cast<QBoxLayout*>(new QVBoxLayout(footer))
                                        : new QHBoxLayout(footer);
    layout->setContentsMargins(side, int(scale.space(18)), side, int(scale.space(18)));
    layout->setSpacing(8);
    layout->addWidget(start);
    // In the wide row this pushes the two texts to opposite edges.
    layout->addStretch(1);
    layout->addWidget(end);
    return footer;
}

} // namespace tavora::sites
