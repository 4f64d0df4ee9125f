// The interface texts of the built screens follow their window's language: a German window
// shows the German texts, an English one the English texts it has always shown. Whole windows
// against the local backend, screens opened as the App opens them.

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "l10n/app_localizations_scope.h"
#include "src/core/async.h"
#include "src/features/cards/cards_screens.h"
#include "src/features/cards/drawing_canvas_page.h"
#include "src/features/home/join_session_dialog.h"
#include "src/features/import/import_screens.h"
#include "src/features/import/paste_notes_dialog.h"
#include "src/features/learn/completion_overlay.h"
#include "src/features/learn/due_card_page.h"
#include "src/features/learn/learn_screens.h"
#include "src/features/learn/session_closing_dialog.h"
#include "src/features/learn/solo_test_page.h"
#include "src/features/library/folder_detail_page.h"
#include "src/features/library/library_commands.h"
#include "src/features/library/library_screens.h"
#include "src/features/library/set_commands.h"
#include "src/features/library/subject_icon_catalog.h"
#include "src/features/sets/card_operations.h"
#include "src/features/sets/card_selection.h"
#include "src/features/sets/language_app_toggle.h"
#include "src/features/sets/mnemonics_sheet.h"
#include "src/features/sets/set_detail_page.h"
#include "src/features/sets/share_flow.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/review_events.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/snack_bar.h"
#include "whole_window_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

using Texts = AppLocalizations;

// What the screens are opened over: a set with one card, an empty set and a folder.
struct Library {
    // Ids are kept because the screens take them as arguments, and a case that needs the object
    // itself looks it up from its id.
    QString setId;
    QString cardId;
    // For the cases whose text appears only when a set has no cards.
    QString emptySetId;
    QString folderId;
};

// One test walks a table of cases. Each case opens something in the window, reads its texts into a
// single string, and has that string compared with one built from the language's own texts. The
// reading helpers mostly answer a missing widget with a note in parentheses, so the comparison
// fails with a readable reason and the remaining cases still run.
class LocalizedScreensTest : public WholeWindowTest {
protected:
    using Read = std::function<QString(Window&, const Library&)>;
    // The shown string has to equal `expected` in both languages. It has to equal `english` in an
    // English window and differ from it in a German one.
    struct Case {
        const char* where;
        // Opens what shows the texts and reads them, joined with "|".
        Read read;
        // The same texts from the window's language.
        std::function<QString(const Texts&)> expected;
        // What an English window shows, as it did before the texts were looked up.
        const char16_t* english;
    };

    static Library makeLibrary(Window& window)
    {
        HomeState& home = window.tree().homeState();
        FlashRepository& repository = window.engine->context.service<FlashRepository>();
        // The repository is made ready before anything is put into it, so the sets and the card
        // are added to a finished store.
        await(repository.ensureInitialized());
        Library library;
        library.setId = home.createSet(QStringLiteral("Capitals"))->id;
        repository.addCardToSet(library.setId, QStringLiteral("France?"), QStringLiteral("Paris"));
        // The id is read back from the stored set. The set was just created, so its first card is
        // the one added above.
        library.cardId = repository.getSetById(library.setId)->cards.first().id;
        library.emptySetId = home.createSet(QStringLiteral("Empty"))->id;
        NewFolderFields folder;
        folder.name = QStringLiteral("Only");
        library.folderId = home.createFolder(folder)->id;
        // Changes that the new sets and the folder set off in the window are worked off here,
        // before the first case opens a screen.
        drainEvents();
        return library;
    }

    static QWidget* open(Window& window, const char* screen, QVariantMap args)
    {
        QWidget* page = window.app().openScreen(
            screenRequest(QString::fromLatin1(screen), QStringLiteral("Screen"), std::move(args)));
        // What the page does through the event loop after opening happens here, before a case
        // reads its texts.
        drainEvents();
        return page;
    }

    // The page of type T that opening a screen gave, or the one it wraps.
    template <typename T>
    static T* pageOf(QWidget* opened)
    {
        // The opened widget is tried first, since findChild looks only at descendants. A null
        // widget gives a null page, so a case needs just one check.
        if (auto* page = qobject_cast<T*>(opened))
            return page;
        return opened ? opened->findChild<T*>() : nullptr;
    }

    // The newest overlay still open.
    template <typename T = DialogCard>
    static T* topOverlay(Window& window)
    {
        // The last match wins: children are listed in the order they were added, so a later
        // overlay replaces an earlier one that is still open.
        T* found = nullptr;
        for (T* overlay : window.view.findChildren<T*>())
            if (!overlay->isDone() && overlay->isVisible())
                found = overlay;
        return found;
    }

    // The open dialog's title and button texts.
    static QString dialogTexts(Window& window)
    {
        DialogCard* dialog = topOverlay(window);
        // Without an open dialog the answer is a text that matches no expected string, and it
        // appears in the failure message.
        if (!dialog)
            return QStringLiteral("(no dialog)");
        QStringList parts;
        // A dialog without a title label leaves this part out, and the string begins with the
        // buttons.
        if (auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle")))
            parts << title->text();
        // The buttons come in the order of the widget tree, which the expected strings follow, as
        // in "Rename set|Cancel|Save". Buttons without text are left out.
        for (auto* button : dialog->card()->findChildren<QPushButton*>())
            if (!button->text().isEmpty())
                parts << button->text();
        return parts.join(u'|');
    }

    static SnackBarHost& snacks(Window& window) { return *SnackBarHost::of(&window.app()); }
    static QString snack(Window& window)
    {
        const auto* current = snacks(window).queue().current();
        // A message that never came also turns into a failed comparison, not a null access.
        return current ? current->message.text : QStringLiteral("(no message)");
    }

    template <typename T>
    static QString textOf(QWidget* root, const char* name)
    {
        // T has to be the class of the named widget or a base of it, and needs a text() method;
        // the cases use labels, push buttons and check boxes. A missing root and a missing widget
        // give the same answer.
        T* widget = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        return widget ? widget->text() : QStringLiteral("(no %1)").arg(QString::fromLatin1(name));
    }

    // Closes what a case opened: its overlays, pages and messages.
    static void closeEverything(Window& window)
    {
        // findChildren returns a list of its own, so dismissing overlays does not disturb the
        // loop.
        for (ModalOverlay* overlay : window.view.findChildren<ModalOverlay*>())
            if (!overlay->isDone())
                overlay->dismiss();
        // Commands that were waiting for a dialog's answer can finish here, while the page they
        // were started over still exists.
        drainEvents();
        if (PageStack* navigator = window.app().routerView()->navigator())
            navigator->popToFirst(TransitionKind::None);
        // The messages wait in a queue, and dismissing one can bring up the next. The loop runs
        // until none is left, because otherwise the next case would read an old message as its
        // own.
        while (snacks(window).queue().current())
            snacks(window).dismissCurrent();
        drainEvents();
    }

    static const QList<Case>& cases();
};

const QList<LocalizedScreensTest::Case>& LocalizedScreensTest::cases()
{
    // The table is built on the first call and serves both languages. Its lambdas capture nothing
    // of a window; they get the window and its library passed in.
    static const QList<Case> all{
        {"create sheet",
         [](Window& w, const Library&) {
             open(w, library::kCreateSheetScreen, {});
             QStringList rows;
             for (auto* row : w.view.findChildren<QPushButton*>(QStringLiteral("createSheetRow")))
                 rows << row->accessibleName();
             // Only the first three rows are compared, so rows further down the sheet do not
             // affect this case.
             return rows.mid(0, 3).join(u'|');
         },
         [](const Texts& t) {
             return t.createFolder() + u'|' + t.createSet() + u'|' + t.createCard();
         },
         u"Create folder|Create set|Create card"},
        {"folder page of a folder that is gone",
         [](Window& w, const Library&) {
             // No folder has the id "gone", so the page has nothing to load and shows its notice.
             return textOf<QLabel>(
                 open(w, screens::kFolder, {{QStringLiteral("folderId"), QStringLiteral("gone")}}),
                 "folderNotFound");
         },
         [](const Texts& t) { return t.folderNotFound(); }, u"Folder not found."},
        {"folder page's sub-folder action",
         [](Window& w, const Library& l) {
             auto* folder = pageOf<library::FolderDetailPage>(
                 open(w, screens::kFolder, {{QStringLiteral("folderId"), l.folderId}}));
             if (!folder)
                 return QStringLiteral("(no folder page)");
             // The action opens no page here. Its answer is the message in the snack bar, which is
             // read next.
             folder->runAction(library::FolderAction::addSubfolder);
             return snack(w);
         },
         [](const Texts& t) { return t.subFoldersNotSupported(); },
         u"Sub-folders are not yet supported."},
        {"moving the only folder",
         [](Window& w, const Library&) {
             EngineContext& engine = w.engine->context;
             library::LibraryCommands commands(&w.app(), w.tree().homeState(),
                                               engine.service<library::SubjectIconCatalog>(),
                                               engine.clock(), {});
             // With every other folder inside the first one, there is nowhere to move it.
             HomeState& home = w.tree().homeState();
             const QString first = home.folderEntities().constFirst()->id;
             // The first folder is the one to be moved, so it stays where it is. If it is the only
             // folder, the loop changes nothing and the condition holds already.
             for (const auto& other : home.folderEntities())
                 if (other->id != first)
                     home.moveFolder(other->id, first);
             drainEvents();
             detach(commands.showFolderMoveDialog(nullptr, first), QStringLiteral("move"));
             drainEvents();
             return snack(w);
         },
         [](const Texts& t) { return t.noOtherFolders(); }, u"No other folders to move into."},
        {"renaming a set",
         [](Window& w, const Library& l) {
             // The command is started without waiting for it, since it would go on only once the
             // dialog is answered. No one answers here; the clean-up after the case dismisses the
             // dialog.
             detach(library::renameSetCommand(&w.view, w.tree().homeState(), l.setId),
                    QStringLiteral("rename"));
             drainEvents();
             // The dialog's title is expected as the same fixed text in both languages. The German
             // window differs through the two buttons.
             return dialogTexts(w);
         },
         [](const Texts& t) { return u"Rename set|"_s + t.cancel() + u'|' + t.save(); },
         u"Rename set|Cancel|Save"},
        {"set page's selection toolbar and deleting cards",
         [](Window& w, const Library& l) {
             auto* page = pageOf<sets::SetDetailPage>(
                 open(w, screens::kSet, {{QStringLiteral("setId"), l.setId}}));
             if (!page)
                 return QStringLiteral("(no set page)");
             // The selection below works on the loaded card, so the page has to be ready first.
             runUntil([page] { return page->state() == sets::SetDetailPage::State::ready; });
             // Selecting a card brings up the toolbar whose buttons are read next.
             page->selection().start(l.cardId);
             drainEvents();
             QStringList parts;
             // "Reverse" and "Move" are left out of the string, which leaves "Share" and "Delete"
             // for the comparison.
             for (auto* button :
                  page->findChildren<QPushButton*>(QStringLiteral("selectionToolbarButton")))
                 if (button->accessibleName() != u"Reverse" && button->accessibleName() != u"Move")
                     parts << button->accessibleName();
             // The question is opened but never confirmed, so the card is still there for the
             // later cases that open the same set.
             detach(page->operations().confirmDeleteCards({l.cardId}), QStringLiteral("delete"));
             drainEvents();
             parts << dialogTexts(w);
             return parts.join(u'|');
         },
         [](const Texts& t) {
             return t.share() + u'|' + t.delete_() + u"|Delete cards|"_s + t.cancel() + u'|' +
                    t.delete_();
         },
         u"Share|Delete|Delete cards|Cancel|Delete"},
        {"share method dialog",
         [](Window& w, const Library&) {
             sets::ShareFlow::openMethodDialog(&w.view);
             drainEvents();
             return dialogTexts(w);
         },
         [](const Texts& t) { return t.shareHowTitle() + u'|' + t.cancel(); },
         u"How do you want to share?|Cancel"},
        {"language-app dialog",
         [](Window& w, const Library& l) {
             // Started without waiting, as the toggle first asks in a dialog and this case only
             // reads that dialog.
             detach(sets::LanguageAppToggle::toggle(
                        &w.view, w.engine->context.service<FlashRepository>(), l.setId, {}),
                    QStringLiteral("language app"));
             drainEvents();
             return dialogTexts(w);
         },
         [](const Texts& t) {
             // The confirming button is written as a fixed text, while the title and "Cancel" come
             // from the language.
             return t.showInMirelQuenda() + u'|' + t.cancel() + u"|Show it there"_s;
         },
         u"Show in Mirel Quenda|Cancel|Show it there"},
        {"mnemonics sheet with nothing generated",
         [](Window& w, const Library& l) {
             // The sheet is given the set without cards, so there is nothing it could list and its
             // notice appears.
             sets::showMnemonicsSheet(
                 &w.view, w.engine->context.service<AiService>(),
                 *w.engine->context.service<FlashRepository>().getSetById(l.emptySetId));
             drainEvents();
             // The call above hands no sheet back, so the label is searched for in the whole view.
             return textOf<QLabel>(&w.view, "noMnemonics");
         },
         [](const Texts& t) { return t.noMnemonics(); }, u"No mnemonics generated."},
        {"document import page",
         [](Window& w, const Library& l) {
             QWidget* page =
                 open(w, import::kDocumentImportScreen, {{QStringLiteral("setId"), l.setId}});
             // The two names belong to different widget classes, a push button and a check box, so
             // each is looked up with its own type.
             return textOf<QPushButton>(page, "documentImportChoose") + u'|' +
                    textOf<QCheckBox>(page, "importMnemonics");
         },
         [](const Texts& t) { return t.chooseFile() + u'|' + t.addMnemonicHooks(); },
         u"Choose file|Add mnemonic hooks"},
        {"paste-notes dialog",
         [](Window& w, const Library&) {
             detach(import::PasteNotesDialog::ask(&w.view), QStringLiteral("paste"));
             drainEvents();
             // The dialog is looked up by its own class to reach its text field. Its title and
             // buttons are then read as for other dialogs, so the placeholder comes first in the
             // string.
             auto* dialog = topOverlay<import::PasteNotesDialog>(w);
             return dialog ? dialog->field()->placeholderText() + u'|' + dialogTexts(w)
                           : QStringLiteral("(no dialog)");
         },
         [](const Texts& t) {
             return t.pasteLectureNotes() + u"|Paste your notes|"_s + t.cancel() + u'|' +
                    t.continueAction();
         },
         u"Paste lecture notes, outlines, or any text here…|Paste your notes|Cancel|Continue"},
        {"learning space of an empty set",
         [](Window& w, const Library& l) {
             // The label holds the picture, a line break and the sentence in one text, so the
             // expected string has to contain all three.
             return textOf<QLabel>(
                 open(w, learn::kLearningModesScreen, {{QStringLiteral("setId"), l.emptySetId}}),
                 "emptyLearningSpace");
         },
         [](const Texts& t) { return u"🗂\n"_s + t.addCardsFirst(); },
         u"🗂\nAdd some cards to this deck first."},
        {"spaced-repetition session",
         [](Window& w, const Library& l) {
             // The two spaces and the arrow belong to the button's text and are the same in both
             // languages; only the words before them are looked up.
             return textOf<QPushButton>(
                 open(w, learn::kSpacedRepetitionScreen, {{QStringLiteral("setId"), l.setId}}),
                 "knewThis");
         },
         [](const Texts& t) { return t.iKnewThisNext() + u"  →"_s; }, u"I knew this — next  →"},
        {"self-graded test",
         [](Window& w, const Library& l) {
             auto* page = pageOf<learn::SoloTestPage>(
                 open(w, learn::kTestScreen, {{QStringLiteral("setId"), l.setId}}));
             if (!page)
                 return QStringLiteral("(no test page)");
             // Only the question is wanted from this call. It is read and dismissed before the
             // test goes on, so the session stays open.
             page->confirmExit();
             drainEvents();
             QStringList parts{dialogTexts(w)};
             topOverlay(w)->dismiss();
             // The steps follow the page's own order: the grading button is read first, then the
             // answer is marked, then the finish button and the completion title. Read earlier,
             // the later widgets might not be there yet.
             page->reviewNow();
             parts << textOf<QPushButton>(page, "markCorrect");
             // The set has a single card, so one mark grades the whole test.
             page->markAnswer(true);
             parts << textOf<QPushButton>(page, "finishTest");
             parts << textOf<QLabel>(page->overlay(), "completionTitle");
             return parts.join(u'|');
         },
         [](const Texts& t) {
             return t.leaveSessionTitle() + u'|' + t.keepGoing() + u"|Leave|✓ "_s + t.correct() +
                    u'|' + t.finish() + u'|' + t.sessionComplete();
         },
         u"Leave session?|Keep going|Leave|✓ Correct|Finish|Session complete"},
        {"test of an empty set",
         [](Window& w, const Library& l) {
             return textOf<QLabel>(
                 open(w, learn::kTestScreen, {{QStringLiteral("setId"), l.emptySetId}}),
                 "emptyTest");
         },
         [](const Texts& t) { return u"🗂\n"_s + t.addCardsFirst(); },
         u"🗂\nAdd some cards to this deck first."},
        {"closing dialogs of a session",
         [](Window& w, const Library&) {
             // The flag is false here and true in the second call, which changes the closing
             // button from "Done" to "Close vault". The other arguments are the same in both
             // calls.
             detach(learn::showClosingDialog(&w.view, false, 1, 0, 0, QStringLiteral("Well done")),
                    QStringLiteral("closing"));
             drainEvents();
             const QString plain = dialogTexts(w);
             // The first dialog is dismissed before the second is opened, so that the second
             // reading cannot pick up the wrong one.
             topOverlay(w)->dismiss();
             detach(learn::showClosingDialog(&w.view, true, 1, 0, 0, QStringLiteral("Well done")),
                    QStringLiteral("closing"));
             drainEvents();
             // Only the last part, the closing button, is kept from the second dialog. The full
             // string is therefore "Session complete|Done|Close vault".
             const QStringList scroll = dialogTexts(w).split(u'|');
             return plain + u'|' + scroll.last();
         },
         [](const Texts& t) {
             return t.sessionComplete() + u'|' + t.done() + u'|' + t.closeVault();
         },
         u"Session complete|Done|Close vault"},
        {"due-card page with nothing left",
         [](Window& w, const Library& l) {
             EngineContext& e = w.engine->context;
             // The page is built directly with an empty list of cards, which puts it at once in
             // the state where nothing is left. It gets the window's own texts through l10n.
             auto* page =
                 new learn::DueCardPage(learn::DueCardPage::Services{e.service<FlashRepository>(),
                                                                     e.service<ReviewEvents>(),
                                                                     e.service<AiService>(),
                                                                     w.tree().homeState().look(),
                                                                     e.clock(),
                                                                     {},
                                                                     {},
                                                                     l10n(&w.view)},
                                        {.setId = l.setId, .cards = {}, .onClose = {}});
             // Pushing the page onto the stack lets the clean-up after the case remove it with the
             // other pages.
             w.app().routerView()->navigator()->push(page, TransitionKind::None);
             drainEvents();
             return textOf<QPushButton>(page, "returnToDeck");
         },
         [](const Texts& t) { return t.returnToDeck(); }, u"Return to deck"},
        {"card composer and drawing canvas",
         [](Window& w, const Library& l) {
             QWidget* page =
                 open(w, cards::kCardComposerScreen, {{QStringLiteral("setId"), l.setId}});
             // The canvas is given a clock that stands at 0 and is never shown; only a tooltip is
             // read from it.
             auto* canvas = new cards::DrawingCanvasPage([] { return qint64(0); }, {}, &w.view);
             const QString canvasSave =
                 canvas->findChild<QWidget*>(QStringLiteral("drawingSave"))->toolTip();
             // The canvas is a plain child of the view, neither pushed as a page nor opened as an
             // overlay, so the clean-up would not take it away. It is deleted as soon as its text
             // has been copied.
             delete canvas;
             return textOf<QPushButton>(page, "composerSave") + u'|' + canvasSave;
         },
         [](const Texts& t) { return t.save() + u'|' + t.save(); }, u"Save|Save"},
        {"join-code dialog",
         [](Window& w, const Library&) {
             // The view is the dialog's parent and so owns it. The dialog is read through this
             // pointer and not searched for.
             auto* dialog = new home::JoinSessionDialog(&w.view);
             dialog->open();
             drainEvents();
             return textOf<QPushButton>(dialog, "joinCancelButton");
         },
         [](const Texts& t) { return t.cancel(); }, u"Cancel"},
    };
    return all;
}

TEST_F(LocalizedScreensTest, BuiltScreensShowTheirWindowsLanguage)
{
    for (const char* code : {"de", "en"}) {
        SCOPED_TRACE(code);
        // Each language gets a window of its own, named after its code, so nothing opened or
        // stored under one language carries over to the other.
        auto window = openWindow(QString::fromLatin1(code));
        const AppLocale locale(QString::fromLatin1(code));
        // The language is set before a case opens a screen, so the screens are built with it from
        // the start.
        window->engine->context.service<AppLocalizationsScope>().setLocale(locale);
        // The expected texts are looked up from the locale and not taken from the window, so a
        // window that ignored its language would be noticed.
        const auto texts = lookupAppLocalizations(locale);
        // The cases of one language share this library, so a case must leave in place the sets,
        // the card and the folder that later ones open.
        const Library library = makeLibrary(*window);
        for (const Case& row : cases()) {
            SCOPED_TRACE(row.where);
            const QString shown = row.read(*window, library);
            const QString english = QString::fromUtf16(row.english);
            // EXPECT lets the remaining cases run after a failure, and the two traces name the
            // language and the case it belongs to.
            EXPECT_EQ(shown, row.expected(*texts));
            // The comparison with the fixed English text catches what the one above cannot. If
            // German had no text of its own and gave back "Save", shown and expected would agree,
            // but the check for a difference would fail. Each case therefore needs at least one
            // text that is not the same in German.
            if (locale.languageCode() == u"en")
                EXPECT_EQ(shown, english);
            else
                EXPECT_NE(shown, english);
            closeEverything(*window);
        }
    }
}

} // namespace
} // namespace tavora::test
