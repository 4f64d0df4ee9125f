/*
 * Builds the download page as one scrolling column: a header, the headings, a grid of platform
 * cards and a card leading to the web app. The constructor assembles the column from makeHeader,
 * makeGrid and makeWebCard, which also store the widgets that later code needs. After that the
 * page reacts to size through eventFilter, which watches the header and the grid and calls
 * layoutHeader or layoutGrid when either is resized. Clicks leave through two callbacks, one for
 * going back and one for opening a link.
 */
#include "download_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "landing_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::landing {

namespace {

constexpr int kMaxWidth = 1120;
constexpr int kCardHeight = 232;
// Must match the gap that platformCardWidth subtracts, or a full row would no longer fit the grid.
// At 920 wide, four cards of 218 and three gaps of 16 add up to exactly 920.
constexpr int kGridSpacing = 16;

QLabel* label(const QString& text, landinglook::Sheet sheet, QWidget* parent,
              Qt::Alignment align = Qt::AlignCenter)
{
    auto* l = new QLabel(text, parent);
    landinglook::style(l, sheet);
    l->setAlignment(align);
    // Wrapping lets a long line break on a narrow window instead of forcing the column to stay
    // wide.
    l->setWordWrap(true);
    return l;
}

// The logo picture and the word mark, one area that leads back.
class BrandButton : public QAbstractButton {
public:
    explicit BrandButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("downloadBrand"));
        setAccessibleName(QStringLiteral("TAVORA"));
        setCursor(Qt::PointingHandCursor);
        // The size is fixed because paintEvent draws everything itself at fixed positions and the
        // button offers no size hint for its contents.
        setFixedSize(140, 36);
        m_logo = QPixmap(QStringLiteral(":/lib/assets/Logo/IOSLOGO_512.png"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF logo(0, 2, 32, 32);
        QPainterPath clip;
        clip.addRoundedRect(logo, 8, 8);
        // The rounded clip is for the logo alone; restoring before the text is drawn keeps the
        // word mark from being cut away.
        p.save();
        p.setClipPath(clip);
        // If the picture could not be loaded, an amber tile of the same shape takes its place.
        if (m_logo.isNull())
            p.fillRect(logo, landinglook::amber());
        else
            p.drawPixmap(logo, m_logo, QRectF(m_logo.rect()));
        p.restore();
        QFont f = font();
        f.setPixelSize(15);
        f.setWeight(QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        p.setFont(f);
        p.setPen(landinglook::onDark());
        p.drawText(QRectF(42, 0, width() - 42, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("TAVORA"));
    }

private:
    QPixmap m_logo;
};

// A card's frame: rounded, amber-bordered and a little brighter when highlighted.
class CardFrame : public QWidget {
public:
    CardFrame(bool highlighted, QWidget* parent) : QWidget(parent), m_highlighted(highlighted) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset is half of the thickest pen, 1.5, so the border stays inside the widget and is
        // not cut off at its edges.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setBrush(landinglook::cardFill(m_highlighted));
        p.setPen(QPen(landinglook::cardEdge(m_highlighted), m_highlighted ? 1.5 : 1));
        p.drawRoundedRect(r, 20, 20);
    }

private:
    bool m_highlighted;
};

} // namespace

// onBack must be callable, since the buttons invoke it without a check. An empty openUrl is
// allowed and makes the download buttons do nothing.
DownloadPage::DownloadPage(std::function<void()> onBack, UrlOpener openUrl, AppPlatform running,
                           QWidget* parent)
    : QWidget(parent), m_onBack(std::move(onBack)), m_openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("downloadPage"));
    // A plain child widget does not paint its background by itself. Filling it from the palette
    // gives the dark page, which shows through the transparent scroll area.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, landinglook::downloadBackground());
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    landinglook::style(scroll, landinglook::Sheet::transparentScroll);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 20, 24, 32);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kMaxWidth);
    centring->addStretch(1);
    // The stretch of 100 against 1 on each side gives the column nearly all the width until it
    // reaches kMaxWidth; beyond that the side stretches take the rest equally and keep it centred.
    centring->addWidget(column, 100);
    centring->addStretch(1);
    // The scroll area takes ownership of content, which was made without a parent. Its layout has
    // to be installed before this call.
    scroll->setWidget(content);

    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The make functions return widgets without a parent; adding them to this layout hands them to
    // the column.
    v->addWidget(makeHeader());
    v->addSpacing(56);
    v->addWidget(label(QStringLiteral("TAVORA · EVERYWHERE YOU STUDY"), landinglook::Sheet::eyebrow,
                       column));
    v->addSpacing(14);
    v->addWidget(
        label(QStringLiteral("Take Tavora everywhere."), landinglook::Sheet::headline, column));
    v->addSpacing(12);
    v->addWidget(label(QStringLiteral("Your decks, notes, progress, and study plan stay in sync "
                                      "across every device."),
                       landinglook::Sheet::lead, column));
    v->addSpacing(40);
    v->addWidget(makeGrid(running));
    v->addSpacing(24);
    v->addWidget(makeWebCard());
    v->addSpacing(28);
    v->addWidget(label(QStringLiteral("One account · Progress syncs automatically"),
                       landinglook::Sheet::footnote, column));
    v->addStretch(1);
}

// Creates both forms of the back button, with and without a label. They sit in the same row and
// layoutHeader shows one of them at a time.
QWidget* DownloadPage::makeHeader()
{
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("downloadHeader"));
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    m_brand = new BrandButton(m_header);
    connect(m_brand, &QAbstractButton::clicked, this, [this] { m_onBack(); });
    row->addWidget(m_brand);
    row->addStretch(1);
    m_back = new QPushButton(makeIcon(u"arrow_back", landinglook::onDark(), 18),
                             QStringLiteral("Back to web app"), m_header);
    m_back->setObjectName(QStringLiteral("downloadBack"));
    m_back->setCursor(Qt::PointingHandCursor);
    landinglook::style(m_back, landinglook::Sheet::backButton);
    connect(m_back, &QPushButton::clicked, this, [this] { m_onBack(); });
    row->addWidget(m_back);
    m_backIcon = new QToolButton(m_header);
    m_backIcon->setObjectName(QStringLiteral("downloadBackIcon"));
    m_backIcon->setIcon(makeIcon(u"arrow_back", landinglook::onDark(), 20));
    m_backIcon->setToolTip(QStringLiteral("Back to web app"));
    m_backIcon->setAccessibleName(QStringLiteral("Back to web app"));
    m_backIcon->setAutoRaise(true);
    m_backIcon->setCursor(Qt::PointingHandCursor);
    connect(m_backIcon, &QToolButton::clicked, this, [this] { m_onBack(); });
    row->addWidget(m_backIcon);
    // Starts in the wide form. Without this both back buttons would count as shown until the first
    // resize.
    m_backIcon->hide();
    return m_header;
}

// Makes one card per entry of platformCards, in that order. The grid has no layout of its own: the
// cards are its children and layoutGrid places them. m_cards and m_cardButtons are filled
// together, so the same index means the same platform in both.
QWidget* DownloadPage::makeGrid(AppPlatform running)
{
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("downloadGrid"));
    for (const PlatformCardData& data : platformCards(running)) {
        auto* card = new CardFrame(data.highlighted, m_grid);
        card->setObjectName(data.highlighted ? QStringLiteral("platformCardHighlighted")
                                             : QStringLiteral("platformCard"));
        card->setProperty("platformTitle", data.title);
        card->setProperty("highlighted", data.highlighted);
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(20, 20, 20, 20);
        v->setSpacing(6);
        auto* top = new QHBoxLayout;
        auto* iconTile = new QLabel(card);
        iconTile->setFixedSize(48, 48);
        iconTile->setAlignment(Qt::AlignCenter);
        iconTile->setPixmap(makeIcon(data.icon, landinglook::onDark(), 26).pixmap(26, 26));
        landinglook::style(iconTile, landinglook::Sheet::iconTile);
        top->addWidget(iconTile);
        top->addStretch(1);
        if (data.highlighted) {
            auto* badge = new QLabel(QStringLiteral("FOR THIS DEVICE"), card);
            badge->setObjectName(QStringLiteral("platformBadge"));
            landinglook::style(badge, landinglook::Sheet::platformBadge);
            top->addWidget(badge, 0, Qt::AlignTop);
        }
        v->addLayout(top);
        v->addSpacing(10);
        v->addWidget(label(data.title, landinglook::Sheet::cardTitle, card, Qt::AlignLeft));
        v->addWidget(label(data.subtitle, landinglook::Sheet::cardSubtitle, card, Qt::AlignLeft));
        v->addStretch(1);
        auto* button = new QPushButton(data.buttonLabel, card);
        landinglook::style(button, landinglook::Sheet::amberButton);
        // An entry without a link keeps its button, with its own label, but the button is disabled
        // and gets no click handler.
        button->setEnabled(data.link.has_value());
        if (data.link) {
            button->setCursor(Qt::PointingHandCursor);
            // The launcher's answer does not matter: a link that cannot open is ignored.
            connect(button, &QPushButton::clicked, this, [this, url = *data.link] {
                if (m_openUrl)
                    m_openUrl(url);
            });
        }
        v->addWidget(button);
        m_cards.append(card);
        m_cardButtons.append(button);
    }
    // With no layout the grid reports no height of its own, so one row is reserved until
    // layoutGrid knows how many rows are needed.
    m_grid->setMinimumHeight(kCardHeight);
    m_grid->installEventFilter(this);
    return m_grid;
}

QWidget* DownloadPage::makeWebCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("downloadWebCard"));
    landinglook::style(card, landinglook::Sheet::webCard);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 20, 16);
    auto* globe = new QLabel(card);
    globe->setPixmap(makeIcon(u"public", landinglook::amber(), 24).pixmap(24, 24));
    row->addWidget(globe);
    row->addSpacing(8);
    row->addWidget(label(QStringLiteral("No installation needed — use Tavora in your browser."),
                         landinglook::Sheet::webCardText, card, Qt::AlignLeft | Qt::AlignVCenter),
                   1);
    m_web = new QPushButton(QStringLiteral("Continue on web"), card);
    m_web->setObjectName(QStringLiteral("downloadWeb"));
    m_web->setCursor(Qt::PointingHandCursor);
    landinglook::style(m_web, landinglook::Sheet::webButton);
    // Continuing on the web is the same action as going back, since the web app is where the page
    // returns to.
    connect(m_web, &QPushButton::clicked, this, [this] { m_onBack(); });
    row->addWidget(m_web);
    return card;
}

// The event is only observed and then passed on, so the watched widgets still handle their own
// resize. By the time it arrives they already have the new width that the layout functions read.
bool DownloadPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_header)
            layoutHeader();
        else if (watched == m_grid)
            layoutGrid();
    }
    return QWidget::eventFilter(watched, event);
}

void DownloadPage::layoutHeader()
{
    const bool wide = m_header->width() >= kDownloadHeaderLabelWidth;
    m_back->setVisible(wide);
    m_backIcon->setVisible(!wide);
}

// Works out the card size from the grid's width, lets flowItems place equal boxes, and copies
// those places to the cards by index.
void DownloadPage::layoutGrid()
{
    const int width = m_grid->width();
    if (width <= 0)
        return;
    // Dropping the fraction keeps a row from growing wider than the grid. At 921 the exact width
    // is 218.25; with 218, four cards and their gaps take 920.
    const int cardWidth = int(platformCardWidth(width));
    const std::vector<QSize> sizes(m_cards.size(), QSize(cardWidth, kCardHeight));
    const std::vector<QRect> places = flowItems(sizes, width, kGridSpacing, kGridSpacing);
    int bottom = 0;
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards.at(i)->setGeometry(places.at(i));
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the added 1 to get
        // a height.
        bottom = std::max(bottom, places.at(i).bottom() + 1);
    }
    // Makes the column reserve room for all rows: two rows need 232 + 16 + 232 = 480. This can
    // resize the grid again, but with an unchanged width the result is the same and the layout
    // settles.
    m_grid->setMinimumHeight(bottom);
}

} // namespace tavora::landing
