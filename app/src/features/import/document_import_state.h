#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/services/ai_results.h"

namespace tavora {
class AiService;
class FlashRepository;
} // namespace tavora

namespace tavora::import {

class LectureUploader;

enum class ImportStep {
    pick,
    options,
    understanding,
    uploading,
    transcribing,
    generating,
    generatingImages,
    preview,
};

// Documents: every source. Images: the scan entry, whose file is read by text recognition
// first and then imported as its text.
enum class ImportMode { documents, images };

struct ImportOptions {
    static constexpr int kMinCards = 10;
    static constexpr int kMaxCards = 60;

    int cardCount = 25;
    QString difficulty = QStringLiteral("exam"); // "introductory", "exam", "scholar"
    // Kept for the user only: the generation request has no field for them.
    bool exactRecall = true;
    bool includeMcq = false;
    QString imageMode = QStringLiteral("auto"); // "none", "auto", "all"
    QString audioMode = QStringLiteral("none"); // "none", "auto", "all"
    bool mnemonics = false;
    bool highAccuracy = false;
    QString subject;     // "What are these notes about?"
    QString preferences; // free text for the AI
};

// The AI document import of one set, without its widgets: the source, the options, the run
// from source to generated cards, the selection and the adding. Work still running when the
// state is destroyed stops at its next step without touching anything.
class DocumentImportState : public QObject {
    Q_OBJECT
public:
    static constexpr auto kStandardTier = "standard";

    DocumentImportState(AiService& ai, FlashRepository& repository, LectureUploader& uploader,
                        QString setId, QString setName, std::optional<QString> initialText,
                        ImportMode mode = ImportMode::documents, QObject* parent = nullptr);

    // Reads the stored tier, which decides whether the preferences field shows.
    QCoro::Task<> loadTier();

    // Takes a picked file as the source; a document whose text the backend can read is read
    // at once for the options step.
    QCoro::Task<> takeFile(QString fileName, QByteArray bytes);
    // Reads a file from disk and takes it; an unreadable file changes nothing.
    QCoro::Task<> loadFile(QString path);
    // The scan entry: reads the image's text, which becomes the source "OCR result".
    QCoro::Task<> recognizeFile(QString path);
    // False (and nothing changed) for blank text.
    bool takePastedText(const QString& text);

    // The whole run from source to preview. A second start while one runs does nothing.
    QCoro::Task<> generate();

    void toggle(int index);
    void selectAll();
    void deselectAll();
    bool allSelected() const;
    // Hands the chosen cards to the set; false, with addFailure() set, when the set is gone.
    bool addSelected();

    ImportMode mode() const { return m_mode; }
    ImportStep step() const { return m_step; }
    QString title() const;
    bool isRunning() const { return m_running; }
    const std::optional<QString>& sourceName() const { return m_sourceName; }
    const std::optional<QString>& sourceText() const { return m_sourceText; }
    const std::optional<QString>& documentBase64() const { return m_documentBase64; }
    bool hasAudio() const { return m_audioBytes.has_value(); }
    bool hasImage() const { return m_imageBytes.has_value(); }
    const QString& setName() const { return m_setName; }
    const QString& tier() const { return m_tier; }
    bool showsPreferences() const { return m_tier != QLatin1String(kStandardTier); }
    ImportOptions& options() { return m_options; }
    const ImportOptions& options() const { return m_options; }
    void setCardCount(double value);

    // The text the backend read from the picked document, for the user to check.
    bool isReadingDocument() const { return m_readingDocument; }
    const std::optional<QString>& documentText() const { return m_documentText; }
    bool documentTextFailed() const { return m_documentTextFailed; }
    // What the scan entry read from the picture.
    std::optional<QString> recognizedText() const
    {
        return m_mode == ImportMode::images ? m_sourceText : std::nullopt;
    }
    // The scan entry's progress and failure on the pick step.
    bool isRecognizing() const { return m_recognizing; }
    const std::optional<QString>& pickError() const { return m_pickError; }

    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& addFailure() const { return m_addFailure; }
    const QList<GeneratedCard>& cards() const { return m_cards; }
    const QList<int>& selection() const { return m_selection; }
    bool truncated() const { return m_truncated; }
    const QHash<int, QString>& imageUrls() const { return m_imageUrls; }

signals:
    void changed();
    // Cards were added; the page closes.
    void added(int count);

private:
    void setStep(ImportStep step);
    void resetSource(const QString& name);
    void fail(const QString& message);
    QCoro::Task<> readDocumentText();
    QCoro::Task<std::optional<QString>> transcribeAudio(QString url);
    QCoro::Task<> generateImages(QList<int> indices, QString tier);
    QCoro::Task<> generateImageFor(int index, QString prompt, QString tier);

    AiService& m_ai;
    FlashRepository& m_repository;
    LectureUploader& m_uploader;
    QString m_setId;
    QString m_setName;
    ImportMode m_mode;

    ImportStep m_step = ImportStep::pick;
    bool m_running = false;
    std::optional<QString> m_sourceName;
    std::optional<QByteArray> m_rawBytes;
    std::optional<QString> m_documentBase64;
    std::optional<QString> m_sourceText;
    std::optional<QByteArray> m_audioBytes;
    std::optional<QString> m_audioExtension;
    std::optional<QByteArray> m_imageBytes;
    std::optional<QString> m_imageMimeType;
    QString m_tier = QString::fromLatin1(kStandardTier);
    ImportOptions m_options;

    bool m_readingDocument = false;
    int m_documentGeneration = 0; // a newer pick outdates an older reading
    std::optional<QString> m_documentText;
    bool m_documentTextFailed = false;
    bool m_recognizing = false;
    std::optional<QString> m_pickError;

    QList<GeneratedCard> m_cards;
    QList<int> m_selection;
    bool m_truncated = false;
    std::optional<QString> m_error;
    std::optional<QString> m_addFailure;
    QHash<int, QString> m_imageUrls;
};

} // namespace tavora::import
