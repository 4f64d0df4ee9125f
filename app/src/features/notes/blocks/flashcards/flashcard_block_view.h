#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include "src/features/notes/canvas/flashcard_linking.h"
#include "src/features/notes/canvas/simple_block_views.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tavora::notes::canvas {

// "Link these cards to Tavora": the new set's name and folder.
class LinkSetDialog : public QDialog {
    Q_OBJECT
public:
    LinkSetDialog(FlashRepository& repository, const QString& title, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QComboBox* folderBox() const { return m_folder; }
    QAbstractButton* createButton() const { return m_create; }
    // None for "No folder".
    std::optional<QString> folderId() const;

private:
    QLineEdit* m_name = nullptr;
    QComboBox* m_folder = nullptr;
    QAbstractButton* m_create = nullptr;
};

// A small deck written in the note: its title, "Link to a folder" or "Linked", and one
// question/answer row per card. Linked, every ready card is mirrored into the library's set.
class FlashcardBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    // Without a repository the block cannot be linked.
    FlashcardBlockView(FlashcardContent* content, Inputs inputs, FlashRepository* repository,
                       QWidget* parent = nullptr);

    FlashcardLinking& linking() { return m_linking; }
    QLineEdit* titleField() const { return m_title; }
    QAbstractButton* linkButton() const { return m_linkButton; }
    QLabel* linkedChip() const { return m_linkedChip; }
    QLabel* noticeLabel() const { return m_notice; }
    QAbstractButton* addCardButton() const { return m_addCard; }
    LinkSetDialog* linkDialog() const { return m_dialog; }
    int rowCount() const { return int(m_rows.size()); }
    QLineEdit* questionField(int row) const;
    QLineEdit* answerField(int row) const;

    void setReadOnly(bool readOnly) override;
    void syncFromContent() override;

    // Opens the link dialog; the set is made when it is accepted.
    void startLink();

private:
    struct Row {
        FlashcardDraft draft;
        QWidget* box = nullptr;
        QLineEdit* question = nullptr;
        QLineEdit* answer = nullptr;
    };

    void addRow(const FlashcardDraft& draft);
    void rebuildRows();
    void applyRows();
    void present(const FlashcardLinking::Outcome& outcome);
    void pulled();
    void updateHeader();
    bool rowsMatchContent() const;

    FlashcardContent* m_content;
    FlashRepository* m_repository;
    FlashcardLinking m_linking;
    QLineEdit* m_title = nullptr;
    QAbstractButton* m_linkButton = nullptr;
    QLabel* m_linkedChip = nullptr;
    QLabel* m_notice = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QAbstractButton* m_addCard = nullptr;
    std::vector<Row> m_rows;
    QPointer<LinkSetDialog> m_dialog;
    bool m_syncing = false;
};

} // namespace tavora::notes::canvas
