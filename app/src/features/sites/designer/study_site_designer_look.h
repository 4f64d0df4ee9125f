#pragma once

// How the designer's own surfaces look: the panel, the preview card and the app-bar buttons.

class QAbstractButton;
class QPainter;
class QRect;
class QRegion;
class QSize;
class QWidget;

namespace tavora::sites {

enum class DesignerButtonKind { tonal, outlined, filled };

// The side panel's background.
void lookDesignerPanel(QWidget* panel);
// A scroll area inside a dialog, showing the dialog's surface; it needs its object name first.
void lookDesignerClearScroll(QWidget* scroll);
// The soft shadow under the preview card, painted by the area behind it.
void paintDesignerCardShadow(QPainter& painter, const QRect& card, int radius);
// The card's outline as a mask, so the preview inside keeps the rounded corners.
QRegion designerRoundedRegion(const QSize& size, int radius);
// The white card around the preview: rounded with a light border.
void lookDesignerPreviewCard(QWidget* card, int radius);
// The area behind the preview card.
void lookDesignerPreviewArea(QWidget* area);
void lookDesignerButton(QAbstractButton* button, DesignerButtonKind kind);
// A flat entry of a sheet or dialog list, its text at the start.
void lookDesignerMenuEntry(QAbstractButton* entry);
// One entry of the interactions list.
void lookDesignerTile(QWidget* tile);

} // namespace tavora::sites
