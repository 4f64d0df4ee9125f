#pragma once

#include <QString>

namespace tavora::quiz {

// The text a quiz screen shows for the exception being handled: "Exception: " and the message
// of the quiz's own failures and the backend's refusals; call inside a catch.
QString quizErrorText();

} // namespace tavora::quiz
