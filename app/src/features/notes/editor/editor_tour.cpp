/*
 * Runs the guided tour on a practice document made for it and removes that document when the tour
 * ends. openTutorial creates it, remembers where the user came from and starts the service; the
 * service's `changed` signal then triggers removePractice. The ids of practice documents are also
 * kept in the settings, so ones left behind by an earlier session are cleared at the next start.
 * Both coroutines can outlive the editor, so they check a guard after waiting and before touching
 * members again.
 */
#include "editor_tour.h"

#include "notes_editor_state.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/onboarding/app_tutorial_service.h"

#include <QPointer>
#include <QScopeGuard>
#include <qcoro/qcorosignal.h>

namespace tavora::notes {

namespace {

QString practiceName()
{
    return QString::fromUtf8(EditorTour::kPracticeName);
}

} // namespace

EditorTour::EditorTour(NotesEditorState& state, onboarding::AppTutorialService& service,
                       Hooks hooks, QObject* parent)
    : QObject(parent), m_state(state), m_service(service), m_hooks(std::move(hooks))
{
    connect(&m_state, &NotesEditorState::tutorialEvent, &m_service,
            &onboarding::AppTutorialService::report);
    connect(&m_service, &onboarding::AppTutorialService::changed, this, [this] {
        const bool running = m_service.running();
        // Only the change from running to stopped counts; `changed` may come at other times too.
        if (m_tourRunning && !running && !m_closing)
            detach(removePractice(), QStringLiteral("the tour's practice document"));
        m_tourRunning = running;
    });
}

EditorTour::~EditorTour()
{
    // The editor goes: its document stays as it is.
    m_closing = true;
    // Ending the service can emit `changed`, and m_closing has to be set by then or the handler
    // would start a removal on a dying object.
    m_service.end();
}

QCoro::Task<> EditorTour::removePractice()
{
    // Both ids are taken out at once, so a second call finds no practice document and returns.
    const std::optional<QString> practice = std::exchange(m_practiceId, std::nullopt);
    const std::optional<QString> back = std::exchange(m_returnTo, std::nullopt);
    if (!practice)
        co_return;
    m_removing = true;
    const QPointer<EditorTour> self(this);
    // Runs on each way out from here, failures included, because openTutorial waits for this
    // signal while m_removing is set.
    const auto done = qScopeGuard([self] {
        if (!self)
            return;
        self->m_removing = false;
        emit self->practiceRemoved();
    });
    bool stillPractice = false;
    bool backListed = false;
    for (const DocumentMeta& meta : m_state.document().documents()) {
        // The id alone is not enough: a document renamed by the user no longer counts as practice.
        stillPractice = stillPractice || (meta.id == *practice && meta.name == practiceName());
        backListed = backListed || (back && meta.id == *back);
    }
    if (!stillPractice)
        co_return; // renamed during the tour: the user keeps it
    const ObjectGuard alive(this);
    try {
        // Switches back before deleting, and only if the practice document is still the open one;
        // a user who has moved elsewhere stays there.
        if (backListed && m_state.document().openDocumentId() == practice) {
            auto switching = m_state.document().switchDocument(*back, false);
            co_await switching;
            if (!alive)
                co_return;
        }
        auto removing = m_state.document().deleteDocument(*practice);
        co_await removing;
    } catch (...) {
        logTagged(u"Library", QStringLiteral("could not remove the practice document: ") +
                                  describeException(std::current_exception()));
        co_return;
    }
    if (!alive)
        co_return;
    const QString key = QString::fromLatin1(kPracticeIdsKey);
    QStringList ids = m_state.settings().getStringList(key);
    ids.removeAll(*practice);
    m_state.settings().setStringList(key, ids);
}

QCoro::Task<bool> EditorTour::openTutorial(bool announce)
{
    if (m_hooks.smallScreen && m_hooks.smallScreen()) {
        if (m_hooks.snack)
            m_hooks.snack(QString::fromUtf8(kSmallScreenText));
        co_return false;
    }
    // A second request while the first is asking or creating would make two documents.
    if (m_opening)
        co_return false;
    m_opening = true;
    const ObjectGuard alive(this);
    // Clears the opening flag if the editor still exists and passes the result through. Exits with
    // a dead guard return directly, as there is no flag left to clear.
    const auto finish = [&](bool started) {
        if (alive)
            m_opening = false;
        return started;
    };
    // Tested again after each signal, so a new practice document is not made while the old one is
    // being removed.
    while (m_removing) {
        co_await qCoro(this, &EditorTour::practiceRemoved);
        if (!alive)
            co_return false;
    }
    if (m_state.document().openDocumentId() && m_state.document().isLoaded()) {
        auto saving = m_state.document().saveNow();
        co_await saving;
        if (!alive)
            co_return false;
    }
    if (announce) {
        bool confirmed = false;
        // Without a confirm hook an announced tour counts as declined.
        if (m_hooks.confirm) {
            auto asking = m_hooks.confirm();
            confirmed = co_await asking;
        }
        if (!alive || !confirmed)
            co_return finish(false);
    }
    const QString key = QString::fromLatin1(kPracticeIdsKey);
    const QStringList earlier = m_state.settings().getStringList(key);
    const std::optional<QString> before = m_state.document().openDocumentId();
    // Made first, so that removing the earlier ones never removes the open document.
    auto creating = m_state.document().createDocument(practiceName());
    co_await creating;
    if (!alive)
        co_return false;
    const std::optional<QString> made = m_state.document().openDocumentId();
    // No open document, or the same one as before, means that creation did not take effect.
    if (!made || made == before)
        co_return finish(false);
    // Stored before the deletions, so if one is cut short the new document and the earlier ones
    // are all still on record.
    m_state.settings().setStringList(key, earlier + QStringList{*made});
    QStringList kept{*made};
    for (const QString& id : earlier) {
        if (id == *made)
            continue;
        bool stillPractice = false;
        for (const DocumentMeta& meta : m_state.document().documents())
            if (meta.id == id && meta.name == practiceName())
                stillPractice = true;
        if (!stillPractice)
            continue;
        try {
            auto removing = m_state.document().deleteDocument(id);
            co_await removing;
        } catch (...) {
            logTagged(u"Library", QStringLiteral("could not remove an old practice document: ") +
                                      describeException(std::current_exception()));
            // Stays on the list so the next tour tries again. Ids that were renamed or are gone
            // drop off it.
            kept << id;
        }
        if (!alive)
            co_return false;
    }
    m_state.settings().setStringList(key, kept);
    m_state.document().setGalleryShown(false);
    m_practiceId = made;
    // A tour started again from its own practice document returns where the first one would.
    if (before && !earlier.contains(*before))
        m_returnTo = before;
    m_service.start();
    co_return finish(true);
}

QCoro::Task<> EditorTour::maybeShowFirstRunTutorial()
{
    if (m_hooks.smallScreen && m_hooks.smallScreen())
        co_return;
    AppSettings& settings = m_state.settings();
    if (settings.getBool(QString::fromLatin1(kShownKey)) == true)
        co_return;
    // Set before the tour opens, so it is offered once even if opening fails. A small screen
    // returns earlier and leaves the flag unset.
    settings.setBool(QString::fromLatin1(kShownKey), true);
    auto opening = openTutorial(false);
    co_await opening;
}

void EditorTour::maybeShowFloatingKeyboardTip()
{
    if (!m_hooks.touchPlatform)
        return;
    AppSettings& settings = m_state.settings();
    if (settings.getBool(QString::fromLatin1(kKeyboardTipKey)) == true)
        return;
    // Marked as shown even when no tip hook is set.
    settings.setBool(QString::fromLatin1(kKeyboardTipKey), true);
    if (m_hooks.keyboardTip)
        m_hooks.keyboardTip();
}

} // namespace tavora::notes
