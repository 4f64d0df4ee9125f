#include "font_warmup.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

namespace {

// One letter of each script a library's names bring, so that each font's fallbacks (CJK,
// kana, the colour emoji) are found too; only the first use of a font is slow.
const QString kSample = QStringLiteral(u"Aä→日あ🙂");
// The glyphs of Latin texts, drawn once so that the first frame only copies them.
const QString kLatin =
    QStringLiteral(u" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                   u"[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~·•–—…’“”äöüÄÖÜßéèêàçñ");

constexpr int kIconSizes[] = {16, 20, 24, 40};

} // namespace

FontWarmup::FontWarmup(QWidget* page) : QObject(page), m_page(page), m_fonts(fontsFor(page))
{
    for (const int size : kIconSizes)
        m_iconSizes << size;
}

QList<QFont> FontWarmup::fontsFor(const QWidget* page)
{
    const Theme& theme = Theme::of(page);
    QList<QFont> fonts;
    // The labels of the tiles, the plan and the dialogs.
    for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold, QFont::Bold})
        fonts << theme.font(TextRole::Body, weight);
    fonts << theme.font(TextRole::Caption) << theme.font(TextRole::Title, QFont::DemiBold)
          << theme.font(TextRole::Headline, QFont::DemiBold);
    // What the set tiles and the due sets draw with beside them.
    const QFont base = page->font();
    const auto variant = [&base](int pixelSize, QFont::Weight weight) {
        QFont font = base;
        if (pixelSize > 0)
            font.setPixelSize(pixelSize);
        font.setWeight(weight);
        return font;
    };
    fonts << variant(0, QFont::DemiBold) << variant(0, QFont::Bold) << variant(16, QFont::Bold)
          << variant(13, QFont::Bold) << variant(20, QFont::Normal);
    return fonts;
}

void FontWarmup::start()
{
    if (m_running || remaining() == 0)
        return;
    m_running = true;
    QTimer::singleShot(0, this, &FontWarmup::step);
}

void FontWarmup::stop()
{
    m_running = false;
}

void FontWarmup::step()
{
    if (!m_running || !m_page)
        return;
    // Drawn into an image of the window's format, so that the glyphs land in the caches the
    // window's own paints read.
    if (m_next < m_fonts.size()) {
        QImage image(1600, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(m_fonts[m_next++]);
        painter.drawText(QPoint(0, 40), kSample);
        painter.drawText(QPoint(0, 88), kLatin);
    } else if (m_nextIcon < m_iconSizes.size()) {
        const int size = m_iconSizes[m_nextIcon++];
        makeIcon(u"style", Qt::black, size).pixmap(size, size);
    }
    if (remaining() == 0) {
        m_running = false;
        return;
    }
    QTimer::singleShot(0, this, &FontWarmup::step);
}

} // namespace tavora::home
