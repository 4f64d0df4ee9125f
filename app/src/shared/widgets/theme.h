#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

class QWidget;

namespace tavora {

struct ThemePalette {
    QColor primary;          // accent: buttons, selection, focus
    QColor primaryStrong;    // pressed / emphasised accent
    QColor primaryContainer; // tinted backgrounds of selected rows and chips
    QColor onPrimary;
    QColor background; // page background
    QColor surface;    // cards, sheets, dialogs
    QColor surfaceVariant;
    QColor outline;
    QColor text;
    QColor textMuted;
    QColor danger;
    QColor success;
    QColor warning;
    QColor scrim;   // dims the window under sheets and dialogs
    QColor inverse; // snack bars and toasts
    QColor onInverse;
};

struct TypeScale {
    int display = 28;
    int headline = 22;
    int title = 18;
    int body = 14;
    int label = 13;
    int caption = 12;
};

struct Spacing {
    int xs = 4;
    int s = 8;
    int m = 12;
    int l = 16;
    int xl = 24;
    int xxl = 32;
};

struct Radii {
    int small = 8;
    int medium = 12;
    int large = 16;
    int sheet = 24;
    int pill = 999;
};

enum class TextRole { Display, Headline, Title, Body, Label, Caption };

// The one colour emoji font. Every text font falls back to it first, so that an emoji the text
// font lacks is never drawn by another font's black outline (a text font that carries a few
// emoji, or one that a variation selector would otherwise land on).
inline constexpr auto kEmojiFontFamily = "Noto Color Emoji";
// `font` with the emoji font as its first fallback after its own family.
void useEmojiFallback(QFont& font);
// The program's default font (what every widget starts from) gets the emoji font behind it;
// called once by the program before its first window.
void useEmojiFallbackEverywhere();

// Colours of plain text. A window's style sheet cuts palette inheritance to its children, so
// text colours travel as a property that the theme's style sheet matches.
enum class TextTone { Normal, Muted, Danger, OnInverse, Accent };
void setTextTone(QWidget* widget, TextTone tone);

// The look of one window. A value: screens read it, they never change it in place.
struct Theme {
    ThemePalette palette;
    TypeScale type;
    Spacing spacing;
    Radii radii;
    QString fontFamily = QStringLiteral("Roboto");

    static Theme light();

    QFont font(TextRole role, QFont::Weight weight = QFont::Normal) const;
    int pixelSize(TextRole role) const;
    QPalette qPalette() const;
    QString styleSheet() const;

    // Gives `window` this theme: its palette, font and style sheet, and makes the theme
    // reachable from every widget below it through of().
    void applyTo(QWidget* window) const;
    // The theme of the nearest window above `widget` that has one, else the light theme.
    static const Theme& of(const QWidget* widget);
};

// `color` with its alpha replaced by `alpha` (0..1).
QColor withAlpha(const QColor& color, double alpha);

} // namespace tavora
