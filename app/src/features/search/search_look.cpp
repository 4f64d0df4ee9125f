#include "search_look.h"

#include <QWidget>

#include "src/shared/widgets/theme.h"

namespace tavora::search {

namespace {

QString cssColour(const QColor& colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace

void stylePreviewCard(QWidget* card)
{
    const Theme& theme = Theme::of(card);
    card->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid %2;"
                                       "border-radius:%3px;}")
                            .arg(card->objectName(), cssColour(theme.palette.outline))
                            .arg(theme.radii.large));
}

void stylePreviewIconTile(QWidget* tile)
{
    const Theme& theme = Theme::of(tile);
    tile->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:%3px;}")
                            .arg(tile->objectName(), cssColour(theme.palette.primaryContainer))
                            .arg(theme.radii.large));
}

void stylePreviewNotice(QWidget* notice)
{
    const Theme& theme = Theme::of(notice);
    notice->setStyleSheet(
        QStringLiteral("#%1{background:%2;border-radius:%3px;}")
            .arg(notice->objectName(), cssColour(withAlpha(theme.palette.primary, 0.08)))
            .arg(theme.radii.medium));
}

void stylePreviewAppBar(QWidget* bar)
{
    const Theme& theme = Theme::of(bar);
    bar->setStyleSheet(QStringLiteral("#%1{background:%2;border-bottom:1px solid %3;}")
                           .arg(bar->objectName(), cssColour(theme.palette.surface),
                                cssColour(theme.palette.outline)));
}

void stylePreviewCountChip(QWidget* chip)
{
    const Theme& theme = Theme::of(chip);
    chip->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:%3px;padding:4px 10px;}")
                            .arg(chip->objectName(), cssColour(theme.palette.surfaceVariant))
                            .arg(12));
}

} // namespace tavora::search
