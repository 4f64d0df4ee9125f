#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "src/features/library/library_rules.h"
#include "src/shared/models/flash_entities.h"

// The set page's decisions, without widgets: share status, grid sizes, the action chips, the
// palette commands, the keys, the card operations' texts and the reversal of a card.
namespace tavora::sets {

inline constexpr auto kViewOnlyText = "This set is view-only.";

struct SetShareFlags {
    bool viewOnly = false;
    bool collaborate = false;
    bool copyInsteadOfMove = false;
    bool receivedCopy = false;
    // The set lives among the user's own sets (not only among the sets shared with them).
    bool ownSet = true;
};
// A received copy: an origin other than its own id. View-only: a received copy in mode
// "view". `collaborateAtOpening`: the page saw a collaborate set when it opened.
SetShareFlags shareFlagsFor(const FlashSet& set, bool ownSet, bool collaborateAtOpening = false);
bool isCollaborateMode(const FlashSet& set);

// ---- Grid

enum class CardSize { micro, regular, large };
// None chosen: by cards per 100 points of width, micro above 9, regular above 3.5.
CardSize autoCardSize(int cardCount, double gridWidth);
struct GridMetrics {
    int maxTileWidth;
    int spacing;
    double ratio; // width / height
};
GridMetrics gridMetrics(CardSize size, bool mirelPure);
QString cardSizeLabel(CardSize size);

// Wide from 600 points.
bool isWideWidth(int width);

// ---- Action chips

enum class SetChip {
    analytics,
    share,
    syncCloud,
    learn,
    aiPlus,
    findDuplicates,
    languageApp,
    editSet,
    more,
    ai
};
struct ChipSpec {
    SetChip chip;
    QString label;
    QString icon;
    bool enabled = true;
    bool highlighted = false;
};
struct ChipInputs {
    bool wide = true;
    SetShareFlags flags;
    int cardCount = 0;
    bool selecting = false;
    bool showInLanguageApp = false;
    bool findingDuplicates = false;
};
QList<ChipSpec> actionChips(const ChipInputs& in);

// ---- Palette commands and keys

enum class SetCommand {
    addCard,
    duplicate,
    chat,
    factCheck,
    findDuplicates,
    spacedRepetition,
    test,
    multiplayer,
    share,
    analytics,
    rename,
    move,
    remove,
    audio,
    images,
    generate,
    ocr,
    excel
};
struct SetCommandSpec {
    SetCommand command;
    QString title;
    QString icon;
    QStringList keywords;
};
// The 18 commands in the palette's order; they are the same whatever the set's share status.
QList<SetCommandSpec> setCommandSpecs(const QString& setName);

enum class SetKeyAction { none, toggleSelection, share, learn, test, addCard, analytics };
struct KeyOutcome {
    SetKeyAction action = SetKeyAction::none;
    bool handled = false;
};
// Key-down only; Cmd (Meta) and Ctrl alike; Alt is not looked at, nor the set's share status.
KeyOutcome keyOutcome(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

// ---- Texts

// "1 card", "2 cards".
QString countNoun(int count, const QString& noun);
QString deleteCardsText(int count, const QString& setName);
QString moveCardsTitle(int count);
QString copyCardsTitle(int count);
QString copiedText(int count);
QString reversedText(int reversed, int skipped);
QString importedText(int count);
// The line of a set whose last edit the backend refused for its content.
QString syncRefusalText(const QString& message);

// ---- Card operations

// Targets of moving (own sets without a share mode) or copying (any other own set), in the
// repository's order, without the page's set.
QList<library::FinderMoveEntry> cardTargets(const QList<std::shared_ptr<FlashSet>>& ownSets,
                                            const QString& currentSetId, bool forMove);

struct ReversedCard {
    QString question;
    QString answer;
    QStringList options;
    QList<CardAttachment> attachments;
};
// Question and answer change places; attachments change sides (both stays); for a card with
// options, its first option becomes the question and the old question leads the options.
ReversedCard reverseCard(const FlashCard& card);

// Due for spaced repetition: never scheduled, or scheduled on or before `today`.
bool isDueOn(const FlashCard& card, const QDate& today);

} // namespace tavora::sets
