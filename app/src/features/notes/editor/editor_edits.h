#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "src/features/notes/model/document_model.h"

// Small edits of blocks and their text that several parts of the editor make.
namespace tavora::notes::edits {

std::unique_ptr<TextContent> textContent(const QString& id, const QString& text = {},
                                         std::optional<double> fontSize = std::nullopt);
BlockNode textBlock(const QString& id, const QString& contentId, const QString& text = {},
                    std::optional<double> fontSize = std::nullopt);
// The text with `length` characters from `start` removed; spans keep their characters.
AttributedText withoutRange(const AttributedText& text, int start, int length);
// After a model edit: listeners (the views among them) hear that the edit ended.
void modelEdited(TextContent& text);
bool isList(const TextContent& text);

} // namespace tavora::notes::edits
