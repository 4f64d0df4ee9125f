/*
 * Holds the wording of the three product tours and adapts it to the platform's keys. Each tour is
 * a static list built on its first call from two small helpers, one for steps with a spotlight and
 * one for steps without. Callers get a reference to the shared list, so a step's index and address
 * stay the same for the whole run. withLocalKeys therefore changes a copy, and the lists keep
 * their Mac wording.
 */
#include "tutorial_steps.h"

namespace tavora::onboarding {

namespace {

// Leaves target, spot, dimBg and keyCaps at their defaults, which together mean a step without a
// spotlight. The texts hold emoji and symbols such as ⌘, so they must be read as UTF-8.
TutorialStep plain(const char* title, const char* body, bool isDone = false)
{
    TutorialStep step;
    step.title = QString::fromUtf8(title);
    step.body = QString::fromUtf8(body);
    step.isDone = isDone;
    return step;
}

// Sets target, spot and dimBg together, which keeps the rule that a step dims exactly when it has
// a target. It leaves isDone false, so a tour has to close with a plain step, as all three do.
TutorialStep spotted(const char* title, const char* body, const char* target, SpotStyle spot,
                     QStringList keyCaps = {})
{
    TutorialStep step = plain(title, body);
    step.target = QString::fromLatin1(target);
    step.spot = spot;
    step.dimBg = true;
    step.keyCaps = std::move(keyCaps);
    return step;
}

} // namespace

// The order here is the order shown. The tests pin eight steps and address some by index, such as
// the palette at 2, so inserting or moving a step means updating them too.
const QList<TutorialStep>& homeTourSteps()
{
    static const QList<TutorialStep> steps{
        plain("Welcome to Tavora 👋", "Your AI-powered study companion. Let me show you the most "
                                     "important features in under a minute."),
        spotted("≡ Navigate Your Workspace",
                "Tap the ≡ menu to switch between Today, Library, and Search — or use ⌘1 / ⌘2 / "
                "⌘3. Go ahead and try it.",
                targets::kNavMenu, SpotStyle::circle),
        spotted("⚡ Command Palette",
                "The ⚡ button (or ⌘K) unlocks every action in one place — create decks, "
                "search, open focus mode. Try it now.",
                targets::kCommandPalette, SpotStyle::circle,
                {QStringLiteral("⌘"), QStringLiteral("K")}),
        spotted("Your Daily Plan",
                "The Today tab shows exactly which cards are due for review so you never miss a "
                "session.",
                targets::kTodaySection, SpotStyle::roundedRect),
        spotted("Create in Seconds",
                "Tap \"New\" to import notes, PDFs, or lecture recordings. AI reads your "
                "material and generates flashcards automatically.",
                targets::kCreateTile, SpotStyle::roundedRect),
        plain("Spaced Repetition", "Cards are scheduled at exactly the right moment — right "
                                   "before you forget them. Study less, retain far more."),
        plain("Multi-Window Study",
              "Open Tavora in multiple windows — on Mac or iPad tap ≡ → New Window, or use ⌘N. "
              "Keep a deck open and your notes in another window."),
        plain("You're All Set! 🎉",
              "Tap ⚡ or press ⌘K any time to access everything. Start by creating your first "
              "deck.",
              true),
    };
    return steps;
}

const QList<TutorialStep>& libraryTourSteps()
{
    static const QList<TutorialStep> steps{
        plain("📚 Your Library", "Folders, sets, and the Typing Trainer all live here — "
                                "everything you need to study in one place."),
        spotted("Folders",
                "Tap a folder to open it and see its sets, mindmaps, and notes. Tap the + "
                "shadow tile to create a new folder.",
                targets::kLibraryFolderSection, SpotStyle::roundedRect),
        spotted("⌨️ Typing Trainer",
                "Did you know that typing faster significantly boosts productivity? When your "
                "fingers keep up with your thoughts, you stay focused on thinking — not on "
                "finding keys. The Typing Trainer is at the bottom of this page.",
                targets::kLibraryTypingTile, SpotStyle::roundedRect),
        plain("Ready to Study! 🎉",
              "Tap ⚡ or press ⌘K to import notes, PDFs, or start from scratch. Your first set "
              "is one tap away.",
              true),
    };
    return steps;
}

const QList<TutorialStep>& folderTourSteps()
{
    static const QList<TutorialStep> steps{
        plain("📁 Your Folder", "Folders group related study sets, notes, and mindmaps — one "
                               "subject, one course, one exam."),
        spotted("Your Sets & Notes",
                "Each tile is a flashcard set or note. Tap any tile to open and study it. Use "
                "the ⚡ menu to move sets between folders.",
                targets::kFolderItemGrid, SpotStyle::roundedRect),
        spotted("Add Content Here",
                "Use the buttons above to add a set, note, or mindmap. AI generates flashcards "
                "from any content you import.",
                targets::kFolderActions, SpotStyle::roundedRect),
        plain("Folder Tour Complete ✓",
              "Use ⚡ or ⌘K from anywhere to manage this folder. Happy studying!", true),
    };
    return steps;
}

// Takes the step by value, so edits to its texts and key caps stay out of the static tour lists.
TutorialStep withLocalKeys(TutorialStep step, bool mac)
{
    if (mac)
        return step;
    const auto local = [](QString text) {
        // Matches this phrase exactly as the Multi-Window step has it once its string pieces are
        // joined. If that text is reworded without this line, the Mac wording stays in view on
        // other platforms.
        text.replace(QStringLiteral("on Mac or iPad tap"), QStringLiteral("tap"));
        // U+2318 is ⌘. The plus sign belongs to the replacement because the texts write the key
        // directly before its letter: "⌘1 / ⌘2" becomes "Ctrl+1 / Ctrl+2".
        text.replace(QString(QChar(0x2318)), QStringLiteral("Ctrl+"));
        return text;
    };
    step.title = local(step.title);
    step.body = local(step.body);
    // Each cap is a label of its own, so it is compared whole and gets no plus sign: {"⌘", "K"}
    // becomes {"Ctrl", "K"}.
    for (QString& cap : step.keyCaps)
        if (cap == QString(QChar(0x2318)))
            cap = QStringLiteral("Ctrl");
    return step;
}

} // namespace tavora::onboarding
