/*
 * Turns compact text tables into the keyboards that forCourse hands out. A builder per layout
 * passes four rows of key specs to frame(), which parses them with parseKey, assigns fingers by
 * position and adds the modifiers and the bottom row. Builders with a Mac variant may then rewrite
 * the third level with withOptionLevel or withoutAlt before the rows reach the KeyboardLayout
 * constructor, some with a list of dead key sequences. Row lengths, the chosen Shape and the key
 * widths have to agree, and compose entries must name key ids found in the table, because nothing
 * here checks either.
 */
#include "keyboard_layout.h"

#include <QStringList>
#include <initializer_list>
#include <utility>

// The keyboards the courses are typed on. Each character key is written in a short form:
//   "Q"             a letter key: id "q", label "Q", no shift character;
//   "1 !"           a number-row key whose id is its digit, with its shift character;
//   "=id label [shift]"  any other key;
// followed by "a:X" (AltGr/Option), "A:X" (AltGr/Option with shift) and "w:1.5" (width).
// Fingers come from the key's position in its row.

namespace tavora::typing {
namespace {

using Spec = std::initializer_list<const char*>;

// What one key types with Option, and with Option and Shift. An empty string means that the level
// types nothing.
struct Level3 {
    const char* id;
    const char* alt;
    const char* altShift;
};
using Option = std::initializer_list<Level3>;

// Parts with a prefix may stand anywhere in the spec; the others count by order. "E a:ę A:Ę" gives
// id "e", label "E", alt "ę", altShift "Ę" and width 1. At least one part without a prefix is
// required, since plain.first() needs an element. Parts are split at spaces, so a space cannot be
// written as a key's character.
KeyCap parseKey(const char* spec)
{
    const QStringList parts = QString::fromUtf8(spec).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    KeyCap key;
    QStringList plain;
    for (const QString& part : parts) {
        // The length test demands something after the colon, so a bare "a:" would be taken as a
        // plain part.
        if (part.size() > 2 && part.startsWith(QLatin1String("a:")))
            key.alt = part.mid(2);
        else if (part.size() > 2 && part.startsWith(QLatin1String("A:")))
            key.altShift = part.mid(2);
        else if (part.size() > 2 && part.startsWith(QLatin1String("w:")))
            key.width = part.mid(2).toDouble();
        else
            plain.append(part);
    }
    // The length test keeps a lone "=" from being read as this form. "=equal = +" gives id
    // "equal", label "=" and shift "+". value() returns an empty string for a missing part, so
    // "=ue Ü" simply has no shift character.
    if (plain.first().size() > 1 && plain.first().startsWith(QLatin1Char('='))) {
        key.id = plain.first().mid(1);
        key.label = plain.value(1);
        key.shift = plain.value(2);
    } else if (plain.first().size() == 1 && plain.first().front().isDigit()) {
        // The digit is both id and label. Where the digit needs Shift, as on the French rows, the
        // long form is used instead: "=1 & 1".
        key.id = plain.first();
        key.label = plain.first();
        key.shift = plain.value(1);
    } else {
        // Only the first plain part counts here; a shift character written after a letter would be
        // dropped. Letters that need one use the "=" form, as "=ccedilla ç Ç" does.
        key.id = plain.first().toLower();
        key.label = plain.first();
    }
    return key;
}

// Maps a place in a row to the finger that presses it, whatever character is there. Row 1 has its
// own table because it starts with one more key, left of the 1: the digit 1 is at position 2
// there, while Q, A and Z are at position 1 of theirs. Positions past the end of the table all go
// to the right little finger.
FingerId rowFinger(int row, int position)
{
    // position counts from 1 among the character keys of the row
    if (row == 1) {
        if (position <= 2)
            return {Hand::left, Finger::pinky};
        if (position == 3)
            return {Hand::left, Finger::ring};
        if (position == 4)
            return {Hand::left, Finger::middle};
        // Positions 5 and 6 are the digits 4 and 5; 7 and 8, for the other index finger, are 6 and
        // 7.
        if (position <= 6)
            return {Hand::left, Finger::indexFinger};
        if (position <= 8)
            return {Hand::right, Finger::indexFinger};
        if (position == 9)
            return {Hand::right, Finger::middle};
        if (position == 10)
            return {Hand::right, Finger::ring};
        return {Hand::right, Finger::pinky};
    }
    switch (position) {
    case 1:
        return {Hand::left, Finger::pinky};
    case 2:
        return {Hand::left, Finger::ring};
    case 3:
        return {Hand::left, Finger::middle};
    case 4:
    case 5:
        return {Hand::left, Finger::indexFinger};
    case 6:
    case 7:
        return {Hand::right, Finger::indexFinger};
    case 8:
        return {Hand::right, Finger::middle};
    case 9:
        return {Hand::right, Finger::ring};
    default:
        return {Hand::right, Finger::pinky};
    }
}

// Builds a key that is placed by hand and not by rowFinger. The shift and alt levels stay empty,
// and the tests insist on that for modifiers.
KeyCap modifier(const char* id, const QString& label, FingerId finger, double width)
{
    KeyCap key;
    key.id = QLatin1String(id);
    key.label = label;
    key.hand = finger.hand;
    key.finger = finger.finger;
    key.width = width;
    key.isModifier = true;
    return key;
}

constexpr FingerId kLeftPinky{Hand::left, Finger::pinky};
constexpr FingerId kRightPinky{Hand::right, Finger::pinky};

// Parses one row and gives each key its finger. Keys keep the order of the specs, so the order in
// the tables decides both the picture and the fingering.
KeyRow characterRow(int row, Spec specs, bool extraLeftKey = false)
{
    KeyRow keys;
    int position = 0;
    for (const char* spec : specs) {
        KeyCap key = parseKey(spec);
        FingerId finger;
        // The extra key left of Z takes the left little finger without advancing position. On the
        // UK layout backslash is that key, z is still position 1 and x position 2, the ring
        // finger. Counting it would move every finger in the row by one.
        if (row == 4 && extraLeftKey && keys.isEmpty()) {
            finger = kLeftPinky;
        } else {
            finger = rowFinger(row, ++position);
        }
        key.hand = finger.hand;
        key.finger = finger.finger;
        keys.append(key);
    }
    return keys;
}

// Describes where the rows differ in length. us has no extra key left of Z; iso has it, and twelve
// keys in the third row with a narrow enter; azerty has the extra key but only eleven keys in the
// third row, and so the wide enter.
enum class Shape { us, iso, azerty };

// The rows are views of lists that the caller writes inside the call, so a Table must be used up
// within that expression. frame() does so: the keys it returns hold their own strings.
struct Table {
    Spec row1, row2, row3, row4;
};

// The five rows of a layout: the character keys between the fixed modifiers.
QList<KeyRow> frame(const Table& table, Shape shape, std::optional<OsVariant> twoVariants)
{
    // These two flags set the modifier widths that bring rows three and four to 15 units. Third
    // row: 1.75 + 12 + 1.25 for iso, 1.75 + 11 + 2.25 otherwise. Fourth row: 1.75 + 11 + 2.25 with
    // the extra key, 2.25 + 10 + 2.75 without.
    const bool isoLower = shape != Shape::us;
    const bool isoMiddle = shape == Shape::iso;
    QList<KeyRow> rows;
    KeyRow r1 = characterRow(1, table.row1);
    r1.append(modifier("backspace", QStringLiteral("⌫"), kRightPinky, 2));
    rows.append(r1);

    // Tab takes 1.5 units, so most tables mark the last key of this row with w:1.5 to end it on a
    // full unit.
    KeyRow r2{modifier("tab", QStringLiteral("tab"), kLeftPinky, 1.5)};
    r2.append(characterRow(2, table.row2));
    rows.append(r2);

    KeyRow r3{modifier("caps", QStringLiteral("caps"), kLeftPinky, 1.75)};
    r3.append(characterRow(3, table.row3));
    r3.append(modifier("enter", QStringLiteral("enter"), kRightPinky, isoMiddle ? 1.25 : 2.25));
    rows.append(r3);

    KeyRow r4{modifier("shiftLeft", QStringLiteral("shift"), kLeftPinky, isoLower ? 1.75 : 2.25)};
    r4.append(characterRow(4, table.row4, isoLower));
    r4.append(modifier("shiftRight", QStringLiteral("shift"), kRightPinky, isoLower ? 2.25 : 2.75));
    rows.append(r4);

    const FingerId thumb{Hand::right, Finger::thumb};
    // No value means one layout for both systems: the bottom row is then a lone space bar with no
    // alt keys beside it.
    if (!twoVariants) {
        rows.append(KeyRow{modifier("space", QStringLiteral("space"), thumb, 12.5)});
    } else {
        // The two variants differ only in labels here. The ids altLeft and altgr stay the same, so
        // lookups by id work on both.
        const bool mac = *twoVariants == OsVariant::mac;
        rows.append(KeyRow{
            modifier("altLeft", mac ? QStringLiteral("⌥") : QStringLiteral("alt"),
                     {Hand::left, Finger::indexFinger}, 5.5),
            modifier("space", QStringLiteral("space"), thumb, 4),
            modifier("altgr", mac ? QStringLiteral("⌥") : QStringLiteral("AltGr"), kRightPinky,
                     5.5),
        });
    }
    return rows;
}

// The Mac variant's Option level replaces the whole AltGr level of the Windows table.
QList<KeyRow> withOptionLevel(QList<KeyRow> rows, Option option)
{
    // Works on its own copy of the rows. Every key is cleared first, so a key that is not listed
    // loses its AltGr characters: on azertyMac the "~" of key 2 disappears. An id in the list that
    // no key has is skipped without notice.
    for (KeyRow& row : rows)
        for (KeyCap& key : row) {
            key.alt.clear();
            key.altShift.clear();
            for (const Level3& level : option)
                if (key.id == QLatin1String(level.id)) {
                    key.alt = QString::fromUtf8(level.alt);
                    key.altShift = QString::fromUtf8(level.altShift);
                }
        }
    return rows;
}

// For a Mac variant that differs from the Windows one in a single key: clears that key's third
// level and leaves the others alone.
QList<KeyRow> withoutAlt(QList<KeyRow> rows, const char* id)
{
    for (KeyRow& row : rows)
        for (KeyCap& key : row)
            if (key.id == QLatin1String(id)) {
                key.alt.clear();
                key.altShift.clear();
            }
    return rows;
}

using Compose = QList<KeyboardLayout::ComposeEntry>;

// Takes the letter, the id of the dead key, whether Shift is held for it, the character that key
// shows on that level, and the base letter. {"ë", "caret", true, "¨", "e"} reads: Shift and caret,
// then e. The flag and the dead character must match the key's spec, which the tests check.
Compose composeEntries(
    std::initializer_list<std::tuple<const char*, const char*, bool, const char*, const char*>>
        entries)
{
    Compose out;
    for (const auto& [composed, deadKey, shift, deadChar, base] : entries)
        out.append({QString::fromUtf8(composed),
                    ComposeSeq{QLatin1String(deadKey), shift, QString::fromUtf8(deadChar),
                               QString::fromUtf8(base)}});
    return out;
}

// Only letters without a key of their own are listed; é, è, ç, à and ù have one in the French
// rows. "^" is the plain level of the caret key and "¨" its shifted level.
Compose azertyCompose()
{
    return composeEntries({{"â", "caret", false, "^", "a"},
                           {"ê", "caret", false, "^", "e"},
                           {"î", "caret", false, "^", "i"},
                           {"ô", "caret", false, "^", "o"},
                           {"û", "caret", false, "^", "u"},
                           {"ë", "caret", true, "¨", "e"},
                           {"ï", "caret", true, "¨", "i"},
                           {"ü", "caret", true, "¨", "u"}});
}

// Serves both the Spanish and the Latin American tables, so both must keep a key "=acute ´ ¨". ñ
// is missing because it has its own key.
Compose spanishCompose()
{
    return composeEntries({{"á", "acute", false, "´", "a"},
                           {"é", "acute", false, "´", "e"},
                           {"í", "acute", false, "´", "i"},
                           {"ó", "acute", false, "´", "o"},
                           {"ú", "acute", false, "´", "u"},
                           {"ü", "acute", true, "¨", "u"}});
}

// Shared by the Portuguese and Brazilian layouts. Both tables must therefore have "=acute ´ `" and
// "=tilde ~ ^", although the acute key sits in a different place in each row.
Compose portugueseCompose()
{
    return composeEntries({{"á", "acute", false, "´", "a"},
                           {"é", "acute", false, "´", "e"},
                           {"í", "acute", false, "´", "i"},
                           {"ó", "acute", false, "´", "o"},
                           {"ú", "acute", false, "´", "u"},
                           {"à", "acute", true, "`", "a"},
                           {"ã", "tilde", false, "~", "a"},
                           {"õ", "tilde", false, "~", "o"},
                           {"â", "tilde", true, "^", "a"},
                           {"ê", "tilde", true, "^", "e"},
                           {"ô", "tilde", true, "^", "o"}});
}

// Used by the qwerty, Polish, Korean, Arabic and Hebrew tables, so a change here reaches all of
// them. Its 13 keys and the 2 units of backspace make 15.
constexpr Spec kUsRow1{"=backtick ` ~", "1 !", "2 @", "3 #", "4 $",        "5 %",       "6 ^",
                       "7 &",           "8 *", "9 (", "0 )", "=minus - _", "=equal = +"};

// The second row has twelve normal keys and a wide backslash: with tab, 1.5 + 12 + 1.5 = 15.
QList<KeyRow> qwertyRows()
{
    return frame({kUsRow1,
                  {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "=lbracket [ {",
                   "=rbracket ] }", "=backslash \\ | w:1.5"},
                  {"A", "S", "D", "F", "G", "H", "J", "K", "L", "=semicolon ; :", "=quote ' \""},
                  {"Z", "X", "C", "V", "B", "N", "M", "=comma , <", "=period . >", "=slash / ?"}},
                 Shape::us, std::nullopt);
}

// Backslash is the extra key at the start of the fourth row, and numbersign closes the third. The
// second row is thus one key shorter than the US one and measures 14 units.
QList<KeyRow> qwertyUkRows()
{
    return frame(
        {{"=backtick ` ¬ a:¦", "1 !", "2 \"", "3 £", "4 $ a:€", "5 %", "6 ^", "7 &", "8 *", "9 (",
          "0 )", "=minus - _", "=equal = +"},
         {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "=lbracket [ {", "=rbracket ] } w:1.5"},
         {"A", "S", "D", "F", "G", "H", "J", "K", "L", "=semicolon ; :", "=quote ' @",
          "=numbersign # ~"},
         {"=backslash \\ |", "Z", "X", "C", "V", "B", "N", "M", "=comma , <", "=period . >",
          "=slash / ?"}},
        Shape::iso, std::nullopt);
}

// The digits are on the shifted level, so the first row is written in the long form with the digit
// as id. Letter ids follow the character and not the place: the key "a" stands first in the second
// row.
QList<KeyRow> azertyRows(bool mac)
{
    QList<KeyRow> rows = frame({{"=sup2 ² ³", "=1 & 1", "=2 é 2 a:~", "=3 \" 3 a:#", "=4 ' 4 a:{",
                                 "=5 ( 5 a:[", "=6 - 6 a:|", "=7 è 7 a:`", "=8 _ 8 a:\\",
                                 "=9 ç 9 a:^", "=0 à 0 a:@", "=rparen ) ° a:]", "=equal = + a:}"},
                                {"A", "Z", "E a:€", "R", "T", "Y", "U", "I", "O", "P", "=caret ^ ¨",
                                 "=dollar $ £ a:¤", "=star * µ w:1.5"},
                                {"Q", "S", "D", "F", "G", "H", "J", "K", "L", "M", "=ugrave ù %"},
                                {"=angle < >", "W", "X", "C", "V", "B", "N", "=comma , ?",
                                 "=semicolon ; .", "=colon : /", "=bang ! §"}},
                               Shape::azerty, mac ? OsVariant::mac : OsVariant::windows);
    // Each entry sets both levels of its key. For l and colon the first string is empty: Option
    // alone types nothing there, and "|" and "\" need Shift as well.
    if (mac)
        rows = withOptionLevel(rows, {{"5", "{", "["},
                                      {"0", "@", "#"},
                                      {"rparen", "}", "]"},
                                      {"dollar", "€", ""},
                                      {"l", "", "|"},
                                      {"colon", "", "\\"}});
    return rows;
}

// Y and Z change places against the US rows, and with them their fingers: z is sixth in the second
// row and goes to the right index finger, y comes first after the extra key and goes to the left
// little finger.
QList<KeyRow> qwertzRows(bool mac)
{
    QList<KeyRow> rows = frame(
        {{"=caret ^ °", "1 !", "2 \" a:²", "3 § a:³", "4 $", "5 %", "6 &", "7 / a:{", "8 ( a:[",
          "9 ) a:]", "0 = a:}", "=ssharp ß ? a:\\", "=acute ´ `"},
         {"Q a:@", "W", "E a:€", "R", "T", "Z", "U", "I", "O", "P", "=ue Ü", "=plus + * a:~ w:1.5"},
         {"A", "S", "D", "F", "G", "H", "J", "K", "L", "=oe Ö", "=ae Ä", "=numbersign # '"},
         {"=angle < > a:|", "Y", "X", "C", "V", "B", "N", "M a:µ", "=comma , ;",
          "=period . :", "=minus - _"}},
        Shape::iso, mac ? OsVariant::mac : OsVariant::windows);
    // "@" moves from q to l. Because the whole level is replaced, q need not be named to lose it.
    if (mac)
        rows = withOptionLevel(rows, {{"5", "[", ""},
                                      {"6", "]", ""},
                                      {"7", "|", "\\"},
                                      {"8", "{", ""},
                                      {"9", "}", ""},
                                      {"e", "€", ""},
                                      {"l", "@", ""}});
    return rows;
}

// The umlaut keys carry an accented letter on Shift, such as "=udia ü è", so è, é and à are
// reached by a modifier and need no compose entries.
QList<KeyRow> swissRows(bool mac)
{
    QList<KeyRow> rows = frame(
        {{"=section § °", "1 + a:|", "2 \" a:@", "3 * a:#", "4 ç", "5 %", "6 & a:¬", "7 /", "8 (",
          "9 )", "0 =", "=apostrophe ' ?", "=caret ^ `"},
         {"Q", "W", "E a:€", "R", "T", "Z", "U", "I", "O", "P", "=udia ü è a:[", "=dia ¨ ! a:]"},
         {"A", "S", "D", "F", "G", "H", "J", "K", "L", "=odia ö é", "=adia ä à", "=dollar $ £ a:}"},
         {"=angle < > a:\\", "Y", "X", "C", "V", "B", "N", "M", "=comma , ;",
          "=period . :", "=minus - _"}},
        Shape::iso, mac ? OsVariant::mac : OsVariant::windows);
    if (mac)
        rows = withOptionLevel(rows, {{"2", "@", ""},
                                      {"8", "[", ""},
                                      {"9", "]", ""},
                                      {"e", "€", ""},
                                      {"udia", "[", ""},
                                      {"dia", "]", ""}});
    return rows;
}

// Both Spanish keyboards share this table. Latin American differs in two places: Shift on ordm
// gives "¬" and not "ª", and "@" is on q and not on 2. Key ids are the same in both, which lets
// them share one compose map.
QList<KeyRow> spanishRows(bool mac, bool latam)
{
    QList<KeyRow> rows =
        frame({{latam ? "=ordm º ¬ a:\\" : "=ordm º ª a:\\", "1 ! a:|", latam ? "2 \"" : "2 \" a:@",
                "3 · a:#", "4 $ a:~", "5 %", "6 & a:¬", "7 /", "8 (", "9 )",
                "0 =", "=apostrophe ' ?", "=iexcl ¡ ¿"},
               {latam ? "Q a:@" : "Q", "W", "E a:€", "R", "T", "Y", "U", "I", "O", "P",
                "=grave ` ^ a:[", "=plus + * a:] w:1.5"},
               {"A", "S", "D", "F", "G", "H", "J", "K", "L", "=enye Ñ", "=acute ´ ¨ a:{",
                "=ccedilla ç Ç a:}"},
               {"=angle < > a:|", "Z", "X", "C", "V", "B", "N", "M", "=comma , ;",
                "=period . :", "=minus - _"}},
              Shape::iso, mac ? OsVariant::mac : OsVariant::windows);
    // The combined case must come first, as the plain mac test below would also accept it. The two
    // lists differ only in the key that types "@".
    if (mac && latam)
        rows = withOptionLevel(
            rows,
            {{"1", "|", ""}, {"8", "[", "{"}, {"9", "]", "}"}, {"q", "@", ""}, {"e", "€", ""}});
    else if (mac)
        rows = withOptionLevel(
            rows,
            {{"1", "|", ""}, {"2", "@", ""}, {"8", "[", "{"}, {"9", "]", "}"}, {"e", "€", ""}});
    return rows;
}

// The egrave and plus keys fill all four levels: egrave types è, é, "[" with AltGr and "{" with
// AltGr and Shift.
QList<KeyRow> italianRows(bool mac)
{
    QList<KeyRow> rows = frame({{"=backslash \\ |", "1 !", "2 \"", "3 £", "4 $", "5 %", "6 &",
                                 "7 /", "8 (", "9 )", "0 =", "=apostrophe ' ?", "=igrave ì ^"},
                                {"Q", "W", "E a:€", "R", "T", "Y", "U", "I", "O", "P",
                                 "=egrave è é a:[ A:{", "=plus + * a:] A:} w:1.5"},
                                {"A", "S", "D", "F", "G", "H", "J", "K", "L", "=ograve ò ç a:@",
                                 "=agrave à ° a:#", "=ugrave ù §"},
                                {"=angle < >", "Z", "X", "C", "V", "B", "N", "M", "=comma , ;",
                                 "=period . :", "=minus - _"}},
                               Shape::iso, mac ? OsVariant::mac : OsVariant::windows);
    // Only the "#" on agrave goes away on the Mac; brackets, "@" and "€" stay where the table has
    // them.
    if (mac)
        rows = withoutAlt(rows, "agrave");
    return rows;
}

// Both variants type the same characters; mac changes only the labels of the alt keys. Accented
// letters sit on the third level of their base letter, except ź, which is on X because Z already
// holds ż.
QList<KeyRow> polishRows(bool mac)
{
    return frame({kUsRow1,
                  {"Q", "W", "E a:ę A:Ę", "R", "T", "Y", "U", "I", "O a:ó A:Ó", "P",
                   "=lbracket [ {", "=rbracket ] }", "=backslash \\ | w:1.5"},
                  {"A a:ą A:Ą", "S a:ś A:Ś", "D", "F", "G", "H", "J", "K", "L a:ł A:Ł",
                   "=semicolon ; :", "=quote ' \""},
                  {"Z a:ż A:Ż", "X a:ź A:Ź", "C a:ć A:Ć", "V", "B", "N a:ń A:Ń", "M", "=comma , <",
                   "=period . >", "=slash / ?"}},
                 Shape::us, mac ? OsVariant::mac : OsVariant::windows);
}

// No key in the second row is marked with w:1.5, so that row measures 1.5 + 12 = 13.5 units.
QList<KeyRow> portugueseRows(bool mac)
{
    QList<KeyRow> rows =
        frame({{"=backslash \\ |", "1 !", "2 \" a:@", "3 # a:£", "4 $ a:§", "5 %", "6 &", "7 / a:{",
                "8 ( a:[", "9 ) a:]", "0 = a:}", "=apostrophe ' ?", "=guillemet « »"},
               {"Q", "W", "E a:€", "R", "T", "Y", "U", "I", "O", "P", "=plus + *", "=acute ´ `"},
               {"A", "S", "D", "F", "G", "H", "J", "K", "L", "=ccedilla ç Ç", "=masculine º ª",
                "=tilde ~ ^"},
               {"=angle < >", "Z", "X", "C", "V", "B", "N", "M", "=comma , ;",
                "=period . :", "=minus - _"}},
              Shape::iso, mac ? OsVariant::mac : OsVariant::windows);
    // Just two entries remain, so the brackets and braces on 7, 8, 9 and 0 are gone in the Mac
    // variant.
    if (mac)
        rows = withOptionLevel(rows, {{"2", "@", ""}, {"e", "€", ""}});
    return rows;
}

// The variants have the same characters, Option included. The brackets are on two rows: lbracket
// ends the second, rbracket the third.
QList<KeyRow> brazilRows(bool mac)
{
    return frame({{"=apostrophe ' \"", "1 !", "2 @", "3 #", "4 $", "5 %", "6 ¨", "7 &", "8 *",
                   "9 (", "0 )", "=minus - _", "=equal = +"},
                  {"Q", "W", "E a:€", "R", "T", "Y", "U", "I", "O", "P", "=acute ´ `",
                   "=lbracket [ { w:1.5"},
                  {"A", "S", "D", "F", "G", "H", "J", "K", "L", "=ccedilla ç Ç", "=tilde ~ ^",
                   "=rbracket ] }"},
                  {"=backslash \\ |", "Z", "X", "C", "V", "B", "N", "M", "=comma , <",
                   "=period . >", "=slash / ?"}},
                 Shape::iso, mac ? OsVariant::mac : OsVariant::windows);
}

// Ids are the Latin letters of the same places, so the long form is needed: the short form would
// take the id from the Korean label. The syllable 가 is typed as r (ㄱ) and k (ㅏ). Keys without a
// second character have an empty shift level.
QList<KeyRow> koreanRows()
{
    return frame(
        {kUsRow1,
         {"=q ㅂ ㅃ", "=w ㅈ ㅉ", "=e ㄷ ㄸ", "=r ㄱ ㄲ", "=t ㅅ ㅆ", "=y ㅛ", "=u ㅕ", "=i ㅑ",
          "=o ㅐ ㅒ", "=p ㅔ ㅖ", "=lbracket [ {", "=rbracket ] }", "=backslash \\ | w:1.5"},
         {"=a ㅁ", "=s ㄴ", "=d ㅇ", "=f ㄹ", "=g ㅎ", "=h ㅗ", "=j ㅓ", "=k ㅏ", "=l ㅣ",
          "=semicolon ; :", "=quote ' \""},
         {"=z ㅋ", "=x ㅌ", "=c ㅊ", "=v ㅍ", "=b ㅠ", "=n ㅜ", "=m ㅡ", "=comma , <",
          "=period . >", "=slash / ?"}},
        Shape::us, std::nullopt);
}

// Letter keys have no shift character. Keys with punctuation ids such as lbracket or comma type
// letters here, so the id tells the place and not the character. The label of b is two letters
// long.
QList<KeyRow> arabicRows()
{
    return frame({kUsRow1,
                  {"=q ض", "=w ص", "=e ث", "=r ق", "=t ف", "=y غ", "=u ع", "=i ه", "=o خ", "=p ح",
                   "=lbracket ج", "=rbracket د", "=backslash \\ | w:1.5"},
                  {"=a ش", "=s س", "=d ي", "=f ب", "=g ل", "=h ا", "=j ت", "=k ن", "=l م",
                   "=semicolon ك", "=quote ط"},
                  {"=z ئ", "=x ء", "=c ؤ", "=v ر", "=b لا", "=n ى", "=m ة", "=comma و", "=period ز",
                   "=slash ظ"}},
                 Shape::us, std::nullopt);
}

// Some punctuation moves to other keys: q types "/", w types "'", quote types "," and slash types
// ".". The ids still name the US places.
QList<KeyRow> hebrewRows()
{
    return frame({kUsRow1,
                  {"=q /", "=w '", "=e ק", "=r ר", "=t א", "=y ט", "=u ו", "=i ן", "=o ם", "=p פ",
                   "=lbracket [ {", "=rbracket ] }", "=backslash \\ | w:1.5"},
                  {"=a ש", "=s ד", "=d ג", "=f כ", "=g ע", "=h י", "=j ח", "=k ל", "=l ך",
                   "=semicolon ף", "=quote ,"},
                  {"=z ז", "=x ס", "=c ב", "=v ה", "=b נ", "=n מ", "=m צ", "=comma ת", "=period ץ",
                   "=slash ."}},
                 Shape::us, std::nullopt);
}

// Built on first use and never changed: shared read-only data, safe across windows.
#define TAVORA_LAYOUT(NAME, ...)                                                                   \
    const KeyboardLayout& NAME()                                                                   \
    {                                                                                              \
        static const KeyboardLayout instance(QStringLiteral(#NAME), __VA_ARGS__);                  \
        return instance;                                                                           \
    }

// Each line defines a function with one static instance, whose name() is the text of the first
// argument, so renaming an entry also changes the name that lookups by name see. The rest goes to
// the constructor: rows, then the compose map if there is one. Without it the layout has no dead
// keys.
TAVORA_LAYOUT(qwerty, qwertyRows())
TAVORA_LAYOUT(qwertyUk, qwertyUkRows())
TAVORA_LAYOUT(azertyWindows, azertyRows(false), azertyCompose())
TAVORA_LAYOUT(azertyMac, azertyRows(true), azertyCompose())
TAVORA_LAYOUT(qwertzWindows, qwertzRows(false))
TAVORA_LAYOUT(qwertzMac, qwertzRows(true))
TAVORA_LAYOUT(swissWindows, swissRows(false))
TAVORA_LAYOUT(swissMac, swissRows(true))
TAVORA_LAYOUT(spanishWindows, spanishRows(false, false), spanishCompose())
TAVORA_LAYOUT(spanishMac, spanishRows(true, false), spanishCompose())
TAVORA_LAYOUT(latamWindows, spanishRows(false, true), spanishCompose())
TAVORA_LAYOUT(latamMac, spanishRows(true, true), spanishCompose())
TAVORA_LAYOUT(italianWindows, italianRows(false))
TAVORA_LAYOUT(italianMac, italianRows(true))
TAVORA_LAYOUT(polishWindows, polishRows(false))
TAVORA_LAYOUT(polishMac, polishRows(true))
TAVORA_LAYOUT(portugueseWindows, portugueseRows(false), portugueseCompose())
TAVORA_LAYOUT(portugueseMac, portugueseRows(true), portugueseCompose())
TAVORA_LAYOUT(brazilWindows, brazilRows(false), portugueseCompose())
TAVORA_LAYOUT(brazilMac, brazilRows(true), portugueseCompose())
TAVORA_LAYOUT(korean, koreanRows())
TAVORA_LAYOUT(arabic, arabicRows())
TAVORA_LAYOUT(hebrew, hebrewRows())

#undef TAVORA_LAYOUT

} // namespace

// Four-way choice is not needed: layouts with a single instance ignore the variant and return the
// same object for both. The switch has no default, so a compiler can warn when a new LayoutId is
// not handled here.
const KeyboardLayout& KeyboardLayout::forCourse(LayoutId id, OsVariant variant)
{
    const bool mac = variant == OsVariant::mac;
    switch (id) {
    case LayoutId::qwerty:
        return qwerty();
    case LayoutId::qwertyUk:
        return qwertyUk();
    case LayoutId::azerty:
        return mac ? azertyMac() : azertyWindows();
    case LayoutId::qwertz:
        return mac ? qwertzMac() : qwertzWindows();
    case LayoutId::qwertzCh:
        return mac ? swissMac() : swissWindows();
    case LayoutId::qwertyEs:
        return mac ? spanishMac() : spanishWindows();
    case LayoutId::qwertyLatam:
        return mac ? latamMac() : latamWindows();
    case LayoutId::qwertyIt:
        return mac ? italianMac() : italianWindows();
    case LayoutId::qwertyPl:
        return mac ? polishMac() : polishWindows();
    case LayoutId::qwertyPt:
        return mac ? portugueseMac() : portugueseWindows();
    case LayoutId::qwertyBr:
        return mac ? brazilMac() : brazilWindows();
    case LayoutId::korean:
        return korean();
    case LayoutId::arabic:
        return arabic();
    case LayoutId::hebrew:
        return hebrew();
    }
    // Reached only when id holds a value outside the enumerators, for example after a cast from a
    // number; the caller still gets a usable layout.
    return qwerty();
}

// Forwards to forCourse and keeps nothing itself, so both return the same object and their
// addresses can be compared.
const KeyboardLayout& KeyboardLayout::byId(LayoutId id)
{
    return forCourse(id, OsVariant::windows);
}

} // namespace tavora::typing
