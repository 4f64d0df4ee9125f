/*
 * Checks the built-in keyboards against hand-written expectations, plus a few helpers for lesson
 * text. The tests reach layouts through allInstances(), which walks the enum values, through
 * named(), which searches that list by layout name, or through forCourse directly, so they work on
 * the shared instances and not on copies. Some tests pin single keys of a named layout; others
 * hold rules over all instances, such as row widths, unique ids and dead keys that can really be
 * pressed. Expected values are written out here and not derived from the catalogue, so a changed
 * key has to be matched by a changed row.
 */
#include "keyboard_layout.h"

#include <gtest/gtest.h>

#include "typing_content.h"

namespace tavora::typing {
namespace {

// One argument pair for forCourse. Two pairs can lead to the same layout object, as qwerty does
// for windows and mac.
struct Instance {
    LayoutId id;
    OsVariant variant;
};

// Gives 14 x 2 = 28 pairs; layouts without a Mac variant simply turn up twice. The cast from int
// relies on LayoutId running from 0 without gaps and on kLayoutIdCount growing with it: with a
// count left too low, the loop would stop early and the last layouts would go unchecked.
QList<Instance> allInstances()
{
    QList<Instance> out;
    for (int i = 0; i < kLayoutIdCount; ++i)
        for (OsVariant v : {OsVariant::windows, OsVariant::mac})
            out.append({static_cast<LayoutId>(i), v});
    return out;
}

// Finds a layout by the name it was built with, for example "swissMac", trying the instances in
// enum order. The name must match exactly.
const KeyboardLayout& named(const QString& name)
{
    for (const Instance& i : allInstances()) {
        const KeyboardLayout& layout = KeyboardLayout::forCourse(i.id, i.variant);
        if (layout.name() == name)
            return layout;
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so a mistyped name still needs a
    // valid reference to return; qwerty serves as that.
    ADD_FAILURE() << "no layout " << name.toStdString();
    return KeyboardLayout::byId(LayoutId::qwerty);
}

// Each row states which key types a character and which modifiers are held. A null key means that
// resolve must return nothing; the row's shift and alt are then not looked at.
TEST(KeyboardLayoutTest, ResolvesCharactersToKeyAndLevel)
{
    struct Row {
        const char* layout;
        const char* character;
        const char* key; // nullptr: no key types it
        bool shift;
        bool alt;
    };
    // Several rows settle which key wins when a character sits in two places. On latamWindows "¬"
    // is both Shift on ordm and AltGr on 6, and the Shift way is expected. On spanishWindows "|"
    // is AltGr on both 1 and angle, and the key in the upper row is expected. The Arabic "لا" is
    // the two-letter label of the b key and must not resolve as a character.
    const Row rows[] = {
        {"qwerty", "a", "a", false, false},
        {"qwerty", "A", "a", true, false},
        {"qwerty", "!", "1", true, false},
        {"qwerty", "|", "backslash", true, false},
        {"qwertyUk", "€", "4", false, true},
        {"qwertyUk", "@", "quote", true, false},
        {"qwertzWindows", "ü", "ue", false, false},
        {"qwertzWindows", "Ü", "ue", true, false},
        {"qwertzWindows", "@", "q", false, true},
        {"qwertzWindows", "ß", "ssharp", false, false},
        {"qwertzWindows", "´", "acute", false, false},
        {"qwertzMac", "@", "l", false, true},
        {"qwertzMac", "\\", "7", true, true},
        {"azertyWindows", "^", "caret", false, false},
        {"azertyWindows", "1", "1", true, false},
        {"azertyWindows", "&", "1", false, false},
        {"azertyWindows", "a", "a", false, false},
        {"azertyMac", "#", "0", true, true},
        {"azertyMac", "~", nullptr, false, false},
        {"swissMac", "[", "8", false, true},
        {"swissWindows", "}", "dollar", false, true},
        {"swissWindows", "{", nullptr, false, false},
        {"swissWindows", "è", "udia", true, false},
        {"spanishWindows", "é", nullptr, false, false},
        {"spanishWindows", "@", "2", false, true},
        {"spanishWindows", "¬", "6", false, true},
        {"spanishWindows", "|", "1", false, true},
        {"spanishWindows", "ñ", "enye", false, false},
        {"spanishWindows", "Ñ", "enye", true, false},
        {"latamWindows", "@", "q", false, true},
        {"latamWindows", "¬", "ordm", true, false},
        {"italianWindows", "#", "agrave", false, true},
        {"italianMac", "#", nullptr, false, false},
        {"italianWindows", "{", "egrave", true, true},
        {"polishWindows", "ą", "a", false, true},
        {"polishWindows", "Ź", "x", true, true},
        {"portugueseMac", "[", nullptr, false, false},
        {"brazilWindows", ";", nullptr, false, false},
        {"brazilWindows", "¨", "6", true, false},
        {"hebrew", ",", "quote", false, false},
        {"hebrew", ".", "slash", false, false},
        {"hebrew", "/", "q", false, false},
        {"korean", "ㄲ", "r", true, false},
        {"korean", "ㄱ", "r", false, false},
        {"arabic", "لا", nullptr, false, false},
        {"arabic", "ش", "a", false, false},
        {"arabic", "a", nullptr, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.layout) + " " + row.character);
        const auto target =
            named(QString::fromUtf8(row.layout)).resolve(QString::fromUtf8(row.character));
        if (!row.key) {
            EXPECT_FALSE(target.has_value());
            continue;
        }
        // Must be an ASSERT: the lines below dereference the optional. It ends the whole test, so
        // the rows after a failing one are not checked.
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->key->id, QString::fromUtf8(row.key));
        EXPECT_EQ(target->shift, row.shift);
        EXPECT_EQ(target->alt, row.alt);
    }
}

// A row is 15 units wide including its modifiers. For the US shape the third row gives 1.75 + 11 x
// 1 + 2.25 = 15. The two exceptions are handled below.
TEST(KeyboardLayoutTest, EveryInstanceHasFiveRowsOfFifteenUnitsAndTypesTheSpace)
{
    for (const Instance& i : allInstances()) {
        const KeyboardLayout& layout = KeyboardLayout::forCourse(i.id, i.variant);
        SCOPED_TRACE(layout.name().toStdString());
        ASSERT_EQ(layout.rows().size(), 5);
        // The space key is labelled with the word "space", so this checks that the single
        // character finds it as well, with no modifier held.
        const auto space = layout.resolve(QStringLiteral(" "));
        ASSERT_TRUE(space.has_value());
        EXPECT_EQ(space->key->id, QStringLiteral("space"));
        EXPECT_FALSE(space->shift || space->alt);
        for (int r = 0; r < 5; ++r) {
            double width = 0;
            for (const KeyCap& key : layout.rows()[r])
                width += key.width;
            // Thirteen keys here means tab and twelve characters. The row then measures 1.5 + 11 +
            // 1.5 = 14, or 1.5 + 12 = 13.5 where the last key keeps the normal width, as on the
            // Portuguese layouts.
            const bool isoSecondRow = r == 1 && layout.rows()[1].size() == 13;
            // A bottom row of one key is the lone space bar, 12.5 units. With an alt key on both
            // sides it is 5.5 + 4 + 5.5 = 15 and falls to the last branch.
            if (r == 4 && layout.rows()[4].size() == 1)
                EXPECT_DOUBLE_EQ(width, 12.5);
            else if (isoSecondRow)
                EXPECT_TRUE(width == 14 || width == 13.5) << width;
            else
                EXPECT_DOUBLE_EQ(width, 15) << "row " << r + 1;
        }
        // Ids must be unique within a layout because keyById and the compose entries refer to keys
        // by id alone.
        QSet<QString> ids;
        for (const KeyCap* key : layout.allKeys()) {
            EXPECT_FALSE(ids.contains(key->id)) << key->id.toStdString();
            ids.insert(key->id);
            if (key->isModifier) {
                EXPECT_TRUE(key->shift.isEmpty() && key->alt.isEmpty());
            }
        }
    }
}

// Switching between Windows and Mac may change only the third level and the labels of modifiers.
// Position, finger, width, plain and shifted characters must stay the same.
TEST(KeyboardLayoutTest, VariantsShareKeysFingersAndPlainLevels)
{
    for (int i = 0; i < kLayoutIdCount; ++i) {
        const auto id = static_cast<LayoutId>(i);
        const KeyboardLayout& win = KeyboardLayout::forCourse(id, OsVariant::windows);
        const KeyboardLayout& mac = KeyboardLayout::forCourse(id, OsVariant::mac);
        SCOPED_TRACE(win.name().toStdString());
        EXPECT_EQ(&win, &KeyboardLayout::byId(id));
        // The loop walks both lists with one index, so different sizes have to stop the test here.
        ASSERT_EQ(win.allKeys().size(), mac.allKeys().size());
        for (qsizetype k = 0; k < win.allKeys().size(); ++k) {
            const KeyCap& a = *win.allKeys()[k];
            const KeyCap& b = *mac.allKeys()[k];
            EXPECT_EQ(a.id, b.id);
            EXPECT_EQ(a.fingerId(), b.fingerId());
            EXPECT_EQ(a.width, b.width);
            // Modifier labels are left out because they differ on purpose: "AltGr" on one side,
            // "⌥" on the other.
            if (!a.isModifier) {
                EXPECT_EQ(a.label, b.label);
                EXPECT_EQ(a.shift, b.shift);
            }
        }
        EXPECT_EQ(win.composeMap().size(), mac.composeMap().size());
    }
    // Compares addresses: a layout without variants must be one object, not two equal ones.
    EXPECT_EQ(&KeyboardLayout::forCourse(LayoutId::qwerty, OsVariant::mac),
              &KeyboardLayout::forCourse(LayoutId::qwerty, OsVariant::windows));
    EXPECT_EQ(KeyboardLayout::byId(LayoutId::azerty).name(), QStringLiteral("azertyWindows"));
    EXPECT_EQ(KeyboardLayout::forCourse(LayoutId::qwertzCh, OsVariant::mac).name(),
              QStringLiteral("swissMac"));
}

// Lists, for each of the 23 layouts, the ASCII characters that no single key press gives. A
// character added to or dropped from a layout shows up here as a changed string.
TEST(KeyboardLayoutTest, PrintableAsciiWithoutAKey)
{
    struct Row {
        const char* layout;
        const char* missing;
    };
    const Row rows[] = {
        {"qwerty", ""},
        {"qwertyUk", ""},
        {"azertyWindows", ""},
        {"qwertzWindows", ""},
        {"spanishWindows", ""},
        {"latamWindows", ""},
        {"polishWindows", ""},
        {"polishMac", ""},
        {"portugueseWindows", ""},
        {"azertyMac", "`~"},
        {"italianWindows", "`~"},
        {"qwertzMac", "~"},
        {"swissWindows", "{~"},
        {"swissMac", "#\\{|}~"},
        {"spanishMac", "#\\~"},
        {"latamMac", "#\\~"},
        {"italianMac", "#`~"},
        {"portugueseMac", "[]{}"},
        {"brazilWindows", ":;"},
        {"brazilMac", ":;"},
        {"korean", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {"arabic", "\"',./:;<>?ABCDEFGHIJKLMNOPQRSTUVWXYZ[]abcdefghijklmnopqrstuvwxyz{}"},
        {"hebrew", "\":;<>?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layout);
        const KeyboardLayout& layout = named(QString::fromUtf8(row.layout));
        QString missing;
        // Runs from the space (0x20) up to "~" (0x7e); 0x7f is a control character. The result is
        // in code order, so the expected strings must be written in that order too, as in "#\~".
        for (char16_t c = 0x20; c < 0x7f; ++c)
            if (!layout.resolve(QString(QChar(c))))
                missing.append(QChar(c));
        EXPECT_EQ(missing, QString::fromUtf8(row.missing));
    }
}

// Follows an accented letter both ways: composeFor splits it into dead key and base, compose joins
// them again. Pairs that are not in the map, such as "´" with "x", give nothing.
TEST(KeyboardLayoutTest, DeadKeysComposeSmallAccentedLetters)
{
    const KeyboardLayout& es = named(QStringLiteral("spanishWindows"));
    EXPECT_EQ(
        es.composeFor(QStringLiteral("é")),
        (ComposeSeq{QStringLiteral("acute"), false, QStringLiteral("´"), QStringLiteral("e")}));
    EXPECT_EQ(es.compose(QStringLiteral("´"), QStringLiteral("e")), QStringLiteral("é"));
    EXPECT_EQ(es.compose(QStringLiteral("¨"), QStringLiteral("u")), QStringLiteral("ü"));
    EXPECT_FALSE(es.compose(QStringLiteral("´"), QStringLiteral("x")));
    // Only small letters are in the compose maps, so the capital has no sequence.
    EXPECT_FALSE(es.composeFor(QStringLiteral("É")));
    // "´" and "¨" are two levels of one key, hence a single id in the set.
    EXPECT_EQ(es.deadKeyIds(), QSet<QString>{QStringLiteral("acute")});

    const KeyboardLayout& pt = named(QStringLiteral("brazilMac"));
    EXPECT_EQ(
        pt.composeFor(QStringLiteral("à")),
        (ComposeSeq{QStringLiteral("acute"), true, QStringLiteral("`"), QStringLiteral("a")}));
    EXPECT_EQ(pt.compose(QStringLiteral("^"), QStringLiteral("o")), QStringLiteral("ô"));
    EXPECT_EQ(pt.deadKeyIds(), (QSet<QString>{QStringLiteral("acute"), QStringLiteral("tilde")}));

    // A compose sequence's dead character is what its dead key types on that level.
    for (const Instance& i : allInstances()) {
        const KeyboardLayout& layout = KeyboardLayout::forCourse(i.id, i.variant);
        for (const auto& entry : layout.composeMap()) {
            const KeyCap* dead = layout.keyById(entry.seq.deadKeyId);
            // Stops before the next line uses the pointer; a misspelt dead key id in a compose
            // entry ends up here.
            ASSERT_NE(dead, nullptr);
            EXPECT_EQ(entry.seq.shift ? dead->shift : dead->label, entry.seq.deadChar);
            EXPECT_TRUE(layout.resolve(entry.seq.base));
        }
    }

    // This layout has a key with the id acute but is built without a compose map, and only the map
    // makes a key a dead key.
    const KeyboardLayout& de = named(QStringLiteral("qwertzWindows"));
    EXPECT_FALSE(de.composeFor(QStringLiteral("é")));
    EXPECT_TRUE(de.deadKeyIds().isEmpty());
}

// Uses the UK layout because it has an extra key left of Z: backslash goes to the little finger,
// yet z, x and the rest keep the fingers they have without it.
TEST(KeyboardLayoutTest, FingersFollowThePositionInTheRow)
{
    const KeyboardLayout& uk = named(QStringLiteral("qwertyUk"));
    // Only for ids that exist on the layout, since the pointer is used without a check.
    const auto finger = [&](const char* id) { return uk.keyById(QLatin1String(id))->fingerId(); };
    EXPECT_EQ(finger("backslash"), (FingerId{Hand::left, Finger::pinky}));
    EXPECT_EQ(finger("z"), (FingerId{Hand::left, Finger::pinky}));
    EXPECT_EQ(finger("x"), (FingerId{Hand::left, Finger::ring}));
    EXPECT_EQ(finger("b"), (FingerId{Hand::left, Finger::indexFinger}));
    EXPECT_EQ(finger("n"), (FingerId{Hand::right, Finger::indexFinger}));
    EXPECT_EQ(finger("slash"), (FingerId{Hand::right, Finger::pinky}));
    EXPECT_EQ(finger("1"), (FingerId{Hand::left, Finger::pinky}));
    EXPECT_EQ(finger("2"), (FingerId{Hand::left, Finger::ring}));
    EXPECT_EQ(finger("3"), (FingerId{Hand::left, Finger::middle}));
    EXPECT_EQ(finger("8"), (FingerId{Hand::right, Finger::middle}));
    EXPECT_EQ(finger("9"), (FingerId{Hand::right, Finger::ring}));
    EXPECT_EQ(finger("equal"), (FingerId{Hand::right, Finger::pinky}));
    EXPECT_EQ(finger("numbersign"), (FingerId{Hand::right, Finger::pinky}));
    EXPECT_EQ(finger("space"), (FingerId{Hand::right, Finger::thumb}));
    EXPECT_EQ(toString(Finger::indexFinger), QStringLiteral("Finger.indexFinger"));
    const KeyboardLayout& fr = named(QStringLiteral("azertyMac"));
    EXPECT_EQ(fr.keyById(QStringLiteral("altLeft"))->label, QStringLiteral("⌥"));
    EXPECT_EQ(named(QStringLiteral("azertyWindows")).keyById(QStringLiteral("altgr"))->label,
              QStringLiteral("AltGr"));
}

TEST(KeyboardLayoutTest, KeyboardSettingPicksTheVariant)
{
    EXPECT_EQ(osVariantForSetting(QStringLiteral("windows")), OsVariant::windows);
    EXPECT_EQ(osVariantForSetting(QStringLiteral("mac")), OsVariant::mac);
    // Linux keyboards reach the third level with AltGr, as the Windows variants do.
    EXPECT_EQ(osVariantForSetting(QStringLiteral("auto")), OsVariant::windows);
    // A value that is not known is treated like "auto" and is not an error.
    EXPECT_EQ(osVariantForSetting(QStringLiteral("amiga")), OsVariant::windows);
}

// Text is cut into one segment per character, spaces included, and empty text gives no segments.
TEST(TypingContentTest, CharSegmentsAndHints)
{
    const auto segments = charSegments(QStringLiteral("ab c"));
    ASSERT_EQ(segments.size(), 4);
    EXPECT_EQ(segments[2].display, QStringLiteral(" "));
    EXPECT_EQ(segments[2].accepts, QStringList{QStringLiteral(" ")});
    EXPECT_TRUE(charSegments(QString()).isEmpty());
    EXPECT_EQ(charSegments(QStringLiteral("café!")).size(), 5);
    // Without a hint of its own a segment shows its first accepted spelling, so the order of that
    // list matters: "shi" before "si". The next case has an explicit hint, which wins over "rk".
    const TypeSegment shi{QStringLiteral("し"), {QStringLiteral("shi"), QStringLiteral("si")}, {}};
    EXPECT_EQ(shi.hint(), QStringLiteral("shi"));
    const TypeSegment hinted{QStringLiteral("가"), {QStringLiteral("rk")}, QStringLiteral("ㄱㅏ")};
    EXPECT_EQ(hinted.hint(), QStringLiteral("ㄱㅏ"));
    EXPECT_EQ(toString(LessonType::speed), QStringLiteral("LessonType.speed"));
    // Pins the order of the enumerators, not only their names.
    EXPECT_LT(static_cast<int>(LessonType::test), static_cast<int>(LessonType::speed));
    EXPECT_EQ(toString(CharStatus::corrected), QStringLiteral("CharStatus.corrected"));
}

} // namespace
} // namespace tavora::typing
