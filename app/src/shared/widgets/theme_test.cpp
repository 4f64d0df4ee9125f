#include "src/shared/widgets/theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "src/shared/widgets/icon_font.h"

namespace tavora {
namespace {

TEST(ThemeTest, EachWindowKeepsItsOwnThemeAndChildrenFindIt)
{
    QWidget first;
    QWidget second;
    auto* deep = new QLabel(new QWidget(&first));
    Theme custom = Theme::light();
    custom.palette.primary = QColor(0xFF112233);
    custom.applyTo(&first);
    Theme::light().applyTo(&second);

    EXPECT_EQ(Theme::of(deep).palette.primary, QColor(0xFF112233));
    EXPECT_EQ(Theme::of(&second).palette.primary, QColor(0xFF5E8BFF));
    EXPECT_EQ(first.palette().color(QPalette::Window), QColor(0xFFF4F7FF));
    EXPECT_FALSE(first.styleSheet().isEmpty());

    // Applying again replaces rather than stacks a second theme.
    Theme::light().applyTo(&first);
    EXPECT_EQ(Theme::of(deep).palette.primary, QColor(0xFF5E8BFF));
}

TEST(ThemeTest, TextColoursReachChildrenThroughTheStyleSheet)
{
    // A window style sheet stops palette inheritance; labels must still get the theme's
    // text colours, plain and toned.
    QWidget window;
    Theme::light().applyTo(&window);
    auto* box = new QWidget(&window);
    auto* plain = new QLabel("plain", box);
    auto* muted = new QLabel("muted", box);
    auto* danger = new QLabel("danger", box);
    setTextTone(muted, TextTone::Muted);
    setTextTone(danger, TextTone::Danger);
    window.show();
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor(0xFF1E2742));
    EXPECT_EQ(muted->palette().color(QPalette::WindowText), Theme::light().palette.textMuted);
    EXPECT_EQ(danger->palette().color(QPalette::WindowText), Theme::light().palette.danger);
}

TEST(ThemeTest, WidgetsWithoutAThemedWindowGetTheLightTheme)
{
    QWidget orphan;
    EXPECT_EQ(Theme::of(&orphan).palette.text, QColor(0xFF1E2742));
    EXPECT_EQ(Theme::of(nullptr).palette.background, QColor(0xFFF4F7FF));
}

TEST(ThemeTest, TypeScaleGivesPixelSizes)
{
    const Theme theme = Theme::light();
    EXPECT_EQ(theme.font(TextRole::Display).pixelSize(), 28);
    EXPECT_EQ(theme.font(TextRole::Caption).pixelSize(), 12);
    EXPECT_EQ(theme.font(TextRole::Title, QFont::Bold).weight(), QFont::Bold);
}

// The families that put ink on the page for `text` in `font` (a variation selector that some
// font maps to an empty glyph draws nothing).
QStringList drawingFamilies(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        for (const quint32 glyph : run.glyphIndexes()) {
            if (!raw.boundingRect(glyph).isEmpty()) {
                families << raw.familyName();
                break;
            }
        }
    }
    return families;
}

TEST(ThemeTest, EveryEmojiIsDrawnByTheOneColourEmojiFont)
{
    const Theme theme = Theme::light();
    const QFont body = theme.font(TextRole::Body);
    ASSERT_EQ(body.families(),
              (QStringList{QStringLiteral("Roboto"), QString::fromLatin1(kEmojiFontFamily)}));
    // Emoji that a text font of this desktop also carries (in black), with and without a
    // variation selector, and one newer than those fonts.
    const QStringList emoji{QStringLiteral("😅"),      QStringLiteral("⚡"),
                            QStringLiteral("☯️"), QStringLiteral("🗺️"),
                            QStringLiteral("🪜"),   QStringLiteral("🏛️")};
    for (const QString& one : emoji)
        EXPECT_EQ(drawingFamilies(one, body), QStringList{QString::fromLatin1(kEmojiFontFamily)})
            << one.toStdString();
    // Text around them stays in the text font.
    EXPECT_EQ(drawingFamilies(QStringLiteral("Ladder"), body).value(0), QStringLiteral("Roboto"));

    // A font given another family keeps the emoji font behind it.
    QFont serif = theme.font(TextRole::Title);
    serif.setFamily(QStringLiteral("DejaVu Serif"));
    useEmojiFallback(serif);
    EXPECT_EQ(drawingFamilies(QStringLiteral("⚡"), serif),
              QStringList{QString::fromLatin1(kEmojiFontFamily)});
}

TEST(ThemeTest, EveryWidgetStartsFromAFontWithTheEmojiFallback)
{
    const QFont before = QApplication::font();
    // The desktop's default is often a generic name, which is no family of its own.
    QFont generic(QStringLiteral("Sans Serif"));
    QApplication::setFont(generic);
    useEmojiFallbackEverywhere();
    QLabel label;
    EXPECT_EQ(label.font().families().value(1), QString::fromLatin1(kEmojiFontFamily));
    EXPECT_NE(label.font().families().value(0), QStringLiteral("Sans Serif"));
    EXPECT_EQ(drawingFamilies(QStringLiteral("⚠️"), label.font()),
              QStringList{QString::fromLatin1(kEmojiFontFamily)});
    // Letters, digits and spaces stay in the text font.
    for (const QString& family : drawingFamilies(QStringLiteral("Join 5 cards"), label.font()))
        EXPECT_NE(family, QString::fromLatin1(kEmojiFontFamily));
    QApplication::setFont(before);
}

TEST(IconFontTest, NamesMapToTheFontsCodePoints)
{
    struct Row {
        const char16_t* name;
        char32_t codepoint;
    };
    const Row rows[] = {
        {u"home", 0xe88a},      {u"close", 0xe5cd},        {u"download", 0xf090},
        {u"quiz", 0xf04c},      {u"psychology", 0xea4a},   {u"account_tree", 0xe97a},
        {u"more_vert", 0xe5d4}, {u"auto_awesome", 0xe65f},
    };
    for (const auto& row : rows)
        EXPECT_EQ(iconCodepoint(row.name), row.codepoint)
            << QStringView(row.name).toString().toStdString();
    EXPECT_EQ(iconCodepoint(u"no_such_icon"), std::nullopt);
    EXPECT_EQ(iconCodepoint(u""), std::nullopt);
    EXPECT_TRUE(iconText(u"no_such_icon").isEmpty());
    EXPECT_EQ(iconText(u"add"), QString(QChar(0xe145)));
}

TEST(IconFontTest, TableIsSortedWithoutDuplicatesAndEveryGlyphIsInTheFont)
{
    const QStringList names = iconNames();
    ASSERT_FALSE(names.isEmpty());
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1].toStdString(), names[i].toStdString());

    ASSERT_TRUE(ensureIconFont());
    ASSERT_TRUE(ensureIconFont()); // a second call must not fail or add a copy
    const QFontMetrics metrics(iconFont(24));
    for (const QString& name : names)
        EXPECT_TRUE(metrics.inFontUcs4(*iconCodepoint(name))) << name.toStdString();
}

// Once the font's own file is preferred over the desktop's copy, every icon still comes from
// the icon font, drawn the same.
TEST(IconFontTest, ThePreferredFileDrawsEveryIconAsBefore)
{
    ASSERT_TRUE(ensureIconFont());
    const QImage before = makeIcon(u"expand_more", Qt::black, 24).pixmap(24, 24).toImage();
    ASSERT_TRUE(preferIconFontFile());
    const QFontMetrics metrics(iconFont(24));
    for (const QString& name : iconNames())
        EXPECT_TRUE(metrics.inFontUcs4(*iconCodepoint(name))) << name.toStdString();
    EXPECT_EQ(makeIcon(u"expand_more", Qt::black, 24).pixmap(24, 24).toImage(), before);
}

TEST(IconFontTest, MakeIconDrawsTheGlyphInTheColour)
{
    EXPECT_TRUE(makeIcon(u"nope", Qt::red).isNull());
    const QIcon icon = makeIcon(u"check", QColor(0xFFFF0000), 24);
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(24, 24).toImage();
    bool sawRed = false;
    for (int y = 0; y < image.height() && !sawRed; ++y)
        for (int x = 0; x < image.width() && !sawRed; ++x)
            sawRed = image.pixelColor(x, y).alpha() > 200 && image.pixelColor(x, y).red() > 200;
    EXPECT_TRUE(sawRed);
}

} // namespace
} // namespace tavora
