/*
 * Takes one source to generated cards and hands the chosen ones to a set, as coroutines on a
 * QObject that may be destroyed while they wait. Taking a source fills the optional members that
 * fit its kind, and generate() decides by which of them are set what has to run. Pictures and
 * recordings are first turned into m_sourceText, then cards are requested, then pictures for them,
 * and m_step tells the listener where the run stands. After a wait, the object guard has to be
 * tested before a member is touched. m_running keeps a second run, a new file or a paste from
 * changing the source under a run.
 */
#include "document_import_state.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "document_import_rules.h"
#include "lecture_uploader.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/services/ai_service.h"

namespace tavora::import {

namespace {

const QString kImageFailed = QStringLiteral("Image analysis failed. Try a clearer image.");
const QString kUploadFailed = QStringLiteral("Upload failed. Check your connection and try again.");
const QString kTranscriptionFailed =
    QStringLiteral("Transcription failed or timed out. Try a shorter recording.");
const QString kGenerationFailed =
    QStringLiteral("Generation failed. Check your connection and try again.");
const QString kOcrFailed = QStringLiteral("Could not extract text from image.");
const QString kSetGone = QStringLiteral("This set no longer exists, so no cards were added.");

QString base64Of(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Malformed sequences become replacement characters: a picked file always gives text.
QString lenientUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// Reads the whole file into memory. Only a file that cannot be opened gives nullopt; an empty file
// gives an empty array, which callers accept as content.
std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(LogKind::Failure, QStringLiteral("document import: cannot read the picked file"));
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

// Text given at construction skips the pick step and goes straight to the options. No signal is
// emitted, since nobody can be connected yet.
DocumentImportState::DocumentImportState(AiService& ai, FlashRepository& repository,
                                         LectureUploader& uploader, QString setId, QString setName,
                                         std::optional<QString> initialText, ImportMode mode,
                                         QObject* parent)
    : QObject(parent), m_ai(ai), m_repository(repository), m_uploader(uploader),
      m_setId(std::move(setId)), m_setName(std::move(setName)), m_mode(mode)
{
    if (initialText) {
        m_sourceName = QStringLiteral("OCR result");
        m_sourceText = std::move(initialText);
        m_step = ImportStep::options;
    }
}

// Keeps m_tier current for the preferences field only. generate() reads the tier again for its
// requests, so a run does not depend on this having finished.
QCoro::Task<> DocumentImportState::loadTier()
{
    const ObjectGuard alive(this);
    auto reading = m_ai.getTier();
    QString tier = co_await std::move(reading);
    if (!alive)
        co_return;
    m_tier = std::move(tier);
    emit changed();
}

// While the options show, the title is the source's name. The switch has no default, so a compiler
// can warn about a step added without a title; the final return covers values outside the enum.
QString DocumentImportState::title() const
{
    switch (m_step) {
    case ImportStep::pick:
        return QStringLiteral("Import");
    case ImportStep::options:
        return m_sourceName.value_or(QStringLiteral("Options"));
    case ImportStep::understanding:
        return QStringLiteral("Analysing image…");
    case ImportStep::uploading:
        return QStringLiteral("Uploading audio…");
    case ImportStep::transcribing:
        return QStringLiteral("Transcribing…");
    case ImportStep::generating:
        return QStringLiteral("Generating cards…");
    case ImportStep::generatingImages:
        return QStringLiteral("Generating images…");
    case ImportStep::preview:
        return QString::number(m_cards.size()) + QStringLiteral(" cards generated");
    }
    return {};
}

void DocumentImportState::setStep(ImportStep step)
{
    m_step = step;
    emit changed();
}

// The message is stored before the step changes because setStep() emits changed(), and a listener
// must find both in place. Going back to the options keeps the source, so the user can start again
// without picking it anew.
void DocumentImportState::fail(const QString& message)
{
    m_error = message;
    setStep(ImportStep::options);
}

// Rounds to the nearest whole number, halves away from zero, and then clamps: 47.6 gives 48, 3
// gives 10 and 75 gives 60.
void DocumentImportState::setCardCount(double value)
{
    m_options.cardCount =
        std::clamp(int(std::lround(value)), ImportOptions::kMinCards, ImportOptions::kMaxCards);
    emit changed();
}

// Clears what the former source left behind, because generate() goes by which members are set:
// leftover image bytes would be analysed in place of a new document. Raising the generation makes
// a reading still under way drop its result. Nothing is emitted here, so callers follow up with
// setStep().
void DocumentImportState::resetSource(const QString& name)
{
    m_sourceName = name;
    m_rawBytes.reset();
    m_documentBase64.reset();
    m_sourceText.reset();
    m_audioBytes.reset();
    m_audioExtension.reset();
    m_imageBytes.reset();
    m_imageMimeType.reset();
    m_error.reset();
    m_documentText.reset();
    m_documentTextFailed = false;
    m_readingDocument = false;
    ++m_documentGeneration;
}

// The path is taken by value because the coroutine can outlive the caller's string. No guard is
// needed, as no member is touched after the wait.
QCoro::Task<> DocumentImportState::loadFile(QString path)
{
    std::optional<QByteArray> bytes = readAll(path);
    if (!bytes)
        co_return;
    auto taking = takeFile(QFileInfo(path).fileName(), std::move(*bytes));
    co_await std::move(taking);
}

// Ignored during a run, which still reads the source members between its waits. The options step
// is shown before the text extraction starts, so the user need not wait for the backend.
QCoro::Task<> DocumentImportState::takeFile(QString fileName, QByteArray bytes)
{
    if (m_running)
        co_return;
    resetSource(fileName);
    const QString extension = fileExtension(fileName);
    // The extension alone decides, never the content. Audio and pictures leave m_sourceText empty
    // here; generate() fills it from the transcript or the image analysis.
    switch (pickedKindOf(extension)) {
    case PickedKind::audio:
        m_audioBytes = bytes;
        m_audioExtension = extension;
        break;
    case PickedKind::image:
        m_imageBytes = bytes;
        m_imageMimeType = imageMimeType(extension);
        break;
    case PickedKind::office:
        m_documentBase64 = base64Of(bytes);
        break;
    case PickedKind::text:
        // A PDF's text is replaced by its Base64 when the run starts.
        m_sourceText = lenientUtf8(bytes);
        break;
    }
    m_rawBytes = std::move(bytes);
    setStep(ImportStep::options);
    auto reading = readDocumentText();
    co_await std::move(reading);
}

QCoro::Task<> DocumentImportState::readDocumentText()
{
    if (!m_sourceName || !m_rawBytes)
        co_return;
    const std::optional<QString> kind = extractableKind(*m_sourceName);
    if (!kind)
        co_return;
    const ObjectGuard alive(this);
    // Remembers which pick this reading belongs to. If file A is picked at generation 1 and file B
    // at 2 before A's reply arrives, that reply finds 1 against 2 and is dropped. The busy flag is
    // then left alone too, because it belongs to B by now.
    const int generation = m_documentGeneration;
    m_readingDocument = true;
    emit changed();
    auto extracting = m_ai.extractText(base64Of(*m_rawBytes), *kind);
    std::optional<QString> text = co_await std::move(extracting);
    if (!alive || generation != m_documentGeneration)
        co_return;
    m_readingDocument = false;
    // Only a missing reply counts as a failure; an empty string is a document that was read and
    // holds no text.
    m_documentTextFailed = !text;
    m_documentText = std::move(text);
    emit changed();
}

// The current source is replaced only once text has been recognized, so a failed scan leaves it as
// it was. The tier is read first because the request carries it.
QCoro::Task<> DocumentImportState::recognizeFile(QString path)
{
    if (m_recognizing || m_running)
        co_return;
    const ObjectGuard alive(this);
    m_recognizing = true;
    m_pickError.reset();
    emit changed();
    std::optional<QString> text;
    if (const std::optional<QByteArray> bytes = readAll(path)) {
        auto reading = m_ai.getTier();
        const QString tier = co_await std::move(reading);
        if (!alive)
            co_return;
        auto recognizing =
            m_ai.understandImage(base64Of(*bytes), ocrMimeType(path), QStringLiteral("ocr"), tier);
        text = co_await std::move(recognizing);
        if (!alive)
            co_return;
        if (!text || text->isEmpty())
            m_pickError = kOcrFailed;
    }
    // Cleared before either branch emits changed(), so a listener never sees the finished scan as
    // still busy.
    m_recognizing = false;
    if (text && !text->isEmpty()) {
        resetSource(QStringLiteral("OCR result"));
        m_sourceText = std::move(text);
        setStep(ImportStep::options);
        co_return;
    }
    emit changed();
}

bool DocumentImportState::takePastedText(const QString& text)
{
    // Trimming serves only the test for blank text; the text itself is stored with its outer
    // whitespace.
    if (text.trimmed().isEmpty() || m_running)
        return false;
    m_sourceName = QStringLiteral("Pasted text");
    m_sourceText = text;
    m_documentBase64.reset();
    setStep(ImportStep::options);
    return true;
}

// Runs the steps strictly in order, each feeding the next through m_sourceText or
// m_documentBase64. While the object lives, m_running is cleared on each way out: by stop on a
// failure and before the preview on success.
QCoro::Task<> DocumentImportState::generate()
{
    // Busy before the first wait: a second press must not start a second run or upload.
    if (m_running)
        co_return;
    m_running = true;
    const ObjectGuard alive(this);
    m_error.reset();
    m_addFailure.reset();
    // The keys are card positions, so addresses from an earlier run would end up on unrelated new
    // cards.
    m_imageUrls.clear();
    emit changed();

    auto readingTier = m_ai.getTier();
    const QString tier = co_await std::move(readingTier);
    if (!alive)
        co_return;

    // m_running is cleared first because fail() emits changed(), and the listener must be able to
    // offer a new start. The lambda captures this, so it may be called only after the guard has
    // been tested.
    const auto stop = [this](const QString& message) {
        m_running = false;
        fail(message);
    };

    if (m_imageBytes) {
        setStep(ImportStep::understanding);
        auto understanding = m_ai.understandImage(
            base64Of(*m_imageBytes), m_imageMimeType.value_or(QStringLiteral("image/jpeg")),
            QStringLiteral("understand"), tier);
        std::optional<QString> content = co_await std::move(understanding);
        if (!alive)
            co_return;
        if (!content || content->isEmpty()) {
            stop(kImageFailed);
            co_return;
        }
        m_sourceText = std::move(content);
    }

    // The transcription works from an address, not from bytes, so the recording has to be uploaded
    // first. An empty transcript counts as a failure, just like a missing one.
    if (m_audioBytes) {
        setStep(ImportStep::uploading);
        auto uploading =
            m_uploader.upload(*m_audioBytes, m_audioExtension.value_or(QStringLiteral("mp3")));
        const std::optional<QString> url = co_await std::move(uploading);
        if (!alive)
            co_return;
        if (!url) {
            stop(kUploadFailed);
            co_return;
        }
        setStep(ImportStep::transcribing);
        auto transcribing = transcribeAudio(*url);
        std::optional<QString> transcript = co_await std::move(transcribing);
        if (!alive)
            co_return;
        if (!transcript || transcript->isEmpty()) {
            stop(kTranscriptionFailed);
            co_return;
        }
        m_sourceText = std::move(transcript);
    }

    const QString name = m_sourceName.value_or(QString());
    const bool isPdf = isPdfName(name);
    const bool isPptx = isPptxName(name);
    // PDF and PPTX travel as the raw bytes in Base64. For a PDF this also drops the text that
    // takeFile() decoded from binary data. A DOCX needs nothing here, as its Base64 was made when
    // it was picked.
    if ((isPdf || isPptx) && m_rawBytes) {
        m_documentBase64 = base64Of(*m_rawBytes);
        m_sourceText.reset();
    }
    if (isHtmlName(name) && m_sourceText)
        m_sourceText = cleanHtml(*m_sourceText);

    setStep(ImportStep::generating);
    GenerateCardsOptions options;
    // Carries whichever document there is, not just a DOCX; isPptx and isPdf below tell the kinds
    // apart.
    options.docxBase64 = m_documentBase64;
    options.difficulty = m_options.difficulty;
    const QString subject = m_options.subject.trimmed();
    // A blank subject falls back to the set's name, so a set called "Biology" sends "Biology".
    options.subjectContext = subject.isEmpty() ? m_setName : subject;
    options.tier = tier;
    options.imageMode = m_options.imageMode;
    options.audioMode = m_options.audioMode;
    const QString preferences = m_options.preferences.trimmed();
    if (!preferences.isEmpty())
        options.preferencesText = preferences;
    options.addMnemonics = m_options.mnemonics;
    options.isPptx = isPptx;
    options.isPdf = isPdf;
    auto generating = m_ai.generateCards(m_options.cardCount, m_sourceText, std::move(options));
    std::optional<GenerateCardsResult> result = co_await std::move(generating);
    if (!alive)
        co_return;
    if (!result || result->cards.isEmpty()) {
        // A request that failed says why (AI switched off, no model on the server); only a
        // reply without cards gets the general text.
        stop(result ? kGenerationFailed : m_ai.lastError().value_or(kGenerationFailed));
        co_return;
    }
    m_cards = std::move(result->cards);
    m_truncated = result->truncated;
    // The old selection holds positions in the replaced card list, so it is rebuilt with all new
    // cards chosen in order.
    m_selection.clear();
    for (int index = 0; index < m_cards.size(); ++index)
        m_selection.append(index);

    QList<int> withPictures;
    for (int index = 0; index < m_cards.size(); ++index) {
        if (m_cards.at(index).imagePrompt)
            withPictures.append(index);
    }
    // Compares the tier read at the start of this run, not m_tier, which may be older. On the
    // standard tier the prompts stay unused.
    if (!withPictures.isEmpty() && tier != QLatin1String(kStandardTier)) {
        setStep(ImportStep::generatingImages);
        auto drawing = generateImages(std::move(withPictures), tier);
        co_await std::move(drawing);
        if (!alive)
            co_return;
    }
    m_running = false;
    setStep(ImportStep::preview);
}

// Returns nullopt when the service gave nothing. An empty transcript is passed on and logged as 0
// chars; generate() rejects it. The guard here covers only the log line, so the caller has to test
// its own.
QCoro::Task<std::optional<QString>> DocumentImportState::transcribeAudio(QString url)
{
    const bool highAccuracy = m_options.highAccuracy;
    logLine(LogKind::Info, QStringLiteral("[TRANSCRIBE] start highAccuracy=") +
                               (highAccuracy ? QStringLiteral("true") : QStringLiteral("false")) +
                               QStringLiteral(" url=") + url);
    const ObjectGuard alive(this);
    auto transcribing = m_ai.transcribeAudio(url, highAccuracy);
    std::optional<QString> transcript = co_await std::move(transcribing);
    if (alive)
        logLine(LogKind::Info,
                QStringLiteral("[TRANSCRIBE] result: ") +
                    (transcript ? QString::number(transcript->size()) + QStringLiteral(" chars")
                                : QStringLiteral("NULL (failed/empty)")));
    co_return transcript;
}

// Every index must name a card that has an image prompt, since the prompt is dereferenced
// unchecked. A QCoro task starts when it is created, so the second loop merely waits for the
// requests. It touches only the local list, which is why it needs no guard.
QCoro::Task<> DocumentImportState::generateImages(QList<int> indices, QString tier)
{
    // All requests go out at once; each stores its picture as it arrives.
    std::vector<QCoro::Task<>> requests;
    for (const int index : indices)
        requests.push_back(generateImageFor(index, *m_cards.at(index).imagePrompt, tier));
    for (QCoro::Task<>& request : requests)
        co_await std::move(request);
}

// A failed picture is skipped without an error: the card stays without one and the run goes on.
QCoro::Task<> DocumentImportState::generateImageFor(int index, QString prompt, QString tier)
{
    const ObjectGuard alive(this);
    auto drawing = m_ai.generateImage(std::move(prompt), std::move(tier));
    const std::optional<QString> url = co_await std::move(drawing);
    if (!alive || !url)
        co_return;
    m_imageUrls.insert(index, *url);
    emit changed();
}

// A card chosen again goes to the end, and that order is kept when adding: toggling 0 twice turns
// 0, 1, 2 into 1, 2, 0.
void DocumentImportState::toggle(int index)
{
    if (index < 0 || index >= m_cards.size())
        return;
    if (!m_selection.removeOne(index))
        m_selection.append(index);
    emit changed();
}

// Cards already chosen keep their places and the missing ones follow in card order: with three
// cards, 2 becomes 2, 0, 1.
void DocumentImportState::selectAll()
{
    for (int index = 0; index < m_cards.size(); ++index) {
        if (!m_selection.contains(index))
            m_selection.append(index);
    }
    emit changed();
}

void DocumentImportState::deselectAll()
{
    m_selection.clear();
    emit changed();
}

// Comparing sizes is enough because the selection holds no duplicates and no positions outside the
// list. Without cards the answer is false.
bool DocumentImportState::allSelected() const
{
    return !m_cards.isEmpty() && m_selection.size() == m_cards.size();
}

// An empty selection returns false without a message. A refusal shows its own text, while an
// invalid argument from the repository is logged and shown as a missing set. In both cases cards
// and selection stay as they are, and added() is emitted only after the repository call has
// returned.
bool DocumentImportState::addSelected()
{
    const QList<CardRecord> records = cardRecordsFor(m_cards, m_selection, m_imageUrls);
    if (records.isEmpty())
        return false;
    try {
        m_repository.addCardsToSet(records, m_setId);
    } catch (const PublicContentRefusal& refusal) {
        m_addFailure = refusal.message();
        emit changed();
        return false;
    } catch (const std::invalid_argument& error) {
        logLine(LogKind::Failure,
                QStringLiteral("document import: ") + QString::fromUtf8(error.what()));
        m_addFailure = kSetGone;
        emit changed();
        return false;
    }
    emit added(int(records.size()));
    return true;
}

} // namespace tavora::import
