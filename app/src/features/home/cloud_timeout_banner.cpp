/*
 * Builds a one-row strip of icon, message and close button over a rounded background painted by
 * hand. A click on the button is only passed on as closeRequested; the strip does not hide itself,
 * so its owner has to act on the signal.
 */
#include "cloud_timeout_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "home_look.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

CloudTimeoutBanner::CloudTimeoutBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cloudTimeoutBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 6, 6);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(makeIcon(u"cloud_off", homelook::onAccent(), 20).pixmap(20, 20));
    // The text contains a dash outside ASCII, so its bytes have to be decoded as UTF-8.
    auto* text = new QLabel(QString::fromUtf8(kText), this);
    text->setObjectName(QStringLiteral("cloudTimeoutText"));
    homelook::style(text, homelook::Sheet::onAccentText);
    text->setFont(Theme::of(this).font(TextRole::Body, QFont::Medium));
    text->setWordWrap(true);
    auto* close = new IconButton(QStringLiteral("close"), QStringLiteral("Dismiss"), this);
    close->setObjectName(QStringLiteral("cloudTimeoutClose"));
    close->setColor(homelook::onAccent());
    close->setGlyphSize(20);
    m_close = close;
    connect(close, &QAbstractButton::clicked, this, &CloudTimeoutBanner::closeRequested);
    row->addWidget(icon);
    // The stretch gives the text all spare width, which keeps the button at the right edge while
    // the message wraps in narrow windows.
    row->addWidget(text, 1);
    row->addWidget(close);
}

void CloudTimeoutBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath strip;
    strip.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(strip, homelook::cloudTimeout());
}

} // namespace tavora::home
