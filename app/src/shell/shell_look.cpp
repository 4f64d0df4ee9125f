/*
 * Gives the shell's fixed colours and sets the style sheets of the command palette's parts. A
 * style sheet holds its colours as text and replaces the widget's earlier one, so a changed theme
 * or colour shows only after another call.
 */
#include "src/shell/shell_look.h"

#include <QLabel>
#include <QScrollArea>

#include "src/shared/widgets/theme.h"

namespace tavora::shelllook {

// Starts from the light theme and replaces three palette colours; the rest stays as Theme::light()
// sets it.
Theme appTheme()
{
    Theme theme = Theme::light();
    theme.palette.primary = QColor(0x3A, 0x6D, 0xFF);
    theme.palette.text = QColor(0x1E, 0x27, 0x42);
    theme.palette.background = QColor(0xF4, 0xF7, 0xFF);
    return theme;
}

QColor startSetAccent()
{
    // fromRgba() reads alpha first, so the leading FF makes the colour opaque.
    return QColor::fromRgba(0xFF5E8BFF);
}

QColor navAccent(bool dark)
{
    return dark ? QColor(0xFF, 0xA0, 0x43) : QColor(0x4E, 0x7C, 0xFF);
}

QColor navDarkText()
{
    return Qt::white;
}

QColor navDarkFill()
{
    // The fourth value is the alpha: 0xF0 is 240 of 255, about 94 percent opaque.
    return QColor(0x1C, 0x22, 0x33, 0xF0);
}

QColor navDarkEdge()
{
    return QColor(255, 255, 255, 40);
}

void styleShortcutBadge(QLabel* badge, const Theme& theme, bool muted)
{
    const QColor fg = muted ? theme.palette.textMuted : theme.palette.text;
    // The rules apply only while the label's object name is "shortcutBadge". HexArgb keeps each
    // colour's alpha, which name() without it would drop.
    badge->setStyleSheet(QStringLiteral("QLabel#shortcutBadge { color: %1; background: %2;"
                                        " border: 1px solid %3; border-radius: 4px;"
                                        " padding: 1px 6px; }")
                             .arg(fg.name(QColor::HexArgb),
                                  theme.palette.surfaceVariant.name(QColor::HexArgb),
                                  theme.palette.outline.name(QColor::HexArgb)));
}

void stylePaletteIcon(QLabel* icon, const QColor& color)
{
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

void stylePaletteDivider(QWidget* line, const Theme& theme)
{
    line->setStyleSheet(QStringLiteral("background: %1;").arg(theme.palette.outline.name()));
}

void stylePaletteList(QScrollArea* scroll)
{
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

} // namespace tavora::shelllook
