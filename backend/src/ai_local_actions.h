#pragma once

#include <QJsonObject>

namespace tavora::backend {

// The actions answered by rules rather than by a model. Each takes the request body and gives
// the reply the App reads; a malformed request throws AiFailure (400).

// {"cards": [{"prompt", "answer", ...}]} to {"duplicates": [{"indexA", "indexB", "similarity",
// "category"}]}: "duplicate" when question and answer say the same, "similar" when the
// questions are close.
QJsonObject findDuplicates(const QJsonObject& request);
// {"stats": {...}} to {"insight": sentence}.
QJsonObject sessionInsights(const QJsonObject& request);
// Wrong options for a card, taken from the answers of the other cards.
QJsonObject generateDistractors(const QJsonObject& request);
// A hint that shows more of the answer at each level.
QJsonObject smartHint(const QJsonObject& request);
// "correct", "partial" or "incorrect", the study rating that goes with it and a short feedback.
QJsonObject gradeAnswer(const QJsonObject& request);

} // namespace tavora::backend
