/*
 * Keeps the state of one previewed set, either a public deck fetched by id or a set shared with
 * the user, and turns it into a set in the library. start() looks for an existing copy and loads
 * public cards, add() saves the text of a new set and then copies its files, and update() asks a
 * service to refresh the copy. originId() ties a copy to its source, so what add() stores must
 * match what findCopy() looks up. The busy flags guard against overlapping runs, and changed()
 * tells the view to read the state again.
 */
#include "set_preview_model.h"

#include <QPointer>

#include "src/core/ids.h"
#include "src/core/log.h"
#include "src/features/search/search_look.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/rest_requests.h"

namespace tavora::search {

namespace {

// A missing mode becomes an empty string, which matches no mode name, and "Share" compares equal
// to "share".
QString lowerMode(const std::optional<QString>& mode)
{
    return mode ? mode->toLower() : QString();
}

// Takes the part after the last slash: "a/b/pic.png" gives "pic.png", a key without a slash comes
// back whole, and one ending in a slash gives an empty name, which copyRows() skips.
QString fileNameOfKey(const QString& key)
{
    return key.section(u'/', -1);
}

} // namespace

// The raw attachment rows are kept beside the two flags: the flags serve the preview, while add()
// later hands the rows to copyRows(), which needs their storage keys.
PreviewCard previewCardFromRow(const Json& row)
{
    PreviewCard card;
    card.prompt = looseString(row, "prompt").value_or(QString());
    card.answer = looseString(row, "answer").value_or(QString());
    if (row.is_object()) {
        if (const auto it = row.find("card_attachments"); it != row.end() && it->is_array())
            for (const Json& attachment : *it)
                if (attachment.is_object()) {
                    card.attachmentRows.append(attachment);
                    const QString mime = looseString(attachment, "mime_type").value_or(QString());
                    // The flags accumulate over the attachments, so a card with "image/png" and
                    // "audio/mpeg" ends with both set, whatever their order.
                    card.hasImage = card.hasImage || mime.startsWith(QLatin1String("image"));
                    card.hasAudio = card.hasAudio || mime.startsWith(QLatin1String("audio"));
                }
        // Options that are not strings are dropped one by one; the rest keep their order.
        if (const auto it = row.find("options"); it != row.end() && it->is_array())
            for (const Json& option : *it)
                if (option.is_string())
                    card.options << QString::fromStdString(option.get<std::string>());
        if (const auto it = row.find("table_data"); it != row.end() && it->is_object())
            card.tableData = *it;
    }
    return card;
}

// Fills just the text and the media flags. Attachment rows, options and table stay empty here,
// because add() copies those of a shared set from its FlashCard objects and not from the preview.
PreviewCard previewCardFromCard(const FlashCard& source)
{
    PreviewCard card;
    card.prompt = source.question;
    card.answer = source.answer;
    for (const CardAttachment& attachment : source.attachments) {
        // A drawing counts as a picture, in line with attachmentBucketFor(), which puts both in
        // the image bucket.
        card.hasImage = card.hasImage || attachment.type == AttachmentType::image ||
                        attachment.type == AttachmentType::drawing;
        card.hasAudio = card.hasAudio || attachment.type == AttachmentType::audio;
    }
    return card;
}

// Anything that does not begin with "audio", an empty type included, goes to the image bucket.
// copyRows() uses the same test to choose the attachment type, so the two must change together.
QString attachmentBucketFor(const QString& mimeType)
{
    return mimeType.startsWith(QLatin1String("audio")) ? QStringLiteral("flashcard-audio")
                                                       : QStringLiteral("flashcard-images");
}

QString attachmentBucketFor(AttachmentType type)
{
    return type == AttachmentType::audio ? QStringLiteral("flashcard-audio")
                                         : QStringLiteral("flashcard-images");
}

const QList<PreviewReason>& reportReasons()
{
    // The report dialog preselects the last entry, so "Other" has to stay at the end. The label is
    // what the user sees and the value is what gets sent.
    static const QList<PreviewReason> reasons{
        {QStringLiteral("Sexual or exploitative content"), QStringLiteral("sexual_content")},
        {QStringLiteral("Harassment or hate"), QStringLiteral("harassment_or_hate")},
        {QStringLiteral("Violence or dangerous content"), QStringLiteral("violence_or_danger")},
        {QStringLiteral("Copyright infringement"), QStringLiteral("copyright")},
        {QStringLiteral("Spam or scam"), QStringLiteral("spam_or_scam")},
        {QStringLiteral("Other"), QStringLiteral("other")},
    };
    return reasons;
}

// The repository is held by reference and must outlive the model. Nothing is loaded until start()
// runs.
SetPreviewModel::SetPreviewModel(Input input, FlashRepository& repository, Services services,
                                 QObject* parent)
    : QObject(parent), m_input(std::move(input)), m_repository(repository),
      m_services(std::move(services))
{
}

// A shared set that is itself a copy passes on its first origin: with id "B" and originSharedId
// "A" the result is "A", and without an originSharedId it is "B". An empty result means there is
// nothing to look up.
QString SetPreviewModel::originId() const
{
    if (m_input.sharedSet)
        return m_input.sharedSet->originSharedId.value_or(m_input.sharedSet->id);
    return m_input.publicDeckId.value_or(QString());
}

QString publicCopyOrigin(const QString& deckId)
{
    return QStringLiteral("public:") + deckId;
}

// Public copies are matched by the prefixed origin, received copies through the repository's own
// lookup. Relies on the repository being initialised, which is why start() and add() await that
// first.
std::shared_ptr<FlashSet> SetPreviewModel::findCopy() const
{
    const QString origin = originId();
    if (origin.isEmpty())
        return nullptr;
    if (!m_input.sharedSet) {
        // A public set's copy names it as its origin; it is no received copy, so its own
        // files and rows sync like any set's.
        for (const auto& set : m_repository.sets())
            if (set->origin == publicCopyOrigin(origin))
                return set;
    } else if (auto copy = m_repository.getSetByOrigin(origin)) {
        return copy;
    }
    // With no copy found, the source itself may be in the library under its own id, for instance
    // when the user previews a set of their own; that counts as already added.
    return m_repository.getSetById(origin);
}

QCoro::Task<> SetPreviewModel::start()
{
    if (m_started)
        co_return;
    // Set before the first suspension, so a second call made while this one waits returns at once
    // and the view is not counted twice.
    m_started = true;
    const QPointer<SetPreviewModel> self(this);
    try {
        auto initialising = m_repository.ensureInitialized();
        // A failed initialisation is swallowed here so that the preview can still show its cards;
        // add() awaits it again and lets the failure through.
        co_await initialising;
    } catch (...) {
    }
    // The model may have been deleted during the wait, so no member is touched before this check.
    if (!self)
        co_return;
    // A public set's copy carries its origin, so a second add finds it.
    if (auto copy = findCopy()) {
        m_existingCopy = copy;
        m_added = true;
        emit changed();
    }
    // A shared set brings its cards with it, so the rest, counting the view and fetching, concerns
    // public decks alone.
    if (!m_input.publicDeckId)
        co_return;
    if (m_services.countView)
        m_services.countView(*m_input.publicDeckId);
    m_loading = true;
    emit changed();
    QList<PreviewCard> cards;
    try {
        auto fetching = m_services.fetchCards(*m_input.publicDeckId);
        const QList<Json> rows = co_await fetching;
        for (const Json& row : rows)
            cards.append(previewCardFromRow(row));
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("public set cards failed: ") +
                                      rest_requests::caughtErrorText());
        // Drops rows converted before a failure, so a partly read deck is never offered. The empty
        // list also keeps showsAdd() false for a public deck.
        cards.clear();
    }
    if (!self)
        co_return;
    m_publicCards = cards;
    m_loading = false;
    emit changed();
}

// Public cards come from the fetched list, which is empty until start() has finished. Shared cards
// are converted anew on each call.
QList<PreviewCard> SetPreviewModel::cards() const
{
    if (m_input.publicDeckId)
        return m_publicCards;
    QList<PreviewCard> cards;
    if (m_input.sharedSet)
        for (const FlashCard& card : m_input.sharedSet->cards)
            cards.append(previewCardFromCard(card));
    return cards;
}

// Reporting and blocking are offered to a signed-in user looking at someone else's public deck.
// With no publisher id, no signed-in user, or the user's own deck, the answer is no.
bool SetPreviewModel::canModerate() const
{
    if (!m_input.publicDeckId || !m_input.publisherUserId || m_input.publisherUserId->isEmpty())
        return false;
    const auto me = m_services.signedInUserId ? m_services.signedInUserId() : std::nullopt;
    return me && *me != *m_input.publisherUserId;
}

// A public deck gets the button once its cards have arrived, so it is absent during loading and
// after a failed fetch. add() has a matching guard.
bool SetPreviewModel::showsAdd() const
{
    if (m_input.sharedSet)
        return true;
    return m_input.publicDeckId && !m_publicCards.isEmpty();
}

bool SetPreviewModel::showsUpdate() const
{
    if (!m_existingCopy)
        return false;
    // A public set's copy has cards of its own ids, so it cannot be matched card by card.
    return m_input.sharedSet && lowerMode(m_input.sharedSet->sharedMode) == QLatin1String("share");
}

// The arguments are taken by value because the coroutine suspends, and references to a caller's
// temporaries could dangle by the time it resumes.
QCoro::Task<QList<CardAttachment>> SetPreviewModel::copyRows(QList<Json> rows, QString setId,
                                                             QString cardId, QString sourceDeckId)
{
    QList<CardAttachment> out;
    for (const Json& row : rows) {
        const QString key = looseString(row, "storage_key").value_or(QString());
        if (key.isEmpty())
            continue;
        const QString mime = looseString(row, "mime_type").value_or(QString());
        const bool audio = mime.startsWith(QLatin1String("audio"));
        const QString name = fileNameOfKey(key);
        // The name becomes the last part of the new path, so an empty one or a dot segment would
        // not name a file under the card's folder.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        // Keeps the file name and replaces the folders: key "s1/c1/pic.png" copied for set "s2"
        // and card "c2" lands at "s2/c2/pic.png".
        const QString path = setId + u'/' + cardId + u'/' + name;
        try {
            auto copying = m_services.copyObject(attachmentBucketFor(mime), key, path, sourceDeckId);
            co_await copying;
        } catch (...) {
            logLine(LogKind::Failure, QStringLiteral("public set attachment copy failed: ") +
                                          rest_requests::caughtErrorText());
            // One failed file costs only that attachment; the loop goes on with the others.
            continue;
        }
        CardAttachment attachment;
        attachment.path = path;
        // Points at the new object and not at the publisher's key, so the copy refers to its own
        // file.
        attachment.storageKey = path;
        attachment.type = audio ? AttachmentType::audio : AttachmentType::image;
        attachment.label = looseString(row, "label");
        // A missing or unknown side falls back to the question.
        attachment.side = looseString(row, "side") == QStringLiteral("answer")
                              ? AttachmentSide::answer
                              : AttachmentSide::question;
        attachment.mimeType = mime;
        // The file is already in storage at this path, so the attachment is marked as uploaded.
        attachment.isUploaded = true;
        out.append(attachment);
    }
    co_return out;
}

// Gives exactly one result for each attachment, in the same order: the source unchanged if it has
// no uploaded file or its copy fails, otherwise a copy with a new path.
QCoro::Task<QList<CardAttachment>> SetPreviewModel::copyAttachments(
    QList<CardAttachment> attachments, QString setId, QString cardId, QString sourceDeckId)
{
    QList<CardAttachment> out;
    for (const CardAttachment& source : attachments) {
        if (!source.storageKey || source.storageKey->isEmpty() || !source.isUploaded) {
            out.append(source);
            continue;
        }
        const QString key = *source.storageKey;
        const QString name = fileNameOfKey(key);
        const qsizetype dot = name.lastIndexOf(u'.');
        // Only the extension survives from the old name: "photo.png" gives ".png" after a fresh
        // id, and a name without a dot gets no extension. Fresh ids keep two files of one card
        // from colliding.
        const QString extension = dot < 0 ? QString() : name.mid(dot);
        const QString path = setId + u'/' + cardId + u'/' + newUuidV4() + extension;
        try {
            auto copying =
                m_services.copyObject(attachmentBucketFor(source.type), key, path, sourceDeckId);
            co_await copying;
        } catch (...) {
            logLine(LogKind::Failure, QStringLiteral("shared set attachment copy failed: ") +
                                          rest_requests::caughtErrorText());
            out.append(source);
            continue;
        }
        // Starts from the whole source so that label, side and the other fields carry over; only
        // the two location fields change.
        CardAttachment copy = source;
        copy.path = path;
        copy.storageKey = path;
        out.append(copy);
    }
    co_return out;
}

// Runs in a fixed order: find an existing copy, create the set, fill and save its cards, write its
// row, then copy files and attach them. Returns no message when a run is in progress, the set is
// already added, or there are no public cards to add.
QCoro::Task<std::optional<QString>> SetPreviewModel::add()
{
    if (m_adding || m_added)
        co_return std::nullopt;
    if (!m_input.sharedSet && m_publicCards.isEmpty())
        co_return std::nullopt;
    const QPointer<SetPreviewModel> self(this);
    // Raised before the first wait, so a second click meets the guard above and cannot create a
    // second set.
    m_adding = true;
    emit changed();
    std::optional<QString> message;
    try {
        auto initialising = m_repository.ensureInitialized();
        co_await initialising;
        if (!self)
            co_return std::nullopt;
        // Looks again although start() did, since a copy may have appeared since then or the
        // earlier initialisation may have failed.
        if (auto copy = findCopy()) {
            m_existingCopy = copy;
            m_added = true;
            m_adding = false;
            emit changed();
            co_return QStringLiteral("This set is already in your files.");
        }
        const QString origin = originId();
        const FlashSet* shared = m_input.sharedSet.get();
        NewSetFields fields;
        if (shared) {
            fields.context = shared->context;
            fields.color = shared->color;
            fields.emoji = shared->emoji;
            fields.iconAsset = shared->iconAsset;
        } else {
            fields.context = m_input.description.value_or(QString());
            fields.color = searchAccentColour().rgba();
            fields.emoji = m_input.emoji && !m_input.emoji->isEmpty() ? *m_input.emoji
                                                                      : QStringLiteral("📚");
        }
        // Public copies record their source here with the "public:" prefix, which findCopy()
        // compares; shared ones use originSharedId further down.
        if (!shared)
            fields.origin = publicCopyOrigin(origin);
        const auto set = m_repository.createSet(shared ? shared->name : m_input.name, fields);
        const QString setId = set->id;
        const QString mode = shared ? shared->sharedMode.value_or(QString()) : QString();
        // Decides how cards are taken: collaboration keeps the cards as they are, ids included,
        // while any other mode, a missing one too, makes cards with new ids.
        const bool collaborate = mode.toLower() == QLatin1String("collaborate");
        if (shared) {
            set->isShared = collaborate;
            set->sharedMode = shared->sharedMode;
            if (collaborate) {
                set->sharedBy = shared->sharedBy;
                set->sharedAt = shared->sharedAt;
            }
        }
        if (shared)
            set->originSharedId = origin;

        // The cards first, in the set's own order; their files follow once the set's row,
        // and so its storage folder, is the user's.
        QList<FlashCard> cards;
        // Both lists run parallel to cards by index, and only the one for the current kind of set
        // is filled. In collaboration neither is, so the file stage is skipped.
        QList<QList<Json>> rowsByCard;
        QList<QList<CardAttachment>> attachmentsByCard;
        if (shared) {
            for (const FlashCard& card : shared->cards) {
                if (collaborate) {
                    cards.append(card);
                    continue;
                }
                FlashCard copy;
                copy.id = newUuidV4();
                copy.question = card.question;
                copy.answer = card.answer;
                copy.status = card.status;
                copy.table = card.table;
                copy.updatedAt = card.updatedAt;
                copy.options = card.options;
                cards.append(copy);
                // The new card starts without attachments; the originals wait here until the files
                // can be copied.
                attachmentsByCard.append(card.attachments);
            }
        } else {
            for (const PreviewCard& card : m_publicCards) {
                FlashCard copy;
                copy.id = newUuidV4();
                copy.question = card.prompt;
                copy.answer = card.answer;
                copy.options = card.options;
                if (card.tableData) {
                    try {
                        copy.table = FlashTable::fromJson(*card.tableData);
                    } catch (...) {
                        // A table that cannot be parsed is dropped alone; the card keeps its text
                        // and options.
                        copy.table.reset();
                    }
                }
                cards.append(copy);
                rowsByCard.append(card.attachmentRows);
            }
        }
        set->cards = cards;
        // Saved before any network call, so the cards are in the library even if the file stage
        // fails.
        m_repository.saveAndNotify();

        bool anyFiles = false;
        for (const auto& rows : rowsByCard)
            anyFiles = anyFiles || !rows.isEmpty();
        for (const auto& attachments : attachmentsByCard)
            anyFiles = anyFiles || !attachments.isEmpty();
        if (anyFiles) {
            // Without the set's row there is no storage folder to copy into. The loop then tries
            // no copies: public cards stay without files and shared cards keep their original
            // attachments.
            bool pushed = true;
            try {
                auto pushing = m_services.pushDeck(*set);
                co_await pushing;
            } catch (...) {
                pushed = false;
                logLine(LogKind::Failure, QStringLiteral("public set copy: the new set's row "
                                                         "was refused: ") +
                                              rest_requests::caughtErrorText());
            }
            for (qsizetype i = 0; i < cards.size(); ++i) {
                QList<CardAttachment> copied;
                if (!shared && pushed) {
                    auto copying = copyRows(rowsByCard.value(i), setId, cards[i].id, origin);
                    copied = co_await copying;
                } else if (shared && !collaborate) {
                    if (pushed) {
                        auto copying =
                            copyAttachments(attachmentsByCard.value(i), setId, cards[i].id, origin);
                        copied = co_await copying;
                    } else {
                        copied = attachmentsByCard.value(i);
                    }
                } else {
                    continue;
                }
                // The list is set on the repository's card by set and card id, not on the local
                // cards, which were already copied into the set.
                if (!copied.isEmpty())
                    m_repository.setCardAttachments(setId, cards[i].id, copied);
            }
            m_repository.saveAndNotify();
        }
        // Reached only after a new set was made; the path for an existing copy returns earlier and
        // is not counted.
        if (!shared && m_services.countCopy)
            m_services.countCopy(origin);
        message = (shared ? shared->name : m_input.name) + QStringLiteral(" added to your files.");
        if (!self)
            co_return std::nullopt;
        m_existingCopy = m_repository.getSetById(setId);
        m_added = true;
    } catch (...) {
        if (self) {
            // Clears the busy flag before rethrowing, so the button works again and the caller can
            // show the error.
            m_adding = false;
            emit changed();
        }
        throw;
    }
    m_adding = false;
    emit changed();
    co_return message;
}

// An empty string means that nothing was done: an update is already running, there is no copy, or
// no update service was given.
QCoro::Task<QString> SetPreviewModel::update()
{
    if (m_updating || !m_existingCopy || !m_services.updateCopy)
        co_return QString();
    const QPointer<SetPreviewModel> self(this);
    m_updating = true;
    emit changed();
    QString message;
    try {
        const QString mode = m_input.sharedSet
                                 ? m_input.sharedSet->sharedMode.value_or(QStringLiteral("share"))
                                 : QStringLiteral("share");
        auto updating = m_services.updateCopy(m_existingCopy->id, mode, originId());
        const int n = co_await updating;
        // 0 gives the "already has the latest" text, 1 gives "Added 1 new card from the shared
        // set." and 3 uses "cards".
        message = n < 1 ? QStringLiteral("Your copy already has the latest cards.")
                        : QStringLiteral("Added ") + QString::number(n) + QStringLiteral(" new ") +
                              (n == 1 ? QStringLiteral("card") : QStringLiteral("cards")) +
                              QStringLiteral(" from the shared set.");
    } catch (...) {
        if (self) {
            m_updating = false;
            emit changed();
        }
        throw;
    }
    if (!self)
        co_return QString();
    // Looks the copy up again, so the model holds the repository's current object after the
    // update.
    m_existingCopy = findCopy();
    m_updating = false;
    emit changed();
    co_return message;
}

QCoro::Task<> SetPreviewModel::report(QString reason, QString details)
{
    if (!m_input.publicDeckId)
        co_return;
    // The backend caps the details too; here the user's text is cut where he can see it.
    if (details.size() > kReportDetailsMaxLength)
        details = details.left(kReportDetailsMaxLength);
    // The service takes the details before the reason, the reverse of this method. Both are
    // strings, so the compiler would not notice a swap.
    auto reporting = m_services.report(*m_input.publicDeckId, details, reason);
    co_await reporting;
}

// Throws when there is no publisher id. As this is a coroutine, the error reaches the caller at
// its co_await.
QCoro::Task<> SetPreviewModel::blockPublisher()
{
    // The publisher's id as the backend's search row gave it; never anything typed or shown.
    if (!m_input.publisherUserId || m_input.publisherUserId->isEmpty())
        throw std::runtime_error("This publisher cannot be blocked.");
    auto blocking = m_services.block(*m_input.publisherUserId);
    co_await blocking;
}

} // namespace tavora::search
