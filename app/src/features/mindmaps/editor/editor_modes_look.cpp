/*
 * Holds the colours and style sheets of the connection dialog and the verify table, applied to
 * widgets that the caller creates and owns. Colours arrive as QRgb and are turned into text for
 * the style sheets by one helper.
 */
#include "editor_modes_look.h"

#include <QColor>
#include <QLabel>
#include <QToolButton>

#include "src/shared/widgets/icon_font.h"

namespace tavora::mindmaps {

namespace {

QString argb(QRgb colour)
{
    // HexArgb keeps the alpha, which the default name() would drop: 0x80112233 becomes
    // "#80112233".
    return QColor::fromRgba(colour).name(QColor::HexArgb);
}

} // namespace

const QStringList& connectionSwatches()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList swatches = {
        QStringLiteral("#F44336"), QStringLiteral("#E91E63"), QStringLiteral("#9C27B0"),
        QStringLiteral("#3F51B5"), QStringLiteral("#2196F3"), QStringLiteral("#03A9F4"),
        QStringLiteral("#009688"), QStringLiteral("#4CAF50"), QStringLiteral("#FFEB3B"),
        QStringLiteral("#FF9800"), QStringLiteral("#795548"), QStringLiteral("#607D8B")};
    return swatches;
}

void styleEditorCaption(QLabel* caption)
{
    caption->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
}

void styleSwatch(QToolButton* swatch, QRgb colour, bool chosen)
{
    // The 14px radius gives a full circle at 28 by 28.
    swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #BDBDBD; "
                                         "border-radius: 14px; }")
                              .arg(argb(colour)));
    swatch->setIcon(chosen ? makeIcon(u"check", Qt::white, 16) : QIcon());
    // QAbstractButton ignores setChecked unless the button is checkable, so the caller must set
    // that first. The icon does not depend on it.
    swatch->setChecked(chosen);
}

void stylePreviewDot(QLabel* dot, QRgb colour)
{
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(argb(colour)));
}

void styleVerifyHeader(QWidget* header)
{
    header->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
}

} // namespace tavora::mindmaps
