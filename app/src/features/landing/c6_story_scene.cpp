/*
 * Paints a photo scene in layers: picture, two shades, optional inset, caption, all posed by the
 * base class's animation. The end of the picture's loading is passed on as `changed`. actionRect
 * works out the caption's place without painting, from the same insets as paint, so the button
 * reacts where it is drawn.
 */
#include "c6_story_scene.h"

#include <QLinearGradient>
#include <QPainter>

#include "landing_look.h"
#include "landing_mocks.h"
#include "landing_motion.h"

namespace tavora::landing {

namespace {

double sideInset(bool narrow)
{
    return narrow ? 24 : 52;
}
double bottomInset(bool narrow)
{
    return narrow ? 92 : 80;
}

} // namespace

// The image is built from m_content, since `content` has been moved from by then; this needs
// m_content to stay declared before m_image.
C6StoryScene::C6StoryScene(Content content, QObject* parent)
    : C6Scene(std::nullopt, parent), m_content(std::move(content)),
      m_image(m_content.image, m_content.accent, [this] { emit changed(); })
{
}

C6Caption C6StoryScene::caption() const
{
    return {m_content.accent, m_content.eyebrow, m_content.title, m_content.body, hasAction()};
}

QRectF C6StoryScene::insetRect(QSizeF window) const
{
    if (!m_content.collaborationInset)
        return {};
    return storyInsetRect(window, kCollaborationInsetSize.height());
}

QRectF C6StoryScene::actionRect(QSizeF window) const
{
    if (!hasAction())
        return {};
    const bool narrow = isNarrow(window.width());
    const double width = window.width() - 2 * sideInset(narrow);
    const C6CaptionLayout layout = layoutCaption(caption(), narrow, width);
    // The caption hangs from its bottom edge: in a wide window 800 high, a caption 300 high starts
    // at 800 - 80 - 300 = 420. The layout's button is relative to that corner.
    const double top = window.height() - bottomInset(narrow) - layout.height;
    return layout.action.translated(sideInset(narrow), top);
}

void C6StoryScene::paint(QPainter& p, QSizeF window)
{
    const double e = animation().entrance();
    const QRectF box(QPointF(0, 0), window);
    p.save();
    // A slow push-in during the entrance.
    const double scale = 1.0 + 0.045 * easeOut(e);
    // Moving the origin to the centre and back makes the picture grow about its middle, so it
    // overflows the window evenly and bares no edge.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    m_image.paint(p, box);
    p.restore();

    QLinearGradient bottomShade(0, 0, 0, window.height());
    bottomShade.setColorAt(0.35, landinglook::storyShadeClear());
    bottomShade.setColorAt(1, landinglook::storyShadeBottom());
    p.fillRect(box, bottomShade);
    QLinearGradient leftShade(0, 0, window.width(), 0);
    leftShade.setColorAt(0, landinglook::storyShadeLeft());
    leftShade.setColorAt(0.65, landinglook::storyShadeClear());
    p.fillRect(box, leftShade);

    if (m_content.collaborationInset) {
        const QRectF inset = insetRect(window);
        const double fit = std::min(1.0, inset.width() / kCollaborationInsetSize.width());
        p.save();
        // Multiplied into the painter's opacity, so a fade set by the caller still applies.
        p.setOpacity(p.opacity() * easeOut(seg(e, 0.15, 1.0)));
        p.translate(inset.width() * 0.08 * (1 - easeOutCubic(e)), 0);
        // Scaled down (never up) to the box's width, anchored at its top centre.
        p.translate(inset.center().x() - kCollaborationInsetSize.width() * fit / 2, inset.top());
        p.scale(fit, fit);
        paintCollaborationInset(p);
        p.restore();
    }

    const bool narrow = isNarrow(window.width());
    paintCaption(p, caption(), narrow, sideInset(narrow), window.width() - 2 * sideInset(narrow),
                 window.height() - bottomInset(narrow), animation().captionFade(),
                 animation().captionSlide());
}

} // namespace tavora::landing
