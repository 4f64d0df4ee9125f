#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "chat_sheet_model.h"

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace tavora {
class Chip;
class IconButton;
class Sheet;
} // namespace tavora

namespace tavora::assistant {

// The assistant chat's view over its model: header with the model and scope menus, the
// conversation (the user's words as plain text, Mirel's as Markdown), starters, the chips
// for trying again and for the manual way, the busy line, attachments and the input row.
class MirelChatSheet : public QWidget {
    Q_OBJECT
public:
    // Takes `model` as its child.
    explicit MirelChatSheet(ChatSheetModel* model, QWidget* parent = nullptr);

    ChatSheetModel& model() const { return *m_model; }
    QPlainTextEdit* input() const { return m_input; }
    QAbstractButton* sendButton() const;
    QAbstractButton* attachButton() const;
    // The bubbles now shown, oldest first.
    QList<QWidget*> bubbles() const;

    // The fraction of the sheet's width a bubble may take.
    static constexpr double kBubbleWidth = 0.78;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildEmptyState();
    QWidget* buildInputRow();
    QWidget* makeBubble(const ChatMessage& message);
    void rebuildMessages();
    void rebuildEmptyState();
    void rebuildAttachments();
    void sync();
    void scrollToBottom();
    void sendInput();
    void fitInputHeight();
    void openModelMenu();
    void openScopeMenu();

    ChatSheetModel* m_model;
    QLabel* m_sparkle = nullptr;
    QToolButton* m_modelButton = nullptr;
    QToolButton* m_scopeButton = nullptr;
    QStackedLayout* m_messagesStack = nullptr;
    QWidget* m_emptyState = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_messages = nullptr;
    Chip* m_tryAgain = nullptr;
    Chip* m_actionChip = nullptr;
    QWidget* m_busyRow = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_attachmentsRow = nullptr;
    IconButton* m_attach = nullptr;
    QPlainTextEdit* m_input = nullptr;
    QToolButton* m_send = nullptr;
    QString m_shownScopeKey;
    std::optional<QStringList> m_shownAttachments;
    QList<QWidget*> m_bubbles;
};

// Opens the chat as a draggable sheet over `anchor`'s window; the sheet owns the view and
// the model.
Sheet* showMirelChat(QWidget* anchor, ChatSheetModel* model);

} // namespace tavora::assistant
