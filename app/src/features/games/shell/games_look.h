#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace tavora {
struct GlassLook;
} // namespace tavora

namespace tavora::games {

// The mind games' palette, chosen by the window theme's brightness.
struct AppPalette {
    bool dark = false;
    QColor text;          // primary text
    QColor textSecondary; // the primary text at 62 %
    QColor accent;        // active controls

    static AppPalette of(const QWidget* widget);
    static AppPalette forBrightness(bool dark);
};

// Colours and style sheets of every mind-games screen.
namespace gameslook {

QColor done();         // the "Done" pill, matched tiles, the memory tile's back
QColor streak();       // the streak pill and the combo stamp
QColor stopTrack();    // "Stop" on the background-sound sheet
QColor currentTrack(); // the current background sound's tile
QColor white();
QColor gameAccent(const QString& gameId); // the catalogue's colour of a game
QColor confetti(int index);               // 0 … 8
constexpr int kConfettiColours = 9;

// The backdrop: a diagonal gradient and three soft circles.
QColor backdropTop(bool dark);
QColor backdropBottom(bool dark);
QColor backdropCircle(int index, bool dark); // 0 … 2

// A glass card over the backdrop.
GlassLook glassCard(bool dark, qreal radius);

// Memory match
QColor memoryBackTop();
QColor memoryBackBottom();
QColor memoryFace(bool dark);
QColor memoryEdge(bool dark);

// 2048
QColor tile2048(int value);
QColor tile2048Ink(int value);
QColor empty2048();
QColor board2048();
QColor wonBanner();
QColor overBanner();
// A 2048 banner on `colour`, white text and a white button.
void banner2048(QWidget* frame, const QColor& colour);

// Style sheets by the part they give a look to.
enum class Sheet {
    title,        // a screen or sheet title
    headline,     // a result's title
    body,         // plain text
    secondary,    // the secondary text
    accentText,   // the rules' game title
    tipBox,       // the rules' tip, tinted with the accent
    filledButton, // the main action of a sheet
    outlinedButton,
    textButton,
    stopButton,
    pillText,
    tileTitle,
    tileSubtitle,
    trackTile,
    currentTrackTile,
    banner, // the add-mode banner, tinted with the accent
    scoreBox,
    doneText, // the "Done" pill's mark and word
};
QString sheet(Sheet part, const AppPalette& palette);
// Gives `widget` the style sheet of `part`.
void style(QWidget* widget, Sheet part, const AppPalette& palette);
// A rounded square tinted with `colour`; with `glyph`, its text in the colour itself.
void tintSquare(QWidget* widget, const QColor& colour, bool glyph = false);
// No background of its own (a scroll area over the backdrop).
void transparent(QWidget* widget);
// Text in `colour`.
void tintText(QWidget* widget, const QColor& colour);

} // namespace gameslook

} // namespace tavora::games
