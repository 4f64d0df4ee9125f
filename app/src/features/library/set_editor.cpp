/*
 * Shows a form for creating or editing a set and turns its fields into a call on the home state.
 * The dialog keeps the picked icon in m_icon and the rest in its widgets; saver() reads them all
 * and returns a function that performs the write later. showSetEditor() drives the flow: an edit
 * is written while the dialog is still open, so a refusal can be shown in it, whereas a new set is
 * created after the dialog has closed. A new set may then go through a card composer and be
 * opened, with a refresh of the home state in between.
 */
#include "set_editor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "accent_swatches.h"
#include "editor_form.h"
#include "icon_picker_section.h"
#include "src/core/async.h"
#include "src/features/cards/cards_screens.h"
#include "src/providers/home_state.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/widgets/theme.h"

namespace tavora::library {

SetEditorDialog::SetEditorDialog(QWidget* anchor, HomeState& home, std::shared_ptr<FlashSet> set,
                                 std::optional<QString> presetFolderId, QStringList subjectIcons)
    : DialogCard(anchor, set ? QStringLiteral("Edit set") : QStringLiteral("New set"), QString()),
      m_set(std::move(set)), m_subjectIcons(std::move(subjectIcons)), m_name(new QLineEdit),
      m_context(new QLineEdit), m_folder(new QComboBox), m_subject(new QComboBox),
      m_tags(new QLineEdit), m_icons(nullptr),
      m_swatches(new AccentSwatches(m_set ? m_set->color : kAccentPalette[0]))
{
    setObjectName(QStringLiteral("setEditor"));
    // From here on the code tests m_set, since `set` has been moved into it. The icon is worked
    // out first because the picker built further down starts from it.
    m_icon = initialSetIcon(!m_set, m_set ? m_set->iconAsset : std::nullopt,
                            m_set ? m_set->emoji : defaultSetEmoji(), m_subjectIcons);
    EditorForm form = beginEditorForm(*this);
    const auto labelled = [&](const QString& label, QWidget* field, const QString& name) {
        addLabelled(form, label, field, name);
    };
    m_name->setText(m_set ? m_set->name : newSetName(int(home.setSummaries().size())));
    labelled(QStringLiteral("Set name"), m_name, QStringLiteral("setNameField"));
    m_context->setText(m_set ? m_set->context : QString());
    labelled(QStringLiteral("Context (optional)"), m_context, QStringLiteral("setContextField"));
    // Each entry carries its folder id as data and this first one an empty string, which saver()
    // reads back as "no folder".
    m_folder->addItem(QStringLiteral("No folder"), QString());
    for (const auto& folder : home.folderEntities())
        m_folder->addItem(folder->name, folder->id);
    const std::optional<QString> folderId = initialSetFolder(m_set ? m_set->folderId : std::nullopt,
                                                             presetFolderId, home.folderEntities());
    // findData() gives -1 for a folder that is not in the box; the max turns that into index 0,
    // "No folder". The subject box below handles an unknown subject the same way.
    m_folder->setCurrentIndex(folderId ? std::max(0, m_folder->findData(*folderId)) : 0);
    labelled(QStringLiteral("Folder"), m_folder, QStringLiteral("setFolderBox"));
    m_subject->addItem(QStringLiteral("None"), QString());
    for (const QString& subject : subjects())
        m_subject->addItem(subject, subject);
    if (m_set && m_set->subject)
        m_subject->setCurrentIndex(std::max(0, m_subject->findData(*m_set->subject)));
    labelled(QStringLiteral("Subject (optional)"), m_subject, QStringLiteral("setSubjectBox"));
    m_tags->setPlaceholderText(QStringLiteral("e.g. cells, biology, year 2"));
    m_tags->setText(m_set ? m_set->tags.join(QStringLiteral(", ")) : QString());
    labelled(QStringLiteral("Tags (comma-separated, optional)"), m_tags,
             QStringLiteral("setTagsField"));
    // The picker does not own the choice: it reports a change through the callback, which updates
    // m_icon, and saver() reads it from there.
    m_icons = new IconPickerSection(
        m_icon.iconAsset ? m_icon.iconAsset : std::optional(m_icon.emoji), m_subjectIcons,
        [this](const std::optional<QString>& reported) { applyIconChange(m_icon, reported); },
        form.content);
    form.column->addWidget(m_icons);
    m_error = new QLabel(card());
    m_error->setObjectName(QStringLiteral("setEditorError"));
    // Plain text keeps a message that contains markup characters from being rendered as rich text.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    setTextTone(m_error, TextTone::Danger);
    m_error->hide();
    m_confirm = finishEditorForm(*this, form, m_swatches, 420, m_set != nullptr);
    body()->addWidget(m_error);
}

void SetEditorDialog::saveBeforeClosing(HomeState& home)
{
    // The button's own connection would close the dialog before the edit is stored.
    disconnect(m_confirm, &QPushButton::clicked, this, nullptr);
    // The disconnect above removes all connections from this click to the dialog. The new one also
    // has the dialog as its receiver, so it must be made afterwards or it would be removed as
    // well.
    const QPointer<HomeState> state(&home);
    connect(m_confirm, &QPushButton::clicked, this, [this, state] {
        if (!state)
            return;
        try {
            // Reads the fields afresh on each click, so a second try after a refusal stores the
            // corrected text.
            saver()(*state);
        } catch (const PublicContentRefusal& refusal) {
            m_error->setText(refusal.message());
            m_error->show();
            // The error label has just become visible and needs room, so the card is laid out
            // again.
            layoutContent();
            return;
        }
        // Reached only when the write went through, so for an existing set a true result means
        // that the edit is already stored.
        done(true);
    });
}

std::function<QString(HomeState&)> SetEditorDialog::saver() const
{
    // Everything is copied into locals before the lambdas are made. They capture those values and
    // not the dialog, so the returned function can run after the dialog is gone; naming a member
    // inside a lambda would break that.
    const bool isNew = !m_set;
    const StoredSetIcon icon = storedSetIcon(m_icon, !m_subjectIcons.isEmpty(), isNew);
    const QString nameText = m_name->text().trimmed();
    const QString context = m_context->text().trimmed();
    const std::uint32_t color = m_swatches->chosen();
    const QStringList tags = parseTags(m_tags->text());
    const QString subjectText = m_subject->currentData().toString();
    const std::optional<QString> subject =
        subjectText.isEmpty() ? std::nullopt : std::optional(subjectText);
    const QString folderId = m_folder->currentData().toString();
    if (isNew) {
        return [=](HomeState& home) {
            NewSetFields fields;
            fields.color = color;
            fields.context = context;
            fields.emoji = icon.emoji;
            fields.iconAsset = icon.iconAsset;
            fields.tags = tags;
            fields.subject = subject;
            if (!folderId.isEmpty())
                fields.folderId = folderId;
            // A blank name becomes "Untitled set" for a new set, while an edit further down falls
            // back to the name the set had.
            const QString name = nameText.isEmpty() ? QStringLiteral("Untitled set") : nameText;
            return home.createSet(name, fields)->id;
        };
    }
    const QString setId = m_set->id;
    const QString oldName = m_set->name;
    const bool touched = m_icon.touched;
    const bool haveIcons = !m_subjectIcons.isEmpty();
    return [=](HomeState& home) {
        SetChanges changes;
        changes.color = color;
        changes.context = context;
        changes.emoji = icon.emoji;
        // Without subject icons an untouched icon leaves the set's asset alone.
        if (haveIcons || touched) {
            changes.iconAsset = icon.iconAsset;
            changes.clearIconAsset = icon.clearIconAsset;
        }
        changes.tags = tags;
        changes.subject = subject;
        // A missing subject is flagged explicitly, so choosing "None" is passed on as a removal
        // and not just as an absent value.
        changes.clearSubject = !subject;
        changes.folderId = folderId; // empty: the workspace root
        home.updateSet(nameText.isEmpty() ? oldName : nameText, setId, changes);
        return setId;
    };
}

namespace {

QCoro::Task<> composeCardsThrough(std::function<QWidget*(ScreenRequest)> open, QString setId)
{
    if (!open)
        co_return;
    const QPointer<QWidget> composer = open(cards::cardComposerRequest(setId));
    if (!composer)
        co_return;
    // Closing the composer takes its page off the navigator, which deletes it.
    Completer<bool> closed;
    // The lambda holds its own copy of the completer, and the wait below ends when the composer is
    // destroyed, however it was closed.
    QObject::connect(composer, &QObject::destroyed, [closed]() mutable { closed.complete(true); });
    co_await closed.wait();
}

} // namespace

NewSetSteps newSetStepsThrough(std::function<QWidget*(ScreenRequest)> open)
{
    NewSetSteps steps;
    // Composing gives back a task that lasts until the composer closes, while opening the set
    // returns at once. With an empty `open` both steps do nothing.
    steps.composeCards = [open](QString setId) { return composeCardsThrough(open, setId); };
    steps.openSet = [open](const QString& setId) {
        if (open)
            open(screens::setRequest(setId));
    };
    return steps;
}

QCoro::Task<> showSetEditor(QWidget* anchor, HomeState& home, QStringList subjectIcons,
                            std::optional<QString> presetFolderId, std::optional<QString> setId,
                            NewSetSteps newSet)
{
    const QPointer<QWidget> screen(anchor);
    const QPointer<HomeState> state(&home);
    const std::shared_ptr<FlashSet> set = setId ? home.getSetById(*setId) : nullptr;
    auto* dialog =
        new SetEditorDialog(anchor, home, set, std::move(presetFolderId), std::move(subjectIcons));
    // An existing set's edit is stored while the dialog is open, so that a refusal shows there.
    auto save = std::make_shared<std::function<QString(HomeState&)>>();
    if (set) {
        dialog->saveBeforeClosing(home);
    } else {
        QObject::connect(dialog, &ModalOverlay::finished, dialog,
                         [dialog, save](const QVariant& r) {
                             // The fields are read while the dialog is finishing and still exists;
                             // the coroutine does not touch the dialog again after its result.
                             if (r.toBool())
                                 *save = dialog->saver();
                         });
    }
    dialog->open();
    dialog->nameField()->setFocus();
    const QVariant result = co_await dialog->result();
    // An edit is judged by the dialog's result, a new set by whether a save function was captured.
    if (!state || !screen || (set ? !result.toBool() : !*save))
        co_return;
    // For a new set this call creates it; for an edit only the id is needed, as the write happened
    // in the dialog.
    const QString savedId = set ? set->id : (*save)(*state);
    if (!set && newSet.composeCards) {
        auto composing = newSet.composeCards(savedId);
        co_await composing;
        if (!state)
            co_return;
    }
    // Comes after the composer has closed, so the refresh runs once the composing step is over and
    // before the new set is opened.
    co_await state->refresh();
    // The screen is tested again because it may have closed during the waits; the set stays saved
    // either way.
    if (!set && screen && newSet.openSet)
        newSet.openSet(savedId);
}

} // namespace tavora::library
