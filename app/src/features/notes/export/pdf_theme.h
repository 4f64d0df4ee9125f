#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <memory>

namespace tavora::notes::exporting {

// Sizes of the PDF pages, in points.
inline constexpr double kA4Width = 595.2756;
inline constexpr double kA4Height = 841.8898;
inline constexpr double kPageMargin = 40;
inline constexpr double kContentWidth = kA4Width - 2 * kPageMargin;
inline constexpr double kContentHeight = kA4Height - 2 * kPageMargin;

// Faces of the PDF text. Every element lays its text out against `metrics()`, a device of
// 72 dots per inch, so one layout unit is one point on any painter whose coordinates are
// points, whatever the resolution of the device behind it.
class PdfTheme {
public:
    // Loads the Liberation Sans faces from `fontFolder` into the application's font database
    // (once per process is enough; loading again is harmless) and falls back to the default
    // sans family when they are missing.
    static PdfTheme load(const QString& fontFolder = defaultFontFolder());
    static QString defaultFontFolder();

    const QString& sansFamily() const { return m_sans; }
    bool hasLiberationSans() const { return m_liberation; }

    QFont sans(double points, bool bold = false, bool italic = false) const;
    // Code and the source text of formulas.
    QFont mono(double points) const;

    const QPaintDevice* metrics() const { return m_metrics.get(); }
    // For layouts that must outlive the theme object.
    std::shared_ptr<const QImage> metricsHandle() const { return m_metrics; }

private:
    PdfTheme();

    QString m_sans;
    bool m_liberation = false;
    std::shared_ptr<const QImage> m_metrics;
};

} // namespace tavora::notes::exporting
