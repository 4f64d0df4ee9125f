#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/core/timestamp.h"
#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/library/document_meta.h"
#include "src/features/notes/model/document_model.h"

// What the navigator, the documents gallery and the tab bar show, worked out without widgets.

namespace tavora::notes {

// One line per block whose kind gives one, in block order, indented under the last heading.
QList<OutlineItem> buildOutline(const DocumentPageData& page);
// Whether buildOutline() would give at least one line; blocks are described only up to the
// first that has one.
bool hasOutlineLines(const DocumentPageData& page);
// The first non-empty text block's text, cut to 20 characters and "..."; else "Empty page".
QString pagePreview(const DocumentPageData& page);

// One row of the navigator's page list, with the outline the row may unfold.
struct PageRowModel {
    int pageIndex = -1;
    QString pageId;
    QString title;
    int depth = 0;   // indent levels, at most kMaxPageDepth
    QString preview; // empty for the current page, which shows none
    bool current = false;
    bool hasOutline = false;
    bool expanded = false;
    QList<OutlineItem> outline; // only while expanded

    bool operator==(const PageRowModel&) const = default;
};
inline constexpr int kMaxPageDepth = 11;

// The page list in tree order (a page's sub-pages under it). `expanded` holds the ids of the
// pages whose outline is open.
QList<PageRowModel> buildPageRows(const DocumentPages& pages, int currentIndex,
                                  const QSet<QString>& expanded);

// How long ago a document changed: "just now", "12 min ago", "today", "yesterday", "Mar 4".
QString galleryDateText(const Timestamp& time, const Timestamp& now);

// The open tabs as documents: each id's library entry, else a stand-alone "Untitled" one.
QList<DocumentMeta> tabDocuments(const QStringList& openIds, const QList<DocumentMeta>& documents,
                                 const Timestamp& now);
// A name from data as one line of a label: at most 200 characters.
QString labelText(const QString& text);
// A tab's label: the name, else "Untitled".
QString tabLabel(const DocumentMeta& document);

// The delete confirmation's text for a document name; the navigator opens the quote with
// U+201D like it closes it, the gallery with U+201C.
QString deleteDocumentMessage(const QString& name, QChar opening);

} // namespace tavora::notes
