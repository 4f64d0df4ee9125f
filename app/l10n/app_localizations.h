#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "l10n/app_locale.h"

class QObject;

namespace tavora {

// The localised interface texts: one getter per key, each a constant text in the object's
// language. Language objects hold no state, so any two of one language are interchangeable.
// Screens read them through l10n() (src/shared/l10n_ext.h).
class AppLocalizations {
    // Loads the language objects for a window's scope.
    class AppLocalizationsDelegate {
    public:
        bool isSupported(const AppLocale& locale) const;
        // Completes at once: the texts are part of the program.
        std::unique_ptr<AppLocalizations> load(const AppLocale& locale) const;
        // Texts never change while the program runs, so a new delegate never reloads them.
        bool shouldReload(const AppLocalizationsDelegate& old) const;
    };

public:
    virtual ~AppLocalizations() = default;

    static const AppLocalizationsDelegate delegate;

    // The 16 interface languages, language codes only, Arabic first.
    static QList<AppLocale> supportedLocales();

    // The language object of the window that holds `context`, or null when its window's
    // scope holds none.
    static std::shared_ptr<const AppLocalizations> of(const QObject* context);

    // One getter per key, named as the key; `delete_` because `delete` is reserved in C++.
    virtual QString add() const = 0;
    virtual QString addCardsFirst() const = 0;
    virtual QString addMnemonicHooks() const = 0;
    virtual QString addNewNode() const = 0;
    virtual QString allCardsLookCorrect() const = 0;
    virtual QString allCaughtUp() const = 0;
    virtual QString answers() const = 0;
    virtual QString answerSubmitted() const = 0;
    virtual QString askAnything() const = 0;
    virtual QString audioNotes() const = 0;
    virtual QString bestForCaseNames() const = 0;
    virtual QString cancel() const = 0;
    virtual QString cardEmphasis() const = 0;
    virtual QString changeAnswer() const = 0;
    virtual QString chooseFile() const = 0;
    virtual QString close() const = 0;
    virtual QString closeVault() const = 0;
    virtual QString continueAction() const = 0;
    virtual QString continueWithoutLogin() const = 0;
    virtual QString copiedToClipboard() const = 0;
    virtual QString copy() const = 0;
    virtual QString correct() const = 0;
    virtual QString create() const = 0;
    virtual QString createAccount() const = 0;
    virtual QString createCard() const = 0;
    virtual QString createConnection() const = 0;
    virtual QString createFolder() const = 0;
    virtual QString createSet() const = 0;
    virtual QString createSharedSetTitle() const = 0;
    virtual QString delete_() const = 0;
    virtual QString deleteDocumentTitle() const = 0;
    virtual QString didYouGetItRight() const = 0;
    virtual QString difficulty() const = 0;
    virtual QString done() const = 0;
    virtual QString emailLabel() const = 0;
    virtual QString exportAction() const = 0;
    virtual QString exportAsJson() const = 0;
    virtual QString exportAsMarkdown() const = 0;
    virtual QString exportAsPdf() const = 0;
    virtual QString exportAsText() const = 0;
    virtual QString exportMindMap() const = 0;
    virtual QString factCheckFailed() const = 0;
    virtual QString failedToSaveProfile() const = 0;
    virtual QString finish() const = 0;
    virtual QString folderNotFound() const = 0;
    virtual QString generate() const = 0;
    virtual QString generatingFlashcards() const = 0;
    virtual QString iKnewThisNext() const = 0;
    virtual QString keepGoing() const = 0;
    virtual QString leaveSessionTitle() const = 0;
    virtual QString linkCopied() const = 0;
    virtual QString navProfile() const = 0;
    virtual QString navSearch() const = 0;
    virtual QString no() const = 0;
    virtual QString noCardsDueToday() const = 0;
    virtual QString noCardsGenerated() const = 0;
    virtual QString noMnemonics() const = 0;
    virtual QString noOtherFolders() const = 0;
    virtual QString noReviewsScheduled() const = 0;
    virtual QString openTutorialTitle() const = 0;
    virtual QString passwordLabel() const = 0;
    virtual QString pasteLectureNotes() const = 0;
    virtual QString profileSaved() const = 0;
    virtual QString publish() const = 0;
    virtual QString publishToEveryoneTitle() const = 0;
    virtual QString returnToDeck() const = 0;
    virtual QString save() const = 0;
    virtual QString searchEverything() const = 0;
    virtual QString sessionComplete() const = 0;
    virtual QString share() const = 0;
    virtual QString shareHowTitle() const = 0;
    virtual QString shareWithWhomTitle() const = 0;
    virtual QString showInMirelQuenda() const = 0;
    virtual QString signInSubtitle() const = 0;
    virtual QString signInTitle() const = 0;
    virtual QString subFoldersNotSupported() const = 0;
    virtual QString submit() const = 0;
    virtual QString tapToGradeAnswers() const = 0;
    virtual QString tooltipAskMirel() const = 0;
    virtual QString tooltipBack() const = 0;
    virtual QString tooltipCommandPalette() const = 0;
    virtual QString tooltipGenerateFromMap() const = 0;
    virtual QString tooltipInteractiveTutorial() const = 0;
    virtual QString tooltipNavigationMenu() const = 0;
    virtual QString tooltipRedo() const = 0;
    virtual QString tooltipUndo() const = 0;
    virtual QString waitingForHost() const = 0;
    virtual QString waitingForHostToStart() const = 0;
    virtual QString yes() const = 0;
    virtual QString yourAnswer() const = 0;

protected:
    AppLocalizations() = default;
};

// A new language object for the locale's language code; script and country are ignored.
// Throws std::invalid_argument for a language outside the 16.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale);

// The interface locale for the user's preferred locales, most preferred first: the first
// whose language is supported, otherwise the first supported locale.
AppLocale resolveAppLocale(const QList<AppLocale>& preferred);

// The system's preferred languages as locales. "C" and "POSIX" say that no language was
// chosen; programs then speak English, and so does the App.
QList<AppLocale> systemPreferredLocales(const QStringList& uiLanguages);

} // namespace tavora
