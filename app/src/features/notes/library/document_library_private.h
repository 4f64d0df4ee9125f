#pragma once

// Helpers shared by the library's sources; not for other files.

#include <QString>
#include <QStringList>

#include "document_library.h"

namespace tavora::notes {

// What a file job found on the way that the window must hear about.
struct LibraryJobNotes {
    QStringList kept;       // files moved aside because they could not be read
    QStringList rebuiltIds; // entries rebuilt from document files
};

void logLibrary(const QString& text);
// The message of the exception being handled.
QString caughtText();

} // namespace tavora::notes
