#pragma once

#include <QString>
#include <QStringList>

// The HTML of an Anki note's field, read for its media references and reduced to plain text.
namespace tavora::import::anki_text {

// File names of the "[sound:...]" references, in order.
QStringList soundNames(const QString& field);
// File names of the <img src> references, in order.
QStringList imageNames(const QString& field);

// Plain text: sound references and tags removed, a few entities decoded once each, trimmed.
// Line breaks written as <br> or <div> stay line breaks.
QString stripHtml(const QString& field);

} // namespace tavora::import::anki_text
