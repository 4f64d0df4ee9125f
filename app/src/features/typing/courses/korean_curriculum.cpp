/*
 * Builds the seven-unit course for typing Korean: vowels, two groups of consonants, final
 * consonants, double consonants, words and timed work. Units with fixed texts are written as one
 * nested initialiser, while those that draw words fill a local list statement by statement, which
 * keeps the draws in a visible order. All draws come from one generator with a constant seed, so
 * moving a drawing lesson changes the texts of those after it. Ids, unit numbers and test titles
 * are written by hand and must agree.
 */
#include "curricula.h"

#include "../model/content_generator.h"
#include "../model/hangul_segmenter.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::typing {
namespace korean_parts {

// Given to makeLesson as a function pointer, so the parameter and return type have to stay as they
// are.
std::optional<QList<TypeSegment>> hangulSegments(const QString& text)
{
    return segmentHangul(text);
}

// A pool of 32 words; changing its content or order can change the drawn texts.
const QStringList kWords{
    u"안녕"_s, u"사랑"_s, u"학교"_s, u"친구"_s, u"가족"_s, u"사람"_s, u"시간"_s, u"나라"_s,
    u"한국"_s, u"서울"_s, u"학생"_s, u"음식"_s, u"전화"_s, u"커피"_s, u"물"_s,   u"밥"_s,
    u"집"_s,   u"책"_s,   u"말"_s,   u"글"_s,   u"하늘"_s, u"바다"_s, u"나무"_s, u"꽃"_s,
    u"비"_s,   u"눈"_s,   u"봄"_s,   u"여름"_s, u"가을"_s, u"겨울"_s, u"아침"_s, u"저녁"_s,
};

// Titles come before the time limit, unlike in the Japanese helper, so calls can't be copied
// across unchanged.
Lesson lesson(const QString& id, int targetWpm, const QStringList& texts, const QString& title,
              LessonType type, const QStringList& titles = {},
              std::optional<int> timeLimitSeconds = std::nullopt)
{
    return makeLesson(LessonSpec{id, targetWpm, texts, title, type, {}, timeLimitSeconds, titles},
                      &hangulSegments);
}

// Takes the caller's generator by reference, so its two samples of five advance the same sequence
// the later lessons draw from.
Lesson wordLesson(Gen& gen, const QString& id, int targetWpm, const QString& title)
{
    const QString a = gen.sample(kWords, 5);
    const QString b = gen.sample(kWords, 5);
    return lesson(id, targetWpm, {a, b}, title, LessonType::words);
}

} // namespace korean_parts


Curriculum buildKoreanCurriculum()
{
    using namespace korean_parts;
    SeededRandom random(211);
    Gen gen(random);
    using T = LessonType;
    Curriculum c;
    // The first lesson shows vowels as bare letters, the second as syllables: a Korean syllable
    // can't start with a vowel sign, so ㅏ takes the silent ㅇ and becomes 아.
    c.units << Unit{1, u"모음 (Vowels)"_s, u"ㅏ ㅓ ㅗ ㅜ ㅡ ㅣ"_s,
                    {lesson(u"koU1L1"_s, 12, {u"ㅏ ㅓ ㅗ ㅜ ㅡ ㅣ"_s, u"ㅑ ㅕ ㅛ ㅠ ㅐ ㅔ"_s},
                            u"기본 모음"_s, T::newKeys, {u"Jamo"_s, u"More"_s}),
                     lesson(u"koU1L2"_s, 12, {u"아 어 오 우 으 이"_s, u"야 여 요 유 애 에"_s},
                            u"아 어 오"_s, T::newKeys, {u"With ㅇ"_s, u"More"_s}),
                     lesson(u"koU1L3"_s, 12, {u"아 어 오 우 으 이"_s}, u"Test 1"_s, T::test)}};
    c.units << Unit{2, u"자음 (Consonants) I"_s, u"ㄱ ㄴ ㄷ ㄹ ㅁ"_s,
                    {lesson(u"koU2L1"_s, 13, {u"가 나 다 라 마"_s, u"거 너 더 러 머"_s},
                            u"가 나 다 라 마"_s, T::newKeys, {u"Syllables"_s, u"More"_s}),
                     lesson(u"koU2L2"_s, 13, {u"고 노 도 로 모"_s, u"구 누 두 루 무"_s},
                            u"고 노 도 / 구 누 두"_s, T::newKeys, {u"o"_s, u"u"_s}),
                     lesson(u"koU2L3"_s, 13, {u"가 나 다 라 마 거 너 더"_s}, u"Test 2"_s, T::test)}};
    c.units << Unit{3, u"자음 (Consonants) II"_s, u"ㅂ ㅅ ㅇ ㅈ ㅎ"_s,
                    {lesson(u"koU3L1"_s, 13, {u"바 사 아 자 하"_s, u"버 서 어 저 허"_s},
                            u"바 사 아 자 하"_s, T::newKeys, {u"Syllables"_s, u"More"_s}),
                     lesson(u"koU3L2"_s, 13, {u"카 타 파 차"_s, u"코 토 포 초"_s}, u"카 타 파 차"_s,
                            T::newKeys, {u"Aspirated"_s, u"More"_s}),
                     lesson(u"koU3L3"_s, 13, {u"바 사 아 자 하 카 타 파"_s}, u"Test 3"_s, T::test)}};
    {
        QList<Lesson> l;
        // Each syllable here ends in a consonant placed below the others: 한 is ㅎ, ㅏ and a final ㄴ.
        l << lesson(u"koU4L1"_s, 14, {u"한 글 말 물 밥 집"_s, u"산 강 문 손 발"_s}, u"한 글 말"_s,
                    T::newKeys, {u"Batchim"_s, u"More"_s});
        l << wordLesson(gen, u"koU4L2"_s, 14, u"Words"_s);
        l << lesson(u"koU4L3"_s, 14, {u"한 글 말 물 밥 집 산 강"_s}, u"Test 4"_s, T::test);
        c.units << Unit{4, u"받침 (Final consonants)"_s, u"Syllables with a tail"_s, l};
    }
    c.units << Unit{5, u"쌍자음 (Double)"_s, u"ㄲ ㄸ ㅃ ㅆ ㅉ (Shift)"_s,
                    {lesson(u"koU5L1"_s, 14, {u"까 따 빠 싸 짜"_s, u"꼬 또 뽀 쏘 쪼"_s},
                            u"까 따 빠 싸 짜"_s, T::newKeys, {u"Shift"_s, u"More"_s}),
                     lesson(u"koU5L2"_s, 14, {u"까 따 빠 싸 짜"_s}, u"Test 5"_s, T::test)}};
    {
        QList<Lesson> l;
        l << wordLesson(gen, u"koU6L1"_s, 18, u"Words I"_s);
        l << wordLesson(gen, u"koU6L2"_s, 18, u"Words II"_s);
        // Five one-phrase texts, matched by position with the five English titles.
        l << lesson(u"koU6L3"_s, 16,
                    {u"안녕하세요"_s, u"감사합니다"_s, u"사랑해요"_s, u"한국어"_s, u"반갑습니다"_s},
                    u"Phrases"_s, T::words,
                    {u"hello"_s, u"thanks"_s, u"love"_s, u"Korean"_s, u"nice to meet you"_s});
        l << lesson(u"koU6L4"_s, 18, {gen.sample(kWords, 7)}, u"Test 6"_s, T::test);
        c.units << Unit{6, u"단어 (Words)"_s, u"Common Korean words"_s, l};
    }
    {
        QList<Lesson> l;
        l << lesson(u"koU7L1"_s, 22, {gen.draw(kWords, 16)}, u"1 min words"_s, T::speed);
        // The empty braces stand for the titles, which have to be passed to reach the 120-second
        // limit behind them.
        l << lesson(u"koU7L2"_s, 22, {gen.draw(kWords, 30)}, u"2 min endurance"_s, T::speed, {},
                    120);
        l << lesson(u"koU7L3"_s, 22, {gen.sample(kWords, 8)}, u"Final test"_s, T::test);
        c.units << Unit{7, u"속도 (Speed)"_s, u"Timed"_s, l};
    }
    return c;
}

} // namespace tavora::typing
