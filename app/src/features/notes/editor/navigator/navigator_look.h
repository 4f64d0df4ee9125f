#pragma once

#include <QColor>

#include "navigator_model.h"

class QFrame;
class QLabel;
class QScrollArea;
class QWidget;

namespace tavora::notes {

QColor outlineTintColor(OutlineTint tint);
QColor navigatorMutedColor();
QColor navigatorPrimary(const QWidget* widget);

// The navigator column: white with a thin grey right border.
void styleNavigatorPanel(QWidget* panel);
// A page row; the current one tinted with the primary colour, bordered and rounded.
void styleNavigatorPageRow(QFrame* row, bool current);
// A document row; the open document's lightly tinted.
void styleNavigatorDocumentRow(QFrame* row, bool current);
void styleNavigatorCaption(QLabel* label);
void setLabelColor(QLabel* label, const QColor& color);
void styleNavigatorDivider(QFrame* line);
// A scroll area, and the widget it scrolls, that show the ground under them.
void styleSeeThroughScroll(QScrollArea* scroll);

// The documents gallery.
void styleGalleryGround(QWidget* gallery);
void styleGalleryHeaderMark(QLabel* mark);
void styleGalleryCard(QFrame* card, bool current);
// The frame of the new-document and import cards: white, a solid grey border 1.4 wide.
void styleDottedFrame(QFrame* frame);
void styleGalleryPreviewBox(QFrame* box);
void styleGalleryFilledButton(QWidget* button);
void styleGalleryOutlinedButton(QWidget* button);

// The document tab bar.
void styleTabBar(QWidget* bar);
void styleDocumentTab(QFrame* tab, bool selected);

} // namespace tavora::notes
