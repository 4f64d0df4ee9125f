/*
 * Holds the rules of sharing: which modes a set can offer, what a mode lets the receiver do, how
 * links are built and how some of the messages read. The functions work only on their arguments
 * and one fixed list of modes. A mode travels as its title and is compared in lower case, so the
 * titles serve as keys too. Links grow in steps, from the site's address to the set's link to the
 * invitation.
 */
#include "share_options.h"

namespace tavora::sets {

// Built on the first call and kept until the program ends, so the reference stays valid. Renaming
// a title also means changing the comparisons with its lower-case form.
const QList<ShareModeOption>& ShareOptions::modes()
{
    static const QList<ShareModeOption> list{
        {QStringLiteral("View"),
         QStringLiteral("Send a friend a copy. He will not see any updates you do, nor be able to "
                        "reshare. He will be able to edit the set without affecting yours.")},
        {QStringLiteral("Share"),
         QStringLiteral("Give your friend access to your set. He will be able to see your "
                        "changes. He will be able to edit the set without affecting yours. Your "
                        "friend will be able to reshare his version.")},
        {QStringLiteral("Collaborate"),
         QStringLiteral("Each change will appear on both user's sets. The user will be able to "
                        "reshare.")},
        {QStringLiteral("Test"), QStringLiteral("Invite others to complete a test session.")},
        {QStringLiteral("Publish"), QStringLiteral("Make the set discoverable to everyone.")},
    };
    return list;
}

// Test is left out for every set, and Collaborate also for a received copy. Of the five modes, a
// user's own set gets four and a received copy three, in the list's order.
QList<ShareModeOption> ShareOptions::offeredModes(const FlashSet& set)
{
    QList<ShareModeOption> offered;
    const bool received = isReceivedCopy(set);
    for (const ShareModeOption& option : modes()) {
        const QString mode = option.title.toLower();
        if (mode == u"test" || (received && mode == u"collaborate"))
            continue;
        offered.append(option);
    }
    return offered;
}

// An origin equal to the set's own id does not count as received. With id "a", origin "b" gives
// true, while origin "a", an empty one or none gives false.
bool ShareOptions::isReceivedCopy(const FlashSet& set)
{
    return set.originSharedId && !set.originSharedId->isEmpty() && *set.originSharedId != set.id;
}

QString ShareOptions::sharedDeckId(const FlashSet& set)
{
    return set.originSharedId && !set.originSharedId->isEmpty() ? *set.originSharedId : set.id;
}

// Trailing slashes go so that setLink() can add "/set/" without doubling one: a path ending in
// "app//?x=1" ends in "app". An empty address stays empty.
QString ShareOptions::siteAddress(const QUrl& site)
{
    QString text = site.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

QString ShareOptions::setLink(const QUrl& site, const QString& deckId)
{
    return siteAddress(site) + QStringLiteral("/set/") + deckId;
}

// The token is percent-encoded because some characters have a meaning in a query: "a+b" becomes
// "a%2Bb", where a bare plus could be read as a space.
QString ShareOptions::invitationLink(const QUrl& site, const QString& deckId, const QString& token)
{
    return setLink(site, deckId) + QStringLiteral("?invite_token=") +
           QString::fromLatin1(QUrl::toPercentEncoding(token));
}

// An unknown mode counts as not editable, as do View, Test and Publish.
bool ShareOptions::receiverCanEdit(const QString& mode)
{
    const QString lower = mode.toLower();
    return lower == u"collaborate" || lower == u"share";
}

bool ShareOptions::receiverChangesSync(const QString& mode)
{
    return mode.toLower() == u"collaborate";
}

bool ShareOptions::testShowAnswers(const QString& mode)
{
    return mode.toLower() == u"test";
}

QString ShareOptions::emailShareNote(const QString& setName, const QString& email,
                                     const QString& mode)
{
    return QStringLiteral("✓ If an account uses ") + email + QStringLiteral(", it now has \"") +
           setName + QStringLiteral("\" via ") + mode +
           QStringLiteral(".\nOtherwise ask them to sign up with that address and share again.");
}

QString ShareOptions::languageAppMessage(const std::optional<QString>& email)
{
    // A missing and an empty address are treated alike; the phrase used instead fits the same
    // place in the sentence.
    const QString address = email && !email->isEmpty() ? *email : QStringLiteral("this same email");
    return QStringLiteral("This set will appear in the Mirel Quenda language app — but only for "
                          "an Mirel Quenda account paired with this one.\n\n• If you use Mirel "
                          "Quenda, sign in there with ") +
           address +
           QStringLiteral(" and the set appears automatically.\n• Signed up for Mirel Quenda with "
                          "a different email? Open Mirel Quenda → Cards → Connect Tavora and pair "
                          "the accounts once — then it shows up.\n\nNo Mirel Quenda account yet? "
                          "No problem — the set waits, and appears the moment you sign in there "
                          "with this email.");
}

} // namespace tavora::sets
