/*
 * Generates five Latin-script typing courses from one shared sequence of units. Each build
 * function fills a RowMember with its titles, keys and word lists, then hands it to a RowBuilder,
 * which walks through the plan once: three keyboard rows, the member's special units, then
 * numbers, common words and speed. The builder counts units and lessons as it goes and derives the
 * ids from those counters, so closing a unit must come after its last lesson. Drawn texts come
 * from a generator seeded by the member, which makes both the word lists and the order of the
 * draws part of the result.
 */
#include "curricula.h"

#include "../model/content_generator.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::typing {
namespace row_plan_parts {

// A text of a member's own lessons: fixed, or a sample of its special words.
struct Text {
    // Used when the sample count is zero or less.
    QString fixed;
    // How many special words to draw; a value above zero takes precedence over the fixed text.
    int sampleOfSpecial = 0;
};

// Filled by position in nested braces below, so the field order matters: here the type comes
// before the target speed, unlike in RowBuilder::lesson. There is no id, because the builder
// assigns it, and no field for a time limit or text titles.
struct SpecialLesson {
    QString title;
    LessonType type;
    int targetWpm;
    // Passed on to the LessonSpec; left empty for lessons that practise words or test.
    QStringList newKeys;
    QList<Text> texts;
};

// Becomes one numbered unit, placed between the keyboard rows and the numbers.
struct SpecialUnit {
    QString title;
    QString subtitle;
    QList<SpecialLesson> lessons;
};

// One member of the row-by-row plan shared by Portuguese, Brazilian, Dutch, Polish and Swiss.
struct RowMember {
    // Start of each lesson id, so it has to differ between courses to keep their ids apart: "pt"
    // gives ptU1L1 and "br" gives brU1L1.
    QString prefix;
    // Fixes the random sequence of the course; a new value changes its drawn texts.
    int seed = 0;
    // Put between the key names in a lesson title, as the "e" in "F e J".
    QString conjunction;
    QStringList rowTitles; // warm-up, clusters
    // Lesson titles, used as they stand except for test, which gets the unit number appended.
    QString review, test, words, numbers, numberSpeed, common1, common2, medium, oneMinuteWords,
        oneMinuteCommon, twoMinutes, finalTest;
    // Titles for the two texts of the final test: general words first, special words second.
    QStringList finalTitles;
    // Title and subtitle of each unit. build() reads indices 0 to 2 without checking the size, so
    // three entries are required.
    QList<std::pair<QString, QString>> rowUnits; // home, top, bottom
    // May have any length, even none; each entry moves the closing units one number up.
    QList<SpecialUnit> special;
    // Read by index like rowUnits, so it too needs three entries in this order.
    QList<std::pair<QString, QString>> closingUnits; // numbers, common words, speed
    // Taken two at a time, so the count has to be even. The pairs mirror each other across the
    // hands: e and i, r and u, and so on out to q and p.
    QStringList topKeys{u"e"_s, u"i"_s, u"r"_s, u"u"_s, u"t"_s, u"y"_s, u"w"_s, u"o"_s, u"q"_s, u"p"_s};
    // Also read in pairs and therefore even in number. The letter x is left out because build()
    // gives it a lesson of its own.
    QStringList bottomKeys{u"v"_s, u"n"_s, u"b"_s, u"m"_s, u"c"_s, u"z"_s};
    // Words in each of the two practice texts of the top-row unit; the test there takes nine
    // regardless.
    int topWordsSample = 7;
    // Word pools. The one called row feeds the bottom-row unit and returns in the speed unit and
    // the final test, while specialWords serves the sampled special texts and the final test.
    QStringList top, row, specialWords, common1Words, common2Words, mediumWords;
};

// Has the same shape as the kana and hangul segmenters, so makeLesson can be called alike for
// these courses. It reports no segments for any text, as the lessons here supply none.
std::optional<QList<TypeSegment>> noSegments(const QString&)
{
    return std::nullopt;
}

// Meant for one course: the counters and the generator only move forward, so a second build() on
// the same object would continue with the next unit number and a later random state.
class RowBuilder {
public:
    // Members are initialised in the order of their declaration, not of this list, so m_random has
    // to stay declared above m_gen, which is constructed from it.
    explicit RowBuilder(const RowMember& member)
        : m_plan(member), m_random(static_cast<std::uint32_t>(member.seed)), m_gen(m_random)
    {
    }

    // With one special unit a course has seven units, with two it has eight. Each block collects
    // its lessons, takes the test title while the unit number is still current, and only then
    // calls addUnit.
    Curriculum build()
    {
        Curriculum c;
        const QStringList home{u"a"_s, u"s"_s, u"d"_s, u"f"_s, u"g"_s,
                               u"h"_s, u"j"_s, u"k"_s, u"l"_s};
        {
            QList<Lesson> l;
            // Four lessons come from these eight keys: F and J, D and K, S and L, A and G. The
            // ninth home key, h, comes in with the review text below.
            const QStringList pairs{u"f"_s, u"j"_s, u"d"_s, u"k"_s, u"s"_s, u"l"_s, u"a"_s, u"g"_s};
            // The bound is a literal, so a longer list of pairs needs a new bound here as well.
            for (int k = 0; k < 8; k += 2)
                l << rowLesson({pairs[k], pairs[k + 1]});
            // Drawn ahead of the test's 18 clusters; swapping the two would change both texts.
            const QString clusters = m_gen.cluster(home, 16);
            l << lesson(13, {u"asdfg hjkl asdfg hjkl"_s, clusters}, m_plan.review, LessonType::drill);
            l << lesson(13, {m_gen.cluster(home, 18)}, testTitle(), LessonType::test);
            // Closes the unit: from here on ids and test titles count as unit 2.
            addUnit(c, m_plan.rowUnits[0], l);
        }
        {
            QList<Lesson> l;
            // Ten keys give five lessons, L1 to L5, so the words follow as L6 and the test as L7.
            // An odd count would make the last round read past the end of the list.
            for (int k = 0; k < m_plan.topKeys.size(); k += 2)
                l << rowLesson({m_plan.topKeys[k], m_plan.topKeys[k + 1]});
            const QString a = m_gen.sample(m_plan.top, m_plan.topWordsSample);
            const QString b = m_gen.sample(m_plan.top, m_plan.topWordsSample);
            l << lesson(16, {a, b}, m_plan.words, LessonType::words);
            l << lesson(16, {m_gen.sample(m_plan.top, 9)}, testTitle(), LessonType::test);
            addUnit(c, m_plan.rowUnits[1], l);
        }
        {
            QList<Lesson> l;
            for (int k = 0; k < m_plan.bottomKeys.size(); k += 2)
                l << rowLesson({m_plan.bottomKeys[k], m_plan.bottomKeys[k + 1]});
            // A list of one key works too: the title is then just "X", with no conjunction,
            // because join adds a separator only between elements.
            l << rowLesson({u"x"_s});
            const QString a = m_gen.sample(m_plan.row, 8);
            const QString b = m_gen.sample(m_plan.row, 8);
            l << lesson(18, {a, b}, m_plan.words, LessonType::words);
            l << lesson(18, {m_gen.sample(m_plan.row, 10)}, testTitle(), LessonType::test);
            addUnit(c, m_plan.rowUnits[2], l);
        }
        // The generator is shared with the rows before, so a sampled text added here also alters
        // the drawn texts of the closing units.
        for (const SpecialUnit& unit : m_plan.special) {
            QList<Lesson> l;
            for (const SpecialLesson& special : unit.lessons) {
                QStringList texts;
                // The choice is made per text, so one lesson can mix fixed and sampled ones.
                for (const Text& text : special.texts)
                    texts << (text.sampleOfSpecial > 0
                                  ? m_gen.sample(m_plan.specialWords, text.sampleOfSpecial)
                                  : text.fixed);
                // Uses the title as written. Special tests therefore carry their number in the
                // text, such as "Teste 4", and need editing if the special units change places.
                l << lesson(special.targetWpm, texts, special.title, special.type, special.newKeys);
            }
            addUnit(c, {unit.title, unit.subtitle}, l);
        }
        {
            QList<Lesson> l;
            // Both texts are fixed and the same in each course; the drawn digits start with the
            // next lesson.
            l << lesson(18, {u"1234 5678 90"_s, u"147 258 369 480"_s}, m_plan.numbers, LessonType::numbers);
            l << lesson(20,
                        {m_gen.draw({u"12"_s, u"34"_s, u"56"_s, u"78"_s, u"90"_s, u"147"_s}, 20)},
                        m_plan.numberSpeed, LessonType::speed);
            l << lesson(20, {u"1357 2468 2024 100 42"_s}, testTitle(), LessonType::test);
            addUnit(c, m_plan.closingUnits[0], l);
        }
        {
            QList<Lesson> l;
            // The first text shows the whole list in its written order, the second repeats eight
            // words drawn from it, so the order in the member's list is visible to the learner.
            l << lesson(24, {m_plan.common1Words.join(u' '), m_gen.sample(m_plan.common1Words, 8)}, m_plan.common1,
                        LessonType::words);
            l << lesson(24, {m_plan.common2Words.join(u' '), m_gen.sample(m_plan.common2Words, 8)}, m_plan.common2,
                        LessonType::words);
            l << lesson(22, {m_gen.sample(m_plan.mediumWords, 7)}, m_plan.medium, LessonType::words);
            // The pool is both common lists together, 24 words in the present courses, of which
            // the test takes 12.
            l << lesson(24, {m_gen.sample(m_plan.common1Words + m_plan.common2Words, 12)}, testTitle(),
                        LessonType::test);
            addUnit(c, m_plan.closingUnits[1], l);
        }
        {
            QList<Lesson> l;
            l << lesson(30, {m_gen.draw(m_plan.row, 40)}, m_plan.oneMinuteWords, LessonType::speed);
            // Joined lists keep their duplicates, so a word found in more than one of them stands
            // in the pool more than once.
            l << lesson(34, {m_gen.draw(m_plan.common1Words + m_plan.common2Words + m_plan.mediumWords, 44)},
                        m_plan.oneMinuteCommon, LessonType::speed);
            // The empty braces hold the place of the new keys so that 120, the limit in seconds,
            // lands in the right parameter. The pool can repeat words: the Portuguese "tempo" is
            // in both lists.
            l << lesson(34, {m_gen.draw(m_plan.row + m_plan.mediumWords, 80)}, m_plan.twoMinutes, LessonType::speed,
                        {}, 120);
            // The general words are drawn and listed before the special ones, matching the order
            // of finalTitles. Because specialWords is used here, a course has to fill it even if
            // none of its special lessons samples it.
            const QString words = m_gen.sample(m_plan.row, 8);
            const QString special = m_gen.sample(m_plan.specialWords, 6);
            // Takes its own title in place of the numbered one. The empty keys and the nullopt are
            // there to reach the titles, which come last.
            l << lesson(34, {words, special}, m_plan.finalTest, LessonType::test, {}, std::nullopt,
                        m_plan.finalTitles);
            addUnit(c, m_plan.closingUnits[2], l);
        }
        return c;
    }

private:
    // Reads the counters without moving them: prefix "pt", unit 2 and position 3 give ptU2L3.
    // Calling it twice in a row returns the same id.
    QString nextId() const
    {
        return m_plan.prefix + u'U' + QString::number(m_unit) + u'L' + QString::number(m_position);
    }

    // Valid for the open unit only: in unit 2 "Teste" becomes "Teste 2", and after addUnit the
    // same call would give "Teste 3".
    QString testTitle() const { return m_plan.test + u' ' + QString::number(m_unit); }

    // Every lesson of the plan is made here, which is what keeps the ids without gaps. Lessons
    // must be created in the order in which they are appended, since the id is set on creation.
    Lesson lesson(int targetWpm, const QStringList& texts, const QString& title, LessonType type,
                  const QStringList& newKeys = {}, std::optional<int> timeLimitSeconds = std::nullopt,
                  const QStringList& titles = {})
    {
        Lesson made = makeLesson(
            LessonSpec{nextId(), targetWpm, texts, title, type, newKeys, timeLimitSeconds, titles},
            &noSegments);
        // Moves on only after the id has been used, so the first lesson of a unit gets L1.
        ++m_position;
        return made;
    }

    // Warm-up, then clusters over the new keys twice and the anchors f and j.
    Lesson rowLesson(const QStringList& keys)
    {
        QStringList upper;
        // Capitals are for the title alone; the texts and the recorded new keys keep the
        // lower-case letters.
        for (const QString& key : keys)
            upper << key.toUpper();
        const QString warmup = Gen::keyWarmup(keys);
        // Doubling the keys weights the pool: for e and i it is e i e i f j, four new keys out of
        // six entries. For x alone it is x x f j, two out of four.
        const QString clusters = m_gen.cluster(keys + keys + QStringList{u"f"_s, u"j"_s}, 12);
        // The separator is the conjunction with a space on each side, so e and i become "E e I" in
        // Portuguese and "E und I" in Swiss German.
        return lesson(13, {warmup, clusters}, upper.join(u' ' + m_plan.conjunction + u' '),
                      LessonType::newKeys, keys, std::nullopt, m_plan.rowTitles);
    }

    // The pair holds the title first and the subtitle second. Besides storing the unit it advances
    // the counters, so it has to be called exactly once per unit, after the last lesson.
    void addUnit(Curriculum& c, const std::pair<QString, QString>& titles, QList<Lesson> lessons)
    {
        c.units << Unit{m_unit, titles.first, titles.second, std::move(lessons)};
        ++m_unit;
        m_position = 1;
    }

    // A reference, not a copy: the member has to outlive the builder. The build functions keep
    // theirs in a local variable, while a temporary would be gone before build() ran.
    const RowMember& m_plan;
    // Must stay above m_gen, which takes it in its constructor.
    SeededRandom m_random;
    Gen m_gen;
    // Unit and lesson numbers count from 1, and the ids show them directly.
    int m_unit = 1;
    int m_position = 1;
};

Text fixed(const QString& text)
{
    return Text{text, 0};
}

// The count has to be above zero; otherwise build() takes the fixed text, which is left empty
// here.
Text sampleOf(int n)
{
    return Text{{}, n};
}

// Holds what the Portuguese and Brazilian courses share. The caller still has to set the prefix,
// seed, special and closing units and the remaining word pools; closingUnits in particular is read
// by index, so leaving it empty would read out of bounds.
RowMember portugueseBase()
{
    RowMember m;
    m.conjunction = u"e"_s;
    m.rowTitles = {u"Aquecimento"_s, u"Grupos"_s};
    m.review = u"Revisão"_s;
    m.test = u"Teste"_s;
    m.words = u"Palavras"_s;
    m.numbers = u"Números"_s;
    m.numberSpeed = u"Velocidade números"_s;
    m.common1 = u"Comuns I"_s;
    m.common2 = u"Comuns II"_s;
    m.medium = u"Médias"_s;
    m.oneMinuteWords = u"1 min: palavras"_s;
    m.oneMinuteCommon = u"1 min: comuns"_s;
    m.twoMinutes = u"2 min: resistência"_s;
    m.finalTest = u"Exame final"_s;
    m.finalTitles = {u"Palavras"_s, u"Acentos"_s};
    m.rowUnits = {{u"Linha de descanso"_s, u"a s d f g h j k l"_s},
                  {u"Linha superior"_s, u"q w e r t y u i o p"_s},
                  {u"Linha inferior"_s, u"z x c v b n m"_s}};
    // Shared by both courses, so a change here alters the common-word and speed lessons of each.
    m.common1Words = {u"o"_s, u"a"_s,  u"de"_s, u"que"_s, u"e"_s,    u"do"_s,
                      u"da"_s, u"em"_s, u"um"_s, u"para"_s, u"com"_s, u"uma"_s};
    m.common2Words = {u"no"_s, u"na"_s,  u"por"_s, u"mais"_s, u"os"_s,  u"se"_s,
                      u"como"_s, u"mas"_s, u"ao"_s,  u"ele"_s,  u"das"_s, u"ou"_s};
    return m;
}

} // namespace row_plan_parts


Curriculum buildPortugueseCurriculum()
{
    using namespace row_plan_parts;
    RowMember m = portugueseBase();
    m.prefix = u"pt"_s;
    m.seed = 181;
    // These become units 4 and 5, after the three rows, which is why their tests are titled "Teste
    // 4" and "Teste 5". The numbers unit then continues with a generated "Teste 6".
    m.special = {
        {u"O cê-cedilha ç"_s, u"Tecla directa ç"_s,
         {{u"ç"_s, LessonType::newKeys, 14, {u"ç"_s},
           {fixed(u"ç ç lçl jçj"_s), fixed(u"faço moço pç começo"_s)}},
          {u"Palavras com ç"_s, LessonType::words, 14, {},
           {fixed(u"começo faço moço"_s), fixed(u"coração informação"_s)}},
          {u"Teste 4"_s, LessonType::test, 16, {}, {fixed(u"faço o moço começa"_s)}}}},
        {u"Os acentos"_s, u"Teclas mortas: ´ ` ~ ^"_s,
         {{u"Agudo ´ (á é í ó ú)"_s, LessonType::newKeys, 13,
           {u"á"_s, u"é"_s, u"í"_s, u"ó"_s, u"ú"_s},
           {fixed(u"á é í ó ú"_s), fixed(u"café está médico número"_s)}},
          {u"Til ~ (ã õ)"_s, LessonType::newKeys, 13, {u"ã"_s, u"õ"_s},
           {fixed(u"ã õ ãõ"_s), fixed(u"não são mãe pão lições"_s)}},
          {u"Circunflexo ^ (â ê ô)"_s, LessonType::newKeys, 13, {u"â"_s, u"ê"_s, u"ô"_s},
           {fixed(u"â ê ô"_s), fixed(u"você três avô câmara"_s)}},
          {u"Grave ` (à)"_s, LessonType::newKeys, 13, {u"à"_s},
           {fixed(u"à à à"_s), fixed(u"à casa à noite"_s)}},
          {u"Palavras acentuadas"_s, LessonType::words, 14, {}, {sampleOf(7), sampleOf(7)}},
          {u"Teste 5"_s, LessonType::test, 16, {}, {sampleOf(9)}}}},
    };
    m.closingUnits = {{u"Números"_s, u"1 2 3 4 5 6 7 8 9 0"_s},
                      {u"Palavras comuns"_s, u"As palavras mais frequentes"_s},
                      {u"Velocidade"_s, u"Desafios cronometrados"_s}};
    // These words keep to the home and top rows, because the bottom row is taught in the next
    // unit: "parte" fits, while "tempo" would need the m.
    m.top = {u"que"_s, u"de"_s, u"eu"_s, u"tu"_s, u"se"_s, u"te"_s, u"os"_s,
             u"ter"_s, u"ser"_s, u"rio"_s, u"dor"_s, u"pode"_s, u"todo"_s, u"isto"_s,
             u"esse"_s, u"porto"_s, u"parte"_s, u"super"_s, u"feito"_s};
    // Any plain letter may appear here, as all three rows are known by then. Accented words belong
    // in specialWords.
    m.row = {u"o"_s,     u"a"_s,    u"de"_s,    u"que"_s,   u"e"_s,     u"do"_s,    u"da"_s,
             u"em"_s,    u"um"_s,   u"para"_s,  u"com"_s,   u"uma"_s,   u"no"_s,    u"na"_s,
             u"por"_s,   u"mas"_s,  u"como"_s,  u"ele"_s,   u"seu"_s,   u"sua"_s,   u"casa"_s,
             u"tempo"_s, u"mundo"_s, u"vida"_s, u"homem"_s, u"parte"_s, u"grupo"_s, u"forma"_s,
             u"novo"_s,  u"cada"_s, u"bem"_s,   u"onde"_s,  u"nome"_s,  u"livro"_s, u"mesa"_s,
             u"porta"_s, u"noite"_s, u"dia"_s};
    // Each word carries an accent, a tilde or a cedilla, since the pool feeds the accent lessons
    // and the "Acentos" part of the final test.
    m.specialWords = {u"não"_s,     u"então"_s, u"são"_s,      u"mãe"_s,    u"pão"_s,
                      u"coração"_s, u"informação"_s, u"está"_s, u"café"_s,   u"você"_s,
                      u"português"_s, u"avó"_s,  u"avô"_s,      u"três"_s,   u"médico"_s,
                      u"número"_s,  u"fácil"_s, u"água"_s,     u"história"_s, u"família"_s,
                      u"país"_s,    u"à"_s,     u"é"_s,        u"só"_s,     u"já"_s,
                      u"também"_s,  u"após"_s,  u"até"_s,      u"última"_s};
    m.mediumWords = {u"pessoa"_s,   u"tempo"_s, u"trabalho"_s, u"exemplo"_s,
                     u"governo"_s,  u"problema"_s, u"cidade"_s, u"mundo"_s,
                     u"parte"_s,    u"grupo"_s, u"forma"_s,    u"historia"_s};
    return RowBuilder(m).build();
}

Curriculum buildBrazilCurriculum()
{
    using namespace row_plan_parts;
    RowMember m = portugueseBase();
    m.prefix = u"br"_s;
    m.seed = 197;
    // Same two units as in the Portuguese course but without a lesson for the grave accent, so the
    // accent test is brU5L5 here and ptU5L6 there.
    m.special = {
        {u"Cedilha ç"_s, u"Tecla directa ç (na linha do meio)"_s,
         {{u"ç"_s, LessonType::newKeys, 14, {u"ç"_s},
           {fixed(u"ç ç lçl jçj"_s), fixed(u"faço moço começo"_s)}},
          {u"Palavras com ç"_s, LessonType::words, 14, {},
           {fixed(u"coração informação"_s), fixed(u"começo faço serviço"_s)}},
          {u"Teste 4"_s, LessonType::test, 16, {}, {fixed(u"o moço faço o serviço"_s)}}}},
        {u"Os acentos"_s, u"Mortas: ´ ` (sup.) e ~ ^ (meio)"_s,
         {{u"Agudo ´ (á é í ó ú)"_s, LessonType::newKeys, 13,
           {u"á"_s, u"é"_s, u"í"_s, u"ó"_s, u"ú"_s},
           {fixed(u"á é í ó ú"_s), fixed(u"café está número você"_s)}},
          {u"Til ~ (ã õ)"_s, LessonType::newKeys, 13, {u"ã"_s, u"õ"_s},
           {fixed(u"ã õ ãõ"_s), fixed(u"não são mãe pão lições"_s)}},
          {u"Circunflexo ^ (â ê ô)"_s, LessonType::newKeys, 13, {u"â"_s, u"ê"_s, u"ô"_s},
           {fixed(u"â ê ô"_s), fixed(u"você três avô câmera"_s)}},
          {u"Palavras acentuadas"_s, LessonType::words, 14, {}, {sampleOf(7), sampleOf(7)}},
          {u"Teste 5"_s, LessonType::test, 16, {}, {sampleOf(9)}}}},
    };
    m.closingUnits = {{u"Números"_s, u"1 2 3 4 5 6 7 8 9 0"_s},
                      {u"Palavras comuns"_s, u"As mais frequentes"_s},
                      {u"Velocidade"_s, u"Desafios cronometrados"_s}};
    // As in the Portuguese list, no word needs a bottom-row key.
    m.top = {u"que"_s, u"de"_s, u"eu"_s, u"se"_s, u"te"_s, u"os"_s, u"ter"_s, u"ser"_s, u"rio"_s,
             u"dor"_s, u"pode"_s, u"todo"_s, u"isto"_s, u"esse"_s, u"porto"_s, u"parte"_s,
             u"feito"_s, u"forte"_s};
    m.row = {u"o"_s,    u"a"_s,     u"de"_s,    u"que"_s,  u"e"_s,     u"do"_s,    u"da"_s,
             u"em"_s,   u"um"_s,    u"para"_s,  u"com"_s,  u"uma"_s,   u"no"_s,    u"na"_s,
             u"por"_s,  u"mas"_s,   u"como"_s,  u"ele"_s,  u"casa"_s,  u"tempo"_s, u"mundo"_s,
             u"vida"_s, u"homem"_s, u"parte"_s, u"novo"_s, u"cada"_s,  u"bem"_s,   u"nome"_s,
             u"livro"_s, u"mesa"_s, u"porta"_s, u"dia"_s};
    // "última" twice: twice as likely to be drawn.
    m.specialWords = {u"não"_s,   u"então"_s, u"são"_s,    u"mãe"_s,    u"pão"_s,    u"coração"_s,
                      u"está"_s,  u"café"_s,  u"você"_s,   u"avó"_s,    u"avô"_s,    u"três"_s,
                      u"número"_s, u"fácil"_s, u"água"_s,  u"história"_s, u"família"_s, u"é"_s,
                      u"só"_s,    u"já"_s,    u"também"_s, u"até"_s,    u"última"_s, u"última"_s};
    m.mediumWords = {u"pessoa"_s,  u"tempo"_s,    u"trabalho"_s, u"exemplo"_s,
                     u"governo"_s, u"problema"_s, u"cidade"_s,   u"mundo"_s,
                     u"parte"_s,   u"grupo"_s,    u"forma"_s,    u"gente"_s};
    return RowBuilder(m).build();
}

Curriculum buildDutchCurriculum()
{
    using namespace row_plan_parts;
    RowMember m;
    m.prefix = u"nl"_s;
    m.seed = 149;
    m.conjunction = u"en"_s;
    m.rowTitles = {u"Opwarmen"_s, u"Groepen"_s};
    m.review = u"Herhaling"_s;
    m.test = u"Toets"_s;
    m.words = u"Woorden"_s;
    m.numbers = u"Cijfers"_s;
    m.numberSpeed = u"Snelheid cijfers"_s;
    m.common1 = u"Veel I"_s;
    m.common2 = u"Veel II"_s;
    m.medium = u"Middellange"_s;
    m.oneMinuteWords = u"1 min: woorden"_s;
    m.oneMinuteCommon = u"1 min: veel"_s;
    m.twoMinutes = u"2 min: uithouding"_s;
    m.finalTest = u"Eindtoets"_s;
    m.finalTitles = {u"Woorden"_s, u"Langer"_s};
    m.rowUnits = {{u"Thuisrij"_s, u"a s d f g h j k l"_s},
                  {u"Bovenrij"_s, u"q w e r t y u i o p"_s},
                  {u"Onderrij"_s, u"z x c v b n m"_s}};
    // The only special unit, made of fixed texts throughout. It takes number 4, so the closing
    // units are 5 to 7.
    m.special = {{u"Leestekens"_s, u", . ? ! ; :"_s,
                  {{u"Komma en punt"_s, LessonType::newKeys, 16, {u","_s, u"."_s},
                    {fixed(u"een, twee, drie. klaar. ja, nee."_s), fixed(u"a, b, c. d. e, f."_s)}},
                   {u"Vraag en uitroep"_s, LessonType::newKeys, 16, {u"?"_s, u"!"_s},
                    {fixed(u"wie? wat? waar? nee! ja!"_s), fixed(u"hoe gaat het? heel goed!"_s)}},
                   {u"Toets 4"_s, LessonType::test, 18, {}, {fixed(u"wie is daar? ik ben het!"_s)}}}}};
    m.closingUnits = {{u"Cijfers"_s, u"1 2 3 4 5 6 7 8 9 0"_s},
                      {u"Veelgebruikte woorden"_s, u"De meest voorkomende woorden"_s},
                      {u"Snelheid"_s, u"Uitdagingen op tijd"_s}};
    // Uses home-row and top-row letters only, because this pool is sampled before the bottom row
    // is taught.
    m.top = {u"de"_s,    u"het"_s,  u"die"_s,  u"wie"_s,    u"tijd"_s, u"jaar"_s,  u"goed"_s,
             u"werk"_s,  u"water"_s, u"huis"_s, u"oog"_s,   u"weg"_s,  u"dier"_s,  u"idee"_s,
             u"reis"_s,  u"kort"_s, u"rood"_s, u"fiets"_s, u"straat"_s, u"groot"_s, u"wit"_s};
    m.row = {u"een"_s,   u"en"_s,    u"van"_s,   u"ik"_s,    u"je"_s,   u"dat"_s,   u"niet"_s,
             u"op"_s,    u"te"_s,    u"zijn"_s,  u"met"_s,   u"voor"_s, u"was"_s,   u"maar"_s,
             u"om"_s,    u"dan"_s,   u"ook"_s,   u"naar"_s,  u"hij"_s,  u"zij"_s,   u"wij"_s,
             u"veel"_s,  u"mens"_s,  u"nacht"_s, u"hand"_s,  u"hoofd"_s, u"leven"_s, u"wereld"_s,
             u"kind"_s,  u"vrouw"_s, u"man"_s,   u"stad"_s,  u"land"_s, u"boom"_s,  u"vis"_s,
             u"kat"_s,   u"hond"_s,  u"melk"_s,  u"brood"_s, u"boek"_s, u"tafel"_s, u"stoel"_s,
             u"deur"_s,  u"raam"_s};
    m.common1Words = {u"de"_s, u"het"_s, u"een"_s, u"en"_s,   u"van"_s, u"ik"_s,
                      u"je"_s, u"dat"_s, u"niet"_s, u"op"_s,  u"te"_s,  u"is"_s};
    m.common2Words = {u"zijn"_s, u"met"_s, u"voor"_s, u"maar"_s, u"om"_s,  u"dan"_s,
                      u"ook"_s,  u"naar"_s, u"hij"_s, u"zij"_s,  u"wij"_s, u"aan"_s};
    m.mediumWords = {u"mensen"_s, u"tijd"_s,    u"wereld"_s, u"leven"_s, u"kinderen"_s, u"water"_s,
                     u"school"_s, u"familie"_s, u"straat"_s, u"huis"_s,  u"werken"_s,   u"spelen"_s};
    // No special lesson samples this pool, but the final test does, under the title "Langer". The
    // copy has to come after mediumWords is filled, or the pool would be empty.
    m.specialWords = m.mediumWords;
    return RowBuilder(m).build();
}

Curriculum buildPolishCurriculum()
{
    using namespace row_plan_parts;
    RowMember m;
    m.prefix = u"pl"_s;
    m.seed = 127;
    m.conjunction = u"i"_s;
    m.rowTitles = {u"Rozgrzewka"_s, u"Grupy"_s};
    m.review = u"Powtórka"_s;
    m.test = u"Test"_s;
    m.words = u"Słowa"_s;
    m.numbers = u"Cyfry"_s;
    m.numberSpeed = u"Prędkość cyfr"_s;
    m.common1 = u"Częste I"_s;
    m.common2 = u"Częste II"_s;
    m.medium = u"Średnie słowa"_s;
    m.oneMinuteWords = u"1 min: słowa"_s;
    m.oneMinuteCommon = u"1 min: częste"_s;
    m.twoMinutes = u"2 min: wytrzymałość"_s;
    m.finalTest = u"Egzamin końcowy"_s;
    m.finalTitles = {u"Słowa"_s, u"Z ogonkami"_s};
    // Overrides the default of seven, so both practice texts of the top-row unit have eight words.
    m.topWordsSample = 8;
    m.rowUnits = {{u"Rząd podstawowy"_s, u"a s d f g h j k l"_s},
                  {u"Rząd górny"_s, u"q w e r t y u i o p"_s},
                  {u"Rząd dolny"_s, u"z x c v b n m"_s}};
    // The three key lessons divide the nine Polish letters into two, three and four. The unit
    // comes before the common words, which already need ć for "być" and "mieć".
    m.special = {{u"Polskie znaki (AltGr)"_s, u"ą ć ę ł ń ó ś ź ż — z prawym Alt"_s,
                  {{u"ą ę"_s, LessonType::newKeys, 14, {u"ą"_s, u"ę"_s},
                    {fixed(u"ą ą ą ę ę ę ąę ęą"_s), fixed(u"mą tą wą się ręka pięć"_s)}},
                   {u"ó ś ż"_s, LessonType::newKeys, 14, {u"ó"_s, u"ś"_s, u"ż"_s},
                    {fixed(u"ó ś ż óś żó"_s), fixed(u"róża świat żółty"_s)}},
                   {u"ł ń ć ź"_s, LessonType::newKeys, 14, {u"ł"_s, u"ń"_s, u"ć"_s, u"ź"_s},
                    {fixed(u"ł ń ć ź łń ćź"_s), fixed(u"łatwo dzień być źle"_s)}},
                   {u"Słowa z ogonkami"_s, LessonType::words, 14, {}, {sampleOf(7), sampleOf(7)}},
                   {u"Test 4"_s, LessonType::test, 16, {}, {sampleOf(9)}}}}};
    m.closingUnits = {{u"Cyfry"_s, u"1 2 3 4 5 6 7 8 9 0"_s},
                      {u"Częste słowa"_s, u"Najczęstsze polskie słowa"_s},
                      {u"Prędkość"_s, u"Wyzwania na czas"_s}};
    // Plain letters only; words with Polish diacritics are kept for specialWords, sampled from
    // unit 4 on.
    m.top = {u"tak"_s,   u"nie"_s,   u"co"_s,     u"jak"_s,    u"to"_s,    u"jest"_s,  u"mam"_s,
             u"dom"_s,   u"kot"_s,   u"pies"_s,   u"woda"_s,   u"praca"_s, u"miasto"_s, u"dobry"_s,
             u"nowy"_s,  u"stary"_s, u"ale"_s,    u"lub"_s,    u"bardzo"_s, u"teraz"_s, u"oko"_s,
             u"noga"_s,  u"ryba"_s,  u"mleko"_s,  u"okno"_s,   u"rok"_s,   u"dwa"_s,   u"trzy"_s,
             u"pan"_s,   u"kobieta"_s, u"czas"_s, u"droga"_s,  u"las"_s,   u"morze"_s, u"niebo"_s};
    // A copy taken at this moment: a word added to top further down would not reach row, so
    // changes belong above this line.
    m.row = m.top;
    // Every entry contains at least one of the nine special letters, as the final test shows these
    // words under "Z ogonkami".
    m.specialWords = {u"dzień"_s,   u"źle"_s,     u"książka"_s, u"ćwiczenie"_s, u"łatwo"_s,
                      u"dziękuję"_s, u"proszę"_s, u"część"_s,   u"więcej"_s,    u"pięć"_s,
                      u"sześć"_s,   u"łóżko"_s,   u"świat"_s,   u"pieniądze"_s, u"miłość"_s,
                      u"róża"_s,    u"żółty"_s,   u"ząb"_s,     u"gęś"_s,       u"łyżka"_s,
                      u"mężczyzna"_s, u"wziąć"_s, u"pójść"_s};
    m.common1Words = {u"i"_s,  u"w"_s,  u"nie"_s, u"na"_s, u"z"_s,   u"to"_s,
                      u"jak"_s, u"co"_s, u"ja"_s,  u"tak"_s, u"ale"_s, u"do"_s};
    m.common2Words = {u"po"_s, u"o"_s,  u"dla"_s, u"ten"_s, u"być"_s, u"mieć"_s,
                      u"ty"_s, u"on"_s, u"my"_s,  u"wy"_s,  u"lub"_s, u"oraz"_s};
    m.mediumWords = {u"człowiek"_s, u"państwo"_s, u"praca"_s,  u"miasto"_s,
                     u"kobieta"_s,  u"dziecko"_s, u"rodzina"_s, u"szkoła"_s,
                     u"pieniądze"_s, u"historia"_s, u"muzyka"_s, u"przykład"_s};
    return RowBuilder(m).build();
}

Curriculum buildSwissCurriculum()
{
    using namespace row_plan_parts;
    RowMember m;
    m.prefix = u"ch"_s;
    m.seed = 163;
    m.conjunction = u"und"_s;
    m.rowTitles = {u"Aufwärmen"_s, u"Gruppen"_s};
    m.review = u"Wiederholung"_s;
    m.test = u"Test"_s;
    m.words = u"Wörter"_s;
    m.numbers = u"Zahlen"_s;
    m.numberSpeed = u"Tempo Zahlen"_s;
    m.common1 = u"Häufig I"_s;
    m.common2 = u"Häufig II"_s;
    m.medium = u"Mittlere"_s;
    m.oneMinuteWords = u"1 Min: Wörter"_s;
    m.oneMinuteCommon = u"1 Min: häufig"_s;
    m.twoMinutes = u"2 Min: Ausdauer"_s;
    m.finalTest = u"Schlusstest"_s;
    m.finalTitles = {u"Wörter"_s, u"Umlaute"_s};
    // On a Swiss keyboard z and y change places compared with the default lists, so z is paired
    // with t here and y moves to the bottom row. The two key lists, the unit subtitles and the top
    // words all depend on this and have to change together.
    m.topKeys = {u"e"_s, u"i"_s, u"r"_s, u"u"_s, u"t"_s, u"z"_s, u"w"_s, u"o"_s, u"q"_s, u"p"_s};
    m.bottomKeys = {u"v"_s, u"n"_s, u"b"_s, u"m"_s, u"c"_s, u"y"_s};
    m.rowUnits = {{u"Grundreihe"_s, u"a s d f g h j k l"_s},
                  {u"Obere Reihe"_s, u"q w e r t z u i o p (Z!)"_s},
                  {u"Untere Reihe"_s, u"y x c v b n m (Y!)"_s}};
    // Swiss spelling has no ß, so the word lists use ss, as in "gross" and "strasse"; new words
    // have to follow that.
    m.special = {{u"Umlaute ä ö ü"_s, u"Direkte Tasten (kein ß!)"_s,
                  {{u"ü und ö"_s, LessonType::newKeys, 14, {u"ü"_s, u"ö"_s},
                    {fixed(u"ü ö üö öü"_s), fixed(u"für über schön hören"_s)}},
                   {u"ä"_s, LessonType::newKeys, 14, {u"ä"_s},
                    {fixed(u"ä ä fä jä"_s), fixed(u"spät wäre käse äpfel"_s)}},
                   {u"Französische Akzente à é è"_s, LessonType::newKeys, 14, {u"à"_s, u"é"_s, u"è"_s},
                    {fixed(u"à é è"_s), fixed(u"café très voilà élève"_s)}},
                   {u"Umlaut-Wörter"_s, LessonType::words, 14, {}, {sampleOf(7), sampleOf(7)}},
                   {u"Test 4"_s, LessonType::test, 16, {}, {sampleOf(9)}}}}};
    m.closingUnits = {{u"Zahlen"_s, u"1 2 3 4 5 6 7 8 9 0"_s},
                      {u"Häufige Wörter"_s, u"Die häufigsten Wörter"_s},
                      {u"Geschwindigkeit"_s, u"Tests auf Zeit"_s}};
    // Limited to home and top rows of this layout, where z counts as a top-row key: "zeit" is
    // allowed, a word with y is not.
    m.top = {u"der"_s,  u"die"_s,  u"wie"_s,   u"wir"_s,   u"wo"_s,    u"rot"_s,  u"tor"_s,
             u"tier"_s, u"dort"_s, u"wort"_s,  u"gut"_s,   u"zeit"_s,  u"seite"_s, u"reise"_s,
             u"liste"_s, u"hier"_s, u"sehr"_s, u"frei"_s,  u"drei"_s};
    // Nouns such as "haus" and "kind" stay in lower case, so no word in this pool needs Shift.
    m.row = {u"und"_s,   u"den"_s,   u"von"_s,  u"mit"_s,   u"sich"_s,  u"auf"_s,   u"ist"_s,
             u"nicht"_s, u"ein"_s,   u"eine"_s, u"auch"_s,  u"aus"_s,   u"nach"_s,  u"bei"_s,
             u"noch"_s,  u"haben"_s, u"oder"_s, u"aber"_s,  u"kann"_s,  u"dann"_s,  u"wenn"_s,
             u"mann"_s,  u"leben"_s, u"geben"_s, u"kind"_s, u"haus"_s,  u"wasser"_s, u"gross"_s,
             u"weiss"_s, u"heiss"_s, u"strasse"_s};
    // Each word has an umlaut, in line with the "Umlaute" title in the final test; the French
    // accents are practised only through the fixed texts above.
    m.specialWords = {u"für"_s,   u"über"_s,   u"schön"_s, u"grün"_s,    u"müde"_s,    u"hören"_s,
                      u"mögen"_s, u"können"_s, u"tür"_s,   u"fünf"_s,    u"glück"_s,   u"stück"_s,
                      u"müssen"_s, u"früh"_s,  u"spät"_s,  u"wäre"_s,    u"käse"_s,    u"äpfel"_s,
                      u"wörter"_s, u"bücher"_s, u"möglich"_s, u"natürlich"_s};
    m.common1Words = {u"der"_s, u"die"_s, u"und"_s, u"in"_s,  u"den"_s,  u"von"_s,
                      u"zu"_s,  u"das"_s, u"mit"_s, u"sich"_s, u"auf"_s, u"für"_s};
    m.common2Words = {u"ist"_s, u"im"_s, u"dem"_s, u"nicht"_s, u"ein"_s,    u"als"_s,
                      u"auch"_s, u"es"_s, u"an"_s, u"werden"_s, u"aus"_s,   u"er"_s};
    m.mediumWords = {u"haben"_s,  u"machen"_s, u"kommen"_s, u"sehen"_s,  u"gehen"_s,   u"wissen"_s,
                     u"finden"_s, u"leben"_s,  u"wasser"_s, u"kinder"_s, u"strasse"_s, u"schule"_s};
    return RowBuilder(m).build();
}

} // namespace tavora::typing
