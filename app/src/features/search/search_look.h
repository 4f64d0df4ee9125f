#pragma once

class QWidget;
class QPainter;
class QRectF;
class QColor;
class QString;

// The published item preview's cards and notice; colours follow the window's theme.
namespace tavora::search {

// A white rounded card: the publication header and the note tiles.
void stylePreviewCard(QWidget* card);
// The tinted tile behind the header's kind icon.
void stylePreviewIconTile(QWidget* tile);
// The read-only notice under the preview.
void stylePreviewNotice(QWidget* notice);
// The app bar under the window's top edge.
void stylePreviewAppBar(QWidget* bar);
// A small rounded count chip of the header.
void stylePreviewCountChip(QWidget* chip);


// ---- The Search tab

// The accent every result tile carries.
QColor searchAccentColour();
QColor searchLabelColour();
QColor searchTitleColour();
QColor searchSubtitleColour();
// The result tile's surface: glass, or flat white with 3-pixel corners in the minimal looks
// ("mirel_minimal", "mirel_monochrome"); `pressed` darkens it a little.
void paintSearchTileSurface(QPainter& painter, const QRectF& rect, const QString& backdropId,
                            bool hovered);
// The white rounded badge behind a tile's glyph, tinted with the accent.
void paintSearchGlyphBadge(QPainter& painter, const QRectF& rect);
// A chip of a tile: its text on a pill tinted with the accent.
void paintSearchMetaChip(QPainter& painter, const QRectF& rect);
// A glyph's colour by the item's kind: notes light blue, mind maps indigo, else the accent.
QColor searchGlyphColour(const QString& contentType);
// The segment bar's pills; the selected one is highlighted.
void styleSearchSegmentPill(QWidget* pill, const QString& backdropId);
// The search field's bar.
void styleSearchFieldBar(QWidget* bar, const QString& backdropId);
// The panel of "No public content found" and of a failed search.
void styleSearchEmptyPanel(QWidget* panel);

} // namespace tavora::search
