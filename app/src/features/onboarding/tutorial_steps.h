#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavora::onboarding {

// How the spotlight hole around a target is shaped.
enum class SpotStyle { none, circle, roundedRect };

// The parts of the screens a step can point at; hosts register their widgets under these.
namespace targets {
inline constexpr auto kNavMenu = "nav_menu";
inline constexpr auto kCommandPalette = "command_palette";
inline constexpr auto kTodaySection = "today_section";
inline constexpr auto kCreateTile = "create_tile";
inline constexpr auto kFolderItemGrid = "folder_item_grid";
inline constexpr auto kFolderActions = "folder_actions";
inline constexpr auto kLibraryFolderSection = "library_folder_section";
inline constexpr auto kLibraryTypingTile = "library_typing_tile";
} // namespace targets

// One step of a tour. Texts name keys as on a Mac (⌘); see withLocalKeys.
struct TutorialStep {
    QString title;
    QString body;
    std::optional<QString> target;
    SpotStyle spot = SpotStyle::none;
    bool dimBg = false; // exactly the steps with a target
    QStringList keyCaps;
    bool isDone = false; // the last step of its tour
};

const QList<TutorialStep>& homeTourSteps();
const QList<TutorialStep>& libraryTourSteps();
const QList<TutorialStep>& folderTourSteps();

// The step as shown on a platform: off the Mac, the Command key is Ctrl (in texts "⌘K"
// reads "Ctrl+K", the key cap "⌘" reads "Ctrl") and Mac-only ways are left out.
TutorialStep withLocalKeys(TutorialStep step, bool mac);

} // namespace tavora::onboarding
