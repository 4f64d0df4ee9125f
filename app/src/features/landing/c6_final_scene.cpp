/*
 * Paints the closing scene over a veiled picture: a growing headline with a pulsing dot, then a
 * line of text, the call to action and the availability note. One layout function places the lower
 * three, and both painting and hit testing use it, so the clickable area matches the drawn button.
 * The entrance value fades and scales the content, while the loop value drives the dot.
 */
#include "c6_final_scene.h"

#include <QFontMetricsF>
#include <QPainter>

#include "landing_look.h"
#include "landing_motion.h"
#include "mock_paint.h"

namespace tavora::landing {

using namespace std::chrono_literals;

namespace {

constexpr QSizeF kCtaPadding{34, 18};

// Layout and painting both take the font from here, so the measured height fits the drawn text.
QFont readyFont(bool narrow)
{
    QFont f = mock::font(narrow ? 19 : 22, QFont::Light);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    return f;
}

} // namespace

C6FinalScene::C6FinalScene(QObject* parent)
    : C6Scene(2400ms, parent),
      m_image(QStringLiteral(":/lib/assets/landing/c5_09.png"), kAmber, [this] { emit changed(); })
{
}

// Stacks the rows from the bottom edge upwards. In a wide window 700 high, bottom is 648, the note
// starts at 630 and the button ends at 612; the ready line ends 22 above the button's top.
C6FinalScene::Layout C6FinalScene::closingLayout(QSizeF window) const
{
    const bool narrow = isNarrow(window.width(), 600);
    const double bottom = window.height() - (narrow ? 40 : 52);
    const double width = window.width() - 48;
    const double centre = window.width() / 2;
    Layout l;
    l.availability = QRectF(24, bottom - 18, width, 18);
    const QSizeF cta =
        amberPillSize(QString::fromUtf16(kGoldCtaText), 18, QFont::Bold, kCtaPadding);
    l.cta = QRectF(centre - cta.width() / 2, l.availability.top() - 18 - cta.height(), cta.width(),
                   cta.height());
    const double readyHeight = QFontMetricsF(readyFont(narrow)).height();
    l.ready = QRectF(24, l.cta.top() - 22 - readyHeight, width, readyHeight);
    return l;
}

QRectF C6FinalScene::actionRect(QSizeF window) const
{
    // Without an action the rectangle is empty, so nothing is clickable, although paint() still
    // draws the button.
    return hasAction() ? closingLayout(window).cta : QRectF();
}

void C6FinalScene::paint(QPainter& p, QSizeF window)
{
    const QRectF box(QPointF(0, 0), window);
    m_image.paint(p, box);
    p.fillRect(box, landinglook::finalVeil());
    const double e = easeOut(animation().entrance());
    const bool narrow = isNarrow(window.width(), 600);

    // The headline grows from 90 % about its top centre while fading in.
    const FinalHeadline headline = finalHeadline(window.width());
    QFont big = mock::font(headline.fontSize, QFont::Black);
    big.setLetterSpacing(QFont::AbsoluteSpacing, -6);
    const QFontMetricsF metrics(big);
    const QString hundred = QStringLiteral("100.");
    const double textWidth = metrics.horizontalAdvance(hundred);
    const double dot = 10;
    const double gap = headline.fontSize * 0.12;
    const double blockWidth = dot + gap + textWidth;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Multiplying by the present opacity keeps a fade already set by the caller; the same is done
    // for the lower rows.
    p.setOpacity(p.opacity() * e);
    // The origin moves to the headline's top centre before scaling, so the later coordinates are
    // relative to it and x = 0 is the middle. Halfway, with e = 0.5, the scale is 0.95.
    p.translate(window.width() / 2, headline.top);
    const double grow = 0.9 + 0.1 * e;
    p.scale(grow, grow);
    const double left = -blockWidth / 2;
    const double lineHeight = metrics.height();
    const double loop = animation().loop();
    const QPointF dotCentre(left + dot / 2, lineHeight * 0.58);
    QColor glow = kAmber;
    // Five discs of equal opacity, with radii from 17.5 down to 7.5, overlap so that the glow is
    // strongest next to the dot.
    for (int i = 5; i >= 1; --i) {
        glow.setAlphaF(float(pulseGlowOpacity(loop) / 6));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(dotCentre, dot / 2 + i * 2.5, dot / 2 + i * 2.5);
    }
    p.setBrush(pulseDotColor(loop));
    p.drawEllipse(dotCentre, dot / 2, dot / 2);
    p.setFont(big);
    p.setPen(landinglook::onDark());
    // The negative letter spacing also shortens the measured width, so 20 extra leaves room for
    // the last glyph.
    p.drawText(QRectF(left + dot + gap, 0, textWidth + 20, lineHeight),
               Qt::AlignLeft | Qt::AlignTop, hundred);
    p.restore();

    // These rows fade but don't scale, which keeps the button at the place actionRect() reports
    // from the start.
    const Layout l = closingLayout(window);
    p.save();
    p.setOpacity(p.opacity() * e);
    p.setFont(readyFont(narrow));
    p.setPen(landinglook::sceneTitle());
    p.drawText(l.ready, Qt::AlignCenter, QStringLiteral("You were ready."));
    paintAmberPill(p, l.cta, QString::fromUtf16(kGoldCtaText), 18, QFont::Bold);
    const QString note = QString::fromUtf16(kAvailability);
    // The extra 20 is the column for the check icon and must equal the left adjustment given to
    // the text below.
    const double noteWidth = QFontMetricsF(mock::font(12)).horizontalAdvance(note) + 20;
    const QRectF noteBox(l.availability.center().x() - noteWidth / 2, l.availability.top(),
                         noteWidth, l.availability.height());
    mock::icon(p, QRectF(noteBox.left(), noteBox.top(), 16, 18), "check", 13,
               landinglook::sceneNote());
    mock::text(p, noteBox.adjusted(20, 0, 0, 0), note, 12, landinglook::sceneNote());
    p.restore();
}

} // namespace tavora::landing
