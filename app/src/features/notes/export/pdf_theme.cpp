/*
 * Chooses the fonts for PDF text and provides the device they are measured on. Loading first asks
 * the font database for the preferred family, then tries the font files in a folder, and finally
 * settles for the system's general font. The fonts handed out later use the family found there, so
 * a theme has to come from the load function. The measuring device is a one-pixel image shared by
 * reference count, which lets a layout keep it after the theme is gone.
 */
#include "pdf_theme.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>

namespace tavora::notes::exporting {

namespace {

const QString kLiberationSans = QStringLiteral("Liberation Sans");

std::shared_ptr<const QImage> pdfPointsDevice()
{
    auto image = std::make_shared<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
    // 72 dots per inch: the device reports exactly 72 after rounding.
    const int dotsPerMeter = qRound(72 / 0.0254);
    // 72 / 0.0254 is about 2834.6 and rounds to 2835 dots per metre, which converts back to about
    // 72.01 dots per inch.
    image->setDotsPerMeterX(dotsPerMeter);
    image->setDotsPerMeterY(dotsPerMeter);
    return image;
}

} // namespace

PdfTheme::PdfTheme() : m_metrics(pdfPointsDevice())
{
}

QString PdfTheme::defaultFontFolder()
{
    return QStringLiteral("/usr/share/fonts/truetype/liberation");
}

PdfTheme PdfTheme::load(const QString& fontFolder)
{
    PdfTheme theme;
    static const char* const kFaces[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                         "LiberationSans-Italic.ttf",
                                         "LiberationSans-BoldItalic.ttf"};
    // Installed faces are already known to the font database; adding them again would only
    // register duplicates with every window that exports.
    const bool installed = QFontDatabase::families().contains(kLiberationSans);
    bool loaded = installed;
    for (const char* face : kFaces) {
        if (installed)
            break;
        const QString path = QDir(fontFolder).filePath(QString::fromLatin1(face));
        if (!QFileInfo(path).isFile())
            continue;
        // Registration returns -1 for a file that cannot be used. The family name is compared as
        // well, so a file that holds another font does not count. One good face is enough to
        // select the family; absent files are skipped.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(kLiberationSans))
            loaded = true;
    }
    if (loaded) {
        theme.m_sans = kLiberationSans;
        theme.m_liberation = true;
    } else {
        theme.m_sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    return theme;
}

QFont PdfTheme::sans(double points, bool bold, bool italic) const
{
    QFont font(m_sans);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    // Hinting would snap glyphs to the 72-dot grid of the layout device.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QFont PdfTheme::mono(double points) const
{
    // The style hint and fixed pitch steer Qt to another monospaced face where Courier is not
    // installed.
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace tavora::notes::exporting
