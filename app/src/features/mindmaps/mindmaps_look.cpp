/*
 * Gives the mind-map widgets their colours and spacing through Qt style sheets filled from the
 * colour constants in the header. Functions for a container set an object name first and then a
 * sheet whose selectors use that name, so the rules stay with that container and its children. A
 * sheet is fixed text once set: a colour chosen from a button's state stays until the function
 * runs again. Toolbar icons use the same constants but are drawn by makeIcon.
 */
#include "mindmaps_look.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QWidget>

#include "src/shared/widgets/icon_font.h"

namespace tavora::mindmaps {

namespace {

// Yields `#rrggbb` for use in a sheet: 0xFFF5F5F5 becomes `#f5f5f5`. The alpha byte is not part of
// the result.
QString rgb(QRgb color)
{
    return QColor::fromRgba(color).name(QColor::HexRgb);
}

} // namespace

void styleEditorStatusBar(QWidget* bar)
{
    bar->setObjectName(QStringLiteral("mindmapStatusBar"));
    // A plain QWidget paints a sheet's background and border only with this attribute.
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(
        QStringLiteral("#mindmapStatusBar { background: %1; border-top: 1px solid %2; }"
                       "#mindmapStatusBar QLabel { color: %3; font-size: 12px; }")
            .arg(rgb(kStatusBarBackground), rgb(kStatusBarLine), rgb(kStatusBarText)));
}

void styleNotSavedLabel(QLabel* label)
{
    label->setObjectName(QStringLiteral("mindmapNotSaved"));
    label->setStyleSheet(QStringLiteral("#mindmapNotSaved { color: %1; font-weight: 600; }")
                             .arg(rgb(kNotSavedText)));
}

void styleEditorPropertiesColumn(QWidget* column)
{
    column->setObjectName(QStringLiteral("mindmapProperties"));
    column->setAttribute(Qt::WA_StyledBackground, true);
    column->setStyleSheet(QStringLiteral("#mindmapProperties { border-left: 1px solid %1; }")
                              .arg(rgb(kPropertiesBorder)));
}

void styleEditorToolbar(QWidget* toolbar)
{
    // styleMindMapToolbar sets the same object name, and setStyleSheet replaces the previous
    // sheet, so on one widget the later of the two calls decides.
    toolbar->setObjectName(QStringLiteral("mindmapToolbar"));
    toolbar->setStyleSheet(
        QStringLiteral("#mindmapToolbar QToolButton { padding: 4px 8px; border-radius: 6px; }"
                       "#mindmapToolbar QToolButton:checked { background: %1; }")
            .arg(rgb(kStatusBarLine)));
}

void styleMindMapToolbar(QWidget* toolbar)
{
    toolbar->setObjectName(QStringLiteral("mindmapToolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground, true);
    // %2 stands twice in the sheet, so the bottom line and the vertical separators (frame shape 5
    // is QFrame::VLine) share one colour. The scroll area is transparent to let the bar's
    // background through.
    toolbar->setStyleSheet(
        QStringLiteral("#mindmapToolbar { background: %1; border-bottom: 1px solid %2; }"
                       "#mindmapToolbar QScrollArea, #mindmapToolbar QScrollArea > QWidget > "
                       "QWidget { background: transparent; }"
                       "#mindmapToolbar QToolButton { padding: 4px 8px; border-radius: 6px;"
                       " color: %3; }"
                       "#mindmapToolbar QToolButton:disabled { color: %4; }"
                       "#mindmapToolbar QFrame[frameShape=\"5\"] { color: %2; }")
            .arg(rgb(kToolbarBackground), rgb(kToolbarLine), rgb(kToolbarContent),
                 rgb(kToolbarDisabled)));
}

void styleMindMapToolbarSwitch(QAbstractButton* button)
{
    // A button without the property counts as off, since an invalid QVariant converts to false.
    const bool on = button->property("on").toBool();
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; }")
                              .arg(on ? rgb(kToolbarOn) : rgb(kToolbarContent)));
}

QIcon makeToolbarIcon(const QString& name, bool on, int size, bool disabled)
{
    // Disabled wins over on: a switch that is both gets the grey icon.
    const QRgb colour = disabled ? kToolbarDisabled : on ? kToolbarOn : kToolbarContent;
    return makeIcon(name, QColor::fromRgba(colour), size);
}

void styleExportMenuRow(QAbstractButton* row)
{
    row->setStyleSheet(QStringLiteral("QAbstractButton { text-align: left; padding: 8px 12px;"
                                      " border: none; border-radius: 8px; }"
                                      "QAbstractButton:hover { background: %1; }")
                           .arg(rgb(kStatusBarBackground)));
}

void styleAskMirelButton(QAbstractButton* button)
{
    button->setStyleSheet(
        QStringLiteral("QAbstractButton { background: %1; color: %2; border-radius: 20px; }")
            .arg(rgb(kAskMirelBackground), rgb(kAskMirelIcon)));
}

} // namespace tavora::mindmaps
