#include "site_link.h"

#include <gtest/gtest.h>

namespace tavora::sites {
namespace {

using studysite::StudySiteWidget;
using studysite::StudySiteWidgetType;

TEST(SiteLink, OpensOnlyWebAndMailAddresses)
{
    const struct {
        const char* text;
        bool allowed;
    } cases[] = {
        {"https://example.org/lesson?x=1#top", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/a", true},
        {"  https://example.org/padded  ", true},
        {"mailto:teacher@example.org", true},
        {"mailto:teacher@example.org?subject=Question", true},
        {"file:///etc/passwd", false},
        {"file:///home/me/app.desktop", false},
        {"/usr/share/applications/evil.desktop", false},
        {"evil.desktop", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>hi</b>", false},
        {"tavora://open/set/1", false},
        {"smb://server/share", false},
        {"ftp://example.org/file", false},
        {"vscode://file/x", false},
        {"mailto:", false},
        {"mailto:nobody", false},
        {"https://", false},
        {"https:///path-only", false},
        {"https://user:secret@example.org", false},
        {"https://exa mple.org", false},
        {"https://example.org/\u202Egnp.exe", false},
        {"//example.org/no-scheme", false},
        {"example.org", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(safeSiteLink(QString::fromUtf8(c.text)).has_value(), c.allowed);
    }
    EXPECT_FALSE(safeSiteLink(QStringLiteral("https://example.org/") + QString(3000, u'a')));
}

StudySiteWidget siteButton(std::optional<QString> page, std::optional<QString> url)
{
    StudySiteWidget button(QStringLiteral("b"), StudySiteWidgetType::button, QStringLiteral("Go"));
    button.targetPageId = std::move(page);
    button.targetUrl = std::move(url);
    return button;
}

TEST(SiteLink, ButtonPressLeadsToPageOrConfirmedAddress)
{
    const auto page = [](const char* id) { return std::optional<QString>(QString::fromUtf8(id)); };
    const std::optional<QString> none;
    {
        SCOPED_TRACE("page and address: the page wins");
        const auto action = siteButtonAction(siteButton(page("p2"), page("https://example.org")));
        ASSERT_TRUE(std::holds_alternative<ButtonGoesToPage>(action));
        EXPECT_EQ(std::get<ButtonGoesToPage>(action).pageId, QStringLiteral("p2"));
    }
    {
        SCOPED_TRACE("stale page id is handed on");
        const auto action = siteButtonAction(siteButton(page("removed"), none));
        ASSERT_TRUE(std::holds_alternative<ButtonGoesToPage>(action));
    }
    {
        SCOPED_TRACE("safe address is shown before opening");
        const auto action = siteButtonAction(siteButton(none, page("https://example.org/a b")));
        ASSERT_TRUE(std::holds_alternative<ButtonDoesNothing>(action));
        const auto ok = siteButtonAction(siteButton(none, page("https://bücher.example/x")));
        ASSERT_TRUE(std::holds_alternative<ButtonAsksToOpen>(ok));
        // The host is shown in its ASCII form, so look-alike letters cannot hide it.
        EXPECT_EQ(std::get<ButtonAsksToOpen>(ok).shownTarget,
                  QStringLiteral("https://xn--bcher-kva.example/x"));
    }
    {
        SCOPED_TRACE("unsafe address does nothing");
        const auto action = siteButtonAction(siteButton(none, page("file:///tmp/run.desktop")));
        EXPECT_TRUE(std::holds_alternative<ButtonDoesNothing>(action));
    }
    for (const auto& [pageId, url] :
         {std::pair{none, none}, std::pair{page(""), page("  ")}, std::pair{page("  "), none}}) {
        SCOPED_TRACE("no destination");
        const auto action = siteButtonAction(siteButton(pageId, url));
        ASSERT_TRUE(std::holds_alternative<ButtonWithoutTarget>(action));
        EXPECT_EQ(std::get<ButtonWithoutTarget>(action).message,
                  QStringLiteral("Add a page or URL destination in the designer."));
    }
}

} // namespace
} // namespace tavora::sites
