#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace tavora {
class FileChooser;
class FlashRepository;
class HomeState;
} // namespace tavora

namespace tavora::import {

// "Import Vovava CSV": makes one new set from a unit folder's CSV file, its media on the
// question side. The set is created only after every line was read, so a failed import
// leaves no half set behind.
class UnitCsvImportPage : public QWidget {
    Q_OBJECT
public:
    UnitCsvImportPage(HomeState& home, FlashRepository& repository, FileChooser& chooser,
                      std::optional<QString> folderId, std::function<void()> onDone,
                      QWidget* parent = nullptr);

    // The steps the buttons run, for the screen and its tests.
    QCoro::Task<> pickFolder();
    void selectFolder(const QString& path);
    void selectCsv(const QString& name);
    QCoro::Task<> runImport();

    QString deckName() const;
    QStringList csvFiles() const { return m_csvFiles; }
    bool importEnabled() const;
    bool isImporting() const { return m_importing; }

private:
    QWidget* makeForm();
    QWidget* makeProgress();
    void refreshForm();
    void setProgress(int processed, int total);
    void showMessage(const QString& text);

    HomeState& m_home;
    FlashRepository& m_repository;
    FileChooser& m_chooser;
    std::function<void()> m_onDone;

    std::optional<QString> m_folder;
    QStringList m_csvFiles;
    std::optional<QString> m_selectedCsv;
    std::optional<QString> m_targetFolderId;
    bool m_importing = false;

    QStackedLayout* m_stack = nullptr;
    QPushButton* m_folderButton = nullptr;
    QLabel* m_noCsv = nullptr;
    QWidget* m_csvSteps = nullptr;
    QComboBox* m_csvChoice = nullptr;
    QLineEdit* m_deckName = nullptr;
    QWidget* m_folderStep = nullptr;
    QComboBox* m_folderChoice = nullptr;
    QPushButton* m_import = nullptr;
    QLabel* m_progressText = nullptr;
    QProgressBar* m_progressBar = nullptr;
};

} // namespace tavora::import
