/*
 * Files a captured word or note as a card in the library, translating it first when no answer was
 * given. A capture runs in a fixed order: initialize the repository, settle answer and language,
 * then find or make the root folder, the language folder and the month set, each needing the one
 * before. The root is found by a remembered id, the two lower levels by name. Failures to file
 * surface as exceptions, while a missing translation only leaves a placeholder answer.
 */
#include "capture_inbox_service.h"

#include <stdexcept>

#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"

namespace tavora::import {

CaptureInboxService::CaptureInboxService(FlashRepository& repository, AiService& ai,
                                         Preferences& preferences, Clock& clock)
    : m_repository(repository), m_ai(ai), m_preferences(preferences), m_clock(clock)
{
}

QString CaptureInboxService::nativeLanguage() const
{
    const QString stored =
        m_preferences.getString(QString::fromLatin1(AiService::kNativeLanguageKey))
            .value_or(QString());
    return stored.isEmpty() ? QStringLiteral("EN-US") : stored;
}

QCoro::Task<std::optional<TranslationResult>> CaptureInboxService::translate(QString text)
{
    auto asking = m_ai.translate(std::move(text), nativeLanguage());
    co_return co_await std::move(asking);
}

QCoro::Task<CapturedCard> CaptureInboxService::capture(CaptureRequest request)
{
    const QString front = request.front.trimmed();
    if (front.isEmpty())
        throw std::invalid_argument("nothing to capture");
    // The searches for folders and sets further down read the repository's lists, so it has to be
    // initialized before them.
    auto starting = m_repository.ensureInitialized();
    co_await std::move(starting);

    QString answer = request.back.trimmed();
    QString language = request.detectedLanguage;
    // A back of only spaces counts as empty. A translation's detected language replaces the one in
    // the request; without a translation the request's language stays.
    if (answer.isEmpty()) {
        auto translating = translate(front);
        const auto translated = co_await std::move(translating);
        answer = translated ? translated->text : CaptureInboxRules::noDefinition();
        if (translated)
            language = translated->detectedLanguage;
    }
    // The label is added after translating, so it is not part of the text sent to the AI.
    answer = CaptureInboxRules::answerWithSource(answer, request.sourceLabel);
    const QString folderName = CaptureInboxRules::folderName(language);

    const QString rootId = ensureRootFolder();
    const QString folderId = ensureLanguageFolder(rootId, folderName);
    const auto set = ensureMonthSet(folderId, request.type);
    if (!set)
        throw std::runtime_error("the capture set could not be made");
    m_repository.addCardToSet(set->id, front, answer);
    const auto folder = m_repository.getFolderById(set->folderId.value_or(QString()));
    co_return CapturedCard{set->id, set->name, folder ? folder->name : folderName};
}

QString CaptureInboxService::ensureRootFolder()
{
    const QString key = QString::fromLatin1(kRootFolderKey);
    const QString remembered = m_preferences.getString(key).value_or(QString());
    // The stored id counts only while its folder exists: a deleted root is replaced, a renamed one
    // is still found.
    if (!remembered.isEmpty() && m_repository.getFolderById(remembered))
        return remembered;
    const auto root = m_repository.createFolder({.name = CaptureInboxRules::rootName(),
                                                 .color = CaptureInboxRules::kColor,
                                                 .icon = CaptureInboxRules::rootIcon()});
    if (!root)
        throw std::runtime_error("the capture folder could not be made");
    root->isCaptureInbox = true;
    m_repository.saveAndNotify(LibraryChange::of(LibraryChange::folders, {}, {}, {root->id}));
    if (!m_preferences.setString(key, root->id))
        throw std::runtime_error("the capture folder could not be remembered");
    return root->id;
}

QString CaptureInboxService::ensureLanguageFolder(const QString& rootId, const QString& name)
{
    // A folder of the same name without the inbox flag is not reused, and after a language folder
    // is renamed the next capture makes a new one.
    for (const auto& folder : m_repository.folders())
        if (folder->parentId == rootId && folder->isCaptureInbox && folder->name == name)
            return folder->id;
    const auto folder = m_repository.createFolder({.name = name,
                                                   .color = CaptureInboxRules::kColor,
                                                   .icon = CaptureInboxRules::folderIcon(name)});
    // The move matters beyond the display: the search above compares parentId, so a folder outside
    // the root would not be found next time.
    if (!folder || !m_repository.moveFolder(folder->id, rootId))
        throw std::runtime_error("the language folder could not be made");
    folder->isCaptureInbox = true;
    m_repository.saveAndNotify(LibraryChange::of(LibraryChange::folders, {}, {}, {folder->id}));
    return folder->id;
}

std::shared_ptr<FlashSet> CaptureInboxService::ensureMonthSet(const QString& folderId,
                                                              CaptureSourceType type)
{
    // The clock is read when filing, so a capture begun on March 31 whose translation ends on
    // April 1 goes to the April set.
    const QString name = CaptureInboxRules::monthSetName(type, m_clock.now());
    for (const auto& set : m_repository.sets())
        if (set->folderId == folderId && set->name == name)
            return set;
    return m_repository.createSet(name, {.color = CaptureInboxRules::kColor,
                                         .context = QStringLiteral("Auto-captured ") + name,
                                         .emoji = CaptureInboxRules::monthSetEmoji(type),
                                         .folderId = folderId});
}

} // namespace tavora::import
