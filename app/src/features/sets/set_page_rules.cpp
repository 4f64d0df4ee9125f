/*
 * Decides what the set page offers and says, as functions that depend only on their arguments and
 * keep no state. Share flags are worked out first from the set's mode and origin, and actionChips
 * then reads them together with the width and the card count. Keys and palette commands are only
 * described here, as an outcome or a list of specs, and carrying them out is left to the caller.
 * The remaining functions word the messages, list the target sets for moving or copying, and work
 * out a reversed card or a due date.
 */
#include "set_page_rules.h"

namespace tavora::sets {

namespace {

QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* word : list)
        out << QString::fromUtf8(word);
    return out;
}

// A set without a mode gives an empty string, which matches none of the modes compared here. Lower
// case makes "View" and "view" the same.
QString mode(const FlashSet& set)
{
    return set.sharedMode.value_or(QString()).toLower();
}

} // namespace

bool isCollaborateMode(const FlashSet& set)
{
    return mode(set) == u"collaborate";
}

// The order matters: viewOnly builds on receivedCopy, and copyInsteadOfMove builds on viewOnly. A
// set "b" with origin "a" and mode "View" is a received copy and view-only, so copyInsteadOfMove
// stays false. With mode "collaborate" the same set gets both collaborate and copyInsteadOfMove.
SetShareFlags shareFlagsFor(const FlashSet& set, bool ownSet, bool collaborateAtOpening)
{
    SetShareFlags flags;
    flags.ownSet = ownSet;
    flags.receivedCopy =
        set.originSharedId && !set.originSharedId->isEmpty() && *set.originSharedId != set.id;
    flags.viewOnly = flags.receivedCopy && mode(set) == u"view";
    // The page's earlier finding wins, so a set that was collaborative at opening keeps the flag
    // even if its mode has changed since.
    flags.collaborate = collaborateAtOpening || isCollaborateMode(set);
    // Asks whether a mode is present, not which one, so an empty mode string counts too.
    flags.copyInsteadOfMove = set.sharedMode.has_value() && !flags.viewOnly;
    return flags;
}

CardSize autoCardSize(int cardCount, double gridWidth)
{
    // Keeps a width of zero, as before the first layout, out of the division below.
    if (cardCount <= 0 || gridWidth <= 0)
        return CardSize::large;
    // For example, 40 cards at a width of 800 give 40 / 8 = 5, which is regular, and 80 cards give
    // 10, which is micro. With 28 cards the value is exactly 3.5 and the size stays large, since
    // both limits are exclusive.
    const double x = cardCount / (gridWidth / 100.0);
    if (x > 9)
        return CardSize::micro;
    if (x > 3.5)
        return CardSize::regular;
    return CardSize::large;
}

// The tile height follows from width and ratio: a large tile in the mirelPure variant, 380 wide at
// 2.02, is about 188 high.
GridMetrics gridMetrics(CardSize size, bool mirelPure)
{
    switch (size) {
    case CardSize::micro:
        return mirelPure ? GridMetrics{200, 8, 2.0} : GridMetrics{240, 12, 1.43};
    case CardSize::regular:
        return mirelPure ? GridMetrics{260, 10, 2.13} : GridMetrics{340, 14, 1.58};
    // Breaks out to the return after the switch, so that every path returns a value. cardSizeLabel
    // does the same.
    case CardSize::large:
        break;
    }
    return mirelPure ? GridMetrics{380, 12, 2.02} : GridMetrics{500, 16, 1.89};
}

QString cardSizeLabel(CardSize size)
{
    switch (size) {
    case CardSize::micro:
        return QStringLiteral("Small cards");
    case CardSize::regular:
        return QStringLiteral("Medium cards");
    case CardSize::large:
        break;
    }
    return QStringLiteral("Large cards");
}

bool isWideWidth(int width)
{
    return width >= 600;
}

// Chips are listed in the order they are appended. A view-only set loses each chip that changes or
// shares it: on a wide page it keeps analytics, sync if it is collaborative, and learn.
QList<ChipSpec> actionChips(const ChipInputs& in)
{
    const bool changeable = !in.flags.viewOnly;
    // An empty set still gets this chip, but disabled, so the row keeps its shape when the first
    // card arrives.
    const ChipSpec learn{SetChip::learn, QStringLiteral("Learn set"), QStringLiteral("play_arrow"),
                         in.cardCount > 0};
    const ChipSpec sync{SetChip::syncCloud, QStringLiteral("Sync with Cloud"),
                        QStringLiteral("cloud_sync")};
    QList<ChipSpec> chips;
    // The narrow row ends here, so selecting, findingDuplicates and showInLanguageApp have no
    // effect on it.
    if (!in.wide) {
        chips << learn;
        if (in.flags.collaborate)
            chips << sync;
        if (changeable)
            chips << ChipSpec{SetChip::more, QStringLiteral("More"), QStringLiteral("more_horiz")}
                  << ChipSpec{SetChip::ai, QStringLiteral("AI"), QStringLiteral("auto_awesome")};
        return chips;
    }
    chips << ChipSpec{SetChip::analytics, QStringLiteral("See analytics"),
                      QStringLiteral("insights")};
    if (changeable)
        chips << ChipSpec{SetChip::share, QStringLiteral("Share set"), QStringLiteral("share")};
    if (in.flags.collaborate)
        chips << sync;
    chips << learn;
    if (changeable) {
        chips << ChipSpec{SetChip::aiPlus, QStringLiteral("AI +"), QStringLiteral("auto_awesome")};
        // Duplicates need at least two cards. While a search runs the chip stays in place but is
        // disabled, with an hourglass as its icon, so a second search can't be started from it.
        if (in.cardCount >= 2)
            chips << ChipSpec{SetChip::findDuplicates, QStringLiteral("Find duplicates"),
                              in.findingDuplicates ? QStringLiteral("hourglass_empty")
                                                   : QStringLiteral("search"),
                              !in.findingDuplicates};
        chips << ChipSpec{SetChip::languageApp, QStringLiteral("Show in Mirel Quenda"),
                          QStringLiteral("translate"), true, in.showInLanguageApp};
        // The last two values are enabled and highlighted: the chip can always be pressed, and it
        // lights up during selection, when its label offers to end it.
        chips << ChipSpec{SetChip::editSet,
                          in.selecting ? QStringLiteral("Done editing")
                                       : QStringLiteral("Edit set"),
                          QStringLiteral("edit"), true, in.selecting};
    }
    return chips;
}

// The name goes into each title unchanged. Every entry also carries the keyword "this", so that
// word matches all the commands of the open set. Only the name comes in, so any limit for a
// view-only set has to be applied where the command is run.
QList<SetCommandSpec> setCommandSpecs(const QString& name)
{
    return {
        {SetCommand::addCard, QStringLiteral("Add card to ") + name, QStringLiteral("note_add"),
         words({"add", "card", "new", "set", "this"})},
        {SetCommand::duplicate, QStringLiteral("Duplicate ") + name, QStringLiteral("content_copy"),
         words({"duplicate", "copy", "clone", "this"})},
        {SetCommand::chat, QStringLiteral("Chat with ") + name, QStringLiteral("chat"),
         words({"chat", "ask", "mirel", "deck", "this"})},
        {SetCommand::factCheck, QStringLiteral("Fact-check ") + name, QStringLiteral("fact_check"),
         words({"fact", "check", "verify", "this"})},
        {SetCommand::findDuplicates, QStringLiteral("Find duplicates in ") + name,
         QStringLiteral("library_books"), words({"duplicate", "dedupe", "this"})},
        {SetCommand::spacedRepetition, QStringLiteral("Start spaced repetition (") + name + u')',
         QStringLiteral("repeat"),
         words({"start", "spaced", "repetition", "sr", "review", "study", "due", "this"})},
        {SetCommand::test, QStringLiteral("Start test (") + name + u')', QStringLiteral("quiz"),
         words({"start", "test", "exam", "quiz", "this"})},
        {SetCommand::multiplayer, QStringLiteral("Start multiplayer (") + name + u')',
         QStringLiteral("group"),
         words({"start", "multiplayer", "mp", "game", "host", "play", "this"})},
        {SetCommand::share, QStringLiteral("Share ") + name, QStringLiteral("share"),
         words({"share", "send", "this"})},
        {SetCommand::analytics, QStringLiteral("Analytics for ") + name, QStringLiteral("insights"),
         words({"analytics", "stats", "insights", "this"})},
        {SetCommand::rename, QStringLiteral("Rename ") + name,
         QStringLiteral("drive_file_rename_outline"), words({"rename", "name", "edit", "this"})},
        {SetCommand::move, QStringLiteral("Move ") + name + QStringLiteral(" to folder"),
         QStringLiteral("drive_file_move"),
         words({"move", "folder", "organise", "organize", "this"})},
        {SetCommand::remove, QStringLiteral("Delete ") + name, QStringLiteral("delete"),
         words({"delete", "remove", "trash", "this"})},
        {SetCommand::audio, QStringLiteral("Generate audio for all cards (") + name + u')',
         QStringLiteral("record_voice_over"),
         words({"audio", "pronunciation", "sound", "voice", "all", "bulk", "this"})},
        {SetCommand::images, QStringLiteral("Generate images for all cards (") + name + u')',
         QStringLiteral("image"),
         words({"image", "picture", "illustration", "all", "bulk", "this"})},
        {SetCommand::generate, QStringLiteral("Generate cards with AI (") + name + u')',
         QStringLiteral("auto_awesome"),
         words({"generate", "ai", "import", "pdf", "notes", "this"})},
        {SetCommand::ocr, QStringLiteral("OCR image → cards (") + name + u')',
         QStringLiteral("document_scanner"), words({"ocr", "scan", "image", "photo", "this"})},
        {SetCommand::excel, QStringLiteral("Excel → cards (") + name + u')',
         QStringLiteral("grid_on"), words({"excel", "csv", "import", "this"})},
    };
}

KeyOutcome keyOutcome(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    // A held key acts once, on its first press.
    if (autoRepeat)
        return {};
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = modifiers & Qt::ShiftModifier;
    // Comes before the Shift checks, so Ctrl+Shift+A toggles the selection as well.
    if (command && key == Qt::Key_A)
        return {SetKeyAction::toggleSelection, true};
    if (command && shift && key == Qt::Key_S)
        return {SetKeyAction::share, true};
    // Leaves other combinations unhandled for whoever else wants them. Without this, Ctrl+T would
    // start a test and Shift+L would start learning.
    if (command || shift)
        return {};
    switch (key) {
    case Qt::Key_L:
        return {SetKeyAction::learn, true};
    case Qt::Key_T:
        return {SetKeyAction::test, true};
    case Qt::Key_E:
        return {SetKeyAction::addCard, true};
    case Qt::Key_A:
        return {SetKeyAction::analytics, true};
    default:
        return {};
    }
}

// The "s" goes at the end of the whole noun, so "table card" becomes "table cards", and a noun
// with an irregular plural won't work. Zero takes the plural: "0 cards".
QString countNoun(int count, const QString& noun)
{
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QString deleteCardsText(int count, const QString& setName)
{
    return QStringLiteral("Delete ") + countNoun(count, QStringLiteral("card")) +
           QStringLiteral(" from \"") + setName + QStringLiteral("\"?");
}

QString moveCardsTitle(int count)
{
    return QStringLiteral("Move ") + countNoun(count, QStringLiteral("card"));
}

QString copyCardsTitle(int count)
{
    return QStringLiteral("Copy ") + countNoun(count, QStringLiteral("card")) +
           QStringLiteral(" to…");
}

QString copiedText(int count)
{
    return countNoun(count, QStringLiteral("card")) + QStringLiteral(" copied.");
}

// With 3 and 1 the text is "Reversed 3 cards (1 table card skipped)". With nothing skipped the
// bracket is left out.
QString reversedText(int reversed, int skipped)
{
    QString text = QStringLiteral("Reversed ") + countNoun(reversed, QStringLiteral("card"));
    if (skipped >= 1)
        text += QStringLiteral(" (") + countNoun(skipped, QStringLiteral("table card")) +
                QStringLiteral(" skipped)");
    return text;
}

QString importedText(int count)
{
    return QStringLiteral("Imported ") + countNoun(count, QStringLiteral("card")) + u'.';
}

// The message has to bring its own full stop, because the next sentence follows after just a
// space.
QString syncRefusalText(const QString& message)
{
    return QStringLiteral("Not synced: ") + message +
           QStringLiteral(" Your edit is kept on this device and syncs once you change it or "
                          "make the set private.");
}

QList<library::FinderMoveEntry> cardTargets(const QList<std::shared_ptr<FlashSet>>& ownSets,
                                            const QString& currentSetId, bool forMove)
{
    QList<library::FinderMoveEntry> entries;
    for (const auto& set : ownSets) {
        // A set with any share mode is passed over when moving but stays available as a target for
        // copying.
        if (set->id == currentSetId || (forMove && set->sharedMode))
            continue;
        QColor background = QColor::fromRgba(set->color);
        // The avatar's ground is the set's own colour at 15 % opacity, so the icon in the full
        // colour stands out on it.
        background.setAlphaF(0.15f);
        entries << library::FinderMoveEntry{
            .id = set->id,
            .title = set->name,
            .subtitle = QString::number(set->cards.size()) + QStringLiteral(" cards"),
            .leading = {.kind = library::MoveAvatarKind::FolderIcon,
                        .icon = set->emoji,
                        .background = background,
                        .foreground = QColor::fromRgba(set->color)},
        };
    }
    return entries;
}

ReversedCard reverseCard(const FlashCard& card)
{
    ReversedCard out;
    // Each attachment is taken by value, so changing its side leaves the original card as it was.
    for (CardAttachment attachment : card.attachments) {
        // The two cases have to exclude each other: with two separate ifs, a question attachment
        // would move to the answer and straight back.
        if (attachment.side == AttachmentSide::question)
            attachment.side = AttachmentSide::answer;
        else if (attachment.side == AttachmentSide::answer)
            attachment.side = AttachmentSide::question;
        out.attachments << attachment;
    }
    if (card.options.isEmpty()) {
        out.question = card.answer;
        out.answer = card.question;
        return out;
    }
    out.question = card.options.first();
    out.answer = card.question;
    // For question Q with options A, B, C this gives question A, answer Q and options Q, B, C. The
    // first place is what a later reversal reads, so reversing again brings back Q with A, B, C.
    // The card's answer field isn't read for a card with options.
    out.options << card.question << card.options.mid(1);
    return out;
}

// Compares calendar days in local time and ignores the hour: a card scheduled for 23:00 today is
// already due this morning.
bool isDueOn(const FlashCard& card, const QDate& today)
{
    return !card.nextReviewDate || card.nextReviewDate->toLocal().date() <= today;
}

} // namespace tavora::sets
