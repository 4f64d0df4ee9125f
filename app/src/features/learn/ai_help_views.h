#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tavora::learn {

class SessionAiHelp;

// The hint panel on the question side of a plain card: saved hints, the hint with its save
// button, the hint and mnemonic buttons and the mnemonic box.
QWidget* buildHintPanel(SessionAiHelp& help, bool scrollLook, bool dark,
                        std::function<void(QString)> onSaveImageDone, QWidget* parent);

// The grade and explanation on the answer side; `typedAnswer` goes with the explanation.
QWidget* buildAiAnswerExtras(SessionAiHelp& help, const QString& typedAnswer, bool dark,
                             QWidget* parent);

} // namespace tavora::learn
