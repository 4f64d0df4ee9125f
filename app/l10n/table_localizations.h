/*
 * Serves the interface texts of a language from one constant table. A language class such as
 * AppLocalizationsVi hands its AppLocalizationTexts to the protected TableLocalizations
 * constructor, which keeps only a reference to it. A call through the AppLocalizations interface
 * then lands in the getter of the same name, which reads that field and builds a QString from it.
 * The table must outlive the object, and nothing is cached or changed after construction. A new
 * key needs a field, a getter, a virtual function in AppLocalizations and a text in each table.
 */
#pragma once

#include <QString>

#include "l10n/app_localizations.h"

namespace tavora {

// One text of a language table. Only a literal converts to it and it has no default, so a
// table that leaves out a key does not compile.
class L10nText {
public:
    // Being consteval, the constructor has to run during compilation, so the pointer must be a
    // constant that refers to static storage. A u"..." literal meets that, while a QString's
    // buffer or a local array is rejected by the compiler. The constructor is deliberately usable
    // for implicit conversion: a table can list bare literals without naming L10nText for each
    // one. Adding explicit would break tables written that way.
    consteval L10nText(const char16_t* text) : m_text(text) {}
    // Passes no length, so fromUtf16 reads up to the terminating zero, and a zero inside a literal
    // would cut the text off there. The characters are copied into a new QString on each call,
    // which means the result stays valid and unchanged whatever happens to the table or to the
    // chosen language afterwards.
    QString toString() const { return QString::fromUtf16(m_text); }

private:
    // Not owned and never freed. The constant evaluation in the constructor guarantees that it
    // points to static storage, so copying an L10nText copies just the pointer.
    const char16_t* m_text;
};

// Every key's text in one language, in key order.
struct AppLocalizationTexts {
    // The declaration order of these fields is part of the contract. A table that lists its texts
    // by position fills them from top to bottom, and one that uses designated initialisers must
    // name them in this same order. Since every field has the same type, the compiler notices a
    // missing text but not two swapped ones: exchanging the texts of add and addCardsFirst in a
    // positional table still compiles and shows each under the wrong key.
    L10nText add;
    L10nText addCardsFirst;
    L10nText addMnemonicHooks;
    L10nText addNewNode;
    L10nText allCardsLookCorrect;
    L10nText allCaughtUp;
    // The order ignores case, which is why answers stands before answerSubmitted. A plain
    // byte-wise sort would put the capital S first and turn the two around, shifting both texts in
    // a table filled by position.
    L10nText answers;
    L10nText answerSubmitted;
    L10nText askAnything;
    L10nText audioNotes;
    L10nText bestForCaseNames;
    L10nText cancel;
    L10nText cardEmphasis;
    L10nText changeAnswer;
    L10nText chooseFile;
    L10nText close;
    L10nText closeVault;
    // The word continue is reserved in C++, as is export further down, so neither can be a field
    // or function name by itself; the Action ending makes both usable.
    L10nText continueAction;
    L10nText continueWithoutLogin;
    L10nText copiedToClipboard;
    L10nText copy;
    L10nText correct;
    L10nText create;
    L10nText createAccount;
    L10nText createCard;
    L10nText createConnection;
    L10nText createFolder;
    L10nText createSet;
    L10nText createSharedSetTitle;
    // The trailing underscore is needed because delete is a keyword. The getter carries the same
    // underscore, so callers write delete_() as well.
    L10nText delete_;
    L10nText deleteDocumentTitle;
    L10nText didYouGetItRight;
    L10nText difficulty;
    L10nText done;
    L10nText emailLabel;
    L10nText exportAction;
    L10nText exportAsJson;
    L10nText exportAsMarkdown;
    L10nText exportAsPdf;
    L10nText exportAsText;
    L10nText exportMindMap;
    L10nText factCheckFailed;
    L10nText failedToSaveProfile;
    L10nText finish;
    L10nText folderNotFound;
    L10nText generate;
    L10nText generatingFlashcards;
    L10nText iKnewThisNext;
    L10nText keepGoing;
    L10nText leaveSessionTitle;
    L10nText linkCopied;
    L10nText navProfile;
    L10nText navSearch;
    L10nText no;
    L10nText noCardsDueToday;
    L10nText noCardsGenerated;
    L10nText noMnemonics;
    L10nText noOtherFolders;
    L10nText noReviewsScheduled;
    L10nText openTutorialTitle;
    L10nText passwordLabel;
    L10nText pasteLectureNotes;
    L10nText profileSaved;
    L10nText publish;
    L10nText publishToEveryoneTitle;
    L10nText returnToDeck;
    L10nText save;
    L10nText searchEverything;
    L10nText sessionComplete;
    L10nText share;
    L10nText shareHowTitle;
    L10nText shareWithWhomTitle;
    L10nText showInMirelQuenda;
    L10nText signInSubtitle;
    L10nText signInTitle;
    L10nText subFoldersNotSupported;
    L10nText submit;
    L10nText tapToGradeAnswers;
    L10nText tooltipAskMirel;
    L10nText tooltipBack;
    L10nText tooltipCommandPalette;
    L10nText tooltipGenerateFromMap;
    L10nText tooltipInteractiveTutorial;
    L10nText tooltipNavigationMenu;
    L10nText tooltipRedo;
    L10nText tooltipUndo;
    L10nText waitingForHost;
    L10nText waitingForHostToStart;
    L10nText yes;
    L10nText yourAnswer;
};

// A language whose texts are one constant table.
class TableLocalizations : public AppLocalizations {
public:
    // Marked final without virtual, so each getter compiles only if AppLocalizations declares a
    // virtual function with the same name and signature; a renamed key in the interface is
    // therefore reported here. It also means that a language class cannot override a single text:
    // a different wording has to go into its table. Field and getter are tied together by name
    // alone. A getter that read a neighbouring field would still compile, so a new one needs its
    // name checked in both places.
    QString add() const final { return m_texts.add.toString(); }
    QString addCardsFirst() const final { return m_texts.addCardsFirst.toString(); }
    QString addMnemonicHooks() const final { return m_texts.addMnemonicHooks.toString(); }
    QString addNewNode() const final { return m_texts.addNewNode.toString(); }
    QString allCardsLookCorrect() const final { return m_texts.allCardsLookCorrect.toString(); }
    QString allCaughtUp() const final { return m_texts.allCaughtUp.toString(); }
    QString answers() const final { return m_texts.answers.toString(); }
    QString answerSubmitted() const final { return m_texts.answerSubmitted.toString(); }
    QString askAnything() const final { return m_texts.askAnything.toString(); }
    QString audioNotes() const final { return m_texts.audioNotes.toString(); }
    QString bestForCaseNames() const final { return m_texts.bestForCaseNames.toString(); }
    QString cancel() const final { return m_texts.cancel.toString(); }
    QString cardEmphasis() const final { return m_texts.cardEmphasis.toString(); }
    QString changeAnswer() const final { return m_texts.changeAnswer.toString(); }
    QString chooseFile() const final { return m_texts.chooseFile.toString(); }
    QString close() const final { return m_texts.close.toString(); }
    QString closeVault() const final { return m_texts.closeVault.toString(); }
    QString continueAction() const final { return m_texts.continueAction.toString(); }
    QString continueWithoutLogin() const final { return m_texts.continueWithoutLogin.toString(); }
    QString copiedToClipboard() const final { return m_texts.copiedToClipboard.toString(); }
    QString copy() const final { return m_texts.copy.toString(); }
    QString correct() const final { return m_texts.correct.toString(); }
    QString create() const final { return m_texts.create.toString(); }
    QString createAccount() const final { return m_texts.createAccount.toString(); }
    QString createCard() const final { return m_texts.createCard.toString(); }
    QString createConnection() const final { return m_texts.createConnection.toString(); }
    QString createFolder() const final { return m_texts.createFolder.toString(); }
    QString createSet() const final { return m_texts.createSet.toString(); }
    QString createSharedSetTitle() const final { return m_texts.createSharedSetTitle.toString(); }
    QString delete_() const final { return m_texts.delete_.toString(); }
    QString deleteDocumentTitle() const final { return m_texts.deleteDocumentTitle.toString(); }
    QString didYouGetItRight() const final { return m_texts.didYouGetItRight.toString(); }
    QString difficulty() const final { return m_texts.difficulty.toString(); }
    QString done() const final { return m_texts.done.toString(); }
    QString emailLabel() const final { return m_texts.emailLabel.toString(); }
    QString exportAction() const final { return m_texts.exportAction.toString(); }
    QString exportAsJson() const final { return m_texts.exportAsJson.toString(); }
    QString exportAsMarkdown() const final { return m_texts.exportAsMarkdown.toString(); }
    QString exportAsPdf() const final { return m_texts.exportAsPdf.toString(); }
    QString exportAsText() const final { return m_texts.exportAsText.toString(); }
    QString exportMindMap() const final { return m_texts.exportMindMap.toString(); }
    QString factCheckFailed() const final { return m_texts.factCheckFailed.toString(); }
    QString failedToSaveProfile() const final { return m_texts.failedToSaveProfile.toString(); }
    QString finish() const final { return m_texts.finish.toString(); }
    QString folderNotFound() const final { return m_texts.folderNotFound.toString(); }
    QString generate() const final { return m_texts.generate.toString(); }
    QString generatingFlashcards() const final { return m_texts.generatingFlashcards.toString(); }
    QString iKnewThisNext() const final { return m_texts.iKnewThisNext.toString(); }
    QString keepGoing() const final { return m_texts.keepGoing.toString(); }
    QString leaveSessionTitle() const final { return m_texts.leaveSessionTitle.toString(); }
    QString linkCopied() const final { return m_texts.linkCopied.toString(); }
    QString navProfile() const final { return m_texts.navProfile.toString(); }
    QString navSearch() const final { return m_texts.navSearch.toString(); }
    QString no() const final { return m_texts.no.toString(); }
    QString noCardsDueToday() const final { return m_texts.noCardsDueToday.toString(); }
    QString noCardsGenerated() const final { return m_texts.noCardsGenerated.toString(); }
    QString noMnemonics() const final { return m_texts.noMnemonics.toString(); }
    QString noOtherFolders() const final { return m_texts.noOtherFolders.toString(); }
    QString noReviewsScheduled() const final { return m_texts.noReviewsScheduled.toString(); }
    QString openTutorialTitle() const final { return m_texts.openTutorialTitle.toString(); }
    QString passwordLabel() const final { return m_texts.passwordLabel.toString(); }
    QString pasteLectureNotes() const final { return m_texts.pasteLectureNotes.toString(); }
    QString profileSaved() const final { return m_texts.profileSaved.toString(); }
    QString publish() const final { return m_texts.publish.toString(); }
    QString publishToEveryoneTitle() const final
    {
        return m_texts.publishToEveryoneTitle.toString();
    }
    QString returnToDeck() const final { return m_texts.returnToDeck.toString(); }
    QString save() const final { return m_texts.save.toString(); }
    QString searchEverything() const final { return m_texts.searchEverything.toString(); }
    QString sessionComplete() const final { return m_texts.sessionComplete.toString(); }
    QString share() const final { return m_texts.share.toString(); }
    QString shareHowTitle() const final { return m_texts.shareHowTitle.toString(); }
    QString shareWithWhomTitle() const final { return m_texts.shareWithWhomTitle.toString(); }
    QString showInMirelQuenda() const final { return m_texts.showInMirelQuenda.toString(); }
    QString signInSubtitle() const final { return m_texts.signInSubtitle.toString(); }
    QString signInTitle() const final { return m_texts.signInTitle.toString(); }
    QString subFoldersNotSupported() const final
    {
        return m_texts.subFoldersNotSupported.toString();
    }
    QString submit() const final { return m_texts.submit.toString(); }
    QString tapToGradeAnswers() const final { return m_texts.tapToGradeAnswers.toString(); }
    QString tooltipAskMirel() const final { return m_texts.tooltipAskMirel.toString(); }
    QString tooltipBack() const final { return m_texts.tooltipBack.toString(); }
    QString tooltipCommandPalette() const final { return m_texts.tooltipCommandPalette.toString(); }
    QString tooltipGenerateFromMap() const final
    {
        return m_texts.tooltipGenerateFromMap.toString();
    }
    QString tooltipInteractiveTutorial() const final
    {
        return m_texts.tooltipInteractiveTutorial.toString();
    }
    QString tooltipNavigationMenu() const final { return m_texts.tooltipNavigationMenu.toString(); }
    QString tooltipRedo() const final { return m_texts.tooltipRedo.toString(); }
    QString tooltipUndo() const final { return m_texts.tooltipUndo.toString(); }
    QString waitingForHost() const final { return m_texts.waitingForHost.toString(); }
    QString waitingForHostToStart() const final { return m_texts.waitingForHostToStart.toString(); }
    QString yes() const final { return m_texts.yes.toString(); }
    QString yourAnswer() const final { return m_texts.yourAnswer.toString(); }

protected:
    // Protected, so only a language class can supply a table. The parameter would also bind to a
    // temporary, which would be gone once construction ends and leave every getter reading a dead
    // object. Pass a table with static storage duration, or one that otherwise outlives the
    // object.
    explicit TableLocalizations(const AppLocalizationTexts& texts) : m_texts(texts) {}

private:
    // A reference instead of a copy: the object stays small however many keys there are, and
    // copies of it read the same table. It cannot be bound again, so an object keeps its language
    // for life and cannot be assigned to. Switching language means using another object.
    const AppLocalizationTexts& m_texts;
};

} // namespace tavora
