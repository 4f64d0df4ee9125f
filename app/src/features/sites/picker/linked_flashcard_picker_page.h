#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "linked_flashcard_picker.h"
#include "linked_flashcard_selection.h"
#include "src/core/async.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tavora {
class FlashRepository;
class IconButton;
class PageStack;
} // namespace tavora

namespace tavora::sites {

// The full page on which the user links one own set, or chosen cards of it, into a site.
// Reads the library and changes nothing in it; redraws on each library change.
class LinkedFlashcardPickerPage : public QWidget {
    Q_OBJECT
public:
    explicit LinkedFlashcardPickerPage(FlashRepository& repository, QWidget* parent = nullptr);
    ~LinkedFlashcardPickerPage() override;

    // Resolves once: with a selection, or none when the user leaves from the top level.
    QCoro::Task<std::optional<LinkedFlashcardSelection>> result() const;
    bool isLoading() const { return m_loading; }

    const LinkedFlashcardPicker& picker() const { return m_picker; }
    QLineEdit* searchField() const { return m_search; }
    QListWidget* cardList() const { return m_cards; }
    QPushButton* selectCardsButton() const { return m_selectCards; }
    IconButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_title; }
    // Opens a set or folder as a tap on its card would (for tests and keyboard use).
    void openSet(const QString& setId);
    void openFolder(const QString& folderId);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> load();
    void redraw();
    void rebuildUpperLevel(const PickerLibrary& library);
    void rebuildCards();
    void updateSelectButton();
    void goBack();
    void finish(std::optional<LinkedFlashcardSelection> selection);
    QWidget* makeSetCard(const std::shared_ptr<FlashSet>& set);
    QWidget* makeFolderCard(const std::shared_ptr<FlashFolder>& folder);
    QWidget* makeEmptyMessage(const QString& text);

    FlashRepository& m_repository;
    LinkedFlashcardPicker m_picker;
    Completer<std::optional<LinkedFlashcardSelection>> m_result;
    bool m_loading = true;
    bool m_fillingCards = false;

    IconButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QStackedWidget* m_body = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_levels = nullptr;
    QWidget* m_upper = nullptr;
    QVBoxLayout* m_upperLayout = nullptr;
    QWidget* m_cardLevel = nullptr;
    QListWidget* m_cards = nullptr;
    QPushButton* m_selectCards = nullptr;
};

// Pushes the picker on `navigator`, waits for the user and pops it again. None when the user
// left without choosing or the page went away.
QCoro::Task<std::optional<LinkedFlashcardSelection>>
pickLinkedFlashcards(PageStack& navigator, FlashRepository& repository);

} // namespace tavora::sites
