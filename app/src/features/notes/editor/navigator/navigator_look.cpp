/*
 * Sets the colours and style sheets of the navigator, the documents gallery and the tab bar.
 * Colours that depend on the theme come from navigatorPrimary() and are written into the sheet's
 * text through cssRgba(), so a widget keeps the old colour after a theme change until its style
 * function runs again. Many sheets select by object name and have no effect on a widget that lacks
 * that name. Setting a sheet replaces the previous one, so calling a function again with another
 * flag switches the look.
 */
#include "navigator_look.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QScrollArea>
#include <QWidget>

#include "src/features/notes/notes_look.h"
#include "src/shared/widgets/theme.h"

namespace tavora::notes {

namespace {

// Alpha is written as a whole number from 0 to 255, which Qt style sheets accept, so an opaque
// colour ends in 255.
QString cssRgba(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QColor outlineTintColor(OutlineTint tint)
{
    // No default case, so a compiler that checks switches over enums can point out an enumerator
    // added without a colour.
    switch (tint) {
    case OutlineTint::deepPurple:
        return QColor(0x5E, 0x35, 0xB1);
    case OutlineTint::purple:
        return QColor(0x8E, 0x24, 0xAA);
    case OutlineTint::blue:
        return QColor(0x1E, 0x88, 0xE5);
    case OutlineTint::teal:
        return QColor(0x00, 0x89, 0x7B);
    case OutlineTint::brown:
        return QColor(0x6D, 0x4C, 0x41);
    case OutlineTint::green:
        return QColor(0x43, 0xA0, 0x47);
    case OutlineTint::pink:
        return QColor(0xD8, 0x1B, 0x60);
    case OutlineTint::indigo:
        return QColor(0x39, 0x49, 0xAB);
    case OutlineTint::orange:
        return QColor(0xFB, 0x8C, 0x00);
    case OutlineTint::grey:
        return QColor(0x75, 0x75, 0x75);
    case OutlineTint::blueGrey:
        return QColor(0x54, 0x6E, 0x7A);
    }
    // Reached when no case matches; the result is the same grey as OutlineTint::grey.
    return QColor(0x75, 0x75, 0x75);
}

QColor navigatorMutedColor()
{
    return QColor(0x75, 0x75, 0x75);
}

QColor navigatorPrimary(const QWidget* widget)
{
    return Theme::of(widget).palette.primary;
}

void styleNavigatorPanel(QWidget* panel)
{
    // A QWidget subclass does not paint its style sheet's background without this attribute.
    panel->setAttribute(Qt::WA_StyledBackground);
    // The object name is read here and fixed into the selector, so it must be set before this
    // call. Selecting by name also keeps the border off the child widgets.
    panel->setStyleSheet(
        QStringLiteral("#%1 { background: white; border-right: 1px solid #E0E0E0; }")
            .arg(panel->objectName()));
}

void styleNavigatorPageRow(QFrame* row, bool current)
{
    const QColor primary = navigatorPrimary(row);
    // The row that is not current keeps a transparent 1px border, so its contents do not shift
    // when it becomes current.
    row->setStyleSheet(current
                           ? QStringLiteral("QFrame#pageRow { background: %1; border: 1px solid %2;"
                                            " border-radius: 8px; }")
                                 .arg(cssRgba(withAlpha(primary, 0.12)), cssRgba(primary))
                           : QStringLiteral("QFrame#pageRow { background: transparent; border: "
                                            "1px solid transparent; border-radius: 8px; }"));
}

void styleNavigatorDocumentRow(QFrame* row, bool current)
{
    const QColor primary = navigatorPrimary(row);
    // Neither state has a border, so only the fill and the corners change; the tint is fainter
    // than that of a page row.
    row->setStyleSheet(
        current ? QStringLiteral("QFrame#documentRow { background: %1; border-radius: 6px; }")
                      .arg(cssRgba(withAlpha(primary, 0.08)))
                : QStringLiteral("QFrame#documentRow { background: transparent; }"));
}

void styleNavigatorCaption(QLabel* label)
{
    // Changing a copy of the label's font keeps its family and other settings.
    QFont f = label->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    setLabelColor(label, navigatorMutedColor());
}

void setLabelColor(QLabel* label, const QColor& color)
{
    // rgba() packs the alpha along with the three colour channels.
    styleLabelInk(label, color.rgba());
}

void styleNavigatorDivider(QFrame* line)
{
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
}

void styleSeeThroughScroll(QScrollArea* scroll)
{
    // Nothing filled rather than sheets: two of them per scroll area were parsed and polished
    // under every note opened.
    scroll->setAutoFillBackground(false);
    // The viewport is a widget of its own between the scroll area and its contents, with its own
    // fill to turn off.
    scroll->viewport()->setAutoFillBackground(false);
    // Without a widget set there is nothing to change here, so a widget set later would keep its
    // fill.
    if (QWidget* inside = scroll->widget())
        inside->setAutoFillBackground(false); // the scroll area turned it on
}

void styleGalleryGround(QWidget* gallery)
{
    gallery->setAttribute(Qt::WA_StyledBackground);
    gallery->setStyleSheet(QStringLiteral("#documentGallery { background: #F5F6F8; }"));
}

void styleGalleryHeaderMark(QLabel* mark)
{
    mark->setStyleSheet(QStringLiteral("background: #EFE4DA; color: #795548; border-radius: 8px;"));
}

void styleGalleryCard(QFrame* card, bool current)
{
    const QColor primary = navigatorPrimary(card);
    // The border grows from 1px to 1.6px for the current card, and its colour changes from grey to
    // the primary one.
    card->setStyleSheet(
        QStringLiteral("QFrame#galleryCard { background: white; border-radius: 12px;"
                       " border: %1 solid %2; }")
            .arg(current ? QStringLiteral("1.6px") : QStringLiteral("1px"),
                 current ? cssRgba(primary) : QStringLiteral("#E0E0E0")));
    // A widget holds one graphics effect and deletes the old one when given another, so styling a
    // card again does not stack shadows.
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 28));
    card->setGraphicsEffect(shadow);
}

void styleDottedFrame(QFrame* frame)
{
    frame->setStyleSheet(QStringLiteral("QFrame#dottedFrame { background: white; border: 1.4px "
                                        "solid #BDBDBD; border-radius: 12px; }"));
}

void styleGalleryPreviewBox(QFrame* box)
{
    // The QLabel rule reaches the labels inside the box, not the box itself.
    box->setStyleSheet(QStringLiteral("QFrame#galleryPreview { background: #FAFAFB; border: 1px "
                                      "solid #EEEEEE; border-radius: 8px; }"
                                      " QLabel { color: #757575; }"));
}

void styleGalleryFilledButton(QWidget* button)
{
    // The rule matches QPushButton and its subclasses; another kind of widget passed in would keep
    // its look.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 8px; padding: 8px 14px; font-weight: 600; }")
            .arg(cssRgba(navigatorPrimary(button))));
}

void styleGalleryOutlinedButton(QWidget* button)
{
    // One arg() call fills both uses of %1, so the text and the border share the primary colour.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                       " border-radius: 8px; padding: 8px 14px; }")
            .arg(cssRgba(navigatorPrimary(button))));
}

void styleTabBar(QWidget* bar)
{
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral(
        "#documentTabBar { background: #F6F7F9; border-bottom: 1px solid #E0E0E0; }"));
}

void styleDocumentTab(QFrame* tab, bool selected)
{
    const QColor primary = navigatorPrimary(tab);
    // Both states have a 1px border and the same corner radius, so selecting a tab does not change
    // its size.
    tab->setStyleSheet(
        selected ? QStringLiteral("QFrame#documentTab { background: white; border: 1px solid %1;"
                                  " border-radius: 8px; }")
                       .arg(cssRgba(withAlpha(primary, 0.5)))
                 : QStringLiteral("QFrame#documentTab { background: transparent; border: 1px "
                                  "solid #E0E0E0; border-radius: 8px; }"));
}

} // namespace tavora::notes
