/*
 * Builds the ten-unit course for typing Japanese: hiragana row by row, then combined and doubled
 * sounds, whole words, katakana and timed work. The build function fills one local lesson list per
 * block and ends the block by appending a unit, so learners get the units in block order. Each
 * lesson passes through one helper, which hands makeLesson the kana segmenter along with the
 * texts. Some texts are fixed and others are drawn from a single generator with a constant seed,
 * so the order of the draws is part of the result. Ids, unit numbers and test titles are written
 * by hand and have to be kept in step.
 */
#include "curricula.h"


#include "../model/content_generator.h"
#include "../model/kana_segmenter.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::typing {
namespace japanese_parts {

// Passed to makeLesson by address, so it has to keep this shape: one text in, an optional list of
// segments out.
std::optional<QList<TypeSegment>> kanaSegments(const QString& text)
{
    return segmentKana(text);
}

// A pool of 45 words, sampled from unit 8 on. It is constructed during program start-up, so
// initialisers of globals in other source files can't rely on it being filled. Adding, removing or
// moving a word can change what the seeded draws pick.
const QStringList kHiragana{
    u"ありがとう"_s, u"おはよう"_s, u"こんにちは"_s, u"さようなら"_s, u"ともだち"_s,
    u"がっこう"_s,   u"せんせい"_s, u"でんわ"_s,     u"りんご"_s,     u"ねこ"_s,
    u"いぬ"_s,       u"みず"_s,     u"ほん"_s,       u"つくえ"_s,     u"でんしゃ"_s,
    u"くるま"_s,     u"たべる"_s,   u"のむ"_s,       u"みる"_s,       u"きく"_s,
    u"はなす"_s,     u"あめ"_s,     u"ゆき"_s,       u"はる"_s,       u"なつ"_s,
    u"あき"_s,       u"ふゆ"_s,     u"あさ"_s,       u"ひる"_s,       u"よる"_s,
    u"やま"_s,       u"かわ"_s,     u"うみ"_s,       u"そら"_s,       u"はな"_s,
    u"ゆめ"_s,       u"こころ"_s,   u"ことば"_s,     u"にほん"_s,     u"おおきい"_s,
    u"ちいさい"_s,   u"あたらしい"_s, u"たかい"_s,   u"きょう"_s,     u"しゃしん"_s,
};

// A pool of 22 words, sampled alone in units 9 and 10 and joined to the hiragana pool for the
// endurance lesson.
const QStringList kKatakana{
    u"コーヒー"_s, u"テレビ"_s,   u"パン"_s,     u"カメラ"_s,     u"タクシー"_s, u"ホテル"_s,
    u"ニュース"_s, u"アメリカ"_s, u"ピアノ"_s,   u"ケーキ"_s,     u"バナナ"_s,   u"ラジオ"_s,
    u"レストラン"_s, u"スポーツ"_s, u"テスト"_s, u"ノート"_s,     u"ペン"_s,     u"ドア"_s,
    u"ボタン"_s,   u"ビール"_s,   u"ジュース"_s, u"メール"_s,
};

// The time limit comes before the titles here, the reverse of the Korean helper. Callers that give
// titles give one per text, in the same order.
Lesson lesson(const QString& id, int targetWpm, const QStringList& texts, const QString& title,
              LessonType type, std::optional<int> timeLimitSeconds = std::nullopt,
              const QStringList& titles = {})
{
    // The empty braces fill the field in which the row-plan courses pass their new keys; kana
    // lessons list none.
    return makeLesson(LessonSpec{id, targetWpm, texts, title, type, {}, timeLimitSeconds, titles},
                      &kanaSegments);
}

// A kana row: the kana, a drill over them and words made of them.
Lesson row(const QString& id, const QString& title, const QString& kana, const QString& drill,
           const QString& words)
{
    // The three titles follow the order of the three texts. The nullopt is spelled out because the
    // titles come after the time limit in the parameter list.
    return lesson(id, 14, {kana, drill, words}, title, LessonType::newKeys, std::nullopt,
                  {u"Kana"_s, u"Drill"_s, u"Words"_s});
}

// Callers pass their list by name, so the parameter is a copy, and only that copy is moved into
// the unit.
Unit unit(int number, const QString& title, const QString& subtitle, QList<Lesson> lessons)
{
    return Unit{number, title, subtitle, std::move(lessons)};
}

} // namespace japanese_parts


// Inserting a unit in the middle means renumbering the later ids, unit numbers and test titles by
// hand, and any draw it makes shifts the draws after it.
Curriculum buildJapaneseCurriculum()
{
    using namespace japanese_parts;
    // The generator is local and its seed constant, so each call starts its draws from the same
    // state instead of continuing where the last call stopped.
    SeededRandom random(101);
    Gen gen(random);
    using T = LessonType;
    Curriculum c;
    {
        QList<Lesson> l;
        // The drill runs through the row in pairs and wraps at the end: あい うえ おあ いう えお is the five
        // vowels twice, ten kana in five groups. An odd row needs two passes before the pairs come
        // out even.
        l << row(u"jaU1L1"_s, u"あ い う え お"_s, u"あ い う え お"_s, u"あい うえ おあ いう えお"_s,
                 u"あい いえ うえ あおい あう"_s);
        const QString drill1 = u"あお いう えあ おい うえ"_s;
        // The first text is fixed and the second drawn, from words that use the five vowels alone,
        // since no other kana has been taught yet.
        l << lesson(u"jaU1L2"_s, 14,
                    {drill1, gen.sample({u"あい"_s, u"いえ"_s, u"うえ"_s, u"あおい"_s, u"あう"_s,
                                         u"おい"_s},
                                        8)},
                    u"Vowel drill"_s, T::drill);
        l << lesson(u"jaU1L3"_s, 14, {u"あ い う え お あい うえ おあ"_s}, u"Test Unit 1"_s, T::test);
        c.units << unit(1, u"Hiragana: Vowels あ"_s, u"a i u e o — あ い う え お"_s, l);
    }
    {
        QList<Lesson> l;
        l << row(u"jaU2L1"_s, u"か き く け こ"_s, u"か き く け こ"_s, u"かき くけ こか きく けこ"_s,
                 u"かお あか きく こえ いか えき"_s);
        l << row(u"jaU2L2"_s, u"が ぎ ぐ げ ご"_s, u"が ぎ ぐ げ ご"_s, u"がぎ ぐげ ごが"_s,
                 u"かぎ かぐ こご げき"_s);
        l << lesson(u"jaU2L3"_s, 16,
                    {gen.sample({u"かお"_s, u"きく"_s, u"いか"_s, u"かぎ"_s, u"かぐ"_s, u"こえ"_s,
                                 u"えき"_s, u"あか"_s},
                                7)},
                    u"Words か/が"_s, T::words);
        l << lesson(u"jaU2L4"_s, 16, {u"か き く け こ が ぎ ぐ げ ご"_s}, u"Test Unit 2"_s, T::test);
        c.units << unit(2, u"Hiragana: か / が"_s, u"ka ki ku ke ko / ga gi gu ge go"_s, l);
    }
    {
        QList<Lesson> l;
        // Here the kana text itself is paired and covers the row twice, while the drill stops
        // after one pass and a wrap back to さ. The words may use kana of later rows: そら needs ら,
        // which has its own lesson in unit 6.
        l << row(u"jaU3L1"_s, u"さ し す せ そ"_s, u"さし すせ そさ しす せそ"_s, u"さし すせ そさ"_s,
                 u"さけ しお すし せかい そら"_s);
        l << row(u"jaU3L2"_s, u"ざ じ ず ぜ ぞ"_s, u"ざ じ ず ぜ ぞ"_s, u"ざじ ずぜ ぞざ"_s,
                 u"かぜ みず じかん"_s);
        l << lesson(u"jaU3L3"_s, 16,
                    {gen.sample({u"さけ"_s, u"しお"_s, u"すし"_s, u"そら"_s, u"かぜ"_s, u"みず"_s,
                                 u"あさ"_s, u"いす"_s},
                                7)},
                    u"Words さ/ざ"_s, T::words);
        l << lesson(u"jaU3L4"_s, 16, {u"さ し す せ そ ざ じ ず ぜ ぞ"_s}, u"Test Unit 3"_s, T::test);
        c.units << unit(3, u"Hiragana: さ / ざ"_s, u"sa shi su se so / za ji zu ze zo"_s, l);
    }
    {
        QList<Lesson> l;
        l << row(u"jaU4L1"_s, u"た ち つ て と"_s, u"たち つて とた ちつ てと"_s, u"たち つて とた"_s,
                 u"たこ ちか つき て と"_s);
        l << row(u"jaU4L2"_s, u"だ で ど"_s, u"だ で ど だで どだ"_s, u"だで どだ で"_s,
                 u"だれ でんわ どこ"_s);
        l << lesson(u"jaU4L3"_s, 16,
                    {gen.sample({u"たこ"_s, u"つき"_s, u"て"_s, u"と"_s, u"だれ"_s, u"どこ"_s,
                                 u"ちず"_s, u"たかい"_s},
                                7)},
                    u"Words た/だ"_s, T::words);
        l << lesson(u"jaU4L4"_s, 16, {u"た ち つ て と だ で ど"_s}, u"Test Unit 4"_s, T::test);
        c.units << unit(4, u"Hiragana: た / だ"_s, u"ta chi tsu te to / da de do"_s, l);
    }
    {
        QList<Lesson> l;
        l << row(u"jaU5L1"_s, u"な に ぬ ね の"_s, u"なに ぬね のな"_s, u"なに ぬね のな"_s,
                 u"なつ にく ねこ のり"_s);
        l << row(u"jaU5L2"_s, u"は ひ ふ へ ほ"_s, u"はひ ふへ ほは"_s, u"はひ ふへ ほは"_s,
                 u"はな ひと ふね ほし"_s);
        // Two rows share this lesson, so the kana text has ten entries. Each word brings in one of
        // the rows: かばん has ば and えんぴつ has ぴ.
        l << row(u"jaU5L3"_s, u"ば び ぶ べ ぼ / ぱ ぴ ぷ ぺ ぽ"_s, u"ば び ぶ べ ぼ ぱ ぴ ぷ ぺ ぽ"_s,
                 u"ばび ぶべ ぱぴ"_s, u"かばん えんぴつ"_s);
        l << lesson(u"jaU5L4"_s, 16,
                    {gen.sample({u"なつ"_s, u"ねこ"_s, u"のり"_s, u"はな"_s, u"ひと"_s, u"ふね"_s,
                                 u"ほし"_s, u"にく"_s},
                                7)},
                    u"Words な/は"_s, T::words);
        l << lesson(u"jaU5L5"_s, 16, {u"な に ぬ ね の は ひ ふ へ ほ"_s}, u"Test Unit 5"_s, T::test);
        c.units << unit(5, u"Hiragana: な は ば ぱ"_s, u"na… ha… ba… pa…"_s, l);
    }
    {
        QList<Lesson> l;
        l << row(u"jaU6L1"_s, u"ま み む め も"_s, u"まみ むめ もま"_s, u"まみ むめ もま"_s,
                 u"まめ みみ むし めも"_s);
        l << row(u"jaU6L2"_s, u"や ゆ よ"_s, u"や ゆ よ やゆ よや"_s, u"やゆ よや"_s,
                 u"やま ゆき よる"_s);
        l << row(u"jaU6L3"_s, u"ら り る れ ろ"_s, u"らり るれ ろら"_s, u"らり るれ ろら"_s,
                 u"さくら とり よる"_s);
        l << row(u"jaU6L4"_s, u"わ を ん"_s, u"わ を ん わを んわ"_s, u"わを んん"_s,
                 u"わたし ほん にほん"_s);
        l << lesson(u"jaU6L5"_s, 16, {u"ま み む め も や ゆ よ ら り る れ ろ わ を ん"_s},
                    u"Test Unit 6"_s, T::test);
        c.units << unit(6, u"Hiragana: ま や ら わ ん"_s, u"ma… ya yu yo ra… wa wo n"_s, l);
    }
    {
        QList<Lesson> l;
        // Built without the row helper because there is no drill: two texts, so two titles. Each
        // sound is written with two characters, as き and a small ゃ make きゃ.
        l << lesson(u"jaU7L1"_s, 14,
                    {u"きゃ きゅ きょ しゃ しゅ しょ ちゃ ちゅ ちょ"_s, u"きょう しゃしん おちゃ"_s},
                    u"きゃ しゃ ちゃ"_s, T::newKeys, std::nullopt, {u"Kana"_s, u"Words"_s});
        l << lesson(u"jaU7L2"_s, 14,
                    {u"にゃ にゅ にょ ひゃ ひゅ ひょ りゃ りゅ りょ"_s, u"りょこう びょういん"_s},
                    u"にゃ ひゃ りゃ"_s, T::newKeys, std::nullopt, {u"Kana"_s, u"Words"_s});
        // The small っ doubles the consonant after it, so きって is romanised kitte and ざっし zasshi.
        l << lesson(u"jaU7L3"_s, 14,
                    {u"がっこう きって ざっし にっき きっぷ"_s, u"いっぱい ちょっと まって"_s},
                    u"Small っ (sokuon)"_s, T::newKeys, std::nullopt,
                    {u"Double consonant"_s, u"Words"_s});
        l << lesson(u"jaU7L4"_s, 16, {u"きょう がっこう しゃしん ちょっと"_s}, u"Test Unit 7"_s,
                    T::test);
        c.units << unit(7, u"Yōon & Sokuon"_s, u"きゃ きゅ きょ … and the small っ"_s, l);
    }
    {
        QList<Lesson> l;
        {
            // Two separate statements fix the order of the draws: the first text is taken from the
            // generator before the second.
            const QString a = gen.sample(kHiragana, 6);
            const QString b = gen.sample(kHiragana, 6);
            l << lesson(u"jaU8L1"_s, 20, {a, b}, u"Everyday words I"_s, T::words);
        }
        {
            const QString a = gen.sample(kHiragana, 6);
            const QString b = gen.sample(kHiragana, 6);
            l << lesson(u"jaU8L2"_s, 20, {a, b}, u"Everyday words II"_s, T::words);
        }
        // One greeting per text, each titled with its romanisation. The titles go kana by kana, so
        // the final は of こんにちは is given as ha and not as the spoken wa.
        l << lesson(u"jaU8L3"_s, 20, {u"こんにちは"_s, u"おはよう"_s, u"ありがとう"_s, u"さようなら"_s},
                    u"Greetings"_s, T::words, std::nullopt,
                    {u"konnichiha"_s, u"ohayou"_s, u"arigatou"_s, u"sayounara"_s});
        l << lesson(u"jaU8L4"_s, 24, {gen.sample(kHiragana, 10)}, u"Words speed"_s, T::speed);
        l << lesson(u"jaU8L5"_s, 22, {gen.sample(kHiragana, 8)}, u"Test Unit 8"_s, T::test);
        c.units << unit(8, u"Hiragana Words"_s, u"Putting it together"_s, l);
    }
    {
        QList<Lesson> l;
        l << row(u"jaU9L1"_s, u"ア イ ウ エ オ / カ キ ク ケ コ"_s, u"ア イ ウ エ オ カ キ ク ケ コ"_s,
                 u"アイ ウエ カキ クケ"_s, u"アメリカ カメラ"_s);
        l << row(u"jaU9L2"_s, u"サ タ ナ ハ マ"_s, u"サ タ ナ ハ マ サタ ナハ マサ"_s, u"サタ ナハ マ"_s,
                 u"タクシー テスト"_s);
        // The mark ー lengthens the vowel before it and has no romaji of its own, hence the title
        // on how to type it. Of the seven words, テレビ alone lacks it.
        l << lesson(u"jaU9L3"_s, 16, {u"コーヒー テレビ ケーキ ノート"_s, u"ビール ジュース メール"_s},
                    u"Long vowel ー"_s, T::newKeys, std::nullopt,
                    {u"Type ー as a dash"_s, u"Words"_s});
        {
            const QString a = gen.sample(kKatakana, 5);
            const QString b = gen.sample(kKatakana, 6);
            l << lesson(u"jaU9L4"_s, 20, {a, b}, u"Katakana words"_s, T::words);
        }
        l << lesson(u"jaU9L5"_s, 22, {gen.sample(kKatakana, 7)}, u"Test Unit 9"_s, T::test);
        c.units << unit(9, u"Katakana"_s, u"Same romaji, angular kana: ア カ サ …"_s, l);
    }
    {
        QList<Lesson> l;
        l << lesson(u"jaU10L1"_s, 26, {gen.sample(kHiragana, 16)}, u"1 min: hiragana"_s, T::speed);
        l << lesson(u"jaU10L2"_s, 26, {gen.sample(kKatakana, 12)}, u"1 min: katakana"_s, T::speed);
        // Joining the lists makes a temporary pool of 67 words, 45 hiragana and 22 katakana, and
        // leaves both constants unchanged. The 120 is the time limit, two minutes in seconds.
        l << lesson(u"jaU10L3"_s, 26, {gen.sample(kHiragana + kKatakana, 24)}, u"2 min: endurance"_s,
                    T::speed, 120);
        {
            // The hiragana sample is drawn first and listed first, which has to agree with the
            // order of the two titles below.
            const QString a = gen.sample(kHiragana, 8);
            const QString b = gen.sample(kKatakana, 6);
            l << lesson(u"jaU10L4"_s, 26, {a, b}, u"Final test"_s, T::test, std::nullopt,
                        {u"Hiragana"_s, u"Katakana"_s});
        }
        c.units << unit(10, u"Speed"_s, u"Timed challenges"_s, l);
    }
    return c;
}

} // namespace tavora::typing
