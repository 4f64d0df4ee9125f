#pragma once

class QWidget;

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

} // namespace tavora::search
