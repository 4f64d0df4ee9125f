/*
 * Builds the page both ways, with and without a back callback, and checks its wording and its
 * controls through the widget tree. The widgets are never shown, so the checks rest on what the
 * constructor sets up.
 */
#include "delete_account_page.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "site_links.h"

namespace tavora::auth {
namespace {

// Collects the text of every label at any depth, since findChildren searches recursively. Bullets
// come back with their markup, as text() returns what was set.
QStringList textsOf(const QWidget& page)
{
    QStringList out;
    for (const QLabel* label : page.findChildren<QLabel*>())
        out << label->text();
    return out;
}

TEST(DeleteAccountPage, LeadsToTheProfileTabAndOnlyInforms)
{
    DeleteAccountPage page;
    const QStringList texts = textsOf(page);
    EXPECT_TRUE(texts.contains(QStringLiteral("Delete your account")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Open the Profile tab of the home screen.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Tap \"Delete account\"")));
    EXPECT_FALSE(texts.join(u'\n').contains(QStringLiteral("top-right corner")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Open Tavora on your computer or phone, or at ") +
                               productSiteDomain() + QStringLiteral(".")));
    const QString help = QStringLiteral("If you cannot access the app, contact us at ") +
                         supportEmail() +
                         QStringLiteral(" and we will delete your account manually within 48 "
                                        "hours.");
    EXPECT_TRUE(texts.contains(help));
    EXPECT_TRUE(page.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_TRUE(page.findChildren<QLineEdit*>().isEmpty());
    // Opened from inside the App it offers the way back, and nothing else.
    int backs = 0;
    DeleteAccountPage inside([&backs] { ++backs; });
    const auto buttons = inside.findChildren<QAbstractButton*>();
    // A fatal check, because first() on an empty list is not allowed.
    ASSERT_EQ(buttons.size(), 1);
    buttons.first()->click();
    EXPECT_EQ(backs, 1);
    // Without the logo picture its place stays empty but keeps its size.
    auto* logo = page.findChild<QLabel*>(QStringLiteral("deleteAccountLogo"));
    // The size holds without showing the page, as setFixedSize resizes the label at once.
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->size(), QSize(48, 48));
}

} // namespace
} // namespace tavora::auth
