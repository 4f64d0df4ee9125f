#pragma once

#include <QColor>
#include <QList>

class QLabel;
class QPushButton;
class QWidget;

namespace tavora {

struct Theme;

// The kit's fixed colours: those that do not follow the theme.
namespace kitlook {

// The floating blobs behind the signed-out pages: the colours of each shape, first to last.
struct FloatingBlobColours {
    QList<QColor> firstRibbon;
    QList<QColor> secondRibbon;
    QList<QColor> largeBlob;
    QList<QColor> largestBlob;
    QList<QColor> smallBlob;
};
FloatingBlobColours floatingBlobColours(bool dark);

// The warm glow of the frosted backdrop's default picture.
QColor frostedWarmGlow();
QColor frostedPanelEdge();

// The share badge's chips: a white box over a soft shadow, and the words inside.
QColor shareBadgeShadow();
QColor shareBadgeFill();
QColor shareBadgeInk();
QColor shareBadgePublishedInk();

// The toast's drop shadow.
QColor toastShadow();

// The snack bar's action button.
void styleSnackAction(QPushButton* button, const Theme& theme);

} // namespace kitlook

} // namespace tavora
