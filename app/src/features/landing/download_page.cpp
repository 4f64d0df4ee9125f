#include "src/features/landing/download_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::landing {

namespace {

constexpr int kMaxWidth = 1120;
constexpr int kCardHeight = 232;
constexpr int kGridSpacing = 16;
const QString kAmberCss = QStringLiteral("#F59E0B");

QLabel* label(const QString& text, const QString& css, QWidget* parent,
              Qt::Alignment align = Qt::AlignCenter)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(css);
    l->setAlignment(align);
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
        p.save();
        p.setClipPath(clip);
        if (m_logo.isNull())
            p.fillRect(logo, QColor(0xF5, 0x9E, 0x0B));
        else
            p.drawPixmap(logo, m_logo, QRectF(m_logo.rect()));
        p.restore();
        QFont f = font();
        f.setPixelSize(15);
        f.setWeight(QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        p.setFont(f);
        p.setPen(Qt::white);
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
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setBrush(m_highlighted ? QColor(255, 255, 255, 20) : QColor(255, 255, 255, 10));
        p.setPen(m_highlighted ? QPen(QColor(0xF5, 0x9E, 0x0B), 1.5)
                               : QPen(QColor(255, 255, 255, 26), 1));
        p.drawRoundedRect(r, 20, 20);
    }

private:
    bool m_highlighted;
};

QString amberButtonCss()
{
    return QStringLiteral(
               "QPushButton { background: %1; color: #1F1303; border: none; border-radius: 12px;"
               " font-size: 14px; font-weight: 700; padding: 10px; }"
               "QPushButton:disabled { background: rgba(245,158,11,0.28); color: "
               "rgba(255,255,255,0.5); }")
        .arg(kAmberCss);
}

} // namespace

DownloadPage::DownloadPage(std::function<void()> onBack, UrlOpener openUrl, AppPlatform running,
                           QWidget* parent)
    : QWidget(parent), m_onBack(std::move(onBack)), m_openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("downloadPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x0B, 0x0D, 0x14));
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);

    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 20, 24, 32);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kMaxWidth);
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    scroll->setWidget(content);

    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(makeHeader());
    v->addSpacing(56);
    v->addWidget(
        label(QStringLiteral("TAVORA · EVERYWHERE YOU STUDY"),
              QStringLiteral("color: %1; font-size: 12px; font-weight: 700; letter-spacing: 3px;")
                  .arg(kAmberCss),
              column));
    v->addSpacing(14);
    v->addWidget(label(QStringLiteral("Take Tavora everywhere."),
                       QStringLiteral("color: white; font-size: 44px; font-weight: 800;"), column));
    v->addSpacing(12);
    v->addWidget(label(QStringLiteral("Your decks, notes, progress, and study plan stay in sync "
                                      "across every device."),
                       QStringLiteral("color: rgba(255,255,255,0.62); font-size: 16px;"), column));
    v->addSpacing(40);
    v->addWidget(makeGrid(running));
    v->addSpacing(24);
    v->addWidget(makeWebCard());
    v->addSpacing(28);
    v->addWidget(label(QStringLiteral("One account · Progress syncs automatically"),
                       QStringLiteral("color: rgba(255,255,255,0.45); font-size: 13px;"), column));
    v->addStretch(1);
}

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
    m_back = new QPushButton(makeIcon(u"arrow_back", Qt::white, 18),
                             QStringLiteral("Back to web app"), m_header);
    m_back->setObjectName(QStringLiteral("downloadBack"));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: transparent; border: none; font-size: 14px;"
        " font-weight: 600; padding: 8px 10px; } QPushButton:hover { color: #F59E0B; }"));
    connect(m_back, &QPushButton::clicked, this, [this] { m_onBack(); });
    row->addWidget(m_back);
    m_backIcon = new QToolButton(m_header);
    m_backIcon->setObjectName(QStringLiteral("downloadBackIcon"));
    m_backIcon->setIcon(makeIcon(u"arrow_back", Qt::white, 20));
    m_backIcon->setToolTip(QStringLiteral("Back to web app"));
    m_backIcon->setAccessibleName(QStringLiteral("Back to web app"));
    m_backIcon->setAutoRaise(true);
    m_backIcon->setCursor(Qt::PointingHandCursor);
    connect(m_backIcon, &QToolButton::clicked, this, [this] { m_onBack(); });
    row->addWidget(m_backIcon);
    m_backIcon->hide();
    return m_header;
}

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
        iconTile->setPixmap(makeIcon(data.icon, Qt::white, 26).pixmap(26, 26));
        iconTile->setStyleSheet(
            QStringLiteral("background: rgba(255,255,255,0.08); border-radius: 12px;"));
        top->addWidget(iconTile);
        top->addStretch(1);
        if (data.highlighted) {
            auto* badge = new QLabel(QStringLiteral("FOR THIS DEVICE"), card);
            badge->setObjectName(QStringLiteral("platformBadge"));
            badge->setStyleSheet(
                QStringLiteral("background: %1; color: #1F1303; font-size: 10px; font-weight: 800;"
                               " letter-spacing: 1px; border-radius: 9px; padding: 3px 8px;")
                    .arg(kAmberCss));
            top->addWidget(badge, 0, Qt::AlignTop);
        }
        v->addLayout(top);
        v->addSpacing(10);
        v->addWidget(label(data.title,
                           QStringLiteral("color: white; font-size: 20px; font-weight: 700;"), card,
                           Qt::AlignLeft));
        v->addWidget(label(data.subtitle,
                           QStringLiteral("color: rgba(255,255,255,0.55); font-size: 13px;"), card,
                           Qt::AlignLeft));
        v->addStretch(1);
        auto* button = new QPushButton(data.buttonLabel, card);
        button->setStyleSheet(amberButtonCss());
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
    m_grid->setMinimumHeight(kCardHeight);
    m_grid->installEventFilter(this);
    return m_grid;
}

QWidget* DownloadPage::makeWebCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("downloadWebCard"));
    card->setStyleSheet(QStringLiteral("#downloadWebCard { background: rgba(245,158,11,0.08); "
                                       "border: 1px solid rgba(245,158,11,0.25);"
                                       " border-radius: 18px; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 20, 16);
    auto* globe = new QLabel(card);
    globe->setPixmap(makeIcon(u"public", QColor(0xF5, 0x9E, 0x0B), 24).pixmap(24, 24));
    row->addWidget(globe);
    row->addSpacing(8);
    row->addWidget(
        label(
            QStringLiteral("No installation needed — use Tavora in your browser."),
            QStringLiteral("color: white; font-size: 14px; background: transparent; border: none;"),
            card, Qt::AlignLeft | Qt::AlignVCenter),
        1);
    m_web = new QPushButton(QStringLiteral("Continue on web"), card);
    m_web->setObjectName(QStringLiteral("downloadWeb"));
    m_web->setCursor(Qt::PointingHandCursor);
    m_web->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: "
                                        "1px solid %1; border-radius: 12px;"
                                        " font-size: 14px; font-weight: 600; padding: 8px 14px; }")
                             .arg(kAmberCss));
    connect(m_web, &QPushButton::clicked, this, [this] { m_onBack(); });
    row->addWidget(m_web);
    return card;
}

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

void DownloadPage::layoutGrid()
{
    const int width = m_grid->width();
    if (width <= 0)
        return;
    const int cardWidth = int(platformCardWidth(width));
    const std::vector<QSize> sizes(m_cards.size(), QSize(cardWidth, kCardHeight));
    const std::vector<QRect> places = flowItems(sizes, width, kGridSpacing, kGridSpacing);
    int bottom = 0;
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards.at(i)->setGeometry(places.at(i));
        bottom = std::max(bottom, places.at(i).bottom() + 1);
    }
    m_grid->setMinimumHeight(bottom);
}

} // namespace tavora::landing
