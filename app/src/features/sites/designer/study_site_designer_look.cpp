#include "src/features/sites/designer/study_site_designer_look.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QWidget>

#include "src/shared/widgets/theme.h"

namespace tavora::sites {

namespace {

QString designerRgba(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

} // namespace

void lookDesignerPanel(QWidget* panel)
{
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(QStringLiteral("#%1, #%1 > #qt_scrollarea_viewport,"
                                        " #%1 > #qt_scrollarea_viewport > QWidget"
                                        " { background: #f7f8fb; border: none; }")
                             .arg(panel->objectName()));
}

void lookDesignerClearScroll(QWidget* scroll)
{
    scroll->setStyleSheet(QStringLiteral("#%1, #%1 > #qt_scrollarea_viewport,"
                                         " #%1 > #qt_scrollarea_viewport > QWidget"
                                         " { background: transparent; border: none; }")
                              .arg(scroll->objectName()));
}

void lookDesignerPreviewArea(QWidget* area)
{
    area->setAttribute(Qt::WA_StyledBackground, true);
    area->setStyleSheet(QStringLiteral("#%1 { background: #eef1f6; }").arg(area->objectName()));
}

void lookDesignerPreviewCard(QWidget* card, int radius)
{
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#%1 { background: #ffffff; border: 1px solid #e3e7ee;"
                                       " border-radius: %2px; }")
                            .arg(card->objectName())
                            .arg(radius));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0x0f, 0x17, 0x2a, 28));
    card->setGraphicsEffect(shadow);
}

void lookDesignerButton(QAbstractButton* button, DesignerButtonKind kind)
{
    const Theme& theme = Theme::of(button);
    const ThemePalette& p = theme.palette;
    QString css;
    switch (kind) {
    case DesignerButtonKind::tonal:
        css = QStringLiteral("QPushButton { background: %1; color: %2; border: none; }"
                             "QPushButton:hover { background: %3; }")
                  .arg(designerRgba(p.primaryContainer), designerRgba(p.primaryStrong),
                       designerRgba(withAlpha(p.primary, 0.22)));
        break;
    case DesignerButtonKind::outlined:
        css = QStringLiteral("QPushButton { background: transparent; color: %1;"
                             " border: 1px solid %2; }"
                             "QPushButton:hover { background: %3; }")
                  .arg(designerRgba(p.primaryStrong), designerRgba(p.outline),
                       designerRgba(p.primaryContainer));
        break;
    case DesignerButtonKind::filled:
        break;
    }
    css += QStringLiteral("QPushButton { border-radius: 18px; padding: 7px 16px; }"
                          "QPushButton:disabled { background: %1; color: %2; }")
               .arg(designerRgba(p.surfaceVariant), designerRgba(p.textMuted));
    button->setStyleSheet(css);
}

void lookDesignerMenuEntry(QAbstractButton* entry)
{
    entry->setStyleSheet(QStringLiteral("text-align: left;"));
}

void lookDesignerTile(QWidget* tile)
{
    tile->setAttribute(Qt::WA_StyledBackground, true);
    tile->setStyleSheet(QStringLiteral("#%1 { background: #ffffff; border: 1px solid #e3e7ee;"
                                       " border-radius: 12px; }")
                            .arg(tile->objectName()));
}

} // namespace tavora::sites
