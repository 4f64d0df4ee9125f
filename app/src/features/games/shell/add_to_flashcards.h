#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "game_context.h"

class QWidget;

namespace tavora::games {

// Opens the quick-capture sheet with the word; when a card was saved and `context` is still
// there, confirms it for 2 s: Added "front" to <set>. Nothing when the sheet was closed.
QCoro::Task<> showAddToFlashcards(QWidget* context, CaptureOpener capture, QString back,
                                  QString front, QString sourceLabel);

// The confirmation's text.
QString addedToFlashcardsMessage(const QString& front, const QString& setName);

} // namespace tavora::games
