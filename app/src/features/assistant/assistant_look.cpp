/*
 * Builds the style sheets for the chat's widgets from an accent or fill colour. Each styling
 * function sets the widget's whole style sheet, so calling it again replaces the earlier look, and
 * a colour or state change needs a new call. Bubbles and the attachment chip are selected by
 * object name, which must therefore be set before they are styled.
 */
#include "assistant_look.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::assistant {

namespace {

// Writes the colour with its alpha, which QColor::name() would drop. The default accent 0xFF6366F1
// at 12% gives rgba(99,102,241, about 0.12).
QString assistantCss(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

} // namespace

QColor mirelAccent(std::optional<QRgb> setColour)
{
    // fromRgba keeps the alpha byte, so a set's colour must carry its own: 0x006366F1 would come
    // out fully transparent.
    return QColor::fromRgba(setColour.value_or(kMirelAccent));
}

void styleMirelDivider(QFrame* line)
{
    line->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.08); border: none;"));
}

void styleMirelMessages(QScrollArea* scroll)
{
    // The longer selector goes through the viewport to the content widget, which would otherwise
    // paint its own background.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
}

void styleMirelMenuButton(QToolButton* button, const QColor& accent)
{
    button->setIcon(makeIcon(u"expand_more", accent, 16));
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; "
                                         "border-radius: 12px; padding: 2px 8px; "
                                         "font-weight: 600; }")
                              .arg(accent.name(), assistantCss(withAlpha(accent, 0.12))));
}

void styleMirelUserBubble(QFrame* bubble, QLabel* text, const QColor& accent)
{
    // The "#name" selector keeps the rule to the frame itself, so the fill and corners are not
    // inherited by the label inside.
    bubble->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 16px; "
                                         "border-bottom-right-radius: 4px; }")
                              .arg(bubble->objectName(), assistantCss(withAlpha(accent, 0.85))));
    text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
}

void styleMirelAssistantBubble(QFrame* bubble, const QColor& fill)
{
    bubble->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 16px; "
                                         "border-bottom-left-radius: 4px; }")
                              .arg(bubble->objectName(), assistantCss(fill)));
}

void styleMirelAttachmentChip(QFrame* chip)
{
    chip->setStyleSheet(QStringLiteral("#%1 { background: rgba(0,0,0,0.06); "
                                       "border-radius: 12px; }")
                            .arg(chip->objectName()));
}

void styleMirelSendButton(QToolButton* button, const QColor& accent, bool enabled)
{
    // Only the fill changes, fading to 40% when disabled. The button's own enabled state is left
    // to the caller.
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 20px; }")
            .arg(assistantCss(enabled ? accent : withAlpha(accent, 0.4))));
}

void styleMirelSparkle(QLabel* sparkle, const QColor& accent)
{
    sparkle->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
}

} // namespace tavora::assistant
