/*
 * Turns LaTeX source into a drawable box and shows one in a widget. typeset() checks the font and
 * the size, has parseLatex() build atoms and layoutFormula() place them, then sorts the placed
 * items into glyph runs and rule rectangles; the first step that fails ends it with its reason.
 * The widget keeps the last box, or none after a rejection, and takes both its size hint and its
 * painting from it.
 */
#include "src/features/notes/math/math_typesetter.h"

#include "src/features/notes/math/math_font.h"
#include "src/features/notes/math/math_layout.h"
#include "src/features/notes/math/math_parser.h"

#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace tavora::notes::math {

namespace detail {

struct MathBoxData {
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;
    std::vector<QGlyphRun> runs;
    std::vector<QRectF> rules;
    qsizetype glyphs = 0;
};

}   // namespace detail

namespace {

// Tried in order: the first path that exists wins.
const char* const mathFontPaths[] = {
    "/usr/share/texmf/fonts/opentype/public/lm-math/latinmodern-math.otf",
    "/usr/share/fonts/opentype/lm-math/latinmodern-math.otf",
    "/usr/share/fonts/opentype/public/lm-math/latinmodern-math.otf",
};
const char* const textFontPaths[] = {
    "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf",
    "/usr/share/fonts/opentype/lm/lmroman10-regular.otf",
};

QString firstExisting(const char* const* paths, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (QFileInfo::exists(QString::fromLatin1(paths[i])))
            return QString::fromLatin1(paths[i]);
    return {};
}

QString defaultTextFont()
{
    return firstExisting(textFontPaths, std::size(textFontPaths));
}

// Sizes outside this range are refused rather than drawn.
constexpr qreal minPixelSize = 1;
constexpr qreal maxPixelSize = 2000;

}   // namespace

// Allocates zeroed data, so the accessors and draw() can dereference m_data without a null check.
MathBox::MathBox() : m_data(std::make_shared<detail::MathBoxData>()) {}

MathBox::MathBox(std::shared_ptr<const detail::MathBoxData> data) : m_data(std::move(data)) {}

qreal MathBox::width() const { return m_data->width; }
qreal MathBox::ascent() const { return m_data->ascent; }
qreal MathBox::descent() const { return m_data->descent; }
QSizeF MathBox::size() const { return {m_data->width, m_data->ascent + m_data->descent}; }
std::vector<QRectF> MathBox::rules() const { return m_data->rules; }
qsizetype MathBox::glyphCount() const { return m_data->glyphs; }

void MathBox::draw(QPainter& painter, QPointF baselineOrigin, const QColor& color) const
{
    painter.save();
    // Glyph runs take their colour from the pen; the rules below get it passed to fillRect().
    painter.setPen(color);
    for (const QGlyphRun& run : m_data->runs)
        painter.drawGlyphRun(baselineOrigin, run);
    for (const QRectF& rule : m_data->rules)
        painter.fillRect(rule.translated(baselineOrigin), color);
    painter.restore();
}

MathTypesetter::MathTypesetter() = default;

MathTypesetter::MathTypesetter(const QString& fontPath) : m_fontPath(fontPath) {}

// Defined here because deleting m_font needs the complete MathFont, which the header only
// declares.
MathTypesetter::~MathTypesetter() = default;

const detail::MathFont& MathTypesetter::font() const
{
    // Built once and kept even when invalid, so a font installed later is not noticed by this
    // instance. A path given to the constructor is used as it is, without trying the list.
    if (!m_font)
        m_font = std::make_unique<detail::MathFont>(
            m_fontPath ? *m_fontPath : firstExisting(mathFontPaths, std::size(mathFontPaths)),
            defaultTextFont());
    return *m_font;
}

bool MathTypesetter::isReady() const { return font().isValid(); }

std::optional<MathBox> MathTypesetter::typeset(QStringView latex, qreal pixelSize, bool displayStyle,
                                               QString* error) const
{
    const auto reject = [error](const QString& reason) -> std::optional<MathBox> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!isReady())
        return reject(QStringLiteral("the math font is not available"));
    // NaN compares false with both bounds, so it needs the isfinite() test. The bounds themselves,
    // 1 and 2000, are accepted.
    if (!std::isfinite(pixelSize) || pixelSize < minPixelSize || pixelSize > maxPixelSize)
        return reject(QStringLiteral("unusable pixel size"));
    QString reason;
    const auto atoms = detail::parseLatex(latex, &reason);
    if (!atoms)
        return reject(reason);
    const auto layout = detail::layoutFormula(font(), *atoms, pixelSize, displayStyle, &reason);
    if (!layout)
        return reject(reason);

    auto data = std::make_shared<detail::MathBoxData>();
    data->width = layout->width;
    // Clamped so that the box reaches at least to the baseline: height 9 and depth -4 give ascent
    // 9 and descent 0.
    data->ascent = std::max<qreal>(0, layout->height);
    data->descent = std::max<qreal>(0, layout->depth);
    // One glyph run per font and size.
    struct Run {
        int font;
        qreal size;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Run> runs;
    for (const detail::LayoutItem& item : layout->items) {
        if (item.rule) {
            data->rules.emplace_back(item.x, item.y, item.w, item.h);
            continue;
        }
        // Items with (font, size) of (0, 20), (0, 14), (0, 20) make two runs, the first holding
        // glyphs one and three.
        auto it = std::find_if(runs.begin(), runs.end(),
                               [&](const Run& run) { return run.font == item.font && run.size == item.size; });
        if (it == runs.end()) {
            runs.push_back({item.font, item.size, {}, {}});
            // push_back() may reallocate and invalidate iterators, so the new run is fetched
            // again.
            it = std::prev(runs.end());
        }
        // Both lists grow together, since a glyph and its position are matched by index.
        it->glyphs.append(item.glyph);
        it->positions.append(QPointF(item.x, item.y));
        ++data->glyphs;
    }
    for (Run& run : runs) {
        QGlyphRun glyphRun;
        glyphRun.setRawFont(font().sizedFont(run.font, run.size));
        glyphRun.setGlyphIndexes(run.glyphs);
        glyphRun.setPositions(run.positions);
        data->runs.push_back(std::move(glyphRun));
    }
    return MathBox(std::move(data));
}

// The typesetter is not owned and must outlive the calls to setFormula(). With a null one,
// setFormula() returns false.
MathView::MathView(const MathTypesetter* typesetter, QWidget* parent)
    : QWidget(parent), m_typesetter(typesetter)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool MathView::setFormula(const QString& latex, qreal pixelSize, bool displayStyle, const QColor& color)
{
    m_color = color;
    // Drops the old formula even when there is no typesetter to replace it.
    m_box.reset();
    if (m_typesetter)
        m_box = m_typesetter->typeset(latex, pixelSize, displayStyle);
    updateGeometry();
    update();
    return m_box.has_value();
}

QSize MathView::sizeHint() const
{
    if (!m_box)
        return {0, 0};
    // Rounded up plus a pixel on each side, the least margin paintEvent() keeps: a width of 30.2
    // gives 33.
    return {int(std::ceil(m_box->width())) + 2, int(std::ceil(m_box->ascent() + m_box->descent())) + 2};
}

QSize MathView::minimumSizeHint() const { return sizeHint(); }

void MathView::paintEvent(QPaintEvent*)
{
    if (!m_box)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal contentHeight = m_box->ascent() + m_box->descent();
    // Centred, but never less than 1 from the edge, so a widget that is too small cuts off the
    // right and bottom, not the start.
    const qreal left = std::max<qreal>(1, (width() - m_box->width()) / 2);
    const qreal top = std::max<qreal>(1, (height() - contentHeight) / 2);
    m_box->draw(painter, QPointF(left, top + m_box->ascent()), m_color);
}

}   // namespace tavora::notes::math
