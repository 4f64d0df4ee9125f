/*
 * Declares the widget that carries one import from picking a source to adding the chosen cards to
 * a set. The page owns the import state and hands it out by reference, so a caller can feed the
 * flow directly as well as through the widgets. Picking and pasting are coroutines, because both
 * wait for the user, and the outcome leaves through the callback given at construction.
 */
#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "document_import_state.h"
#include "src/shared/l10n_ext.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tavora {
class CrossFade;
class FileChooser;
} // namespace tavora

namespace tavora::cards {
class ImageLoader;
}

namespace tavora::import {

class CardPreviewTile;
class ImportOptionsView;

// Move-only because of the unique_ptr, so it is handed over with std::move. The three references
// are borrowed: their objects must outlive the page's use of them.
struct DocumentImportServices {
    AiService& ai;
    FlashRepository& repository;
    FileChooser& chooser;
    std::unique_ptr<LectureUploader> uploader;
    cards::ImageLoader* images = nullptr;
    std::shared_ptr<const AppLocalizations> texts = l10n(nullptr); // the window's
};

// The AI import page over one set: pick a source, set the options, wait for the cards,
// choose some and add them. `onClose` gets true after cards were added, false for the close
// button.
class DocumentImportPage : public QWidget {
    Q_OBJECT
public:
    // ";;" separates the groups a Qt file dialog offers. The audio and image endings here are the
    // same as the lists in pickedKindOf, so a change to one side needs the other.
    static constexpr auto kDocumentFilter =
        "Documents (*.docx *.pptx *.pdf *.txt *.md *.html *.htm *.rtf *.csv);;"
        "Audio (*.mp3 *.m4a *.wav *.ogg *.flac *.aac *.webm);;"
        "Images (*.jpg *.jpeg *.png *.webp *.heic)";
    static constexpr auto kScanFilter = "Images & PDFs (*.jpg *.jpeg *.png *.webp *.pdf)";

    DocumentImportPage(DocumentImportServices services, QString setId, QString setName,
                       std::optional<QString> initialText, ImportMode mode,
                       std::function<void(bool added)> onClose, QWidget* parent = nullptr);
    ~DocumentImportPage() override;

    DocumentImportState& state() { return *m_state; }
    QCoro::Task<> pickFile();
    QCoro::Task<> pasteText();

    QPushButton* actionButton() const { return m_action; }
    QLabel* titleLabel() const { return m_title; }
    ImportOptionsView* optionsView() const { return m_options; }
    QList<CardPreviewTile*> tiles() const { return m_tiles; }

private:
    QWidget* makePickView();
    QWidget* makeProgressView();
    QWidget* makePreviewView();
    void refresh();
    void refreshPreview();
    void rebuildTiles();
    void runAction();
    void startGeneration();
    void added(int count);

    DocumentImportServices m_services;
    // Declared after m_services, so it is destroyed first, while the services still exist.
    std::unique_ptr<DocumentImportState> m_state;
    std::function<void(bool)> m_onClose;

    QLabel* m_title = nullptr;
    QPushButton* m_action = nullptr;
    CrossFade* m_body = nullptr;
    QWidget* m_pickView = nullptr;
    QLabel* m_pickStatus = nullptr;
    QPushButton* m_chooseButton = nullptr;
    ImportOptionsView* m_options = nullptr;
    QWidget* m_progressView = nullptr;
    QLabel* m_progressTitle = nullptr;
    QLabel* m_progressLine = nullptr;
    QWidget* m_previewView = nullptr;
    QWidget* m_truncatedBanner = nullptr;
    QLabel* m_selectedCount = nullptr;
    QPushButton* m_selectToggle = nullptr;
    QLabel* m_addFailure = nullptr;
    QVBoxLayout* m_tileList = nullptr;
    QList<CardPreviewTile*> m_tiles;
    // -1 differs from every real count, including the 0 of an empty result.
    int m_shownCards = -1;
    int m_shownImages = -1;
};

} // namespace tavora::import
