// One frame of each focus animation, offscreen:
//
//   tavora_focus_bench
//
// Focus/Ring: the progress ring with its pulsing head, as the page repaints it 60 times a
// second, into the page's largest square (300 × 300): the kept track and arc, and the head.
// Focus/RingBase: the track and the arc drawn anew, as once a second. Focus/Break/<scene>: one frame of each
// break scene in the same square. Focus/Growth/<animation>: one frame of each painted growth
// animation (the page paints a frame once when it changes and keeps it; the settings preview
// paints one every frame). Focus/Stage: the whole middle of the page, the ring with the
// countdown's texts, as the widget paints a frame between two seconds. Goal: at most 2 ms a frame.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "src/features/focus/focus_painters.h"
#include "src/features/focus/focus_stage.h"

namespace tavora::focus {
namespace {

constexpr int kSide = 300;

QImage frame()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// A frame as the page makes it: the kept track and arc, and the pulsing head over them.
void ring(benchmark::State& state)
{
    QImage image = frame();
    QImage base(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::transparent);
    {
        QPainter p(&base);
        paintRingBase(p, base.rect(), 0.37, QColor(0x35, 0x6c, 0xff), QColor(0x9b, 0x59, 0xff));
    }
    double t = 0;
    for (auto _ : state) {
        QPainter p(&image);
        p.drawImage(0, 0, base);
        paintRingHead(p, image.rect(), 0.37, QColor(0x9b, 0x59, 0xff),
                      easeInOut(backAndForth(t, 1.8)));
        p.end();
        t += 1.0 / 60;
        benchmark::DoNotOptimize(image.constBits());
    }
}

// What changes once a second: the track and the arc drawn anew.
void ringBase(benchmark::State& state)
{
    QImage image = frame();
    double progress = 0.37;
    for (auto _ : state) {
        QPainter p(&image);
        paintRingBase(p, image.rect(), progress, QColor(0x35, 0x6c, 0xff),
                      QColor(0x9b, 0x59, 0xff));
        p.end();
        progress += 1.0 / 1500;
        benchmark::DoNotOptimize(image.constBits());
    }
}

void breakScene(benchmark::State& state, BreakStyle style)
{
    QImage image = frame();
    SceneGround ground; // kept from frame to frame, as the page keeps it
    double t = 0;
    for (auto _ : state) {
        QPainter p(&image);
        paintBreakScene(p, image.rect(), style, QColor(0x11, 0xc9, 0xa3), t, &ground);
        p.end();
        t += 1.0 / 60;
        benchmark::DoNotOptimize(image.constBits());
    }
}

void growth(benchmark::State& state, FocusAnim anim)
{
    QImage image = frame();
    const int frames = focusAnimSpec(anim)->frameCount;
    int n = 0;
    for (auto _ : state) {
        QPainter p(&image);
        paintGrowthFrame(p, image.rect(), anim, n % frames);
        p.end();
        ++n;
        benchmark::DoNotOptimize(image.constBits());
    }
}

void stage(benchmark::State& state)
{
    FocusStage widget;
    widget.resize(700, 620);
    StageState s;
    s.remaining = std::chrono::minutes(18);
    s.progress = 0.28;
    s.completedFocusCount = 1;
    s.running = true;
    widget.setState(s);
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        widget.render(&image, {}, widget.squareRect().adjusted(-30, -30, 30, 200),
                      QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace
} // namespace tavora::focus

int main(int argc, char** argv)
{
    using namespace tavora::focus;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("Focus/Ring", ring)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Focus/RingBase", ringBase)->Unit(benchmark::kMicrosecond);
    for (const BreakStyle style : kBreakStyles)
        benchmark::RegisterBenchmark(
            ("Focus/Break/" + breakStyleName(style).toStdString()).c_str(),
            [style](benchmark::State& s) { breakScene(s, style); })
            ->Unit(benchmark::kMicrosecond);
    for (const FocusAnim anim : kFocusAnims)
        if (anim != FocusAnim::ring)
            benchmark::RegisterBenchmark(
                ("Focus/Growth/" + focusAnimName(anim).toStdString()).c_str(),
                [anim](benchmark::State& s) { growth(s, anim); })
                ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Focus/Stage", stage)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
