/*
 * Holds what the scenes share: the animation that asks for repaints, the optional action, and the
 * painting of captions, gold pills and glows. Captions are measured and drawn by two functions
 * that use the same fonts, gaps and word wrapping. The measured height lets the caption stand on a
 * given bottom edge and lets scenes reserve the room above it.
 */
#include "c6_scene.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include "landing_look.h"
#include "mock_paint.h"

namespace tavora::landing {

namespace {

// Both layoutCaption() and paintCaption() add these gaps, so a row added to one has to be added to
// the other.
constexpr double kEyebrowGap = 14;
constexpr double kBarGap = 18;
constexpr double kTitleGap = 16;
constexpr double kActionGap = 26;
constexpr QSizeF kPrimaryPadding{26, 16};

struct CaptionFonts {
    QFont eyebrow, title, body;
};

CaptionFonts captionFonts(bool narrow)
{
    CaptionFonts f{mock::font(narrow ? 10 : 11, QFont::Bold),
                   mock::font(narrow ? 40 : 56, QFont::ExtraBold),
                   mock::font(narrow ? 16 : 18, QFont::Normal)};
    f.eyebrow.setLetterSpacing(QFont::AbsoluteSpacing, 2.4);
    f.title.setLetterSpacing(QFont::AbsoluteSpacing, narrow ? -1 : -1.6);
    return f;
}

// Titles use tight lines, bodies loose ones.
double titleLine(const QFont& font)
{
    return QFontMetricsF(font).height() * 1.0;
}
double bodyLine(const QFont& font)
{
    return QFontMetricsF(font).height() * 1.45;
}

// The text's lines: its own breaks, then words wrapped to `width`.
QStringList wrapLines(const QString& text, const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    QStringList out;
    // Each written break starts a new line, and an empty text still yields one empty line.
    for (const QString& part : text.split(u'\n')) {
        QString current;
        for (const QString& word : part.split(u' ')) {
            const QString candidate = current.isEmpty() ? word : current + u' ' + word;
            // The check for an empty line keeps a word wider than the width from leaving a blank
            // line before it; such a word stands unbroken on its own line.
            if (!current.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
                out << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        out << current;
    }
    return out;
}

double blockHeight(const QString& text, const QFont& font, double width, double line)
{
    // An empty text therefore still takes the height of one line.
    return double(wrapLines(text, font, width).size()) * line;
}

void drawBlock(QPainter& p, const QString& text, const QFont& font, double left, double top,
               double width, double line, const QColor& color)
{
    p.setFont(font);
    p.setPen(color);
    double y = top;
    for (const QString& wrapped : wrapLines(text, font, width)) {
        // The lines are already wrapped, so the 40 extra just gives a word that is too wide some
        // more room.
        p.drawText(QRectF(left, y, width + 40, line), Qt::AlignLeft | Qt::AlignVCenter, wrapped);
        y += line;
    }
}

} // namespace

C6Scene::C6Scene(std::optional<std::chrono::milliseconds> loopPeriod, QObject* parent)
    : QObject(parent), m_animation(loopPeriod)
{
    // Each animation tick is passed on as changed(), the same signal scenes send when their
    // picture changes.
    connect(&m_animation, &C6SceneAnimation::ticked, this, &C6Scene::changed);
}

// By default a scene has no clickable area; scenes with a button override this.
QRectF C6Scene::actionRect(QSizeF) const
{
    return {};
}

void C6Scene::triggerAction() const
{
    if (m_action)
        m_action();
}

// Adds up the rows from 0 downwards. Without eyebrow and action, two title lines of 60 and one
// body line of 29 give 21 + 120 + 16 + 29 = 186.
C6CaptionLayout layoutCaption(const C6Caption& caption, bool narrow, double width)
{
    const CaptionFonts f = captionFonts(narrow);
    C6CaptionLayout out;
    double y = 0;
    if (!caption.eyebrow.isEmpty())
        y += QFontMetricsF(f.eyebrow).height() + kEyebrowGap;
    y += 3 + kBarGap;
    y += blockHeight(caption.title, f.title, width, titleLine(f.title)) + kTitleGap;
    y += blockHeight(caption.body, f.body, width, bodyLine(f.body));
    if (caption.hasAction) {
        y += kActionGap;
        const QSizeF size = amberPillSize(QString::fromUtf16(kPrimaryActionText), 16,
                                          QFont::ExtraBold, kPrimaryPadding);
        // The rectangle is relative to the caption's top left corner, since its place in the
        // window isn't known yet.
        out.action = QRectF(QPointF(0, y), size);
        y += size.height();
    }
    out.height = y;
    return out;
}

QRectF paintCaption(QPainter& p, const C6Caption& caption, bool narrow, double left, double width,
                    double bottom, double fade, double slide)
{
    const CaptionFonts f = captionFonts(narrow);
    const C6CaptionLayout layout = layoutCaption(caption, narrow, width);
    // The slide is a share of the caption's height: 0.5 puts a caption 200 high 100 below its
    // resting place, and 0 rests it on the bottom edge.
    const double top = bottom - layout.height + slide * layout.height;
    p.save();
    p.setOpacity(p.opacity() * fade);
    double y = top;
    if (!caption.eyebrow.isEmpty()) {
        p.setFont(f.eyebrow);
        p.setPen(landinglook::sceneEyebrow());
        const double h = QFontMetricsF(f.eyebrow).height();
        p.drawText(QRectF(left, y, width, h), Qt::AlignLeft | Qt::AlignVCenter, caption.eyebrow);
        y += h + kEyebrowGap;
    }
    p.fillRect(QRectF(left, y, 32, 3), caption.accent);
    y += 3 + kBarGap;
    drawBlock(p, caption.title, f.title, left, y, width, titleLine(f.title), landinglook::onDark());
    // drawBlock() doesn't report how far it got, so the same height is worked out again to find
    // where the body starts.
    y += blockHeight(caption.title, f.title, width, titleLine(f.title)) + kTitleGap;
    drawBlock(p, caption.body, f.body, left, y, width, bodyLine(f.body), landinglook::sceneBody());
    QRectF action;
    if (caption.hasAction) {
        // The returned rectangle includes the slide and so follows the drawn button; without an
        // action it is empty.
        action = layout.action.translated(left, top);
        paintAmberPill(p, action, QString::fromUtf16(kPrimaryActionText), 16, QFont::ExtraBold);
    }
    p.restore();
    return action;
}

// Padding counts on both sides: text 100 by 20 with padding 26 by 16 gives 152 by 52. Text, size
// and weight must match those given to paintAmberPill(), or the label won't fit as measured.
QSizeF amberPillSize(const QString& text, double fontSize, int weight, QSizeF padding)
{
    const QFontMetricsF metrics(mock::font(fontSize, weight));
    return {metrics.horizontalAdvance(text) + 2 * padding.width(),
            metrics.height() + 2 * padding.height()};
}

void paintAmberPill(QPainter& p, const QRectF& r, const QString& text, double fontSize, int weight)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Six faint shapes, reaching out from 15 down to 2.5 and shifted 3 downwards, build up a glow
    // that is densest at the pill's edge. The corner radius grows along with them to keep the ends
    // round.
    for (int i = 6; i >= 1; --i) {
        p.setBrush(mock::tint(kAmber, 0.05));
        const double grow = i * 2.5;
        p.drawRoundedRect(r.adjusted(-grow, -grow + 3, grow, grow + 3), r.height() / 2 + grow,
                          r.height() / 2 + grow);
    }
    p.setBrush(kAmber);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(mock::font(fontSize, weight));
    p.setPen(landinglook::amberPillInk());
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

void paintGlow(QPainter& p, QPointF centre, double radius, const QColor& accent)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, mock::tint(accent, 0.14));
    g.setColorAt(1, Qt::transparent);
    // Fills the painter's whole logical window; beyond the radius the gradient stays transparent,
    // so nothing changes there.
    p.fillRect(p.window(), g);
}

} // namespace tavora::landing
