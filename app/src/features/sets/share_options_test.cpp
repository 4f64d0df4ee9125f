/*
 * Checks the share rules directly, without a widget: which modes a set offers, which deck id it
 * goes out under, what a mode allows the receiver, and how links and texts are built. The tests
 * call static functions and share no state, so their order does not matter. The link test also
 * passes a built invitation to AuthService, so the link format and the check that recognises it
 * must change together.
 */
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "share_options.h"
#include "src/shared/data/auth_service.h"

namespace tavora::sets {
namespace {

QStringList titles(const QList<ShareModeOption>& options)
{
    QStringList list;
    for (const ShareModeOption& option : options)
        list << option.title;
    return list;
}

// The three sets have the same id and differ only in originSharedId: unset, equal to the own id,
// and another id. Only the last is a received copy.
TEST(ShareOptionsTest, AReceivedCopyIsSharedUnderItsOriginAndNeverForCollaboration)
{
    FlashSet own;
    own.id = QStringLiteral("mine");
    FlashSet sharedOwn = own;
    sharedOwn.originSharedId = QStringLiteral("mine");
    FlashSet received = own;
    received.originSharedId = QStringLiteral("theirs");
    const QStringList all{"View", "Share", "Collaborate", "Publish"};
    EXPECT_EQ(titles(ShareOptions::offeredModes(own)), all);
    EXPECT_EQ(titles(ShareOptions::offeredModes(sharedOwn)), all);
    EXPECT_EQ(titles(ShareOptions::offeredModes(received)),
              (QStringList{"View", "Share", "Publish"}));
    EXPECT_EQ(ShareOptions::sharedDeckId(own), QStringLiteral("mine"));
    EXPECT_EQ(ShareOptions::sharedDeckId(received), QStringLiteral("theirs"));
    // Test stays in the full list, between Collaborate and Publish, although no set is offered it.
    EXPECT_EQ(titles(ShareOptions::modes()).at(3), QStringLiteral("Test"));
}

// Both spellings of Collaborate must give the same flags.
TEST(ShareOptionsTest, RowFlagsFollowTheMode)
{
    const struct {
        const char* mode;
        bool edit, sync, answers;
    } cases[] = {
        {"View", false, false, false},      {"Share", true, false, false},
        {"Collaborate", true, true, false}, {"collaborate", true, true, false},
        {"test", false, false, true},
    };
    for (const auto& c : cases) {
        const QString mode = QString::fromLatin1(c.mode);
        EXPECT_EQ(ShareOptions::receiverCanEdit(mode), c.edit) << c.mode;
        EXPECT_EQ(ShareOptions::receiverChangesSync(mode), c.sync) << c.mode;
        EXPECT_EQ(ShareOptions::testShowAnswers(mode), c.answers) << c.mode;
    }
}

TEST(ShareOptionsTest, LinksAreTheSiteTheDeckAndTheToken)
{
    const struct {
        const char* site;
        const char* setLink;
    } cases[] = {
        {"https://tavora.app", "https://tavora.app/set/d1"},
        {"https://tavora.app/", "https://tavora.app/set/d1"},
        {"http://127.0.0.1:8080//", "http://127.0.0.1:8080/set/d1"},
    };
    // One or two trailing slashes must still leave a single slash before "set".
    for (const auto& c : cases)
        EXPECT_EQ(ShareOptions::setLink(QUrl(QString::fromLatin1(c.site)), QStringLiteral("d1")),
                  QString::fromLatin1(c.setLink));

    const QString invitation = ShareOptions::invitationLink(
        QUrl(QStringLiteral("https://tavora.app")), QStringLiteral("d1"), QStringLiteral("a+b/c"));
    // The + and / of the token have to be escaped, since many readers take a bare + in a query for
    // a space.
    EXPECT_EQ(invitation, QStringLiteral("https://tavora.app/set/d1?invite_token=a%2Bb%2Fc"));
    const QUrl parsed(invitation);
    EXPECT_EQ(parsed.path(), QStringLiteral("/set/d1"));
    EXPECT_EQ(QUrlQuery(parsed).queryItemValue(QStringLiteral("invite_token"), QUrl::FullyDecoded),
              QStringLiteral("a+b/c"));
    // The running App takes such a link; sign-in callbacks are no invitations.
    EXPECT_TRUE(AuthService::isInvitationLink(parsed));
    EXPECT_FALSE(AuthService::isInvitationLink(
        QUrl(QStringLiteral("tavora://login-callback#access_token=x"))));
}

TEST(ShareOptionsTest, TheLanguageAppQuestionNamesTheAddressOrThisSameEmail)
{
    EXPECT_TRUE(ShareOptions::languageAppMessage(QStringLiteral("ada@example.com"))
                    .contains(QStringLiteral("sign in there with ada@example.com and")));
    // An empty address must read like a missing one, or the sentence would have a gap where the
    // address belongs.
    for (const auto& none : {std::optional<QString>(), std::optional<QString>(QString())})
        EXPECT_TRUE(ShareOptions::languageAppMessage(none).contains(
            QStringLiteral("sign in there with this same email and")));
}

} // namespace
} // namespace tavora::sets
