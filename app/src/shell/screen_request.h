#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace tavora {

// The screens the shell itself opens. Features register their pages under these ids; the
// shell never names a feature's page type.
namespace screens {
inline constexpr char kLanding[] = "landing";
inline constexpr char kHome[] = "home";
inline constexpr char kFolder[] = "folder";               // args: folderId, dark
inline constexpr char kSet[] = "set";                     // args: setId
inline constexpr char kPublicPreview[] = "publicPreview"; // args: id
inline constexpr char kSignIn[] = "signIn";               // pushed above the landing story or home
inline constexpr char kPasswordRecovery[] = "passwordRecovery";
inline constexpr char kDeleteAccount[] = "deleteAccount";
inline constexpr char kDownload[] = "download";
// Not a page: what the router shows its navigator in. args: stack (the navigator, as a
// QObject*), which the frame takes in; exits: download.
inline constexpr char kPageStackFrame[] = "pageStackFrame";
inline constexpr char kJoin[] = "join";                   // args: code (absent when none)
inline constexpr char kSetEditor[] = "setEditor";         // args: setId, folderId (both optional)
inline constexpr char kFolderEditor[] = "folderEditor";   // args: folderId (optional)
inline constexpr char kCardComposer[] = "cardComposer";   // args: setId
inline constexpr char kNotesEditor[] = "notesEditor";     // args: folderId, documentId
inline constexpr char kNewNote[] = "newNote";             // args: folderId
inline constexpr char kNewMindmap[] = "newMindmap";       // args: folderId
inline constexpr char kMindmapEditor[] = "mindmapEditor"; // args: request (MindmapEditorRequest)
inline constexpr char kSpacedRepetition[] = "spacedRepetition"; // args: setId
inline constexpr char kTest[] = "test";                         // args: setId
// The library's study commands on one own set (args: setId). The first opens the due-card page
// over the cards due today, or says none is due, and stores what the page returns; the second
// opens the learning space in test mode, for a set with cards only.
inline constexpr char kStudyDueCards[] = "studyDueCards";
inline constexpr char kStartTest[] = "startTest";
inline constexpr char kMultiplayerLobby[] = "multiplayerLobby"; // args: setId
inline constexpr char kAnkiImport[] = "ankiImport";             // args: setId (optional)
inline constexpr char kVovavaCsvImport[] = "vovavaCsvImport";
inline constexpr char kDuplicateSet[] = "duplicateSet";     // args: setId
inline constexpr char kGenerateAudio[] = "generateAudio";   // args: setId
inline constexpr char kGenerateImages[] = "generateImages"; // args: setId
inline constexpr char kDueSummary[] = "dueSummary"; // the dialog of the cards due by tomorrow
inline constexpr char kFocus[] = "focus";
inline constexpr char kProfileSettings[] = "profileSettings";
inline constexpr char kAssistant[] = "assistant"; // args: query
inline constexpr char kCapture[] = "capture";     // args: quickNote, text
inline constexpr char kTypingTrainer[] = "typingTrainer";
inline constexpr char kCreateSheet[] = "createSheet";       // args: folderId (optional)
inline constexpr char kPublishFolder[] = "publishFolder";   // args: folderId
inline constexpr char kExportMindmap[] = "exportMindmap";   // args: mindmapId
inline constexpr char kPublishMindmap[] = "publishMindmap"; // args: mindmapId
inline constexpr char kMindGames[] = "mindGames";
inline constexpr char kLegalSupport[] = "legalSupport";
// A set's own screens; all take the set's id as "setId".
inline constexpr char kLearningModes[] = "learningModes"; // also "mode": "solo"
inline constexpr char kSetAnalytics[] = "setAnalytics";
inline constexpr char kShareSet[] = "shareSet"; // also "cardIds" (optional)
inline constexpr char kSetAiTools[] = "setAiTools";
inline constexpr char kFactCheck[] = "factCheck";
inline constexpr char kFindDuplicates[] = "findDuplicates";
inline constexpr char kFindMnemonics[] = "findMnemonics";
inline constexpr char kDeckChat[] = "deckChat";
inline constexpr char kDocumentImport[] = "documentImport";
inline constexpr char kOcrImport[] = "ocrImport";
// The home page's tabs, each a page of the feature that owns it.
inline constexpr char kTodayTab[] = "todayTab";
inline constexpr char kLibraryTab[] = "libraryTab";
inline constexpr char kSearchTab[] = "searchTab";
inline constexpr char kProfileTab[] = "profileTab";
} // namespace screens

// Names of the ways out a screen's opener may offer besides going back.
namespace screen_exits {
inline constexpr char kDownload[] = "download"; // the landing page's way to the download page
} // namespace screen_exits

// What a screen is opened with: its id, the route's or the command's arguments, and the ways
// out its opener offers.
struct ScreenRequest {
    QString screen;
    QVariantMap args;
    // What the placeholder shows while no feature has registered the screen.
    QString title;
    // The opener's way back (pop, closing a preview); none: the page offers none.
    std::function<void()> onBack;
    QHash<QString, std::function<void()>> exits;

    QString text(const QString& key) const { return args.value(key).toString(); }
    bool has(const QString& key) const { return args.contains(key); }
};

// Builds a request: screen id, placeholder title and arguments.
ScreenRequest screenRequest(const QString& screen, const QString& title, QVariantMap args = {});

} // namespace tavora
