/*
 * Declares a scrollable form over an import state that it refers to but does not own. Callers
 * reach the widgets themselves through the accessors, call refresh() when the state has changed
 * elsewhere, and learn from a signal that the user wants to generate.
 */
#pragma once

#include <QScrollArea>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace tavora {
class AppLocalizations;
class ChipGroup;
} // namespace tavora

namespace tavora::import {

class DocumentImportState;

// The options step: the source, its notes, the error and every generation option, written
// straight into the state.
class ImportOptionsView : public QScrollArea {
    Q_OBJECT
public:
    ImportOptionsView(DocumentImportState& state, const AppLocalizations& texts,
                      QWidget* parent = nullptr);

    // Shows what the state holds now (source, errors, tier-dependent parts).
    void refresh();

    // These are plain handles to the view's own widgets, so a caller may read or fill them but
    // must not delete them.
    QPlainTextEdit* subjectField() const { return m_subject; }
    QPlainTextEdit* preferencesField() const { return m_preferences; }
    QWidget* preferencesSection() const { return m_preferencesSection; }
    QSlider* countSlider() const { return m_count; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* documentTextLabel() const { return m_documentStatus; }
    QPlainTextEdit* documentTextView() const { return m_documentText; }
    QPushButton* generateButton() const { return m_generate; }

signals:
    // Carries no arguments, so a receiver has to take the chosen options from the state.
    void generateRequested();

private:
    QWidget* makeModeChooser(const QString& heading, QString* value, QLabel** explanation,
                             const QStringList& lines);
    void explainModes();

    // Held by reference, so the state has to outlive this view.
    DocumentImportState& m_state;
    // The widget pointers start out null, so a slot that fires while the form is still being built
    // can meet one that is not set yet.
    QLabel* m_sourceChip = nullptr;
    QWidget* m_audioNotes = nullptr;
    QCheckBox* m_highAccuracy = nullptr;
    QLabel* m_imageNote = nullptr;
    QLabel* m_documentStatus = nullptr;
    QPlainTextEdit* m_documentText = nullptr;
    QLabel* m_error = nullptr;
    QPlainTextEdit* m_subject = nullptr;
    QLabel* m_countValue = nullptr;
    QSlider* m_count = nullptr;
    QLabel* m_imageModeLine = nullptr;
    QLabel* m_audioModeLine = nullptr;
    QWidget* m_preferencesSection = nullptr;
    QPlainTextEdit* m_preferences = nullptr;
    QPushButton* m_generate = nullptr;
};

} // namespace tavora::import
