/*
 * Turns colours and a dark flag into Qt style sheets for the card widgets. The helpers build
 * colour strings, the style functions set the sheets, and diagramPaletteFor picks the colours that
 * a caller can pass on to the diagram functions. setStyleSheet replaces a widget's former sheet,
 * so styling it again swaps the look and adds nothing to it. A sheet with a `#name` selector takes
 * effect only under that object name; one without a selector also reaches the widget's children.
 */
#include "cards_look.h"

#include <QLabel>
#include <QWidget>

namespace tavora::cards {

namespace {

QString diagramRgba(const QColor& c)
{
    // Alpha is written as 0 to 255, not 0 to 1: QColor(255, 255, 255, 97) gives
    // `rgba(255,255,255,97)`, about 38 percent opaque.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QString attachmentInk(bool dark)
{
    return dark ? QStringLiteral("white") : QStringLiteral("#1E2742");
}

} // namespace

void styleAttachmentBox(QWidget* box, bool dark, int radius)
{
    // The selector is built from the object name, so the name must be set before this call. It
    // keeps the frame off the widgets inside the box. The three strings fill %1 to %3 in one step,
    // then the radius fills %4.
    box->setStyleSheet(
        QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:%4px;}")
            .arg(box->objectName(),
                 dark ? QStringLiteral("rgba(255,255,255,13)") : QStringLiteral("#F6F8FF"),
                 dark ? QStringLiteral("rgba(255,255,255,31)") : QStringLiteral("#E3E7F5"))
            .arg(radius));
}

void styleAttachmentName(QLabel* name, bool dark)
{
    // Clears border and background, so that a sheet inherited from a parent does not show on the
    // name.
    name->setStyleSheet(
        QStringLiteral("color:%1;border:none;background:transparent;").arg(attachmentInk(dark)));
}

void styleAttachmentHeader(QLabel* header, bool dark)
{
    header->setStyleSheet(QStringLiteral("color:%1;").arg(attachmentInk(dark)));
}

void styleTextSwatch(QWidget* swatch, std::uint32_t colour, bool pending)
{
    // name() leaves out the alpha: 0xFF4CAF50 becomes `#4caf50`.
    swatch->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;border:%2;border-radius:4px;}")
            .arg(QColor::fromRgba(colour).name(),
                 pending ? QStringLiteral("3px solid black") : QStringLiteral("1px solid grey")));
}

void stylePronunciationTile(QWidget* tile, QLabel* label, bool dark)
{
    tile->setStyleSheet(QStringLiteral("#pronunciationTile{background:%1;border-radius:12px;}")
                            .arg(dark ? QStringLiteral("#1A2040") : QStringLiteral("#F0F4FF")));
    // 179 of 255 is about 70 percent white, 222 of 255 about 87 percent black.
    label->setStyleSheet(dark ? QStringLiteral("color:rgba(255,255,255,179);")
                              : QStringLiteral("color:rgba(0,0,0,222);"));
}

DiagramPalette diagramPaletteFor(bool dark, const QColor& accent)
{
    // The values fill DiagramPalette by position: background, border, header, nodeFill, nodeText,
    // muted, accent. All seven are QColor, so two swapped lines still compile. The accent is the
    // caller's in both designs.
    if (dark)
        return {QColor::fromRgba(0xFF1A2040),
                QColor::fromRgba(0xFF2D3A6B),
                QColor(255, 255, 255, 97),
                QColor::fromRgba(0xFF2D3A6B),
                Qt::white,
                QColor(255, 255, 255, 61),
                accent};
    return {QColor::fromRgba(0xFFF0F4FF),
            QColor::fromRgba(0xFFD0D8F0),
            QColor::fromRgba(0xFF9E9E9E),
            Qt::white,
            QColor(0, 0, 0, 222),
            QColor::fromRgba(0xFFE0E0E0),
            accent};
}

void styleDiagramPanel(QWidget* panel, const DiagramPalette& palette)
{
    panel->setStyleSheet(
        QStringLiteral("#diagramPanel{background:%1;border:1px solid %2;border-radius:16px;}")
            .arg(diagramRgba(palette.background), diagramRgba(palette.border)));
}

void styleDiagramText(QLabel* label, const QColor& color)
{
    label->setStyleSheet(
        QStringLiteral("color:%1;background:transparent;border:none;").arg(diagramRgba(color)));
}

void styleDiagramBox(QWidget* box, const QColor& fill, const QColor& border)
{
    box->setStyleSheet(
        QStringLiteral("#diagramBox{background:%1;border:1px solid %2;border-radius:8px;}")
            .arg(diagramRgba(fill), diagramRgba(border)));
}

void styleDiagramNumber(QLabel* number, const QColor& accent)
{
    // A radius of 11px rounds a label of 22 by 22 px to a full circle.
    number->setStyleSheet(
        QStringLiteral("color:white;background:%1;border-radius:11px;").arg(diagramRgba(accent)));
}

void styleDiagramConnector(QWidget* bar, const QColor& color)
{
    bar->setStyleSheet(QStringLiteral("background:%1;").arg(diagramRgba(color)));
}

void styleDiagramDot(QWidget* dot, const QColor& accent)
{
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;").arg(diagramRgba(accent)));
}

void styleCards(QWidget* widget, CardsStyle style)
{
    // There is no default case, so a compiler that checks switches over enums can report a new
    // CardsStyle value that has no sheet.
    switch (style) {
    case CardsStyle::busyDimmer:
        // Black at 138 of 255, about 54 percent, so what lies behind stays visible.
        widget->setStyleSheet(QStringLiteral("#composerBusy{background:rgba(0,0,0,138);}"));
        return;
    case CardsStyle::busyLabel:
        widget->setStyleSheet(QStringLiteral("color:white;font-size:16px;"));
        return;
    case CardsStyle::draftTile:
        widget->setStyleSheet(
            QStringLiteral("#cardDraftTile{background:white;border:1px solid #E3E7F5;"
                           "border-radius:16px;}"));
        return;
    case CardsStyle::draftDivider:
        widget->setStyleSheet(QStringLiteral("color:#E3E7F5;"));
        return;
    case CardsStyle::toggle:
        // The checked rule is more specific and wins over the plain one: the ink #1E2742 becomes
        // the fill.
        widget->setStyleSheet(QStringLiteral("QPushButton{background:#E3E7F5;color:#1E2742;}"
                                             "QPushButton:checked{background:#1E2742;color:white;"
                                             "}"));
        return;
    case CardsStyle::savedNote:
        widget->setStyleSheet(QStringLiteral("color:#1EB980;font-weight:600;"));
        return;
    case CardsStyle::generating:
        widget->setStyleSheet(QStringLiteral("background:#F0F4FF;border-radius:12px;"));
        return;
    case CardsStyle::diagramBadge:
        widget->setStyleSheet(QStringLiteral("background:#E3E7F5;border-radius:12px;"));
        return;
    case CardsStyle::placeholderCard:
        widget->setStyleSheet(QStringLiteral("#placeholderCard{background:white;border-radius:24px;"
                                             "}"));
        return;
    case CardsStyle::placeholderText:
        widget->setStyleSheet(QStringLiteral("color:#6B75A1;"));
        return;
    case CardsStyle::tableHelp:
        widget->setStyleSheet(QStringLiteral("color:#757575;font-size:11px;"));
        return;
    case CardsStyle::transparent:
        widget->setStyleSheet(QStringLiteral("background:transparent;"));
        return;
    }
}

} // namespace tavora::cards
