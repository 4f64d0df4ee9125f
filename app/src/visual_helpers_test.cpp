/*
 * Checks which form an icon value gets, told apart by the label's object name, and which asset
 * names become resource paths.
 */
#include "src/visual_helpers.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(IconWidget, ChoosesFolderPictureOrEmoji)
{
    std::unique_ptr<QWidget> folder(buildIconWidget(std::nullopt, Qt::red));
    EXPECT_EQ(folder->objectName(), "folderIcon");
    EXPECT_EQ(folder->size(), QSize(26, 26));

    // The name itself is acceptable, but no such picture is bundled, so the load fails and the
    // folder stands in.
    std::unique_ptr<QWidget> missing(buildIconWidget(QString("lib/assets/none.png"), Qt::red));
    EXPECT_EQ(missing->objectName(), "folderIcon");

    std::unique_ptr<QWidget> emoji(buildIconWidget(QString("📚"), Qt::red));
    auto* label = qobject_cast<QLabel*>(emoji.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "📚");
    EXPECT_EQ(label->font().pixelSize(), 22); // 0.85 of 26
}

TEST(IconWidget, AssetNamesStayInsideTheBundle)
{
    // The refused names each trip a different check: a dot-dot segment, a leading slash, a
    // backslash, nothing after the prefix, no prefix at all.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases = {
        {"lib/assets/icons/owl.png", QString(":/assets/icons/owl.png")},
        {"lib/assets/../../etc/passwd", std::nullopt},
        {"lib/assets//etc/passwd", std::nullopt},
        {"lib/assets/a\\..\\b.png", std::nullopt},
        {"lib/assets/", std::nullopt},
        {"/etc/passwd", std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(bundledAssetPath(QString::fromUtf8(name)), expected) << name;
}

} // namespace
} // namespace tavora
