/*
 * Turns looks into Qt style sheets and sets them on widgets. Fixed looks are picked by a Sheet
 * value, while the chips, button and tile take their colours from the theme or the caller. Each
 * call replaces the widget's own style sheet, and colours are written in as text, so a changed
 * theme shows only after styling again.
 */
#include "import_look.h"

#include <QWidget>

#include "src/shared/widgets/theme.h"

namespace tavora::import::importlook {

namespace {

QString importSheet(Sheet sheet)
{
    switch (sheet) {
    case Sheet::captureSheet:
        return QStringLiteral("#captureSheet{background:white;}");
    case Sheet::captureTitle:
        return QStringLiteral("font-size:17px;font-weight:700;");
    case Sheet::captureLanguage:
        return QStringLiteral("background:#EEF2FF;border-radius:10px;padding:2px 8px;");
    case Sheet::captureSource:
        return QStringLiteral("color:#6B7280;font-size:11px;");
    case Sheet::captureError:
        return QStringLiteral("color:#D32F2F;");
    case Sheet::captureSave:
        return QStringLiteral("QPushButton{background:#6366F1;color:white;border:none;"
                              "border-radius:10px;padding:10px;font-weight:600;}"
                              "QPushButton:disabled{background:#C7C9F5;}");
    case Sheet::previewPicture:
        return QStringLiteral("background:#ECEEF2;border-radius:8px;");
    // An empty sheet removes the grey placeholder set while the picture was loading.
    case Sheet::previewPictureLoaded:
        return {};
    case Sheet::truncatedBanner:
        return QStringLiteral("#documentImportTruncated{background:#FFF3E0;border-radius:8px;}");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new Sheet has no look.
    return {};
}

} // namespace

void style(QWidget* widget, Sheet sheet)
{
    widget->setStyleSheet(importSheet(sheet));
}

void styleSmallChip(QWidget* chip, const Theme& theme, bool bold)
{
    chip->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:6px;"
                                       "padding:2px 8px;font-size:11px;font-weight:%3;}")
                            .arg(theme.palette.primaryContainer.name(),
                                 theme.palette.primaryStrong.name(),
                                 bold ? QStringLiteral("700") : QStringLiteral("400")));
}

void styleSourceChip(QWidget* chip, const Theme& theme)
{
    chip->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:14px;"
                                       "padding:4px 12px;}")
                            .arg(theme.palette.primaryContainer.name()));
}

void stylePasteButton(QWidget* button, const Theme& theme)
{
    button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;padding:6px 14px;}")
                              .arg(theme.palette.primary.name()));
}

// A chosen tile gets a 2px border in `primary`, any other a 1px grey one. The rule matches by
// object name, so the tile must be called "cardPreviewTile" for it to show.
void stylePreviewTile(QWidget* tile, const QColor& surface, const QColor& primary, bool selected)
{
    tile->setStyleSheet(QStringLiteral("#cardPreviewTile{background:%1;border-radius:12px;"
                                       "border:%2px solid %3;}")
                            .arg(surface.name())
                            .arg(selected ? 2 : 1)
                            .arg(selected ? primary.name() : QStringLiteral("#D9DCE3")));
}

} // namespace tavora::import::importlook
