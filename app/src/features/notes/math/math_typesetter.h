#pragma once

// TeX-style math typesetting over the OpenType MATH table of Latin Modern Math.
//
// The LaTeX accepted: letters (math italic), digits, Greek, the usual symbols, relations,
// arrows and big operators; ^ _ ' and {} groups; \frac \dfrac \tfrac \cfrac \binom, \sqrt[n],
// accents (\hat \bar \vec \dot \ddot \tilde \widehat ...), \overline \underline,
// \overbrace \underbrace, \overset \underset \stackrel, \left \middle \right, \big..\Bigg,
// matrix pmatrix bmatrix Bmatrix vmatrix Vmatrix smallmatrix cases array aligned gathered,
// \substack, \text, \mathrm \mathbf \mathit \mathbb \mathcal \mathsf \mathtt, \operatorname,
// \sin \lim ..., \xrightarrow ..., \boxed, \phantom, \not, \pmod, spacing commands and
// \displaystyle .... Anything else is rejected with a reason, as are unbalanced braces, more
// than 32 levels of nesting and sources over 4000 characters.

#include <QColor>
#include <QGlyphRun>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace tavora::notes::math {

namespace detail {
class MathFont;
struct MathBoxData;
}

// An immutable typeset formula; draws into any QPainter (widgets, PDF, images).
class MathBox {
public:
    MathBox();   // empty: no size, draws nothing

    qreal width() const;
    qreal ascent() const;
    qreal descent() const;
    QSizeF size() const;   // width, ascent + descent
    void draw(QPainter& painter, QPointF baselineOrigin, const QColor& color) const;

    // The rectangles of the rules (fraction bars, radical tops, table lines), relative to the
    // baseline origin; for tests and hit checks.
    std::vector<QRectF> rules() const;
    qsizetype glyphCount() const;

private:
    friend class MathTypesetter;
    explicit MathBox(std::shared_ptr<const detail::MathBoxData> data);
    std::shared_ptr<const detail::MathBoxData> m_data;
};

// One per window (or per export); loads the Latin Modern Math font and its MATH table when
// first asked.
// It keeps caches of glyph metrics, so one instance serves one thread.
class MathTypesetter {
public:
    MathTypesetter();   // finds the font (fonts-lmodern)
    explicit MathTypesetter(const QString& fontPath);
    ~MathTypesetter();
    MathTypesetter(const MathTypesetter&) = delete;
    MathTypesetter& operator=(const MathTypesetter&) = delete;

    bool isReady() const;   // false when the font is missing: all rejected
    // nullopt when the source is rejected (unknown command, bad syntax, too deep, too long);
    // *error gets a short reason.
    std::optional<MathBox> typeset(QStringView latex, qreal pixelSize, bool displayStyle,
                                   QString* error = nullptr) const;

private:
    // Read when first needed: most notes shown have no formula.
    const detail::MathFont& font() const;

    std::optional<QString> m_fontPath; // none: the first installed one
    mutable std::unique_ptr<detail::MathFont> m_font;
};

// A widget showing one formula, for views that just need to show it.
class MathView : public QWidget {
public:
    explicit MathView(const MathTypesetter* typesetter, QWidget* parent = nullptr);

    // false: rejected, shows nothing
    bool setFormula(const QString& latex, qreal pixelSize, bool displayStyle, const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MathTypesetter* m_typesetter;
    std::optional<MathBox> m_box;
    QColor m_color;
};

}   // namespace tavora::notes::math
