#pragma once

// Documents built in memory for the notes tests and the saved-document corpus.

#include "src/features/notes/model/document_model.h"

namespace tavora::notes::samples {

// One page holding a block of every kind, each with values other than the defaults.
DocumentPageData everyKindPage();

// A text block "<id>" saying `pageId` that links to that page.
BlockNode linkTo(const QString& id, const QString& pageId);
// A page with text blocks "<id>-b0".. and, for each sub-page named, a link block
// "<id>-to-<sub>" after them; the sub-page itself names this page as its parent.
DocumentPageData pageNamed(const QString& id, int blocks, std::optional<QString> parent = {},
                           const QStringList& subPages = {});
// "a" with sub-pages "a1" (with "a11", "a12") and "a2"; "b" at the top level. In document
// order the sub-pages come after "b", as pages added over time are.
DocumentPages family();

// One page "pg": b0 "Hello world" with "lo wo" bold (characters 3..7), b1 a code block, b2
// plain text.
DocumentPages mediaSamplePages();

} // namespace tavora::notes::samples
