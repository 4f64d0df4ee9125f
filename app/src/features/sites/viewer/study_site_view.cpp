#include "study_site_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "src/features/sites/paint/site_theme.h"

namespace tavora::sites {

namespace {

QString siteViewColor(std::uint32_t argb)
{
    const QColor color = QColor::fromRgba(argb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Every text of a site is the author's: never let a label interpret it.
QLabel* siteViewLabel(const QString& text, QWidget* parent, const QString& style,
                      const char* name = nullptr)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text.size() > kStudySiteMaxShownText ? text.left(kStudySiteMaxShownText) + u'…'
                                                        : text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(style);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

QString siteViewKindLabel(notes::BlockType type)
{
    QString name = notes::blockTypeName(type);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name + QStringLiteral(" block");
}

} // namespace

SiteBlockFactory defaultSiteBlockFactory()
{
    return [](const notes::BlockNode& block, const SiteBlockContext& context) -> QWidget* {
        const StudySiteThemeSpec theme = studySiteTheme(context.inputs.config.theme);
        if (const notes::TextContent* text = block.text())
            return siteViewLabel(
                text->plainText(), nullptr,
                QStringLiteral("color:%1;font-size:16px;").arg(siteViewColor(theme.text)),
                "siteTextBlock");
        return siteViewLabel(
            siteViewKindLabel(block.type), nullptr,
            QStringLiteral("color:%1;font-size:13px;").arg(siteViewColor(theme.mutedText)),
            "siteBlockKind");
    };
}

StudySiteView::StudySiteView(QWidget* parent)
    : QWidget(parent), m_blockFactory(defaultSiteBlockFactory())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setAttribute(Qt::WA_StyledBackground, true);
    rebuild();
}

void StudySiteView::setInputs(StudySiteViewInputs inputs)
{
    m_inputs = std::move(inputs);
    m_model.setInputs(m_inputs.title,
                      m_inputs.pages ? StudySiteViewModel::refsOf(*m_inputs.pages)
                                     : QList<SitePageRef>{},
                      m_inputs.config);
    rebuild();
}

void StudySiteView::setBlockFactory(SiteBlockFactory factory)
{
    m_blockFactory = factory ? std::move(factory) : defaultSiteBlockFactory();
    rebuild();
}

void StudySiteView::selectPage(const QString& id)
{
    m_model.selectPage(id);
    rebuild();
}

bool StudySiteView::narrow() const
{
    return StudySiteScale(m_inputs.config, width()).narrow();
}

bool StudySiteView::showsSidebar() const
{
    return StudySiteScale(m_inputs.config, width()).sidebar();
}

void StudySiteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_builtNarrow != narrow())
        rebuild();
}

void StudySiteView::rebuild()
{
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
    m_root->setAttribute(Qt::WA_StyledBackground, true);
    m_root->setStyleSheet(
        QStringLiteral("#siteRoot{background:%1;}").arg(siteViewColor(theme.background)));
    if (const auto family = studySiteFontFamily(m_inputs.config.font)) {
        QFont font = m_root->font();
        font.setFamily(*family);
        m_root->setFont(font);
    }
    QPalette palette = m_root->palette();
    palette.setColor(QPalette::Highlight, QColor::fromRgba(theme.accent));
    palette.setColor(QPalette::Base, QColor::fromRgba(theme.surface));
    palette.setColor(QPalette::Button, QColor::fromRgba(theme.surface));
    m_root->setPalette(palette);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_root);

    auto* rootLayout = new QHBoxLayout(m_root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);

    if (m_model.pages().isEmpty()) {
        auto* empty = siteViewLabel(
            QStringLiteral("This study site has no pages yet."), m_root,
            QStringLiteral("color:%1;font-size:16px;").arg(siteViewColor(theme.mutedText)),
            "siteEmpty");
        empty->setAlignment(Qt::AlignCenter);
        rootLayout->addWidget(empty);
        return;
    }

    if (scale.sidebar())
        rootLayout->addWidget(buildSidebar(scale));

    auto* scroll = new QScrollArea(m_root);
    scroll->setObjectName(QStringLiteral("siteScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("siteColumn"));
    column->setStyleSheet(
        QStringLiteral("#siteColumn{background:%1;}").arg(siteViewColor(theme.background)));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    if (!scale.sidebar())
        columnLayout->addWidget(buildTopBar(scale));
    columnLayout->addWidget(buildContent(scale));
    columnLayout->addStretch(1);
    columnLayout->addWidget(buildFooter(scale));
    scroll->setWidget(column);
    rootLayout->addWidget(scroll, 1);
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
    badge->setTextFormat(Qt::PlainText);
    badge->setFixedSize(38, 38);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(
        QStringLiteral("border-radius:13px;color:white;background:qlineargradient(x1:0,y1:0,x2:1,"
                       "y2:0,stop:0 %1,stop:1 %2);")
            .arg(siteViewColor(theme.heroStart), siteViewColor(theme.heroEnd)));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* title = siteViewLabel(
        m_inputs.title, brand,
        QStringLiteral("color:%1;font-size:17px;font-weight:900;").arg(siteViewColor(theme.text)),
        "siteBrandTitle");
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
    button->setProperty("pageId", entry.pageId);
    button->setCursor(Qt::PointingHandCursor);
    const int indent =
        int(scale.space(12 + 14 * std::min(entry.depth, StudySiteViewModel::kMaxIndentDepth)));
    const QString label = entry.label;
    const int room = full ? 244 - 24 - indent - 12 : 260;
    button->setText(button->fontMetrics().elidedText(label, Qt::ElideRight, room));
    button->setToolTip(label);
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton{text-align:left;border:none;border-radius:12px;padding:8px 12px "
            "8px %1px;background:%2;color:%3;font-weight:%4;}")
            .arg(indent)
            .arg(entry.selected ? siteViewColor(theme.outline) : QStringLiteral("transparent"))
            .arg(siteViewColor(entry.selected ? theme.accent : theme.mutedText))
            .arg(entry.selected ? 800 : 600));
    const QString id = entry.pageId;
    connect(button, &QPushButton::clicked, this, [this, id] {
        // Defer: the rebuild deletes this very button.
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
    card->setStyleSheet(QStringLiteral("#siteProgressCard{background:%1;border-radius:16px;}")
                            .arg(siteViewColor(theme.surfaceTint)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(
        siteViewLabel(QStringLiteral("Your progress"), card,
                      QStringLiteral("color:%1;font-weight:700;").arg(siteViewColor(theme.text))));
    auto* bar = new QProgressBar(card);
    bar->setObjectName(QStringLiteral("siteProgressBar"));
    bar->setRange(0, 1000);
    bar->setValue(int(progress.fraction() * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:4px;}"
                                      "QProgressBar::chunk{background:%2;border-radius:4px;}")
                           .arg(siteViewColor(theme.surface), siteViewColor(theme.accent)));
    column->addWidget(bar);
    column->addWidget(siteViewLabel(
        progress.line(), card,
        QStringLiteral("color:%1;font-size:12px;").arg(siteViewColor(theme.mutedText)),
        "siteProgressLine"));
    return card;
}

QWidget* StudySiteView::buildSidebar(const StudySiteScale& scale)
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("siteSidebar"));
    sidebar->setAttribute(Qt::WA_StyledBackground, true);
    sidebar->setStyleSheet(QStringLiteral("#siteSidebar{background:%1;border-right:1px solid %2;}")
                               .arg(siteViewColor(theme.surface), siteViewColor(theme.outline)));
    sidebar->setFixedWidth(244);
    sidebar->setMinimumHeight(720);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(int(scale.space(18)), int(scale.space(22)), int(scale.space(18)),
                               int(scale.space(18)));
    column->setSpacing(6);
    column->addWidget(buildBrand());
    column->addSpacing(int(scale.space(22)));
    column->addWidget(siteViewLabel(QStringLiteral("SECTIONS"), sidebar,
                                    QStringLiteral("color:%1;font-size:11px;font-weight:800;")
                                        .arg(siteViewColor(theme.mutedText))));
    // Long page lists scroll inside the sidebar rather than being cut off.
    auto* entries = new QScrollArea(sidebar);
    entries->setFrameShape(QFrame::NoFrame);
    entries->setWidgetResizable(true);
    entries->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    entries->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto* list = new QWidget;
    list->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    for (const SiteNavEntry& entry : m_model.navigationEntries())
        listLayout->addWidget(buildNavButton(entry, scale, true));
    listLayout->addStretch(1);
    entries->setWidget(list);
    column->addWidget(entries, 1);
    if (m_inputs.config.showProgress)
        column->addWidget(buildProgressCard());
    return sidebar;
}

QWidget* StudySiteView::buildTopBar(const StudySiteScale& scale)
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("siteTopBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#siteTopBar{background:%1;border-bottom:1px solid %2;}")
                           .arg(siteViewColor(theme.surface), siteViewColor(theme.outline)));
    const int side = int(scale.space(scale.narrow() ? 18 : 32));
    // The menu scrolls sideways when the pages do not fit on one line.
    auto* menuScroll = new QScrollArea;
    menuScroll->setFrameShape(QFrame::NoFrame);
    menuScroll->setWidgetResizable(true);
    menuScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    menuScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto* menu = new QWidget;
    menu->setObjectName(QStringLiteral("sitePageMenu"));
    menu->setStyleSheet(QStringLiteral("#sitePageMenu{background:transparent;}"));
    auto* menuRow = new QHBoxLayout(menu);
    menuRow->setContentsMargins(0, 0, 0, 0);
    menuRow->setSpacing(6);
    menuRow->addStretch(1);
    for (const SiteNavEntry& entry : m_model.menuEntries())
        menuRow->addWidget(buildNavButton(entry, scale, false));
    menuScroll->setWidget(menu);
    menuScroll->setFixedHeight(menu->sizeHint().height() + 14);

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
    hero->setStyleSheet(
        QStringLiteral(
            "#siteHero{border-radius:%1px;background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
            "stop:0 %2,stop:1 %3);}")
            .arg(int(scale.radius(narrow ? 24 : 32)))
            .arg(siteViewColor(theme.heroStart), siteViewColor(theme.heroEnd)));
    const int inner = int(scale.space(narrow ? 24 : 42));
    auto* column = new QVBoxLayout(hero);
    column->setContentsMargins(inner, inner, inner, inner);
    column->setSpacing(0);
    column->addWidget(siteViewLabel(text.eyebrow, hero,
                                    QStringLiteral("color:rgba(255,255,255,217);font-size:13px;"
                                                   "font-weight:800;letter-spacing:1.1px;"),
                                    "siteHeroEyebrow"));
    column->addSpacing(int(scale.space(12)));
    column->addWidget(siteViewLabel(
        text.title, hero,
        QStringLiteral("color:white;font-size:%1px;font-weight:900;").arg(narrow ? 38 : 58),
        "siteHeroTitle"));
    if (text.tagline) {
        column->addSpacing(int(scale.space(16)));
        auto* tagline = siteViewLabel(
            *text.tagline, hero,
            QStringLiteral("color:rgba(255,255,255,219);font-size:%1px;").arg(narrow ? 16 : 19),
            "siteHeroTagline");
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
    outerRow->addStretch(0);
    outerRow->addWidget(page, 1);
    outerRow->addStretch(0);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scale.space(14)));

    if (m_model.shownPageIsHome()) {
        column->addWidget(buildHero(scale));
        column->addSpacing(int(scale.space(24)) - column->spacing());
    } else {
        column->addWidget(siteViewLabel(m_model.shownPageTitle(), page,
                                        QStringLiteral("color:%1;font-size:%2px;font-weight:900;")
                                            .arg(siteViewColor(theme.text))
                                            .arg(narrow ? 30 : 42),
                                        "sitePageTitle"));
        column->addSpacing(18 - column->spacing());
    }

    const int index = m_model.shownPageIndex();
    if (m_inputs.pages && index >= 0 && index < int(m_inputs.pages->size())) {
        const SiteBlockContext context{m_inputs, narrow};
        for (const notes::BlockNode& block : (*m_inputs.pages)[std::size_t(index)].nodes) {
            if (QWidget* widget = m_blockFactory(block, context))
                column->addWidget(widget);
        }
    }

    const QList<int> widgets = m_model.shownWidgetIndices();
    if (!widgets.isEmpty()) {
        column->addSpacing(int(scale.space(30)));
        column->addWidget(siteViewLabel(QStringLiteral("Learning lab"), page,
                                        QStringLiteral("color:%1;font-size:26px;font-weight:900;")
                                            .arg(siteViewColor(theme.text)),
                                        "siteLearningLab"));
        column->addWidget(siteViewLabel(
            QStringLiteral("Practise what you just explored."), page,
            QStringLiteral("color:%1;font-size:15px;").arg(siteViewColor(theme.mutedText))));
        column->addSpacing(int(scale.space(12)));
        // The interactions themselves join with the interaction widgets; until then their titles.
        for (int i : widgets) {
            const studysite::StudySiteWidget& widget = m_inputs.config.widgets[i];
            column->addWidget(
                siteViewLabel(widget.title, page,
                              QStringLiteral("color:%1;font-size:16px;font-weight:700;")
                                  .arg(siteViewColor(theme.text)),
                              "siteInteractionTitle"));
        }
    }
    return outer;
}

QWidget* StudySiteView::buildFooter(const StudySiteScale& scale)
{
    const StudySiteThemeSpec theme = studySiteTheme(m_inputs.config.theme);
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("siteFooter"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    footer->setStyleSheet(QStringLiteral("#siteFooter{background:%1;border-top:1px solid %2;}")
                              .arg(siteViewColor(theme.surface), siteViewColor(theme.outline)));
    const QString muted = siteViewColor(theme.mutedText);
    auto* start = siteViewLabel(QStringLiteral("\U0001F4D6 Made with Tavora"), footer,
                                QStringLiteral("color:%1;font-weight:700;").arg(muted));
    auto* end = new QWidget(footer);
    auto* endColumn = new QVBoxLayout(end);
    endColumn->setContentsMargins(0, 0, 0, 0);
    endColumn->setSpacing(2);
    const auto addEnd = [&](const QString& text, int size, const char* name) {
        auto* label = siteViewLabel(
            text, end, QStringLiteral("color:%1;font-size:%2px;").arg(muted).arg(size), name);
        label->setAlignment(Qt::AlignRight);
        label->setWordWrap(false);
        endColumn->addWidget(label);
    };
    addEnd(QStringLiteral("Interactive study site"), 12, nullptr);
    if (m_inputs.updatedAt && m_inputs.updatedAt->isValid())
        addEnd(QStringLiteral("Updated ") + StudySiteViewModel::formatDate(*m_inputs.updatedAt), 11,
               "siteFooterUpdated");
    if (m_inputs.revisionId)
        addEnd(StudySiteViewModel::revisionLine(*m_inputs.revisionId), 10, "siteFooterRevision");

    const int side = int(scale.space(scale.narrow() ? 18 : 34));
    QBoxLayout* layout = scale.narrow() ? static_cast<QBoxLayout*>(new QVBoxLayout(footer))
                                        : new QHBoxLayout(footer);
    layout->setContentsMargins(side, int(scale.space(18)), side, int(scale.space(18)));
    layout->setSpacing(8);
    layout->addWidget(start);
    layout->addStretch(1);
    layout->addWidget(end);
    return footer;
}

} // namespace tavora::sites
