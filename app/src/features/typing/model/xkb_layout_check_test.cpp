// The catalogue's keyboards against the desktop's own: Debian's XKB symbols files (xkb-data)
// and the keysym names of x11proto-dev, both installed by scripts/setup.

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "keyboard_layout.h"

namespace tavora::typing {
namespace {

const QString kSymbolsDir = QStringLiteral("/usr/share/X11/xkb/symbols/");
const QString kKeysymHeader = QStringLiteral("/usr/include/X11/keysymdef.h");

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// One key's characters on levels 1 to 4; a dead key's level holds its spacing character.
struct XkbKey {
    QString levels[4];
    bool dead[4] = {false, false, false, false};
};
using XkbKeys = QHash<QString, XkbKey>;

class XkbReader {
public:
    XkbReader()
    {
        static const QRegularExpression define(QStringLiteral(
            R"re(#define XK_(\w+)\s+0x[0-9a-fA-F]+\s*/\*\s*\(?U\+([0-9A-Fa-f]{4,6}))re"));
        const QString header = readText(kKeysymHeader);
        for (const auto& m : define.globalMatch(header))
            m_keysyms.insert(
                m.captured(1),
                QString::fromUcs4(std::array<char32_t, 1>{static_cast<char32_t>(
                                                              m.captured(2).toUInt(nullptr, 16))}
                                      .data(),
                                  1));
        const std::pair<const char*, const char*> dead[] = {
            {"dead_grave", "`"},     {"dead_acute", "´"},       {"dead_circumflex", "^"},
            {"dead_tilde", "~"},     {"dead_diaeresis", "¨"},   {"dead_cedilla", "¸"},
            {"dead_abovering", "˚"}, {"dead_ogonek", "˛"},      {"dead_caron", "ˇ"},
            {"dead_breve", "˘"},     {"dead_doubleacute", "˝"}, {"dead_abovedot", "˙"},
            {"dead_macron", "¯"}};
        for (const auto& [name, spacing] : dead)
            m_dead.insert(QLatin1String(name), QString::fromUtf8(spacing));
    }

    bool ready() const { return !m_keysyms.isEmpty(); }

    // "de(basic)", "kr": the section's keys after its includes.
    XkbKeys section(const QString& spec, int depth = 0)
    {
        XkbKeys keys;
        if (depth > 10)
            return keys;
        QString file = spec, name;
        if (const qsizetype open = spec.indexOf(QLatin1Char('(')); open >= 0) {
            file = spec.left(open);
            name = spec.mid(open + 1).chopped(1);
        }
        const QString body = sectionBody(file, name);
        static const QRegularExpression statement(QStringLiteral(
            R"re(include\s+"([^"]+)"|(replace|override|augment)?\s*key\s*<(\w+)>\s*\{([^}]*)\})re"));
        for (const auto& m : statement.globalMatch(body)) {
            if (!m.captured(1).isEmpty()) {
                for (const QString& part :
                     m.captured(1).split(QLatin1Char('+'), Qt::SkipEmptyParts))
                    merge(keys, section(part, depth + 1), QString());
                continue;
            }
            XkbKeys one;
            one.insert(m.captured(3), parseKey(m.captured(4)));
            merge(keys, one, m.captured(2));
        }
        return keys;
    }

private:
    QString sectionBody(const QString& file, const QString& name)
    {
        QString text = readText(kSymbolsDir + file);
        static const QRegularExpression comment(QStringLiteral("//[^\n]*"));
        text.remove(comment);
        static const QRegularExpression header(
            QStringLiteral(R"re(((?:\w+\s+)*)xkb_symbols\s+"([^"]+)"\s*\{)re"));
        QString fallback;
        for (const auto& m : header.globalMatch(text)) {
            // The body runs to the closing "};" at the start of a line.
            const qsizetype start = m.capturedEnd();
            const qsizetype end = text.indexOf(QStringLiteral("\n};"), start);
            const QString body = text.mid(start, end - start);
            if (m.captured(2) == name)
                return body;
            if (name.isEmpty() && m.captured(1).contains(QLatin1String("default")))
                return body;
            if (fallback.isEmpty())
                fallback = body;
        }
        return name.isEmpty() ? fallback : QString();
    }

    XkbKey parseKey(QString body)
    {
        static const QRegularExpression type(
            QStringLiteral(R"re(type(\[\w+\])?\s*=\s*"[^"]*"\s*,?)re"));
        body.remove(type);
        static const QRegularExpression symbols(
            QStringLiteral(R"re(symbols\[Group1\]\s*=\s*\[([^\]]*)\])re"));
        static const QRegularExpression first(QStringLiteral(R"re(\[([^\]]*)\])re"));
        QRegularExpressionMatch m = symbols.match(body);
        if (!m.hasMatch())
            m = first.match(body);
        XkbKey key;
        if (!m.hasMatch())
            return key;
        const QStringList names = m.captured(1).split(QLatin1Char(','));
        for (int level = 0; level < 4 && level < names.size(); ++level) {
            const QString name = names[level].trimmed();
            if (m_dead.contains(name)) {
                key.levels[level] = m_dead.value(name);
                key.dead[level] = true;
            } else {
                key.levels[level] = keysymText(name);
            }
        }
        return key;
    }

    QString keysymText(const QString& name) const
    {
        if (name.isEmpty() || name == QLatin1String("NoSymbol"))
            return {};
        if (const auto it = m_keysyms.constFind(name); it != m_keysyms.cend())
            return *it;
        bool ok = false;
        uint code = 0;
        if (name.size() > 1 && name.front() == QLatin1Char('U'))
            code = name.mid(1).toUInt(&ok, 16);
        else if (name.startsWith(QLatin1String("0x")))
            code = name.mid(2).toUInt(&ok, 16) - 0x1000000;
        if (!ok)
            return QStringLiteral("<%1>").arg(name);
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }

    // Levels a later definition names replace the earlier ones; "augment" only fills gaps,
    // "replace" drops the earlier key.
    static void merge(XkbKeys& into, const XkbKeys& from, const QString& mode)
    {
        for (auto it = from.cbegin(); it != from.cend(); ++it) {
            XkbKey& target = into[it.key()];
            if (mode == QLatin1String("replace"))
                target = XkbKey{};
            for (int level = 0; level < 4; ++level) {
                if (it->levels[level].isEmpty())
                    continue;
                if (mode == QLatin1String("augment") && !target.levels[level].isEmpty())
                    continue;
                target.levels[level] = it->levels[level];
                target.dead[level] = it->dead[level];
            }
        }
    }

    QHash<QString, QString> m_keysyms;
    QHash<QString, QString> m_dead;
};

// XKB's names of the character keys of each row, left to right.
QStringList xkbNames(int row, qsizetype count)
{
    QStringList out;
    const auto numbered = [&](const char* prefix, int n) {
        for (int i = 1; i <= n; ++i)
            out.append(
                QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0')));
    };
    switch (row) {
    case 0:
        out.append(QStringLiteral("TLDE"));
        numbered("AE", 12);
        break;
    case 1:
        numbered("AD", 12);
        if (count == 13)
            out.append(QStringLiteral("BKSL"));
        break;
    case 2:
        numbered("AC", 11);
        if (count == 12)
            out.append(QStringLiteral("BKSL"));
        break;
    case 3:
        if (count == 11)
            out.append(QStringLiteral("LSGT"));
        numbered("AB", 10);
        break;
    }
    return out;
}

const char* kLevelNames[4] = {"plain", "shift", "alt", "altShift"};

// What our key types on each level.
std::array<QString, 4> ourLevels(const KeyCap& key)
{
    std::array<QString, 4> out;
    const QString lower = key.label.toLower(), upper = key.label.toUpper();
    const bool letter = key.label.size() == 1 && lower != upper && key.label == upper;
    out[0] = letter ? lower : key.label;
    out[1] = !key.shift.isEmpty() ? key.shift : (letter ? key.label : QString());
    out[2] = key.alt;
    out[3] = key.altShift;
    return out;
}

struct Described {
    LayoutId id;
    OsVariant variant;
    const char* xkb;
};

// Where the trainer's keyboard departs from the desktop's on purpose: "layout key level", or
// "layout key" for every level of the key.
const QSet<QString>& expectedDifferences()
{
    static const QSet<QString> kDifferences = [] {
        const char* rows[] = {
            // The UK keyboard types the broken bar with AltGr, as on Windows.
            "qwertyUk backtick alt",
            // The French key left of 1 types ³ with Shift, as on Windows.
            "azertyWindows sup2 shift",
            // The Latin American keyboard is the Spanish one with three changes, not the
            // desktop's Latin American layout.
            "latamWindows ordm",
            "latamWindows 3",
            "latamWindows iexcl",
            "latamWindows grave",
            "latamWindows plus alt",
            "latamWindows acute",
            "latamWindows ccedilla",
            "latamWindows angle alt",
            // The Brazilian keyboard leaves out the ABNT2 key for ";" and ":" and ends its
            // bottom row as the US one does; its only AltGr character is the euro sign.
            "brazilWindows period shift",
            "brazilWindows slash",
            "brazilWindows e alt",
            // The Arabic and Hebrew keyboards keep the US number row, backtick and backslash
            // (and Hebrew its brackets).
            "arabic backtick",
            "arabic 9 shift",
            "arabic 0 shift",
            "arabic backslash shift",
            "hebrew backtick",
            "hebrew 9 shift",
            "hebrew 0 shift",
            "hebrew lbracket",
            "hebrew rbracket",
            // The Mac variants' Option levels are the trainer's own short lists, which depart
            // from the Macintosh layouts here.
            "azertyMac 0",
            "swissMac 2",
            "swissMac 8",
            "swissMac 9",
            "swissMac udia",
            "swissMac dia",
            "spanishMac 8 altShift",
            "spanishMac 9 altShift",
            "italianMac egrave",
            "italianMac plus",
            "italianMac ograve alt",
        };
        QSet<QString> out;
        for (const char* row : rows)
            out.insert(QString::fromUtf8(row));
        return out;
    }();
    return kDifferences;
}

bool expected(const QString& layout, const QString& key, const char* level)
{
    const QString where = layout + QLatin1Char(' ') + key;
    return expectedDifferences().contains(where) ||
           expectedDifferences().contains(where + QLatin1Char(' ') + QLatin1String(level));
}

TEST(XkbLayoutCheckTest, KeysAndLevelsAgreeWithTheDesktopLayouts)
{
    XkbReader reader;
    ASSERT_TRUE(reader.ready()) << "install x11proto-dev (scripts/setup)";
    ASSERT_TRUE(QFile::exists(kSymbolsDir + QStringLiteral("de")))
        << "install xkb-data (scripts/setup)";

    // Linux keyboards reach the third level with AltGr, as the Windows variants do: those are
    // checked on every level. The Mac variants share their plain and shifted characters, so
    // only their Option levels are checked, against XKB's Macintosh layouts where it has one.
    constexpr auto win = OsVariant::windows;
    constexpr auto mac = OsVariant::mac;
    const Described described[] = {
        {LayoutId::qwerty, win, "us(basic)"},         {LayoutId::qwertyUk, win, "gb(basic)"},
        {LayoutId::azerty, win, "fr(basic)"},         {LayoutId::qwertz, win, "de(basic)"},
        {LayoutId::qwertzCh, win, "ch(basic)"},       {LayoutId::qwertyEs, win, "es(basic)"},
        {LayoutId::qwertyLatam, win, "latam(basic)"}, {LayoutId::qwertyIt, win, "it(basic)"},
        {LayoutId::qwertyPl, win, "pl(basic)"},       {LayoutId::qwertyPt, win, "pt(basic)"},
        {LayoutId::qwertyBr, win, "br(abnt2)"},       {LayoutId::korean, win, "kr"},
        {LayoutId::arabic, win, "ara(basic)"},        {LayoutId::hebrew, win, "il(basic)"},
        {LayoutId::azerty, mac, "fr(mac)"},           {LayoutId::qwertz, mac, "de(mac)"},
        {LayoutId::qwertzCh, mac, "ch(de_mac)"},      {LayoutId::qwertyEs, mac, "es(mac)"},
        {LayoutId::qwertyIt, mac, "it(mac)"},         {LayoutId::qwertyPt, mac, "pt(mac)"},
    };
    QStringList differences;
    QStringList typedDirectly;
    for (const Described& d : described) {
        const KeyboardLayout& layout = KeyboardLayout::forCourse(d.id, d.variant);
        const int firstLevel = d.variant == mac ? 2 : 0;
        // The keymap starts from the PC keyboard (the key left of Z comes from there).
        XkbKeys xkb = reader.section(QStringLiteral("pc(pc105)"));
        xkb.insert(reader.section(QString::fromLatin1(d.xkb)));
        ASSERT_FALSE(xkb.isEmpty()) << d.xkb;
        for (int r = 0; r < 4; ++r) {
            QList<const KeyCap*> keys;
            for (const KeyCap& key : layout.rows()[r])
                if (!key.isModifier)
                    keys.append(&key);
            const QStringList names = xkbNames(r, keys.size());
            ASSERT_EQ(names.size(), keys.size()) << layout.name().toStdString() << " row " << r;
            for (qsizetype k = 0; k < keys.size(); ++k) {
                const KeyCap& key = *keys[k];
                const XkbKey theirs = xkb.value(names[k]);
                const auto ours = ourLevels(key);
                for (int level = firstLevel; level < 4; ++level) {
                    // The Korean letter keys carry jamo, which the input method types, not XKB;
                    // the two-character lam-alef is no single keysym.
                    if (ours[level].isEmpty() || ours[level].size() > 1 ||
                        (d.id == LayoutId::korean && ours[level].front().unicode() >= 0x3131))
                        continue;
                    if (theirs.dead[level] && ours[level] == theirs.levels[level]) {
                        bool composes = false;
                        for (const auto& entry : layout.composeMap())
                            composes = composes || (entry.seq.deadKeyId == key.id &&
                                                    level == (entry.seq.shift ? 1 : 0));
                        if (!composes)
                            typedDirectly.append(
                                QStringLiteral("%1 %2 %3")
                                    .arg(layout.name(), key.id, QLatin1String(kLevelNames[level])));
                    }
                    if (ours[level] == theirs.levels[level])
                        continue;
                    if (!expected(layout.name(), key.id, kLevelNames[level]))
                        differences.append(QStringLiteral("%1 %2 %3: ours %4, XKB %5")
                                               .arg(layout.name(), key.id,
                                                    QLatin1String(kLevelNames[level]), ours[level],
                                                    theirs.levels[level]));
                }
            }
        }
        // Every dead key of a compose map is a dead key on the desktop too.
        for (const auto& entry :
             firstLevel == 0 ? layout.composeMap() : QList<KeyboardLayout::ComposeEntry>{}) {
            const KeyCap* dead = layout.keyById(entry.seq.deadKeyId);
            for (int r = 0; r < 4; ++r) {
                QList<const KeyCap*> keys;
                for (const KeyCap& key : layout.rows()[r])
                    if (!key.isModifier)
                        keys.append(&key);
                const qsizetype at = keys.indexOf(dead);
                if (at >= 0 && !expected(layout.name(), dead->id, "plain")) {
                    EXPECT_TRUE(
                        xkb.value(xkbNames(r, keys.size())[at]).dead[entry.seq.shift ? 1 : 0])
                        << layout.name().toStdString() << " " << dead->id.toStdString();
                }
            }
        }
    }
    // Dead keys on the desktop that the trainer shows as ordinary keys: there the learner
    // presses the dead key and Space, and the key-down without text counts nothing.
    EXPECT_EQ(typedDirectly, (QStringList{
                                 QStringLiteral("qwertzWindows caret plain"),
                                 QStringLiteral("qwertzWindows acute plain"),
                                 QStringLiteral("qwertzWindows acute shift"),
                                 QStringLiteral("swissWindows caret plain"),
                                 QStringLiteral("swissWindows caret shift"),
                                 QStringLiteral("swissWindows dia plain"),
                                 QStringLiteral("spanishWindows grave plain"),
                                 QStringLiteral("spanishWindows grave shift"),
                                 QStringLiteral("brazilWindows 6 shift"),
                             }));
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace tavora::typing
