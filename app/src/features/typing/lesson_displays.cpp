/*
 * Lays out and paints the widgets of a typing exercise: the text to type, the running figures, a
 * two-step accent hint, a star row and the closing results card. The exercise and statistics
 * widgets hold a pointer to a TypingEngine and read its state at each paint, so a change in the
 * engine shows only after a repaint. ExerciseView either wraps plain text or flows segment chips,
 * and one layout routine per mode serves both measuring and painting, which keeps the two in step.
 * ResultsCard takes a finished result once, builds its children in the constructor and reports
 * button presses as signals.
 */
#include "lesson_displays.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::typing {

using namespace trainerlook;

namespace {

QFont monoFont(int pixelSize, QFont::Weight weight)
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    // The style hint lets font matching fall back to another fixed-width face when the named
    // family is not installed.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// Starts from the widget's own font, so the family follows the widget and only size and weight are
// replaced.
QFont uiFont(const QWidget* w, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont f = w->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// In pixels. With the line factor below, each text line takes 30 × 1.7 = 51 pixels.
constexpr int kTextSize = 30;
constexpr double kLineHeight = 1.7;

QLabel* label(const QString& text, int px, QFont::Weight weight, QWidget* parent,
              const char* role = nullptr)
{
    auto* l = new QLabel(text, parent);
    // Plain text keeps a label such as a "<" key from being parsed as markup.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    l->setFont(f);
    if (role)
        l->setProperty("typingRole", QString::fromLatin1(role));
    return l;
}

} // namespace

// Whole seconds, rounded down, with negative times shown as zero: 125 900 ms gives 125 s and
// "02:05". Two digits are a minimum, not a limit, so 100 minutes reads "100:00".
QString formatClock(std::chrono::milliseconds time)
{
    const qint64 seconds = std::max<qint64>(0, time.count() / 1000);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Share of presses that were not errors, as a whole percentage: 30 presses with 2 errors give
// 93.3, shown as "93%". Before the first press it reads 100%, which also avoids dividing by zero,
// and more errors than presses stop at 0%.
QString accuracyText(int presses, int errors)
{
    if (presses <= 0)
        return QStringLiteral("100%");
    const double value = static_cast<double>(presses - errors) / presses * 100.0;
    return QString::number(std::lround(std::clamp(value, 0.0, 100.0))) + QLatin1Char('%');
}

// ---- ExerciseView

ExerciseView::ExerciseView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("typingExercise"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Null is accepted and leaves the view blank. The direction is kept in m_rtl as well, because both
// layout routines place their content by it themselves.
void ExerciseView::setEngine(const TypingEngine* engine, bool rtl)
{
    m_engine = engine;
    m_rtl = rtl;
    // No real width equals -1, so the next heightForWidth() measures again. Without this, a new
    // exercise at an unchanged width would get the height of the previous one.
    m_heightWidth = -1;
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // The wanted height depends on the exercise, so the parent layout has to ask again; update()
    // alone would only repaint.
    updateGeometry();
    update();
}

void ExerciseView::setColors(const TrainerColors& colors)
{
    m_colors = colors;
    update();
}

// Chooses between the two layouts. It is also false without an engine, so callers that go on to
// layoutText() must test the engine themselves.
bool ExerciseView::showsSegments() const
{
    return m_engine && m_engine->exercise().segments.has_value();
}

QColor ExerciseView::statusColor(CharStatus status) const
{
    switch (status) {
    case CharStatus::pending: return m_colors.subtle;
    case CharStatus::current: return QColor(kCurrentText);
    case CharStatus::correct: return QColor(kCorrect);
    case CharStatus::corrected: return QColor(kMistake);
    }
    // Reached only by a value outside the enumerators. With no default case in the switch,
    // compilers can still warn when a new status is not handled.
    return m_colors.ink;
}

// Runs the same layout as painting, without drawing, and remembers the result for the last width
// asked. The cache is keyed on width alone, so whatever else changes the layout must reset
// m_heightWidth, as setEngine() does.
int ExerciseView::heightForWidth(int width) const
{
    if (!m_engine)
        return 80;
    if (width == m_heightWidth)
        return m_height;
    int height = 0;
    if (showsSegments())
        layoutChips(width, &height);
    else
        height = layoutText(nullptr, width);
    m_heightWidth = width;
    m_height = height;
    return height;
}

// Returns the height the text needs at this width, and draws it too when a painter is given. Needs
// an engine. The formats are built only for drawing: they set colours and underlines, not font
// sizes, so measuring without them gives the same line breaks.
int ExerciseView::layoutText(QPainter* painter, int width) const
{
    // Plain spaces, so that long texts wrap between words; a current space still shows its
    // highlight mid-line.
    const QString text = m_engine->exercise().text;
    QFont font = monoFont(kTextSize, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setAlignment(Qt::AlignHCenter);
    // Wraps between words where it can, and inside a word only when that word is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(m_rtl ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    if (painter) {
        // Runs of one status share a format: a handful of ranges, whatever the length.
        QList<QTextLayout::FormatRange> formats;
        for (int i = 0; i < text.size(); ++i) {
            const CharStatus status = m_engine->statusAt(i);
            // Extends the last range while the status stays the same. Statuses correct, correct,
            // current, pending, pending become three ranges: start 0 length 2, start 2 length 1,
            // start 3 length 2.
            if (!formats.isEmpty() && i > 0 && m_engine->statusAt(i - 1) == status) {
                ++formats.last().length;
                continue;
            }
            QTextCharFormat format;
            format.setForeground(statusColor(status));
            if (status == CharStatus::current)
                format.setBackground(QColor(kCurrentBack));
            if (status == CharStatus::corrected) {
                format.setFontUnderline(true);
                format.setUnderlineColor(QColor(kMistake));
            }
            QTextLayout::FormatRange range;
            range.start = i;
            range.length = 1;
            range.format = format;
            formats.append(range);
        }
        layout.setFormats(formats);
    }
    const double lineHeight = kTextSize * kLineHeight;
    // Leaves 24 pixels on each side, matching the x position given to each line. The floor of 10
    // keeps the line width positive in a very narrow widget.
    const double lineWidth = std::max(10, width - 48);
    double y = 28;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        // Centres the line's natural height in its fixed slot, so the spacing stays even whatever
        // the font reports.
        line.setPosition(QPointF(24, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, QPointF(0, 0));
    // The same 28 pixels close the text as open it: one line gives 28 + 51 + 28 = 107.
    return static_cast<int>(std::ceil(y + 28));
}

// Flows the segments into centred lines in two passes: the first sizes each chip and breaks lines,
// the second places the boxes once the line widths are known. Needs an exercise with segments.
// Stores the total height when the pointer is not null.
QList<ExerciseView::Chip> ExerciseView::layoutChips(int width, int* height) const
{
    const QList<TypeSegment>& segments = m_engine->segments();
    const QFontMetricsF display(monoFont(m_rtl ? 40 : 34, QFont::Normal));
    const QFontMetricsF displayUi(uiFont(this, m_rtl ? 40 : 34));
    // Hints are measured in bold, the style of typed letters, so the box has room for a hint that
    // is fully typed.
    const QFontMetricsF hint(monoFont(13, QFont::Bold));
    // Right-to-left letters are single segments: they sit close and a space is wide, so that
    // words read as words.
    const double spacing = m_rtl ? 0 : 2;
    const double padding = m_rtl ? 6 : 12;
    const double spaceWidth = m_rtl ? 30 : 18;
    const double usable = std::max(40, width - 40);
    QList<Chip> chips;
    QList<QList<int>> lines{{}};
    QList<double> lineWidths{0};
    QList<double> lineHeights{0};
    for (int i = 0; i < segments.size(); ++i) {
        const TypeSegment& s = segments[i];
        QSizeF size;
        // A blank segment has no visible glyphs to measure, so it gets a fixed width and the
        // height of a chip without a hint.
        if (s.display.trimmed().isEmpty()) {
            size = QSizeF(spaceWidth, displayUi.height() * 1.1 + 8);
        } else {
            const QString h = s.hint();
            // A hint equal to the displayed text would only repeat it, so no room is reserved.
            // paintEvent() applies the same test and the two must stay alike.
            const bool showHint = !h.isEmpty() && h != s.display;
            const double w = std::max(displayUi.horizontalAdvance(s.display),
                                      showHint ? hint.horizontalAdvance(h) : 0.0);
            size = QSizeF(w + padding, displayUi.height() * 1.1 + 8 + (showHint ? hint.height() + 2 : 0));
        }
        // Breaks before a chip that would overflow. With 360 usable, a line of 340, spacing 2 and
        // a chip of 20 make 362, so the chip starts a new line. An empty line accepts a chip of
        // whatever width, so an oversized one gets a line to itself instead of leaving a blank
        // line before it.
        if (lineWidths.last() > 0 && lineWidths.last() + spacing + size.width() > usable) {
            lines.append(QList<int>());
            lineWidths.append(0);
            lineHeights.append(0);
        }
        lineWidths.last() += (lines.last().isEmpty() ? 0 : spacing) + size.width();
        lineHeights.last() = std::max(lineHeights.last(), size.height());
        lines.last().append(i);
        // One chip is added per segment, blanks included, so a chip's index equals its segment's
        // index. The placing pass relies on this when it looks up chips by the numbers stored in
        // the lines.
        chips.append({i, QRectF(QPointF(0, 0), size)});
    }
    Q_UNUSED(display);
    double y = 26;
    for (int l = 0; l < lines.size(); ++l) {
        double x = (width - lineWidths[l]) / 2;
        for (int index : lines[l]) {
            QRectF& box = chips[index].box;
            const double w = box.width();
            // Right to left: the first segment sits at the right end of the line.
            const double left = m_rtl ? width - x - w : x;
            box.moveTopLeft(QPointF(left, y));
            x += w + spacing;
        }
        y += lineHeights[l] + 12;
    }
    if (height)
        *height = static_cast<int>(std::ceil(y - 12 + 26));
    return chips;
}

// Repeats the layout at the current width, so the boxes match what paintEvent() draws, in segment
// order. Empty for plain text or without an engine.
QList<QRectF> ExerciseView::segmentBoxes() const
{
    QList<QRectF> boxes;
    if (showsSegments())
        for (const Chip& chip : layoutChips(width(), nullptr))
            boxes.append(chip.box);
    return boxes;
}

void ExerciseView::paintEvent(QPaintEvent*)
{
    if (!m_engine)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!showsSegments()) {
        layoutText(&p, width());
        return;
    }
    const QList<TypeSegment>& segments = m_engine->segments();
    const QFont displayFont = uiFont(this, m_rtl ? 40 : 34);
    const QFont hintFont = monoFont(13, QFont::Normal);
    const QFont hintBold = monoFont(13, QFont::Bold);
    const QFontMetricsF dm(displayFont);
    const QFontMetricsF hm(hintFont);
    for (const Chip& chip : layoutChips(width(), nullptr)) {
        const TypeSegment& s = segments[chip.segment];
        // A blank takes up room in the layout but paints nothing.
        if (s.display.trimmed().isEmpty())
            continue;
        // In this mode the engine's status is asked by segment index; layoutText() asks it by
        // character position.
        const CharStatus status = m_engine->statusAt(chip.segment);
        if (status == CharStatus::current) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(kCurrentBack));
            p.drawRoundedRect(chip.box, 8, 8);
        }
        p.setFont(displayFont);
        p.setPen(statusColor(status));
        // The 4 pixels here and the 4 left below make up the 8 that layoutChips() adds to the
        // height. A change to these offsets must be made in both places.
        const QRectF textBox(chip.box.left(), chip.box.top() + 4, chip.box.width(), dm.height() * 1.1);
        p.drawText(textBox, Qt::AlignCenter, s.display);
        const QString h = s.hint();
        if (h.isEmpty() || h == s.display)
            continue;
        // Number of keys already entered for the current segment, used to mark that many leading
        // hint letters. With a three-letter hint and two keys pending, the first two turn green
        // and bold and the third stays muted.
        const int typed = status == CharStatus::current ? static_cast<int>(m_engine->pending().size()) : 0;
        // Centring and stepping both use the bold widths even for letters drawn in normal weight,
        // so the hint does not shift as its letters turn bold.
        double x = chip.box.center().x() - QFontMetricsF(hintBold).horizontalAdvance(h) / 2;
        const double y = textBox.bottom() + 2 + hm.ascent();
        for (int i = 0; i < h.size(); ++i) {
            QColor colour;
            bool bold = false;
            // A corrected segment shows its whole hint in the mistake colour, without counting
            // typed letters.
            if (status == CharStatus::corrected) {
                colour = QColor(kMistake);
            } else if (status == CharStatus::correct || (status == CharStatus::current && i < typed)) {
                colour = QColor(kCorrect);
                bold = true;
            } else {
                colour = withAlpha(m_colors.subtle, 0.8);
            }
            p.setFont(bold ? hintBold : hintFont);
            p.setPen(colour);
            p.drawText(QPointF(x, y), QString(h[i]));
            x += QFontMetricsF(hintBold).horizontalAdvance(h[i]);
        }
    }
}

// ---- StatsBar

StatsBar::StatsBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("typingStatsBar"));
    setMinimumHeight(84);
}

void StatsBar::setEngine(const TypingEngine* engine)
{
    m_engine = engine;
    update();
}

void StatsBar::setColors(const TrainerColors& colors)
{
    m_colors = colors;
    update();
}

// Four texts in the order of the captions in paintEvent(): speed, accuracy, time, errors. The
// clock shows the time remaining when the exercise has a limit and the time elapsed otherwise. The
// list is empty without an engine, so test for that before indexing it.
QStringList StatsBar::figures() const
{
    if (!m_engine)
        return {};
    const bool timed = m_engine->timeLimit().has_value();
    return {QString::number(std::lround(m_engine->wpm())),
            accuracyText(m_engine->presses(), m_engine->errors()),
            formatClock(timed ? m_engine->remaining() : m_engine->elapsed()),
            QString::number(m_engine->errors())};
}

void StatsBar::paintEvent(QPaintEvent*)
{
    if (!m_engine)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QStringList values = figures();
    // Tests the limit the same way as figures(), so the caption agrees with the time shown above
    // it.
    const bool timed = m_engine->timeLimit().has_value();
    const QStringList captions{QStringLiteral("WPM"), QStringLiteral("Accuracy"),
                               timed ? QStringLiteral("Time left") : QStringLiteral("Time"),
                               QStringLiteral("Errors")};
    const double cell = width() / 4.0;
    for (int i = 0; i < 4; ++i) {
        const QRectF box(i * cell, 8, cell, 32);
        p.setFont(uiFont(this, 24, QFont::Bold));
        p.setPen(m_colors.ink);
        p.drawText(box, Qt::AlignCenter, values[i]);
        p.setFont(uiFont(this, 12));
        p.setPen(m_colors.subtle);
        p.drawText(QRectF(i * cell, 40, cell, 18), Qt::AlignCenter, captions[i]);
    }
    const QRectF track(16, 66, width() - 32, 8);
    p.setPen(Qt::NoPen);
    // The light look's track (kTrack); on the dark look that would read as a full bar.
    p.setBrush(m_colors.highestSurface);
    p.drawRoundedRect(track, 4, 4);
    QRectF bar = track;
    // Progress is held to 0..1 so that the bar cannot run past its track. A track 400 wide at
    // progress 0.25 gets a bar of 100.
    bar.setWidth(track.width() * std::clamp(m_engine->progress(), 0.0, 1.0));
    p.setBrush(QColor(kBrand));
    if (bar.width() > 0)
        p.drawRoundedRect(bar, 4, 4);
}

// ---- StarRow

StarRow::StarRow(int stars, int count, int size, QWidget* parent)
    : QWidget(parent), m_stars(stars), m_count(count), m_size(size)
{
    // Each star takes its size plus a gap of 4, the last one included: 5 stars of 40 make 220 ×
    // 40. paintEvent() steps by the same amount.
    setFixedSize(count * (size + 4), size);
}

void StarRow::setStars(int stars)
{
    m_stars = stars;
    update();
}

// Draws a five-pointed star through ten points that alternate between an outer and an inner
// radius. A filled star has no outline and an empty one is only an outline. It changes the
// painter's pen and brush and does not restore them.
void StarRow::paintStar(QPainter& p, const QRectF& box, bool filled, const QColor& on,
                        const QColor& off)
{
    QPainterPath path;
    const QPointF c = box.center();
    const double outer = box.width() / 2 * 0.95;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        // Steps of 36° starting at -90°, which points straight up because y grows downwards. Even
        // points are tips and odd ones notches: point 0 is the top tip, point 1 the notch at -54°.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(on);
    } else {
        // The outline grows with the star but never drops below 1 pixel: a box of 40 gives about
        // 2.9, a box of 10 gives 1.
        p.setPen(QPen(off, std::max(1.0, box.width() / 14)));
        p.setBrush(Qt::NoBrush);
    }
    p.drawPath(path);
}

void StarRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_count; ++i)
        paintStar(p, QRectF(i * (m_size + 4), 0, m_size, m_size), i < m_stars, QColor(kStarOn),
                  QColor(kStarOff));
}

// ---- AccentHint

AccentHint::AccentHint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("typingAccentHint"));
    setMinimumHeight(34);
}

// Takes the two keys of an accented letter in typing order. Armed means the first is done and the
// second is due, which moves the highlight from the first box to the second.
void AccentHint::setHint(const QString& deadChar, const QString& base, bool armed)
{
    m_dead = deadChar;
    m_base = base;
    m_armed = armed;
    update();
}

void AccentHint::setColors(const TrainerColors& colors)
{
    m_colors = colors;
    update();
}

void AccentHint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont caption = uiFont(this, 12);
    const QFont step = monoFont(16, QFont::Bold);
    const QString lead = QStringLiteral("Accent : ");
    const double leadW = QFontMetricsF(caption).horizontalAdvance(lead);
    const double boxW = 36;
    // The caption, two boxes and the 26-pixel arrow between them, summed first so that the whole
    // group can be centred.
    const double total = leadW + boxW + 26 + boxW;
    double x = (width() - total) / 2;
    p.setFont(caption);
    p.setPen(m_colors.subtle);
    p.drawText(QRectF(x, 0, leadW, height()), Qt::AlignVCenter, lead);
    x += leadW;
    // Draws a box at the current x and then moves x past it, so the calls must run from left to
    // right. Done wins over due in the choice of colour, and a step that is neither stays muted.
    auto drawStep = [&](const QString& text, bool done, bool toDo) {
        const QColor c = done ? QColor(kCorrect) : toDo ? QColor(kBrand) : m_colors.subtle;
        const QRectF box(x, 3, boxW, height() - 6);
        p.setPen(QPen(withAlpha(c, 0.6), 1));
        p.setBrush(withAlpha(c, 0.12));
        p.drawRoundedRect(box, 8, 8);
        p.setFont(step);
        p.setPen(c);
        p.drawText(box, Qt::AlignCenter, text);
        x += boxW;
    };
    // Before arming, the first box has the brand colour and the second is muted; once armed, the
    // first is green and the second has the brand colour.
    drawStep(m_dead, m_armed, !m_armed);
    p.setFont(iconFont(18));
    p.setPen(m_colors.subtle);
    p.drawText(QRectF(x, 0, 26, height()), Qt::AlignCenter, iconText(u"arrow_forward"));
    x += 26;
    drawStep(m_base, false, m_armed);
}

// ---- ResultsCard

ResultsCard::ResultsCard(const ExerciseResult& result, bool hasNext, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("typingCard"));
    setMaximumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(0);
    auto* title = label(QStringLiteral("Exercise complete!"), 20, QFont::Bold, this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(16);
    m_stars = new StarRow(std::clamp(result.stars, 0, 5), 5, 40, this);
    m_stars->setObjectName(QStringLiteral("typingResultStars"));
    column->addWidget(m_stars, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto* figures = new QHBoxLayout;
    // Adds one column with the value above its caption. The equal stretch gives the columns even
    // shares of the card's width.
    auto big = [this, figures](const QString& caption, const QString& value) {
        auto* box = new QVBoxLayout;
        auto* v = label(value, 28, QFont::Bold, this);
        v->setProperty("typingRole", QStringLiteral("figure"));
        v->setAlignment(Qt::AlignCenter);
        auto* c = label(caption, 12, QFont::Normal, this, "subtle");
        c->setAlignment(Qt::AlignCenter);
        box->addWidget(v);
        box->addWidget(c);
        figures->addLayout(box, 1);
    };
    big(QStringLiteral("WPM"), QString::number(std::lround(result.wpm)));
    // The accuracy here is a fraction, unlike the press counts accuracyText() takes: 0.934 becomes
    // "93%".
    big(QStringLiteral("Accuracy"),
        QString::number(std::lround(std::clamp(result.accuracy, 0.0, 1.0) * 100)) +
            QLatin1Char('%'));
    // Whole seconds, rounded down and not split into minutes: 83 900 ms reads "83s".
    big(QStringLiteral("Time"),
        QString::number(result.elapsed.count() / 1000) + QLatin1Char('s'));
    column->addLayout(figures);
    if (result.timedOut) {
        column->addSpacing(14);
        auto* line = label(QStringLiteral("Time! You typed %1 of %2 characters.")
                               .arg(result.correctChars)
                               .arg(result.totalInputChars),
                           13, QFont::Normal, this, "subtle");
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
    }
    if (!result.problemKeys.isEmpty()) {
        column->addSpacing(20);
        column->addWidget(label(QStringLiteral("Keys to practice"), 13, QFont::DemiBold, this, "subtle"));
        column->addSpacing(8);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        for (const KeyMiss& miss : result.problemKeys) {
            auto* chip = label(miss.key + QStringLiteral("  ×") + QString::number(miss.misses), 15,
                               QFont::Bold, this, "problem");
            chip->setObjectName(QStringLiteral("typingProblemKey"));
            // Keeps the text exactly as shown, count included, so a key "e" missed 3 times is
            // stored as "e  ×3" and not as the bare key.
            m_problemKeys.append(chip->text());
            chips->addWidget(chip);
        }
        // The stretch takes up the spare width, so the chips stay together at the start of the
        // row.
        chips->addStretch(1);
        column->addLayout(chips);
    }
    column->addSpacing(28);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_retry = new QPushButton(QStringLiteral("Retry"), this);
    m_retry->setObjectName(QStringLiteral("typingOutlined"));
    m_retry->setIcon(makeIcon(u"refresh", QColor(kBrand), 18));
    m_next = new QPushButton(hasNext ? QStringLiteral("Next") : QStringLiteral("Finish"), this);
    m_next->setObjectName(QStringLiteral("typingFilled"));
    m_next->setIcon(makeIcon(hasNext ? u"arrow_forward" : u"check", Qt::white, 18));
    buttons->addWidget(m_retry, 1);
    buttons->addWidget(m_next, 1);
    column->addLayout(buttons);
    column->addSpacing(8);
    m_back = new QPushButton(QStringLiteral("Back to lessons"), this);
    m_back->setObjectName(QStringLiteral("typingText"));
    column->addWidget(m_back, 0, Qt::AlignHCenter);
    connect(m_retry, &QPushButton::clicked, this, &ResultsCard::retryRequested);
    // After the last exercise the button reads "Finish" and emits backRequested, the same signal
    // as "Back to lessons". nextRequested is therefore emitted from here only when there is a next
    // exercise.
    connect(m_next, &QPushButton::clicked, this,
            hasNext ? &ResultsCard::nextRequested : &ResultsCard::backRequested);
    connect(m_back, &QPushButton::clicked, this, &ResultsCard::backRequested);
    // Keys typed while the card is up belong to its buttons, never to the exercise.
    m_next->setDefault(true);
}

} // namespace tavora::typing
