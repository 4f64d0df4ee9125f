/*
 * Holds the colours of the games' screens and turns them into Qt style sheets. A widget's theme is
 * reduced to a dark flag and the flag to an AppPalette; sheet() then fills the palette into the
 * template of one part, and style() puts the result on a widget. tintSquare, tintText and
 * banner2048 work from a single colour instead. No state is kept and the sheets hold literal
 * colours, so after a theme change a widget needs its sheet applied again.
 */
#include "games_look.h"

#include <QWidget>
#include <array>

#include "src/shared/widgets/glass_panel.h"
#include "src/shared/widgets/theme.h"

namespace tavora::games {

namespace {

// Writes a colour in the form style sheets accept, with alpha from 0 to 255 like the other
// channels: the light accent becomes rgba(37, 99, 235, 255).
QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

} // namespace

AppPalette AppPalette::forBrightness(bool dark)
{
    AppPalette palette;
    palette.dark = dark;
    palette.text = dark ? QColor(0xFFFFFFFF) : QColor(0xFF1F2937);
    // Derived from text, so text must be set first.
    palette.textSecondary = withAlpha(palette.text, 0.62);
    palette.accent = dark ? QColor(0xFFFFA043) : QColor(0xFF2563EB);
    return palette;
}

AppPalette AppPalette::of(const QWidget* widget)
{
    // Lightness runs from 0 to 255 and is split in the middle: a background of 127 counts as dark,
    // one of 128 as light.
    return forBrightness(Theme::of(widget).palette.background.lightness() < 128);
}

namespace gameslook {

QColor done()
{
    return QColor(0xFF1EB980);
}

QColor streak()
{
    return QColor(0xFFFF8A3D);
}

QColor stopTrack()
{
    return QColor(0xFFFF4F7B);
}

QColor currentTrack()
{
    return QColor(0xFF9B59FF);
}

QColor white()
{
    return QColor(0xFFFFFFFF);
}

QColor gameAccent(const QString& id)
{
    if (id == QLatin1String("memory_match"))
        return QColor(0xFF1EB980);
    if (id == QLatin1String("category_sort"))
        return QColor(0xFF9C6BFF);
    if (id == QLatin1String("queens") || id == QLatin1String("tango"))
        return QColor(0xFFFFA14A);
    if (id == QLatin1String("word_ladder") || id == QLatin1String("sudoku"))
        return QColor(0xFF5E8BFF);
    if (id == QLatin1String("country_map") || id == QLatin1String("mini_sudoku"))
        return QColor(0xFF4ECDC4);
    if (id == QLatin1String("zip"))
        return QColor(0xFFFF7AC3);
    if (id == QLatin1String("2048"))
        return QColor(0xFFFFD166);
    // An id not listed above gets the same blue as word_ladder and sudoku, so a new game has a
    // usable colour before it has its own.
    return QColor(0xFF5E8BFF);
}

QColor confetti(int index)
{
    // The array's length comes from kConfettiColours. Raising that constant without adding entries
    // would still compile and leave zeros at the end, which fromRgba turns into fully transparent
    // colours.
    static constexpr std::array<QRgb, kConfettiColours> kColours = {
        0xFF5E8BFF, 0xFFFFA14A, 0xFF9C6BFF, 0xFF1EB980, 0xFFFF7AC3,
        0xFFFFD166, 0xFF4ECDC4, 0xFFEF767A, 0xFF8AC926};
    // An index outside the range is clamped, not wrapped: -1 gives the first colour and 12 the
    // last. A caller that wants to cycle through the colours must take the remainder itself.
    return QColor::fromRgba(kColours[std::size_t(qBound(0, index, kConfettiColours - 1))]);
}

QColor backdropTop(bool dark)
{
    return dark ? QColor(0xFF141A2E) : QColor(0xFFEEF2FF);
}

QColor backdropBottom(bool dark)
{
    return dark ? QColor(0xFF0B0F1C) : QColor(0xFFFDF2F8);
}

QColor backdropCircle(int index, bool dark)
{
    static constexpr std::array<QRgb, 3> kLight = {0x5593C5FD, 0x55FBCFE8, 0x55A7F3D0};
    static constexpr std::array<QRgb, 3> kDark = {0x552C3E9E, 0x556B2C7E, 0x55205E57};
    const auto& colours = dark ? kDark : kLight;
    // fromRgba is needed to keep the alpha of the entries; the QColor constructor taking a QRgb
    // ignores it and would make the circles opaque. Here 0x55 is 85 of 255, one third.
    return QColor::fromRgba(colours[std::size_t(qBound(0, index, 2))]);
}

GlassLook glassCard(bool dark, qreal radius)
{
    GlassLook look;
    look.radius = radius;
    if (dark) {
        look.top = QColor(255, 255, 255, 40);
        look.bottom = QColor(255, 255, 255, 14);
        look.edge = QColor(255, 255, 255, 46);
        look.base = QColor(20, 26, 46, 150);
        look.shadow = QColor(0, 0, 0, 60);
    } else {
        // The light look leaves base at GlassLook's default; only the dark one sets it.
        look.top = QColor(255, 255, 255, 235);
        look.bottom = QColor(255, 255, 255, 170);
        look.edge = QColor(255, 255, 255, 220);
        look.shadow = QColor(31, 41, 55, 22);
    }
    // The bottom inset is 5 larger than the others. GlassCard adds the same 5 to its bottom
    // margin, so change the two together.
    look.inset = QMarginsF(1, 1, 1, 6);
    look.shadowDrop = 4;
    return look;
}

QColor memoryBackTop()
{
    return QColor(0xFF34D399);
}

QColor memoryBackBottom()
{
    return QColor(0xFF1EB980);
}

QColor memoryFace(bool dark)
{
    return dark ? QColor(0xFF1F2A44) : QColor(0xFFFFFFFF);
}

QColor memoryEdge(bool dark)
{
    return dark ? QColor(255, 255, 255, 40) : QColor(31, 41, 55, 30);
}

QColor tile2048(int value)
{
    switch (value) {
    case 2:
        return QColor(0xFFF5F5F5);
    case 4:
        return QColor(0xFFEDE0C8);
    case 8:
        return QColor(0xFFF2B179);
    case 16:
        return QColor(0xFFF59563);
    case 32:
        return QColor(0xFFF67C5F);
    case 64:
        return QColor(0xFFF65E3B);
    case 128:
        return QColor(0xFFEDCF72);
    case 256:
        return QColor(0xFFEDCC61);
    case 512:
        return QColor(0xFFEDC850);
    case 1024:
        return QColor(0xFFEDC53F);
    case 2048:
        return QColor(0xFFEDC22E);
    default:
        // Zero and negative values look like an empty cell. Any other value without a case, such
        // as 4096, shares one dark colour.
        return value <= 0 ? empty2048() : QColor(0xFF3C3A32);
    }
}

QColor tile2048Ink(int value)
{
    // The tiles 2 and 4 are pale and need dark ink; from 8 upwards the ink is white. An empty
    // cell's 0 also falls on the dark side.
    return value <= 4 ? QColor(0xFF776E65) : QColor(0xFFFFFFFF);
}

QColor empty2048()
{
    return QColor(30, 30, 50, 28);
}

QColor board2048()
{
    return QColor(30, 30, 50, 18);
}

QColor wonBanner()
{
    return QColor(0xFFF59E0B);
}

QColor overBanner()
{
    return QColor(0xFFFF6B6B);
}

// Sheets without a selector apply to the widget and its descendants, while those with one match
// only the named widget type. The switch has no default, which lets a compiler warn when a new
// part lacks a case.
QString sheet(Sheet part, const AppPalette& p)
{
    const QString text = rgba(p.text);
    const QString secondary = rgba(p.textSecondary);
    const QString accent = rgba(p.accent);
    switch (part) {
    case Sheet::title:
        return QStringLiteral("color: %1; font-size: 20px; font-weight: 700;").arg(text);
    case Sheet::headline:
        return QStringLiteral("color: %1; font-size: 22px; font-weight: 800;").arg(text);
    case Sheet::body:
        return QStringLiteral("color: %1; font-size: 14px;").arg(text);
    case Sheet::secondary:
        return QStringLiteral("color: %1; font-size: 13px;").arg(secondary);
    case Sheet::accentText:
        return QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(accent);
    case Sheet::tipBox:
        return QStringLiteral("QLabel { color: %1; background: %2; border-radius: 14px; "
                              "padding: 10px 12px; font-size: 13px; }")
            .arg(text, rgba(withAlpha(p.accent, 0.12)));
    case Sheet::filledButton:
        // Pressed uses the accent with its brightness divided by 1.2. The disabled colours come
        // from the text colour instead, so they fade suitably on dark and light backgrounds.
        return QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                              "border-radius: 14px; padding: 12px; font-size: 15px; "
                              "font-weight: 700; } QPushButton:pressed { background: %2; } "
                              "QPushButton:disabled { color: %3; background: %4; }")
            .arg(accent, rgba(p.accent.darker(120)), rgba(withAlpha(p.text, 0.38)),
                 rgba(withAlpha(p.text, 0.12)));
    case Sheet::outlinedButton:
        // The first argument is used twice, for the text and the border. Padding of 11 plus a
        // border of 1.5 comes to 12.5 a side, close to the borderless filled button's 12, so the
        // two stand at nearly equal height.
        return QStringLiteral("QPushButton { color: %1; background: transparent; border: 1.5px "
                              "solid %1; border-radius: 14px; padding: 11px; font-size: 15px; "
                              "font-weight: 600; } QPushButton:pressed { background: %2; } "
                              "QPushButton:disabled { color: %3; border-color: %4; }")
            .arg(accent, rgba(withAlpha(p.accent, 0.12)), rgba(withAlpha(p.text, 0.38)),
                 rgba(withAlpha(p.text, 0.16)));
    case Sheet::textButton:
        return QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                              "padding: 8px; font-size: 14px; font-weight: 600; } "
                              "QPushButton:disabled { color: %2; }")
            .arg(secondary, rgba(withAlpha(p.text, 0.3)));
    case Sheet::stopButton:
        return QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                              "padding: 6px; font-size: 14px; font-weight: 700; }")
            .arg(rgba(stopTrack()));
    case Sheet::pillText:
        return QStringLiteral("color: %1; font-size: 13px; font-weight: 700; background: "
                              "transparent;")
            .arg(text);
    case Sheet::tileTitle:
        return QStringLiteral("color: %1; font-size: 16px; font-weight: 700;").arg(text);
    case Sheet::tileSubtitle:
        return QStringLiteral("color: %1; font-size: 13px;").arg(secondary);
    case Sheet::trackTile:
        return QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; "
                              "border-radius: 14px; padding: 6px; font-size: 12px; }")
            .arg(text, rgba(withAlpha(p.text, 0.05)), rgba(withAlpha(p.text, 0.10)));
    case Sheet::currentTrackTile:
        return QStringLiteral("QToolButton { color: %1; background: %2; border: 2px solid %3; "
                              "border-radius: 14px; padding: 6px; font-size: 12px; "
                              "font-weight: 700; }")
            .arg(text, rgba(withAlpha(currentTrack(), 0.18)), rgba(currentTrack()));
    case Sheet::banner:
        // The tint reaches only a frame whose object name is addModeBanner, so renaming that frame
        // loses it.
        return QStringLiteral("QFrame#addModeBanner { background: %1; border-radius: 14px; } "
                              "QLabel { color: %2; font-size: 13px; font-weight: 600; "
                              "background: transparent; }")
            .arg(rgba(withAlpha(p.accent, 0.14)), accent);
    case Sheet::doneText:
        return QStringLiteral("color: %1; font-size: 13px; font-weight: 700; background: "
                              "transparent;")
            .arg(rgba(done()));
    case Sheet::scoreBox:
        // A QLabel is itself a QFrame, so the first rule matches the labels inside the box too.
        // The transparent background in the later rule stops them from painting the tint a second
        // time.
        return QStringLiteral("QFrame { background: %1; border-radius: 12px; } QLabel { color: "
                              "%2; background: transparent; }")
            .arg(rgba(withAlpha(p.text, 0.08)), text);
    }
    return {};
}

void style(QWidget* widget, Sheet part, const AppPalette& palette)
{
    // setStyleSheet replaces the whole sheet, here and in the helpers below, so two of them called
    // on one widget do not add up: the last one wins.
    if (widget)
        widget->setStyleSheet(sheet(part, palette));
}

void tintSquare(QWidget* widget, const QColor& colour, bool glyph)
{
    if (!widget)
        return;
    QString sheet =
        QStringLiteral("background: %1; border-radius: 16px;").arg(rgba(withAlpha(colour, 0.18)));
    if (glyph)
        sheet += QStringLiteral(" color: %1;").arg(rgba(colour));
    widget->setStyleSheet(sheet);
}

void banner2048(QWidget* frame, const QColor& colour)
{
    if (!frame)
        return;
    // The object name is read now and written into the selector, so it must be set before this
    // call and kept afterwards. The colour serves twice, as the frame's fill and as the button's
    // text.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-radius: 14px; } QLabel { color: white; "
                       "font-size: 16px; font-weight: 800; background: transparent; } "
                       "QPushButton { color: %2; background: white; border: none; "
                       "border-radius: 10px; padding: 8px 14px; font-weight: 700; }")
            .arg(frame->objectName(), rgba(colour)));
}

void transparent(QWidget* widget)
{
    if (!widget)
        return;
    widget->setAutoFillBackground(false);
    widget->setAttribute(Qt::WA_TranslucentBackground);
    // Without a selector this also clears the backgrounds of the widgets inside, unless their own
    // sheets set one.
    widget->setStyleSheet(QStringLiteral("background: transparent;"));
}

void tintText(QWidget* widget, const QColor& colour)
{
    if (widget)
        widget->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(rgba(colour)));
}

} // namespace gameslook

} // namespace tavora::games
