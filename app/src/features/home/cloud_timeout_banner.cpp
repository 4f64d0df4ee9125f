#include "src/features/home/cloud_timeout_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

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
    icon->setPixmap(makeIcon(u"cloud_off", Qt::white, 20).pixmap(20, 20));
    auto* text = new QLabel(QString::fromUtf8(kText), this);
    text->setObjectName(QStringLiteral("cloudTimeoutText"));
    text->setStyleSheet(QStringLiteral("color: white;"));
    text->setFont(Theme::of(this).font(TextRole::Body, QFont::Medium));
    text->setWordWrap(true);
    auto* close = new IconButton(QStringLiteral("close"), QStringLiteral("Dismiss"), this);
    close->setObjectName(QStringLiteral("cloudTimeoutClose"));
    close->setColor(Qt::white);
    close->setGlyphSize(20);
    m_close = close;
    connect(close, &QAbstractButton::clicked, this, &CloudTimeoutBanner::closeRequested);
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(close);
}

void CloudTimeoutBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath strip;
    strip.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(strip, withAlpha(QColor(0xFF, 0x57, 0x22), 0.88));
}

} // namespace tavora::home
