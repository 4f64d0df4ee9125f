/*
 * Paints a product scene in layers: ground, dim backdrop, shade, glow, animated mock and caption.
 * The caption's height is measured first and the mock gets what is left above it, so longer text
 * makes less room for the mock. The factory functions at the end fill in the settings, and the
 * base class supplies the entrance, loop and caption animation values.
 */
#include "c6_product_scene.h"

#include <QLinearGradient>
#include <QPainter>

#include "landing_look.h"
#include "landing_mocks.h"
#include "landing_motion.h"

namespace tavora::landing {

using namespace std::chrono_literals;

namespace {

double sideInset(bool narrow)
{
    return narrow ? 24 : 52;
}
double bottomInset(bool narrow)
{
    return narrow ? 92 : 80;
}
constexpr double kMockTop = 78;
constexpr double kMockBottomGap = 20;

} // namespace

// The base class is initialised first and reads content.loop before the content is moved into
// m_content.
C6ProductScene::C6ProductScene(Content content, QObject* parent)
    : C6Scene(content.loop, parent), m_content(std::move(content)),
      m_backdrop(QStringLiteral(":/lib/assets/landing/c5_02.png"), kAmber,
                 [this] { emit changed(); })
{
}

C6Caption C6ProductScene::caption() const
{
    // The empty eyebrow and the false action flag keep both rows out of the caption's height.
    return {m_content.accent, {}, m_content.title, m_content.body, false};
}

// In a wide window of 1000 by 700 with a caption 200 high, the area ends at 700 - 80 - 200 - 20 =
// 400, so it is 896 wide and 322 high.
QRectF C6ProductScene::mockRect(QSizeF window) const
{
    const bool narrow = isNarrow(window.width());
    const double side = sideInset(narrow);
    const double captionHeight = layoutCaption(caption(), narrow, window.width() - 2 * side).height;
    const double areaBottom =
        window.height() - bottomInset(narrow) - captionHeight - kMockBottomGap;
    // In a low window the caption can reach above the mock's top; the height then stays at 0
    // instead of turning negative.
    const QRectF area(side, kMockTop, window.width() - 2 * side,
                      std::max(0.0, areaBottom - kMockTop));
    return fitMock(area, m_content.layout, m_content.maxWidth);
}

void C6ProductScene::paint(QPainter& p, QSizeF window)
{
    const QRectF box(QPointF(0, 0), window);
    p.fillRect(box, landinglook::sceneGround());
    p.save();
    // The backdrop shows at 16 % of the present opacity, and the restore below ends this before
    // the shade is drawn.
    p.setOpacity(p.opacity() * 0.16);
    m_backdrop.paint(p, box);
    p.restore();
    QLinearGradient shade(0, 0, window.width(), window.height());
    shade.setColorAt(0, landinglook::productShadeTop());
    shade.setColorAt(1, landinglook::productShadeBottom());
    p.fillRect(box, shade);
    // The glow's centre lies at 27.5 % of the height: 220 in a window 800 high. If that window is
    // 1000 wide, the radius is 680.
    paintGlow(p, QPointF(window.width() / 2, window.height() / 2 * (1 - 0.45)),
              0.85 * std::min(window.width(), window.height()), m_content.accent);

    const QRectF mock = mockRect(window);
    // An empty rectangle leaves no room to draw in, so the mock is skipped and the caption still
    // appears.
    if (!mock.isEmpty()) {
        p.save();
        p.setOpacity(p.opacity() * easeOut(animation().entrance()));
        p.translate(mock.topLeft());
        // The mock paints in its own layout size: a layout 800 wide in a rectangle 400 wide is
        // scaled by 0.5.
        p.scale(mock.width() / m_content.layout.width(), mock.height() / m_content.layout.height());
        m_content.mock(p, animation().loop());
        p.restore();
    }

    const bool narrow = isNarrow(window.width());
    // Inset, width and narrow flag must be the ones mockRect() used, or the caption would wrap
    // differently and could run into the mock.
    paintCaption(p, caption(), narrow, sideInset(narrow), window.width() - 2 * sideInset(narrow),
                 window.height() - bottomInset(narrow), animation().captionFade(),
                 animation().captionSlide());
}

// The values follow the order of Content's fields. Line breaks in title and body are kept by the
// caption layout, which wraps longer lines as well.
C6ProductScene* makeCaptureScene(QObject* parent)
{
    return new C6ProductScene(
        {landinglook::amber(), paintCaptureWindow, kCaptureWindowSize, 980, 7000ms,
         QStringLiteral("Record the lecture.\nTranscribe it with AI."),
         QStringLiteral("Get tailored, polished notes, mind maps, and flashcards —\ngenerated "
                        "automatically.")},
        parent);
}

C6ProductScene* makeReviewScene(QObject* parent)
{
    return new C6ProductScene(
        {landinglook::sky(), paintReviewStage, kReviewStageSize, 740, 7600ms,
         QStringLiteral("Answer.\nGrade. Repeat."),
         QStringLiteral("Tap for an AI hint, explanation, or mnemonic.\nThen grade the card and "
                        "keep going.")},
        parent);
}

C6ProductScene* makePriorityScene(QObject* parent)
{
    return new C6ProductScene(
        {landinglook::rose(), paintPriorityStage, kPriorityStageSize, 900, 6000ms,
         QStringLiteral("Review before\nit fades."),
         QStringLiteral("Today's plan gathers every due deck in one place.\nReview now—or open "
                        "Focus as its own Pomodoro page.")},
        parent);
}

} // namespace tavora::landing
