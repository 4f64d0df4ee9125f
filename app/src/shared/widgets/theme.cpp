/*
 * Builds the light theme, turns a theme into Qt's palette, font and style sheet, and ties it to a
 * window. applyTo() stores a copy in a small QObject under the window, and of() walks up the
 * parents from a widget until it meets one, else gives a shared light theme. Text colours go
 * another way: setTextTone() sets a property that rules in styleSheet() match, so the names on
 * both sides must agree. Fonts pass through useEmojiFallback(), which puts the emoji font behind
 * the text font.
 */
#include "src/shared/widgets/theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace tavora {

namespace {

constexpr auto kHolderName = "tavora_theme";

// Keeps a window's theme alive as a child object, so the lookup walks the widget tree
// and two windows never share one.
class ThemeHolder final : public QObject {
public:
    ThemeHolder(Theme theme, QObject* parent) : QObject(parent), m_theme(std::move(theme))
    {
        setObjectName(QString::fromLatin1(kHolderName));
    }
    const Theme& theme() const { return m_theme; }
    void setTheme(Theme theme) { m_theme = std::move(theme); }

private:
    Theme m_theme;
};

// ThemeHolder has no Q_OBJECT, so findChild() sees it as a plain QObject and the name alone tells
// it from other children. Only direct children count, or a window could pick up the holder of a
// themed widget inside it.
ThemeHolder* holderOn(const QWidget* widget)
{
    return widget->findChild<ThemeHolder*>(QString::fromLatin1(kHolderName),
                                           Qt::FindDirectChildrenOnly);
}

QString rgba(const QColor& c)
{
    // Alpha is written on the same 0..255 scale as the colours: 0xFF5E8BFF becomes
    // rgba(94,139,255,255).
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

} // namespace

QColor withAlpha(const QColor& color, double alpha)
{
    QColor c = color;
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

Theme Theme::light()
{
    Theme t;
    // QColor built from a number ignores the top byte and is opaque, which is why the scrim needs
    // fromRgba() to keep its 0x8A (138 of 255). Type scale, spacing, radii and font family keep
    // the struct's defaults.
    t.palette = ThemePalette{
        .primary = QColor(0xFF5E8BFF),
        .primaryStrong = QColor(0xFF356CFF),
        .primaryContainer = QColor(0xFFE3EAFF),
        .onPrimary = QColor(0xFFFFFFFF),
        .background = QColor(0xFFF4F7FF),
        .surface = QColor(0xFFFFFFFF),
        .surfaceVariant = QColor(0xFFEEF1F8),
        .outline = QColor(0xFFD5DBE8),
        .text = QColor(0xFF1E2742),
        .textMuted = QColor(0xFF667089),
        .danger = QColor(0xFFE5484D),
        .success = QColor(0xFF22A06B),
        .warning = QColor(0xFFF59E0B),
        .scrim = QColor::fromRgba(0x8A000000), // black at 54 %
        .inverse = QColor(0xFF1F2937),
        .onInverse = QColor(0xFFF9FAFB),
    };
    return t;
}

int Theme::pixelSize(TextRole role) const
{
    switch (role) {
    case TextRole::Display:
        return type.display;
    case TextRole::Headline:
        return type.headline;
    case TextRole::Title:
        return type.title;
    case TextRole::Body:
        return type.body;
    case TextRole::Label:
        return type.label;
    case TextRole::Caption:
        return type.caption;
    }
    return type.body;
}

void useEmojiFallback(QFont& font)
{
    // Only the first family is kept: {A, B} ends up as the resolved A plus the emoji font. A
    // second call on that result gives the same pair.
    const QStringList families = font.families();
    QFont alone = font;
    alone.setFamilies({families.isEmpty() ? font.family() : families.first()});
    // The family the desktop really gives for it: a generic name such as "Sans Serif" matches
    // no family in a list, and the emoji font, which has digits and spaces, would draw all.
    const QString primary = QFontInfo(alone).family();
    const QString emoji = QString::fromLatin1(kEmojiFontFamily);
    if (primary == emoji)
        return;
    font.setFamilies({primary, emoji});
}

void useEmojiFallbackEverywhere()
{
    QFont font = QApplication::font();
    useEmojiFallback(font);
    QApplication::setFont(font);
}

QFont Theme::font(TextRole role, QFont::Weight weight) const
{
    QFont f(fontFamily);
    useEmojiFallback(f);
    // Pixels rather than points, so Title is 18 px whatever the screen's font DPI.
    f.setPixelSize(pixelSize(role));
    f.setWeight(weight);
    return f;
}

QPalette Theme::qPalette() const
{
    const auto& p = palette;
    QPalette q;
    q.setColor(QPalette::Window, p.background);
    q.setColor(QPalette::WindowText, p.text);
    q.setColor(QPalette::Base, p.surface);
    q.setColor(QPalette::AlternateBase, p.surfaceVariant);
    q.setColor(QPalette::Text, p.text);
    q.setColor(QPalette::PlaceholderText, p.textMuted);
    q.setColor(QPalette::Button, p.surface);
    q.setColor(QPalette::ButtonText, p.text);
    q.setColor(QPalette::Highlight, p.primary);
    q.setColor(QPalette::HighlightedText, p.onPrimary);
    q.setColor(QPalette::Link, p.primaryStrong);
    q.setColor(QPalette::ToolTipBase, p.inverse);
    q.setColor(QPalette::ToolTipText, p.onInverse);
    q.setColor(QPalette::Mid, p.outline);
    // setColor() without a group fills Disabled too, so these three must come after the general
    // ones.
    q.setColor(QPalette::Disabled, QPalette::Text, p.textMuted);
    q.setColor(QPalette::Disabled, QPalette::WindowText, p.textMuted);
    q.setColor(QPalette::Disabled, QPalette::ButtonText, p.textMuted);
    return q;
}

QString Theme::styleSheet() const
{
    // Only what the palette cannot say: rounded buttons and fields. Widgets of the kit
    // paint themselves and need none of it.
    const auto& p = palette;
    // The first arg() call fills %1 to %9 and the second %10 to %14, as each takes the lowest
    // numbers left. A new placeholder must keep the numbering in step with the argument order. The
    // outline colour is passed twice, as %5 and as %10.
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
               " padding: 8px 18px; font-weight: 600; }"
               "QPushButton:hover { background: %4; }"
               "QPushButton:disabled { background: %5; color: %6; }"
               "QPushButton[flat=\"true\"] { background: transparent; color: %4; }"
               "QPushButton[flat=\"true\"]:hover { background: %7; }"
               "QPushButton[destructive=\"true\"] { background: %8; color: %2; }"
               "QLineEdit { background: %9; border: 1px solid %10; border-radius: %11px;"
               " padding: 8px 10px; color: %12; }"
               "QLineEdit:focus { border: 2px solid %1; }"
               "QToolTip { background: %13; color: %14; border: none; padding: 4px 8px; }"
               "QLabel { color: %12; }"
               "QLabel[tone=\"muted\"] { color: %6; }"
               "QLabel[tone=\"danger\"] { color: %8; }"
               "QLabel[tone=\"onInverse\"] { color: %14; }"
               "QLabel[tone=\"accent\"] { color: %4; }")
        .arg(rgba(p.primary), rgba(p.onPrimary), QString::number(radii.medium),
             rgba(p.primaryStrong), rgba(p.outline), rgba(p.textMuted), rgba(p.primaryContainer),
             rgba(p.danger), rgba(p.surface))
        .arg(rgba(p.outline), QString::number(radii.small), rgba(p.text), rgba(p.inverse),
             rgba(p.onInverse));
}

void setTextTone(QWidget* widget, TextTone tone)
{
    // No rule matches "normal", so such a label gets the plain QLabel colour.
    const char* name = "normal";
    switch (tone) {
    case TextTone::Normal:
        break;
    case TextTone::Muted:
        name = "muted";
        break;
    case TextTone::Danger:
        name = "danger";
        break;
    case TextTone::OnInverse:
        name = "onInverse";
        break;
    case TextTone::Accent:
        name = "accent";
        break;
    }
    widget->setProperty("tone", QString::fromLatin1(name));
    // Dynamic properties take effect in style sheets only after a re-polish.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void Theme::applyTo(QWidget* window) const
{
    // A second holder could go unseen behind the first, so an existing one takes the new theme.
    // References that of() gave out earlier then read the new values.
    if (auto* holder = holderOn(window))
        holder->setTheme(*this);
    else
        new ThemeHolder(*this, window);
    // The style sheet first: setting one re-polishes the window and would drop a palette
    // set before it.
    window->setStyleSheet(styleSheet());
    window->setPalette(qPalette());
    window->setFont(font(TextRole::Body));
}

// The reference points into the holder, so it lasts only as long as the window that owns it; the
// fallback lives until the program ends. A null widget skips the loop and gets the fallback.
// parentWidget() crosses window borders, so a dialog without a theme uses its parent's.
const Theme& Theme::of(const QWidget* widget)
{
    static const Theme kFallback = Theme::light();
    for (auto* w = widget; w; w = w->parentWidget()) {
        if (auto* holder = holderOn(w))
            return holder->theme();
    }
    return kFallback;
}

} // namespace tavora
