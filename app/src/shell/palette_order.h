#pragma once

// Where the global palette lists its entries. The shell owns the Create and Open groups, which
// features add to; the top level runs in these bands, and a feature places its commands in
// the band its command belongs to (a group or command of its own takes a number inside one).
namespace tavora::palette {

inline constexpr char kCreateGroup[] = "create";
inline constexpr char kOpenGroup[] = "open";

// The top level, after the commands of the screen on top.
inline constexpr int kCreate = 100; // the Create group
inline constexpr int kOpen = 200;   // the Open group
inline constexpr int kStudy = 300;  // starting a study mode on a set
inline constexpr int kImport = 400;
inline constexpr int kSetTools = 500; // bulk work on a set, not primary
inline constexpr int kSearch = 600;
inline constexpr int kOpenFlat = 700; // the Open group's entries again, not primary
inline constexpr int kPages = 800;    // the App's own pages and dialogs
inline constexpr int kTabs = 900;
inline constexpr int kSync = 950;
inline constexpr int kAccount = 1000;

// Inside the Create group.
inline constexpr int kCreateSets = 100; // sets and their cards
inline constexpr int kCreateFolders = 200;
inline constexpr int kCreateDocuments = 300; // notes, mind maps

// Inside the Open group.
inline constexpr int kOpenLibrary = 100;   // folders, then sets
inline constexpr int kOpenDocuments = 200; // notes, then mind maps
inline constexpr int kOpenScreens = 900;   // the screens features make searchable

} // namespace tavora::palette
