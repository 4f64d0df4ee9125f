/*
 * Runs an import from the file picker to the opened set as one coroutine, reporting through the
 * anchor's snack bar host. The cards read from the picked file become records, added to the preset
 * set or to one created once there is a card to put in it. The anchor is held weakly and tested
 * after each co_await, because the widget can be deleted while the coroutine is suspended. Errors
 * are stored by the catch blocks and shown after them.
 */
#include "anki_import_command.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "anki_package_importer.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::import {

namespace {

// Does nothing once the anchor is gone or when it has no host.
void show(const QPointer<QWidget>& anchor, SnackBarMessage message)
{
    if (SnackBarHost* host = anchor ? SnackBarHost::of(anchor) : nullptr)
        host->showMessage(std::move(message));
}

void hideCurrent(const QPointer<QWidget>& anchor)
{
    if (SnackBarHost* host = anchor ? SnackBarHost::of(anchor) : nullptr)
        host->dismissCurrent();
}

// Only the last suffix is cut, so "a.b.apkg" gives "a.b"; a file called just ".apkg" gives the
// fallback name.
QString setNameFor(const QString& path)
{
    const QString name = QFileInfo(path).completeBaseName().trimmed();
    return name.isEmpty() ? QStringLiteral("Anki deck") : name;
}

} // namespace

QCoro::Task<> importAnkiCommand(AnkiImportCommandContext context,
                                std::optional<QString> presetSetId)
{
    const QPointer<QWidget> anchor(context.anchor);
    const std::optional<QString> path = co_await context.chooser.chooseFile(
        context.anchor, QStringLiteral("Import Anki deck"), QStringLiteral("Anki decks (*.apkg)"));
    if (!path || !anchor)
        co_return;
    // The minute is an upper bound: hideCurrent() takes this bar down before a result is shown.
    show(anchor,
         {.text = QStringLiteral("Importing Anki deck…"), .duration = std::chrono::seconds(60)});
    QString failure;
    std::optional<QString> refused;
    try {
        const QList<AnkiCardData> cards =
            co_await importAnkiFile(*path, context.repository, context.tempRoot);
        if (!anchor)
            co_return;
        hideCurrent(anchor);
        if (cards.isEmpty()) {
            show(anchor, {.text = QStringLiteral("No cards found in the Anki file.")});
            co_return;
        }
        // Creating the set this late means that an unreadable or empty package leaves no empty set
        // behind.
        const QString setId =
            presetSetId ? *presetSetId : context.home.createSet(setNameFor(*path))->id;
        QList<CardRecord> records;
        records.reserve(cards.size());
        for (const AnkiCardData& card : cards)
            records.append({.question = card.question,
                            .answer = card.answer,
                            .attachments = card.attachments});
        context.home.addCardsToSet(records, setId);
        co_await context.home.refresh();
        if (!anchor)
            co_return;
        show(anchor,
             {.text = QString::number(cards.size()) + QStringLiteral(" cards imported from Anki")});
        if (context.openSet)
            context.openSet(setId);
    } catch (const PublicContentRefusal& refusal) {
        // Kept apart from `failure` because this text is shown without the "Anki import failed"
        // prefix.
        refused = refusal.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // An exception skips the checks inside the try block, so the anchor is tested again here.
    if (!anchor)
        co_return;
    if (refused) {
        hideCurrent(anchor);
        show(anchor, {.text = *refused});
    } else if (!failure.isEmpty()) {
        hideCurrent(anchor);
        show(anchor, {.text = QStringLiteral("Anki import failed: ") + failure});
    }
}

} // namespace tavora::import
