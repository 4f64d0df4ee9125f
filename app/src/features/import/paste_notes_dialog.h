#pragma once

#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/widgets/dialogs.h"

class QPlainTextEdit;

namespace tavora::import {

// "Paste your notes": a wide multi-line field; "Continue" closes with the text as typed.
class PasteNotesDialog final : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kFieldWidth = 600;
    static constexpr int kMaxLines = 16;

    explicit PasteNotesDialog(QWidget* anchor);
    QPlainTextEdit* field() const { return m_field; }

    // The text, or nothing when cancelled.
    static QCoro::Task<std::optional<QString>> ask(QWidget* anchor);

protected:
    void layoutContent() override;

private:
    QPlainTextEdit* m_field;
};

} // namespace tavora::import
