#include "smartart_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace tavora::notes::canvas {

using smartart::SaAlign;
using smartart::SaConnector;
using smartart::SaElement;
using smartart::SaShapeKind;

namespace {

constexpr double kCornerRadius = 8;
constexpr double kStrokeWidth = 1.5;
constexpr double kCircleStrokeWidth = 2;
constexpr double kArrowSide = 11;
constexpr double kArrowHalfAngle = 0.5;
constexpr double kCurveBulge = 34;
constexpr double kCurveReach = 24;
constexpr double kTitleLineHeight = 1.2;
constexpr double kNoteLineHeight = 1.25;
constexpr double kNoteOpacity = 0.78;
constexpr double kInitialsSize = 16;
constexpr double kTextInsetX = 8;
constexpr double kTextInsetY = 2;

const QString kEllipsis = QStringLiteral("\u2026");

bool finite(double v)
{
    return std::isfinite(v);
}

bool finite(const QPointF& p)
{
    return finite(p.x()) && finite(p.y());
}

bool finite(const QRectF& r)
{
    return finite(r.x()) && finite(r.y()) && finite(r.width()) && finite(r.height());
}

// Line breaks in a title break the line; the cap keeps shaping bounded.
QString plainRun(const QString& text)
{
    QString run = text.left(SmartArtPainter::kMaxTextLength);
    for (QChar& c : run) {
        if (c == u'\n' || c == u'\r')
            c = QChar::LineSeparator;
    }
    return run;
}

QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

// The rest of a run squeezed into one line that ends in "…".
QString ellipsized(const QFontMetricsF& metrics, const QString& rest, double width)
{
    const QString wanted = oneLine(rest).trimmed() + kEllipsis;
    // Text that fits comes back whole.
    const QString cut = metrics.elidedText(wanted, Qt::ElideRight, width);
    return cut.isEmpty() ? kEllipsis : cut;
}

} // namespace

// The fonts of one paint: a font made once per size and weight keeps its resolved font engine,
// where a fresh QFont per element would look its family up again.
class SmartArtFontSet {
public:
    explicit SmartArtFontSet(QFont base) : m_base(std::move(base)) {}

    QFont font(int pixelSize, bool bold)
    {
        const int key = pixelSize * 2 + int(bold);
        for (const auto& [k, font] : m_fonts) {
            if (k == key)
                return font;
        }
        QFont font = m_base;
        font.setPixelSize(pixelSize);
        font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
        m_fonts.emplace_back(key, font);
        return font;
    }

private:
    QFont m_base;
    std::vector<std::pair<int, QFont>> m_fonts;
};

namespace {

// An element's text laid out once and kept for drawing: the same text layouts measure and draw.
class FittedText {
public:
    FittedText(SmartArtFontSet& fonts, const QString& text, const std::optional<QString>& note,
               double fontSize, bool bold, double width)
    {
        if (!finite(fontSize) || !finite(width) || text.isEmpty())
            return;
        // Text lays out in fixed point; no box is wider than this.
        const double lineWidth = std::clamp(width, 0.0, 1e6);
        int linesLeft = SmartArtPainter::kMaxTextLines;
        const bool hasNote = note && !note->isEmpty();
        const int titleSize = std::max(1, int(std::lround(std::min(fontSize, 1000.0))));
        addRun(fonts.font(titleSize, bold), plainRun(text), kTitleLineHeight, false, hasNote,
               lineWidth, linesLeft);
        if (hasNote && linesLeft > 0) {
            addRun(fonts.font(std::max(1, titleSize - 2), false), plainRun(*note), kNoteLineHeight,
                   true, false, lineWidth, linesLeft);
        }
        double widest = 0;
        for (const Entry& entry : m_entries)
            widest = std::max(widest, entry.line.rect.width());
        m_block.size = QSizeF(widest, m_height);
        m_widest = widest;
    }

    // Each line centred in the block's width or at its left.
    SmartArtTextBlock block(SaAlign align) const
    {
        SmartArtTextBlock out = m_block;
        for (const Entry& entry : m_entries) {
            SmartArtTextLine line = entry.line;
            if (align == SaAlign::centre)
                line.rect.moveLeft((m_widest - line.rect.width()) / 2);
            out.lines.append(line);
        }
        return out;
    }

    void draw(QPainter& painter, const QRectF& rect, const QColor& colour, SaAlign align) const
    {
        if (m_entries.empty())
            return;
        double x = rect.left();
        if (align == SaAlign::centre)
            x += (rect.width() - m_widest) / 2;
        // Centred in the box, but a block taller than its box starts at the top and runs below.
        double y = rect.top() + (rect.height() - m_height) / 2;
        y = std::max(rect.top(), std::min(y, rect.bottom()));

        QColor noteColour = colour;
        noteColour.setAlphaF(float(colour.alphaF() * kNoteOpacity));
        for (const Entry& entry : m_entries) {
            const QTextLine line = m_layouts[entry.layout]->lineAt(entry.lineNumber);
            const QRectF& box = entry.line.rect;
            double lineX = x;
            if (align == SaAlign::centre)
                lineX += (m_widest - box.width()) / 2;
            const double lineY =
                y + box.top() + (box.height() - line.ascent() - line.descent()) / 2;
            painter.setPen(entry.line.note ? noteColour : colour);
            line.draw(&painter, QPointF(lineX, lineY));
        }
    }

private:
    struct Entry {
        std::size_t layout = 0;
        int lineNumber = 0;
        SmartArtTextLine line;
    };

    QTextLayout& newLayout(const QString& text, const QFont& font)
    {
        auto layout = std::make_unique<QTextLayout>(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        m_layouts.push_back(std::move(layout));
        return *m_layouts.back();
    }

    void addEntry(const QTextLine& line, QString text, bool note, int pixelSize, double width,
                  double lineHeight)
    {
        Entry entry;
        entry.layout = m_layouts.size() - 1;
        entry.lineNumber = line.lineNumber();
        entry.line.text = std::move(text);
        entry.line.note = note;
        entry.line.pixelSize = pixelSize;
        entry.line.rect = QRectF(0, m_height, width, lineHeight);
        m_height += lineHeight;
        m_entries.push_back(std::move(entry));
    }

    // A cut last line is laid out again on its own, as the text it shows.
    void addCutLine(const QFont& font, const QString& rest, bool note, double width,
                    double lineHeight)
    {
        const QString shown = ellipsized(QFontMetricsF(font), rest, width);
        QTextLayout& layout = newLayout(shown, font);
        QTextOption option = layout.textOption();
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        addEntry(line, shown, note, font.pixelSize(), line.naturalTextWidth(), lineHeight);
    }

    void addRun(const QFont& font, const QString& text, double heightFactor, bool note,
                bool moreAfter, double width, int& linesLeft)
    {
        const double lineHeight = heightFactor * font.pixelSize();
        QTextLayout& layout = newLayout(text, font);
        layout.beginLayout();
        QString cutRest;
        bool cut = false;
        while (linesLeft > 0) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
            --linesLeft;
            const qsizetype end = line.textStart() + line.textLength();
            if (linesLeft == 0 && (end < text.size() || moreAfter)) {
                cut = true;
                cutRest = text.mid(line.textStart());
                break;
            }
            QString shown = oneLine(text.mid(line.textStart(), line.textLength()));
            while (!shown.isEmpty() && shown.back().isSpace())
                shown.chop(1);
            addEntry(line, std::move(shown), note, font.pixelSize(), line.naturalTextWidth(),
                     lineHeight);
        }
        layout.endLayout();
        if (cut)
            addCutLine(font, cutRest, note, width, lineHeight);
    }

    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
    std::vector<Entry> m_entries;
    SmartArtTextBlock m_block;
    double m_height = 0;
    double m_widest = 0;
};

// A stroked circle goes through the stroker's curve flattening, which dominates the cost of a
// diagram of many items. Over an opaque fill the outline is drawn instead as a larger disc in
// the outline's colour under a smaller one in the fill's: the same pixels as a stroke centred
// on the edge. (Rectangles stroke cheaply, and filling a large one twice costs more.)
void drawOutlinedCircle(QPainter& painter, const QPointF& centre, double radius, const QBrush& fill,
                        const std::optional<QColor>& stroke, double width)
{
    const double half = width / 2;
    if (stroke && fill.style() == Qt::SolidPattern && fill.color().alpha() == 255) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*stroke);
        painter.drawEllipse(centre, radius + half, radius + half);
        if (radius > half) {
            painter.setBrush(fill);
            painter.drawEllipse(centre, radius - half, radius - half);
        }
        return;
    }
    painter.setPen(stroke ? QPen(*stroke, width) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
}

// Where a connector's ink can go: its ends, the curve's bulge, the arrow head and the pen.
QRectF reach(const SaConnector& c)
{
    const double margin = kCurveBulge + kCurveReach + kArrowSide + std::max(c.width, 0.0) + 2;
    return QRectF(c.from, c.to).normalized().adjusted(-margin, -margin, margin, margin);
}

// Where an element's ink can go: its shape with the outline, and text that runs past its box,
// at most four lines below the box top and a character to either side.
QRectF reach(const SaElement& e)
{
    const bool texted = !e.text.isEmpty() || e.initials;
    const double fontSize = finite(e.fontSize) ? std::min(e.fontSize, 1000.0) : 0;
    const double size = texted ? std::max(fontSize, kInitialsSize) : 0;
    const double margin = kCircleStrokeWidth + 2 + size;
    const double below = std::max(0.0, 5 * size - e.rect.height());
    return e.rect.normalized().adjusted(-margin, -margin, margin, margin + below);
}

} // namespace

// Shapes rasterised once per paint and blitted for every identical element: antialiased curves
// and strokes cost far more than copying their pixels. Sprites sit on a quarter-pixel grid, so a
// shape may move by up to an eighth of a pixel; anything the grid cannot reproduce exactly (a
// scaled or rotated painter, other composition modes, far-off or huge shapes) is drawn plainly.
class SmartArtSprites {
public:
    explicit SmartArtSprites(const QPainter& painter)
    {
        const QTransform device = painter.deviceTransform();
        m_usable = device.type() <= QTransform::TxTranslate &&
                   painter.compositionMode() == QPainter::CompositionMode_SourceOver;
        m_dx = device.dx();
        m_dy = device.dy();
    }

    // False when the circle must be drawn plainly.
    bool drawCircle(QPainter& painter, const QPointF& centre, double radius, const QBrush& fill,
                    const std::optional<QColor>& stroke)
    {
        const QPointF at = centre + QPointF(m_dx, m_dy);
        const double reach = radius + kCircleStrokeWidth / 2 + kPad;
        if (!m_usable || !placeable(at) || !(reach * 2 <= kMaxSprite) || !solid(fill))
            return false;
        const auto [ix, fx] = split(at.x() - reach);
        const auto [iy, fy] = split(at.y() - reach);
        const int side = int(std::ceil(reach * 2)) + 1;
        Key key{Kind::circle,
                fill.color().rgba(),
                stroke ? stroke->rgba() : 0u,
                bool(stroke),
                radius,
                fx,
                fy,
                0,
                0};
        const QImage* sprite = known(key);
        if (!sprite && fill.style() == Qt::SolidPattern && fill.color().alpha() == 255) {
            // Without a stroke the ring has no width and no colour: the fill's disc alone.
            sprite = keep(key, outlinedDisc(QPointF(fx + reach, fy + reach), radius, side,
                                            stroke ? kCircleStrokeWidth / 2 : 0,
                                            stroke ? stroke->rgba() : 0u, fill.color().rgba()));
        }
        if (!sprite) {
            sprite = find(key, QSize(side, side), [&](QPainter& p) {
                drawOutlinedCircle(p, QPointF(fx + reach, fy + reach), radius, fill, stroke,
                                   kCircleStrokeWidth);
            });
        }
        if (!sprite)
            return false;
        blit(painter, QPoint(ix, iy), *sprite, sprite->rect());
        return true;
    }

    // A rounded rectangle in nine pieces: its corners and one pixel of each straight edge come
    // from a small sprite, the edges are stretched from that pixel and the middle is filled.
    bool drawRoundedRect(QPainter& painter, const QRectF& rect, const QBrush& fill,
                         const QPen& outline)
    {
        const QRectF r = rect.translated(m_dx, m_dy);
        if (!m_usable || !placeable(r.topLeft()) || !placeable(r.bottomRight()) || !solid(fill))
            return false;
        const auto [il, fl] = split(r.left());
        const auto [ir, fr] = split(r.right());
        const auto [it, ft] = split(r.top());
        const auto [ib, fb] = split(r.bottom());
        if (ir - il < kSpan + 1 || ib - it < kSpan + 1)
            return false;
        // A fill alone rasterises about as fast as its nine pieces are copied.
        const bool stroked = outline.style() != Qt::NoPen;
        if (!stroked)
            return false;
        Key key{Kind::roundedRect,
                fill.color().rgba(),
                stroked ? outline.color().rgba() : 0u,
                stroked,
                0,
                fl,
                ft,
                fr,
                fb};
        // The sprite's edges run straight for a tile's length between its corners.
        const int side = kSpan + kTile + 2 * kPad + 1;
        const QImage* sprite = find(key, QSize(side, side), [&](QPainter& p) {
            p.setPen(outline);
            p.setBrush(fill);
            p.drawRoundedRect(
                QRectF(kPad + fl, kPad + ft, kSpan + kTile + fr - fl, kSpan + kTile + fb - ft),
                kCornerRadius, kCornerRadius);
        });
        if (!sprite)
            return false;
        // Sprite column c lands on device column c + il - kPad left of the straight part and
        // on c + ir - kPad - kSpan - kTile right of it; the straight part is copied a tile at a
        // time. Rows alike.
        const int mid = kPad + kSpan / 2;
        const int from[3] = {0, mid, mid + kTile};
        const int to[3] = {mid, mid + kTile, side};
        const int xs[4] = {il - kPad, il - kPad + mid, ir - kPad - kSpan + mid,
                           ir - kPad - kSpan - kTile + side};
        const int ys[4] = {it - kPad, it - kPad + mid, ib - kPad - kSpan + mid,
                           ib - kPad - kSpan - kTile + side};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const QRect target(QPoint(xs[col], ys[row]),
                                   QPoint(xs[col + 1] - 1, ys[row + 1] - 1));
                if (row == 1 && col == 1) {
                    if (fill.style() == Qt::SolidPattern && fill.color().alpha() > 0)
                        painter.fillRect(QRectF(target).translated(-m_dx, -m_dy), fill.color());
                    continue;
                }
                for (int y = target.top(); y <= target.bottom(); y += kTile) {
                    const int h = std::min(to[row] - from[row], target.bottom() + 1 - y);
                    for (int x = target.left(); x <= target.right(); x += kTile) {
                        const int w = std::min(to[col] - from[col], target.right() + 1 - x);
                        blit(painter, QPoint(x, y), *sprite, QRect(from[col], from[row], w, h));
                    }
                }
            }
        }
        return true;
    }

private:
    enum class Kind { circle, roundedRect };
    struct Key {
        Kind kind;
        QRgb fill;
        QRgb stroke;
        bool stroked;
        double radius;
        double fx, fy, fr, fb;
        auto operator<=>(const Key&) const = default;
    };

    static constexpr int kPad = 2;
    static constexpr int kSpan = 2 * (int(kCornerRadius) + 4);
    static constexpr int kTile = 64;
    static constexpr double kMaxSprite = 512;
    static constexpr double kGrid = 4;
    static constexpr double kFarthest = 1 << 24;
    // Enough for every colour and grid position of a few shape sizes; hostile diagrams of many
    // sizes draw the rest plainly.
    static constexpr qint64 kMaxBytes = 24 << 20;

    static bool placeable(const QPointF& p)
    {
        return std::abs(p.x()) < kFarthest && std::abs(p.y()) < kFarthest;
    }

    static bool solid(const QBrush& fill)
    {
        return fill.style() == Qt::NoBrush || fill.style() == Qt::SolidPattern;
    }

    // Whole pixels and the rest rounded to the grid.
    static std::pair<int, double> split(double v)
    {
        double whole = std::floor(v);
        double part = std::round((v - whole) * kGrid) / kGrid;
        if (part >= 1) {
            whole += 1;
            part = 0;
        }
        return {int(whole), part};
    }

    // Each channel times alpha / 255, two channels per multiplication.
    static uint scaled(uint premultiplied, uint alpha)
    {
        uint low = (premultiplied & 0xff00ff) * alpha;
        low = ((low + ((low >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
        uint high = ((premultiplied >> 8) & 0xff00ff) * alpha;
        high = (high + ((high >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
        return high | low;
    }

    // A disc in the fill's colour over a larger one in the stroke's, from each pixel's distance
    // to the centre: only the pixels along the outline need more than a copy of a colour.
    static QImage outlinedDisc(QPointF centre, double radius, int side, double half, QRgb stroke,
                               QRgb fill)
    {
        QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        const double outer = radius + half;
        const double inner = radius - half;
        const uint strokeColour = qPremultiply(stroke);
        const uint fillColour = qPremultiply(fill);
        const auto coverage = [](double edge, double distance) {
            return uint(std::lround(std::clamp(edge - distance + 0.5, 0.0, 1.0) * 255));
        };
        for (int y = 0; y < side; ++y) {
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            const double dy = y + 0.5 - centre.y();
            const double reachOut = (outer + 0.5) * (outer + 0.5) - dy * dy;
            if (reachOut <= 0)
                continue;
            const double spanOut = std::sqrt(reachOut);
            const int first = std::max(0, int(std::floor(centre.x() - spanOut - 0.5)));
            const int last = std::min(side - 1, int(std::ceil(centre.x() + spanOut - 0.5)));
            // Wholly inside the inner disc's antialiased edge, a pixel is the fill.
            const double solidReach = inner > 0.5 ? (inner - 0.5) * (inner - 0.5) - dy * dy : 0;
            const double solidSpan = solidReach > 0 ? std::sqrt(solidReach) : -1;
            for (int x = first; x <= last; ++x) {
                const double dx = x + 0.5 - centre.x();
                if (std::abs(dx) < solidSpan - 1) {
                    row[x] = fillColour;
                    continue;
                }
                const double distance = std::sqrt(dx * dx + dy * dy);
                const uint ring = coverage(outer, distance);
                const uint cover = inner > 0 ? coverage(inner, distance) : 0;
                const uint top = scaled(fillColour, cover);
                row[x] = top + scaled(scaled(strokeColour, ring), 255 - qAlpha(top));
            }
        }
        return out;
    }

    const QImage* known(const Key& key) const
    {
        const auto it = m_sprites.find(key);
        return it == m_sprites.end() ? nullptr : &it->second;
    }

    // Null when the paint's sprites are at their cap.
    const QImage* keep(const Key& key, QImage image)
    {
        const qint64 bytes = image.sizeInBytes();
        if (m_bytes + bytes > kMaxBytes)
            return nullptr;
        m_bytes += bytes;
        return &m_sprites.emplace(key, std::move(image)).first->second;
    }

    // Null once a paint has made as many sprites as it may keep.
    template <typename Draw>
    const QImage* find(const Key& key, QSize size, Draw draw)
    {
        if (const QImage* image = known(key))
            return image;
        if (m_bytes + qint64(size.width()) * size.height() * 4 > kMaxBytes)
            return nullptr;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        p.end();
        return keep(key, std::move(image));
    }

    // Device pixels in, whatever the painter's own offset.
    void blit(QPainter& painter, QPoint at, const QImage& sprite, const QRect& source) const
    {
        if (!source.isEmpty())
            painter.drawImage(QPointF(at.x() - m_dx, at.y() - m_dy), sprite, source);
    }

    bool m_usable = false;
    qint64 m_bytes = 0;
    double m_dx = 0;
    double m_dy = 0;
    // A map: sprites made while drawing another keep their place.
    std::map<Key, QImage> m_sprites;
};

namespace {

} // namespace

// The texts of one paint, each fitted once: badges repeat the same initials, and a text laid out
// at a size and width draws the same wherever it goes.
class SmartArtTexts {
public:
    explicit SmartArtTexts(QFont base) : m_base(base), m_fonts(std::move(base)) {}

    const QFont& base() const { return m_base; }

    void draw(QPainter& painter, const QString& text, const QRectF& rect, const QColor& colour,
              bool bold, double fontSize, SaAlign align, const std::optional<QString>& note)
    {
        Key key{text, note.value_or(QString()), note.has_value(), fontSize, bold, rect.width()};
        auto found = m_texts.find(key);
        if (found == m_texts.end()) {
            auto fitted =
                std::make_unique<FittedText>(m_fonts, text, note, fontSize, bold, rect.width());
            // Past the cap a text is fitted for its one use only.
            if (m_texts.size() >= kMaxTexts || text.size() + key.note.size() > kMaxKeyLength) {
                fitted->draw(painter, rect, colour, align);
                return;
            }
            found = m_texts.emplace(std::move(key), std::move(fitted)).first;
        }
        found->second->draw(painter, rect, colour, align);
    }

private:
    struct Key {
        QString text;
        QString note;
        bool hasNote;
        double fontSize;
        bool bold;
        double width;
        bool operator<(const Key& o) const
        {
            return std::tie(text, note, hasNote, fontSize, bold, width) <
                   std::tie(o.text, o.note, o.hasNote, o.fontSize, o.bold, o.width);
        }
    };

    static constexpr std::size_t kMaxTexts = 2000;
    static constexpr qsizetype kMaxKeyLength = 512;

    QFont m_base;
    SmartArtFontSet m_fonts;
    std::map<Key, std::unique_ptr<FittedText>> m_texts;
};

SmartArtPainter::SmartArtPainter(smartart::SaLayoutResult result) : m_result(std::move(result))
{
}

void SmartArtPainter::paint(QPainter& painter) const
{
    paintWith(painter, true);
}

void SmartArtPainter::paintPlain(QPainter& painter) const
{
    paintWith(painter, false);
}

void SmartArtPainter::paintWith(QPainter& painter, bool useSprites) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A partial repaint draws only what can reach the area it repaints.
    const std::optional<QRectF> visible =
        painter.hasClipping() ? std::optional<QRectF>(painter.clipBoundingRect()) : std::nullopt;
    for (const SaConnector& connector : m_result.connectors) {
        if (!visible || reach(connector).intersects(*visible))
            drawConnector(painter, connector);
    }
    // Texts fitted in an earlier paint in the same font are drawn again as they are.
    if (!m_texts || m_texts->base() != painter.font())
        m_texts = std::make_shared<SmartArtTexts>(painter.font());
    SmartArtTexts& texts = *m_texts;
    SmartArtSprites sprites(painter);
    for (const SaElement& element : m_result.elements) {
        if (!visible || reach(element).intersects(*visible))
            drawElement(painter, element, texts, useSprites ? &sprites : nullptr);
    }
    painter.restore();
}

void SmartArtPainter::drawConnector(QPainter& painter, const SaConnector& c) const
{
    if (!finite(c.from) || !finite(c.to) || !finite(c.width))
        return;
    const QColor colour = QColor::fromRgba(c.color);
    painter.setPen(
        QPen(colour, std::max(c.width, 0.0), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);

    if (c.elbow) {
        const double middle = (c.from.y() + c.to.y()) / 2;
        QPainterPath path(c.from);
        path.lineTo(c.from.x(), middle);
        path.lineTo(c.to.x(), middle);
        path.lineTo(c.to);
        painter.drawPath(path);
        return;
    }
    if (c.curved) {
        // A turn on the right half bows out to the right, one on the left to the left.
        const double bulge = c.from.x() >= m_result.size.width() / 2 ? kCurveBulge : -kCurveBulge;
        QPainterPath path(c.from);
        path.cubicTo(QPointF(c.from.x() + bulge, c.from.y() + kCurveReach),
                     QPointF(c.to.x() + bulge, c.to.y() - kCurveReach), c.to);
        painter.drawPath(path);
        return;
    }
    painter.drawLine(c.from, c.to);
    if (c.kind != smartart::SaConnectorKind::arrow)
        return;
    const double theta = std::atan2(c.to.y() - c.from.y(), c.to.x() - c.from.x());
    const QPolygonF head{
        c.to,
        c.to - kArrowSide *
                   QPointF(std::cos(theta - kArrowHalfAngle), std::sin(theta - kArrowHalfAngle)),
        c.to - kArrowSide *
                   QPointF(std::cos(theta + kArrowHalfAngle), std::sin(theta + kArrowHalfAngle)),
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(head);
}

void SmartArtPainter::drawElement(QPainter& painter, const SaElement& e, SmartArtTexts& texts,
                                  SmartArtSprites* sprites) const
{
    if (!finite(e.rect))
        return;
    const QRectF& r = e.rect;
    const QBrush fill = e.fill == 0 ? QBrush(Qt::NoBrush) : QBrush(QColor::fromRgba(e.fill));
    const std::optional<QColor> stroke =
        e.stroke ? std::optional<QColor>(QColor::fromRgba(*e.stroke)) : std::nullopt;

    const QPen outline =
        stroke ? QPen(*stroke, kStrokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin)
               : QPen(Qt::NoPen);
    switch (e.shape) {
    case SaShapeKind::roundedRect:
        if (sprites && sprites->drawRoundedRect(painter, r, fill, outline))
            break;
        painter.setPen(outline);
        painter.setBrush(fill);
        painter.drawRoundedRect(r, kCornerRadius, kCornerRadius);
        break;
    case SaShapeKind::rect:
        painter.setPen(outline);
        painter.setBrush(fill);
        painter.drawRect(r);
        break;
    case SaShapeKind::circle:
        if (sprites &&
            sprites->drawCircle(painter, r.center(), std::max(r.width() / 2, 0.0), fill, stroke))
            break;
        drawOutlinedCircle(painter, r.center(), std::max(r.width() / 2, 0.0), fill, stroke,
                           kCircleStrokeWidth);
        break;
    case SaShapeKind::chevron:
        painter.fillPath(chevronPath(r), fill);
        break;
    case SaShapeKind::trapezoidDown:
        painter.fillPath(trapezoidPath(r, true), fill);
        break;
    case SaShapeKind::trapezoidUp:
        painter.fillPath(trapezoidPath(r, false), fill);
        break;
    case SaShapeKind::none:
        break;
    }

    const QColor textColour = QColor::fromRgba(e.textColor);
    const bool badge = e.shape == SaShapeKind::circle || e.shape == SaShapeKind::roundedRect;
    if (badge && e.text.isEmpty() && e.initials) {
        texts.draw(painter, *e.initials, r, textColour, true, kInitialsSize, SaAlign::centre,
                   std::nullopt);
    }
    if (!e.text.isEmpty()) {
        const double insetX = e.shape == SaShapeKind::none ? 0 : kTextInsetX;
        texts.draw(painter, e.text, r.adjusted(insetX, kTextInsetY, -insetX, -kTextInsetY),
                   textColour, e.bold, e.fontSize, e.align, e.note);
    }
}

QPainterPath SmartArtPainter::chevronPath(const QRectF& r)
{
    const double d = std::min(0.34 * r.height(), 0.4 * r.width());
    const double cy = r.center().y();
    QPainterPath path;
    path.addPolygon(QPolygonF{
        r.topLeft(),
        QPointF(r.right() - d, r.top()),
        QPointF(r.right(), cy),
        QPointF(r.right() - d, r.bottom()),
        r.bottomLeft(),
        QPointF(r.left() + d, cy),
    });
    path.closeSubpath();
    return path;
}

QPainterPath SmartArtPainter::trapezoidPath(const QRectF& r, bool narrowTop)
{
    const double inset = std::min(0.16 * r.width(), 26.0);
    QPolygonF corners;
    if (narrowTop) {
        corners = {QPointF(r.left() + inset, r.top()), QPointF(r.right() - inset, r.top()),
                   r.bottomRight(), r.bottomLeft()};
    } else {
        corners = {r.topLeft(), r.topRight(), QPointF(r.right() - inset, r.bottom()),
                   QPointF(r.left() + inset, r.bottom())};
    }
    QPainterPath path;
    path.addPolygon(corners);
    path.closeSubpath();
    return path;
}

SmartArtTextBlock SmartArtPainter::layOutText(const QFont& base, const QString& text,
                                              const std::optional<QString>& note, double fontSize,
                                              bool bold, SaAlign align, double width)
{
    SmartArtFontSet fonts(base);
    return FittedText(fonts, text, note, fontSize, bold, width).block(align);
}

} // namespace tavora::notes::canvas
