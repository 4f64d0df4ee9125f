#include "src/features/home/deck_carousel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>

#include "src/features/home/tap_frame.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/share_status_badge.h"

namespace tavora::home {

DeckCarousel::DeckCarousel(const QList<DeckInfo>& items, bool showProgress,
                           const DashboardLook& look, bool narrow, std::function<void()> onCreate,
                           SetOpener openSet, QWidget* parent)
    : QScrollArea(parent), m_items(items), m_onCreate(std::move(onCreate)),
      m_openSet(std::move(openSet))
{
    setObjectName(QStringLiteral("deckCarousel"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    const int height = narrow ? 180 : 210;
    setFixedHeight(height + 14);
    auto* strip = new QWidget(this);
    strip->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(narrow ? 12 : 18);
    for (int i = 0; i < items.size(); ++i) {
        const DeckInfo& deck = items[i];
        const QColor accent =
            look.flat() ? DashboardLook::flatText() : QColor::fromRgba(deck.color);
        auto* card = new TapFrame([this, i] { tap(i); }, strip);
        card->setObjectName(QStringLiteral("deckCard"));
        card->setFixedSize(narrow ? 210 : 250, height);
        card->setAttribute(Qt::WA_StyledBackground);
        QColor wash = accent;
        wash.setAlphaF(showProgress ? 0.18f : 0.12f);
        if (look.style() == DashboardStyle::glass)
            card->setStyleSheet(
                QStringLiteral("#deckCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                               "stop:0 white, stop:1 %1); border: 1px solid rgba(255, 255, "
                               "255, 150); border-radius: 24px; }")
                    .arg(cssColor(wash)));
        else
            look.styleBox(card, 24, 100);
        auto* column = new QVBoxLayout(card);
        const int inset = narrow ? 16 : 22;
        column->setContentsMargins(inset, inset, inset, inset);
        column->setSpacing(0);
        const int iconBox = narrow ? 38 : 44;
        auto* icon = new QLabel(card);
        icon->setFixedSize(iconBox, iconBox);
        icon->setAlignment(Qt::AlignCenter);
        QColor iconFill = accent;
        iconFill.setAlphaF(0.18f);
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                .arg(look.flat() ? QStringLiteral("#EEEDEA") : cssColor(iconFill))
                                .arg(look.flat() ? 3 : 14));
        const int glyph = narrow ? 21 : 24;
        icon->setPixmap(makeIcon(deck.icon, look.flat() ? QColor(0xFF77746E) : accent, glyph)
                            .pixmap(glyph, glyph));
        column->addWidget(icon);
        column->addSpacing(10);
        auto* title = new QLabel(deck.title, card);
        title->setObjectName(QStringLiteral("deckTitle"));
        title->setWordWrap(true);
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
        QFont titleFont = title->font();
        titleFont.setWeight(QFont::Bold);
        titleFont.setPixelSize(16);
        title->setFont(titleFont);
        column->addWidget(title);
        column->addSpacing(4);
        auto* subtitle = new QLabel(deck.subtitle, card);
        subtitle->setStyleSheet(QStringLiteral("color: #6B7A99;"));
        column->addWidget(subtitle);
        column->addStretch(1);
        if (showProgress) {
            auto* footer = new QHBoxLayout;
            auto* bar = new QProgressBar(card);
            const int percent = std::clamp(int(deck.progress), 0, 100);
            bar->setRange(0, 100);
            bar->setValue(percent);
            bar->setTextVisible(false);
            bar->setFixedHeight(8);
            QColor track = accent;
            track.setAlphaF(0.16f);
            bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; "
                                              "border-radius: 4px; } QProgressBar::chunk { "
                                              "background: %2; border-radius: 4px; }")
                                   .arg(cssColor(track), cssColor(accent)));
            footer->addWidget(bar, 1);
            footer->addSpacing(12);
            auto* label = new QLabel(QStringLiteral("%1%").arg(percent), card);
            label->setObjectName(QStringLiteral("deckProgress"));
            label->setStyleSheet(
                QStringLiteral("color: %1; font-weight: 700;").arg(cssColor(accent)));
            footer->addWidget(label);
            column->addLayout(footer);
        } else {
            auto* label = new QLabel(QStringLiteral("Continue learning"), card);
            label->setStyleSheet(
                QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(accent)));
            column->addWidget(label);
        }
        if (deck.isActiveSharer || deck.sharedMode) {
            auto* badge = new ShareStatusBadge(deck.isActiveSharer, deck.sharedMode, false, card);
            badge->move(card->width() - 14 - badge->width(), card->height() - 14 - badge->height());
            badge->raise();
        }
        row->addWidget(card);
        m_cards.append(card);
    }
    row->addStretch(1);
    setWidget(strip);
}

void DeckCarousel::tap(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const DeckInfo& deck = m_items[index];
    switch (deckTapAction(deck, bool(m_onCreate))) {
    case DeckTap::create:
        m_onCreate();
        break;
    case DeckTap::openSet:
        if (m_openSet)
            m_openSet(*deck.setId);
        break;
    case DeckTap::nothing:
        break;
    }
}

} // namespace tavora::home
