/*
 * Builds the style sheet text for the library's widgets and sets it on them. Fixed looks go
 * through styleLibraryWidget, which takes its text from one switch, while looks that depend on a
 * state, size or theme colour have a function each. Every call replaces the widget's whole sheet,
 * so two of these functions cannot be combined on one widget: the last call wins. Nothing here
 * tracks state, so callers must style a widget again when its state changes.
 */
#include "library_look.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavora::library {

namespace {

// Maps each look to its text. The switch has no default, which lets compilers warn when a new
// enumerator has no case.
QString librarySheetText(LibrarySheet sheet)
{
    switch (sheet) {
    case LibrarySheet::createSheetRow:
        // The selector goes by object name, so the button must be named createSheetRow or neither
        // rule applies to it.
        return QStringLiteral("QPushButton#createSheetRow{border:none;"
                              "background:transparent;border-radius:10px;}"
                              "QPushButton#createSheetRow:hover{background:#EEF2FF;}");
    case LibrarySheet::whitePanel:
        // Text without a selector applies to the widget and also to its children, unless they have
        // a style of their own. The entries that name a class, such as QPushButton, reach only
        // widgets of that class.
        return QStringLiteral("background:white;");
    case LibrarySheet::sheetHeading:
        return QStringLiteral("font-size:17px;font-weight:700;color:#1E2742;");
    case LibrarySheet::listOption:
        return QStringLiteral("QPushButton{text-align:left;border:none;"
                              "padding:6px;color:#1E2742;}"
                              "QPushButton:hover{background:#EEF2FF;}");
    case LibrarySheet::caption:
        return QStringLiteral("color:#6B7280;font-size:12px;");
    case LibrarySheet::semiBold:
        return QStringLiteral("font-weight:600;");
    case LibrarySheet::calendarTitle:
        return QStringLiteral("color:#1F2937;font-size:13px;font-weight:600;");
    case LibrarySheet::calendarSubtitle:
        return QStringLiteral("color:#6B7280;font-size:11px;");
    case LibrarySheet::calendarSyncButton:
        // The second rule changes only the colour while the button is disabled; padding and
        // background still come from the first.
        return QStringLiteral("QPushButton{color:#4B7BFF;font-size:12px;font-weight:600;"
                              "border:none;padding:4px 8px;"
                              "background:transparent;}QPushButton:disabled{color:#9CA3AF;}");
    case LibrarySheet::transparentList:
        return QStringLiteral("QListWidget{background:transparent;}");
    case LibrarySheet::organizerHeader:
        return QStringLiteral("color:#5A6885;font-size:12px;font-weight:700;");
    case LibrarySheet::organizerWand:
        return QStringLiteral("color:#356CFF;");
    case LibrarySheet::organizerTitle:
        return QStringLiteral("font-size:18px;font-weight:700;color:#111827;");
    case LibrarySheet::divider:
        return QStringLiteral("color:#E5E7EB;");
    case LibrarySheet::mutedText:
        return QStringLiteral("color:#6B7280;");
    case LibrarySheet::organizerCancel:
        return QStringLiteral("QPushButton{background:white;color:#356CFF;border:1px solid #356CFF;"
                              "border-radius:12px;padding:8px 18px;}");
    case LibrarySheet::organizerApply:
        return QStringLiteral("QPushButton{background:#356CFF;color:white;"
                              "border-radius:12px;padding:8px 18px;"
                              "font-weight:600;}");
    case LibrarySheet::folderSectionTitle:
        return QStringLiteral("font-size:17px;font-weight:600;color:#1E2742;");
    case LibrarySheet::greyIcon:
        return QStringLiteral("color:grey;");
    case LibrarySheet::transparentScroll:
        // The selector keeps this to the scroll area itself, so the column inside it needs the
        // separate transparent entry.
        return QStringLiteral("QScrollArea{background:transparent;}");
    case LibrarySheet::transparent:
        return QStringLiteral("background:transparent;");
    case LibrarySheet::whiteCard:
        return QStringLiteral("background:white;border-radius:14px;");
    case LibrarySheet::folderCardIcon:
        return QStringLiteral("color:#5C6BC0;");
    case LibrarySheet::folderEmpty:
        return QStringLiteral("font-size:15px;color:#BDBDBD;");
    case LibrarySheet::sortSheetTitle:
        return QStringLiteral("font-size:18px;font-weight:700;color:#1E2742;");
    }
    // Reached only for a value outside the enumeration. The empty text clears the widget's own
    // sheet.
    return {};
}

} // namespace

// The widget must not be null, which holds for the other functions here too, except for the detail
// label of styleCreateRowTexts.
void styleLibraryWidget(QWidget* widget, LibrarySheet sheet)
{
    widget->setStyleSheet(librarySheetText(sheet));
}

// Each arg call fills the lowest placeholder left, so the colour must come before the size. With
// light true and a pixelSize of 17 the text starts "color:#FFFFFF;font-size:17px".
void styleLibraryHeading(QLabel* label, bool light, int pixelSize)
{
    label->setStyleSheet(
        QStringLiteral("color:%1;font-size:%2px;font-weight:700;background:transparent;")
            .arg(light ? QStringLiteral("#FFFFFF") : QStringLiteral("#1E2742"))
            .arg(pixelSize));
}

// The light colour is written as rgba text because it is partly transparent, which a plain #RRGGBB
// value cannot express.
void styleLibraryCount(QLabel* label, bool light)
{
    label->setStyleSheet(
        QStringLiteral("color:%1;font-size:14px;background:transparent;")
            .arg(light ? QStringLiteral("rgba(255,255,255,0.85)") : QStringLiteral("#526081")));
}

// The radius is in pixels: 14 gives "border-radius:14px". The background is 70 percent white, so
// what lies behind the box shows through.
void styleLibraryEmptyBox(QLabel* box, int radius)
{
    box->setStyleSheet(QStringLiteral("QLabel{background:rgba(255,255,255,0.7);border-radius:%1px;"
                                      "color:#45516F;font-size:14px;}")
                           .arg(radius));
}

void styleLibraryOrganizeButton(QPushButton* button)
{
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background:#E3EAFF;color:#2F4FB8;border:none;border-radius:14px;"
        "padding:8px 16px;font-weight:600;}"));
}

// While the field has focus only the border changes, to a thicker blue one; the radius, padding
// and text colour stay as in the first rule.
void styleLibrarySearchField(QLineEdit* field)
{
    field->setStyleSheet(
        QStringLiteral("QLineEdit{background:white;border:1.2px solid #DEE3F5;border-radius:18px;"
                       "padding:4px 12px;font-size:14px;color:#1E2742;}"
                       "QLineEdit:focus{border:1.5px solid #4B7BFF;}"));
}

// The on flag colours the symbol and title, and the warning flag colours only the detail line. The
// two are independent: with on false and warning true, the title is grey and the detail red.
void styleCreateRowTexts(QLabel* glyph, QLabel* heading, QLabel* detail, bool on, bool warning)
{
    const QString main = on ? QStringLiteral("#1E2742") : QStringLiteral("#9AA3BA");
    glyph->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(main));
    heading->setStyleSheet(
        QStringLiteral("font-size:15px;font-weight:600;color:%1;background:transparent;")
            .arg(main));
    // Rows without a second line pass null here.
    if (detail)
        detail->setStyleSheet(
            QStringLiteral("font-size:13px;color:%1;background:transparent;")
                .arg(warning ? QStringLiteral("#D32F2F") : QStringLiteral("#6B7280")));
}

void styleDangerTextButton(QPushButton* button, const QColor& danger)
{
    // QColor::name() gives #rrggbb without the alpha part, so a translucent colour would be drawn
    // opaque. QColor(211, 47, 47) becomes #d32f2f.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(danger.name()));
}

void styleCalendarGlyph(QLabel* glyph, bool autoSync)
{
    glyph->setStyleSheet(autoSync ? QStringLiteral("color:#4B7BFF;")
                                  : QStringLiteral("color:#6B7280;"));
}

// All three colours are filled in by one arg call, in the order fill, ink, hover. They go through
// name() and so lose any transparency.
void styleTonalButton(QPushButton* button, const QColor& fill, const QColor& ink,
                      const QColor& hover)
{
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                       " padding: 6px 12px; font-size: 13px; font-weight: 600; }"
                       "QPushButton:hover { background: %3; }")
            .arg(fill.name(), ink.name(), hover.name()));
}

// Both variants share radius, padding and weight, so switching between them does not change the
// button's size. The light one also has a grey text colour for its disabled state.
void styleFolderPageButton(QPushButton* button, bool filled)
{
    button->setStyleSheet(
        filled ? QStringLiteral("QPushButton{background:#5E8BFF;color:white;border:none;"
                                "border-radius:18px;padding:14px 18px;font-weight:600;}")
               : QStringLiteral("QPushButton{background:#E3EAFF;color:#1E2742;border:none;"
                                "border-radius:18px;padding:14px 18px;font-weight:600;}"
                                "QPushButton:disabled{color:#9AA3BA;}"));
}

void styleFolderTitle(QLabel* title, const QColor& foreground)
{
    title->setStyleSheet(
        QStringLiteral("font-size:18px;font-weight:600;color:%1;").arg(foreground.name()));
}

// The sheet is fixed at the moment of the call. When the selection moves, the old tab and the new
// one must both be styled again.
void styleFolderKindTab(QPushButton* tab, bool selected)
{
    tab->setStyleSheet(
        selected ? QStringLiteral("QPushButton{background:#5E8BFF;color:white;border:none;"
                                  "border-radius:16px;padding:10px 16px;font-size:13px;}")
                 : QStringLiteral("QPushButton{background:white;color:#1E2742;border:1px solid "
                                  "#DDE3F0;border-radius:16px;padding:10px 16px;"
                                  "font-size:13px;}"));
}

// Two values depend on the flag: the colour fills %1 and the weight %2. The current option gets
// #5E8BFF and 700, the others #1E2742 and 400, the normal weight.
void styleSortOption(QPushButton* option, bool current)
{
    option->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:none;padding:8px;"
                                         "color:%1;font-weight:%2;background:transparent;}"
                                         "QPushButton:hover{background:#EEF2FF;}")
                              .arg(current ? QStringLiteral("#5E8BFF") : QStringLiteral("#1E2742"))
                              .arg(current ? 700 : 400));
}

} // namespace tavora::library
