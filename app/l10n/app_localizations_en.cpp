#include "l10n/app_localizations_en.h"

namespace tavora {
namespace {

// Each text with where it shows, for translators.
constexpr AppLocalizationTexts kEnTexts{
    // Confirm button of the mind-map editor's add-node dialog and of the node properties panel's
    // add-tag dialog.
    .add = u"Add",
    // Solo session and self-graded test of a set without cards.
    .addCardsFirst = u"Add some cards to this deck first.",
    // Options step of the document-import page.
    .addMnemonicHooks = u"Add mnemonic hooks",
    // Title of the mind-map editor's add-node dialog.
    .addNewNode = u"Add New Node",
    // Snack bar after the set page's AI fact check finds nothing.
    .allCardsLookCorrect = u"All cards look correct!",
    // Title of the home screen's caught-up tile.
    .allCaughtUp = u"All caught up!",
    // Heading of the live quiz host's answer list.
    .answers = u"Answers",
    // Live quiz player's answer area after sending.
    .answerSubmitted = u"Answer submitted!",
    // Input row of the assistant chat.
    .askAnything = u"Ask anything…",
    // Options step of the document-import page.
    .audioNotes = u"Audio notes",
    // Options step of the document-import page.
    .bestForCaseNames = u"Best for case names, dates, formulas",
    // Dismiss button of confirmation and input dialogs throughout the App.
    .cancel = u"Cancel",
    // Options step of the document-import page.
    .cardEmphasis = u"Card emphasis",
    // Live quiz player's answer area.
    .changeAnswer = u"Change answer",
    // File step of the document-import page.
    .chooseFile = u"Choose file",
    // Mind-map editor's verify, export-result and settings dialogs; the profile and settings
    // dialog.
    .close = u"Close",
    // Button of the learning modes' celebration dialog.
    .closeVault = u"Close vault",
    // Confirm button of the document-import page's paste-text dialog.
    .continueAction = u"Continue",
    // Sign-in page.
    .continueWithoutLogin = u"Continue without log in",
    // Mind-map export result, after copying.
    .copiedToClipboard = u"Copied to clipboard",
    // Mind-map export-result dialog.
    .copy = u"Copy",
    // Self-graded test, questions and review.
    .correct = u"Correct",
    // Confirm button of the mind-map create-connection dialog.
    .create = u"Create",
    // Sign-in panel.
    .createAccount = u"Create account",
    // Create sheet.
    .createCard = u"Create card",
    // Title of the mind-map create-connection dialog.
    .createConnection = u"Create Connection",
    // Create sheet.
    .createFolder = u"Create folder",
    // Create sheet; confirm button of the set page's shared-set dialog.
    .createSet = u"Create set",
    // Title of the set page's dialog for sharing selected cards.
    .createSharedSetTitle = u"Create shared set?",
    // Confirm button of delete dialogs (set, cards, document); page sidebar's document list;
    // mind-map toolbar; set page's selection toolbar; set actions menu.
    .delete_ = u"Delete",
    // Title of the notes editor's and the page sidebar's delete confirmation.
    .deleteDocumentTitle = u"Delete document?",
    // Live quiz self-grade card.
    .didYouGetItRight = u"Did you get it right?",
    // Options step of the document-import page.
    .difficulty = u"Difficulty",
    // End of a solo session; pen toolbar of the notes editor; live quiz leaderboard; set page's
    // duplicates dialog.
    .done = u"Done",
    // E-mail field of the e-mail sign-in dialog.
    .emailLabel = u"Email",
    // Tooltip of the mind-map toolbar's export button.
    .exportAction = u"Export",
    // Mind-map export dialog.
    .exportAsJson = u"Export as JSON",
    // Mind-map export dialog; notes editor's export sheet and command entries.
    .exportAsMarkdown = u"Export as Markdown",
    // Notes editor's export sheet.
    .exportAsPdf = u"Export as PDF",
    // Mind-map export dialog.
    .exportAsText = u"Export as Plain Text",
    // Title of the mind-map export dialog.
    .exportMindMap = u"Export Mind Map",
    // Snack bar when the set page's AI fact check fails.
    .factCheckFailed = u"Fact-check failed. Please try again.",
    // Snack bar of the home screen's profile panel.
    .failedToSaveProfile = u"Failed to save profile.",
    // Review phase of the self-graded test.
    .finish = u"Finish",
    // Folder page for a folder that does not exist.
    .folderNotFound = u"Folder not found.",
    // Generate button of the document-import page.
    .generate = u"Generate",
    // Folder page while cards are generated from a notes page or a mind map.
    .generatingFlashcards = u"Generating flashcards…",
    // Solo session.
    .iKnewThisNext = u"I knew this — next",
    // Stay button of the self-graded test's leave confirmation.
    .keepGoing = u"Keep going",
    // Title of the self-graded test's leave confirmation.
    .leaveSessionTitle = u"Leave session?",
    // Snack bar after the set page copies a share link.
    .linkCopied = u"Link copied",
    // Navigation menu.
    .navProfile = u"Profile",
    // Navigation menu.
    .navSearch = u"Search",
    // Live quiz self-grade card.
    .no = u"No",
    // Home screen's caught-up tile.
    .noCardsDueToday = u"No cards due today. Check back tomorrow.",
    // Snack bar of the folder page's card generation.
    .noCardsGenerated = u"No cards generated",
    // Set page's mnemonics sheet.
    .noMnemonics = u"No mnemonics generated.",
    // Folder-move dialogs of the folder page and the home screen.
    .noOtherFolders = u"No other folders to move into.",
    // Home screen's full schedule sheet.
    .noReviewsScheduled = u"No upcoming reviews scheduled yet.",
    // Title of the mind-map editor's tutorial confirmation.
    .openTutorialTitle = u"Open Interactive Tutorial?",
    // Password field of the e-mail sign-in dialog.
    .passwordLabel = u"Password",
    // Hint of the document-import page's paste-text dialog.
    .pasteLectureNotes = u"Paste lecture notes, outlines, or any text here…",
    // Snack bar of the home screen's profile panel.
    .profileSaved = u"Profile saved.",
    // Confirm button of the set page's publish dialog.
    .publish = u"Publish",
    // Title of the set page's publish dialog.
    .publishToEveryoneTitle = u"Publish to everyone?",
    // Spaced-repetition page and session completion card.
    .returnToDeck = u"Return to deck",
    // Rename dialogs of sets and mind maps; card composer; drawing canvas.
    .save = u"Save",
    // Hint of the search tab's field.
    .searchEverything = u"Search public, shared, and personal sets",
    // End of a solo session; completion overlay and card.
    .sessionComplete = u"Session complete",
    // Confirm button of the set page's recipient dialog; set page's selection toolbar.
    .share = u"Share",
    // Title of the set page's share-method dialog.
    .shareHowTitle = u"How do you want to share?",
    // Title of the set page's recipient dialog.
    .shareWithWhomTitle = u"Share with whom?",
    // Set page's dialog that shows a set in the companion language app.
    .showInMirelQuenda = u"Show in Mirel Quenda",
    // Sign-in panel.
    .signInSubtitle = u"Use Apple ID, Google, or email to sync streaks everywhere.",
    // Sign-in panel.
    .signInTitle = u"Sign in to Tavora",
    // Folder page's actions.
    .subFoldersNotSupported = u"Sub-folders are not yet supported.",
    // Mind-map editor's test-answer dialog; live quiz player's answer area.
    .submit = u"Submit",
    // Live quiz host's answer list.
    .tapToGradeAnswers = u"Tap ✓ / ✗ to grade each answer",
    // Mind-map editor's assistant button.
    .tooltipAskMirel = u"Ask Mirel",
    // Mind-map editor's back button.
    .tooltipBack = u"Back",
    // Mind-map editor's command-palette button.
    .tooltipCommandPalette = u"Command palette (⌘K)",
    // Mind-map editor's card-generation button.
    .tooltipGenerateFromMap = u"Generate flashcards from this map",
    // Mind-map editor's tutorial button.
    .tooltipInteractiveTutorial = u"Interactive tutorial",
    // Button that opens and closes the navigation menu.
    .tooltipNavigationMenu = u"Navigation menu",
    // Mind-map editor's redo button.
    .tooltipRedo = u"Redo",
    // Mind-map editor's undo button.
    .tooltipUndo = u"Undo",
    // Live quiz player's answer area, result and leaderboard.
    .waitingForHost = u"Waiting for host…",
    // Live quiz waiting view.
    .waitingForHostToStart = u"Waiting for the host to start…",
    // Live quiz self-grade card.
    .yes = u"Yes",
    // Live quiz self-grade card.
    .yourAnswer = u"Your answer",
};

} // namespace

AppLocalizationsEn::AppLocalizationsEn() : TableLocalizations(kEnTexts)
{
}

} // namespace tavora
