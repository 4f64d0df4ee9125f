/*
 * Turns key pairs, word lists and titles into typing lessons and strings those lessons into whole
 * units for one European language. The recipe methods build one lesson each and finish in
 * lesson(), which packs the parts for makeLesson; the unit methods call them in teaching order and
 * take a new id for each lesson. Generated text comes from m_gen, set up once in the constructor
 * and shared by all calls on a builder, so the order of calls is part of the result. Exercise
 * texts and their titles are matched by position.
 */
#include "european_plan.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::typing {

// The position is used first and advanced afterwards, so code "fr" with unit 9 gives frU9L1, then
// frU9L2. The unit methods take their UnitIds by value, so the caller's own counter stays where it
// was.
QString UnitIds::next()
{
    return m_code + u'U' + QString::number(m_unit) + u'L' + QString::number(m_position++);
}

// The seed is read from m_member because the parameter has been moved from by then. This relies on
// the class declaring m_member, m_random and m_gen in that order, as members are initialized in
// declaration order. The cast wraps a negative seed modulo 2^32.
EuroBuilder::EuroBuilder(EuroMember member)
    : m_member(std::move(member)), m_random(static_cast<std::uint32_t>(m_member.seed)),
      m_gen(m_random)
{
}

// Needs no builder state, so it is static and leaves the generator alone. Each entry of texts is
// one exercise.
Lesson EuroBuilder::lesson(const QString& id, int targetWpm, const QStringList& texts,
                           const QString& title, LessonType type, const QStringList& newKeys,
                           std::optional<int> timeLimitSeconds, const QStringList& titles)
{
    return makeLesson(LessonSpec{id, targetWpm, texts, title, type, newKeys, timeLimitSeconds,
                                 titles});
}

Lesson EuroBuilder::newKey(const QString& id, const QString& title, const QStringList& keys)
{
    const QString warmup = Gen::keyWarmup(keys);
    // The warm-up above is a static call and takes nothing from m_gen, so this is the lesson's
    // first draw and the anchored line its second.
    const QString groups = m_gen.cluster(keys + keys, 10);
    // f and j join the pool as anchors: d and k give d, k, f, j, while the lesson for f and j
    // itself just lists both twice.
    const QString anchored = m_gen.cluster(keys + QStringList{u"f"_s, u"j"_s}, 12);
    return lesson(id, 12, {warmup, groups, anchored}, title, LessonType::newKeys, keys,
                  std::nullopt, m_member.newKeyTitles);
}

Lesson EuroBuilder::pairAnchored(const QString& id, const QString& title, const QString& k1,
                                 const QString& k2, const QString& leftAnchor,
                                 const QString& rightAnchor)
{
    // With e and i between anchors d and k this becomes "ded kik ee ii ei ie": each key inside its
    // anchor, each doubled, then the pair in both orders.
    const QString stretch = QStringList{leftAnchor + k1 + leftAnchor, rightAnchor + k2 + rightAnchor,
                                        k1 + k1, k2 + k2, k1 + k2, k2 + k1}
                                .join(u' ');
    // Listing the new keys twice gives them four of the six places in the pool, against one each
    // for f and j.
    const QString groups = m_gen.cluster({k1, k2, k1, k2, u"f"_s, u"j"_s}, 12);
    const QString mix = m_gen.cluster(QStringList{k1, k2} + m_member.homeAnchors, 12);
    return lesson(id, 14, {stretch, groups, mix}, title, LessonType::newKeys, {k1, k2},
                  std::nullopt, m_member.pairTitles);
}

// Works like pairAnchored, but the caller supplies the finished stretch line, which has to be
// written to suit keys. Only groups and mix draw from the generator.
Lesson EuroBuilder::pairFixed(const QString& id, const QString& title, const QStringList& keys,
                              const QString& stretch)
{
    const QString groups = m_gen.cluster(keys + keys + QStringList{u"f"_s, u"j"_s}, 12);
    const QString mix = m_gen.cluster(keys + m_member.homeAnchors, 12);
    return lesson(id, 16, {stretch, groups, mix}, title, LessonType::newKeys, keys, std::nullopt,
                  m_member.pairTitles);
}

Lesson EuroBuilder::accentKey(const QString& id, const QString& title, const QString& c,
                              const QStringList& words)
{
    QStringList pattern{c + c + c, c + c, c};
    // The follower keys are put before the new one. For é with e, r and s the line ends up as "ééé
    // éé é eé ré sé".
    for (const QString& key : m_member.accentFollowers)
        pattern << key + c;
    return lesson(id, m_member.accentTarget, {pattern.join(u' '), words.join(u' ')}, title,
                  LessonType::newKeys, {c}, std::nullopt, m_member.accentTitles);
}

Lesson EuroBuilder::digitPair(const QString& id, const QString& title, const QString& d1,
                              const QString& d2, const std::optional<QString>& pattern)
{
    // Only a missing pattern is replaced; an empty string counts as given and is used as it is.
    // For 4 and 5 the built line is "444 555 45 54 44 55".
    const QString line = pattern ? *pattern
                                 : QStringList{d1 + d1 + d1, d2 + d2 + d2, d1 + d2, d2 + d1,
                                               d1 + d1, d2 + d2}
                                       .join(u' ');
    const QString mix = m_gen.draw({d1 + d1, d2 + d2, d1 + d2, d2 + d1}, 12);
    return lesson(id, m_member.digitPairTarget, {line, mix}, title, LessonType::newKeys, {d1, d2},
                  std::nullopt, m_member.digitTitles);
}

Lesson EuroBuilder::deadKey(const QString& id, const QString& title, const QStringList& chars,
                            const QStringList& words)
{
    QStringList pattern;
    // Two entries go in per character, since + binds tighter than <<. For â and ê the line reads
    // "ââ â êê ê".
    for (const QString& c : chars)
        pattern << c + c << c;
    return lesson(id, 14, {pattern.join(u' '), words.join(u' ')}, title, LessonType::newKeys,
                  chars, std::nullopt, m_member.deadKeyTitles);
}

// Reads titles[0] to titles[8] unchecked, so the list must hold at least nine entries. The key g
// is taught twice, first with a and then with h.
QList<Lesson> EuroBuilder::homeRowUnit(UnitIds ids, const QStringList& titles,
                                       const QStringList& firstWords)
{
    const QStringList home{u"a"_s, u"s"_s, u"d"_s, u"f"_s, u"g"_s, u"h"_s, u"j"_s, u"k"_s, u"l"_s};
    QList<Lesson> lessons;
    lessons << newKey(ids.next(), titles[0], {u"f"_s, u"j"_s});
    lessons << lesson(ids.next(), 12,
                      {u"fj jf ffj jjf fjf jfj fj jf"_s, m_gen.cluster({u"f"_s, u"j"_s}, 14)},
                      titles[1], LessonType::drill);
    lessons << newKey(ids.next(), titles[2], {u"d"_s, u"k"_s});
    lessons << newKey(ids.next(), titles[3], {u"s"_s, u"l"_s});
    lessons << newKey(ids.next(), titles[4], {u"a"_s, u"g"_s});
    lessons << newKey(ids.next(), titles[5], {u"g"_s, u"h"_s});
    lessons << lesson(ids.next(), 12, {u"asdfg hjkl asdfg hjkl"_s, m_gen.cluster(home, 16)},
                      titles[6], LessonType::drill);
    // firstWords is passed on whole, so each entry is a complete exercise text and not a word to
    // draw from.
    lessons << lesson(ids.next(), 12, firstWords, titles[7], LessonType::words);
    lessons << lesson(ids.next(), 12, {m_gen.cluster(home, 18)}, titles[8], LessonType::test);
    return lessons;
}

QList<Lesson> EuroBuilder::topRowUnit(UnitIds ids, const QStringList& titles,
                                      const QString& pAnchor, const QStringList& topWords)
{
    const QStringList top{u"q"_s, u"w"_s, u"e"_s, u"r"_s, u"t"_s,
                          u"y"_s, u"u"_s, u"i"_s, u"o"_s, u"p"_s};
    QList<Lesson> lessons;
    lessons << pairAnchored(ids.next(), titles[0], u"e"_s, u"i"_s, u"d"_s, u"k"_s);
    lessons << pairAnchored(ids.next(), titles[1], u"r"_s, u"u"_s, u"f"_s, u"j"_s);
    lessons << pairAnchored(ids.next(), titles[2], u"t"_s, u"y"_s, u"f"_s, u"j"_s);
    lessons << pairAnchored(ids.next(), titles[3], u"w"_s, u"o"_s, u"s"_s, u"l"_s);
    // The right anchor is a parameter because the key under p depends on the layout; with "l" the
    // line starts "aqa lpl".
    lessons << pairAnchored(ids.next(), titles[4], u"q"_s, u"p"_s, u"a"_s, pAnchor);
    lessons << lesson(ids.next(), 16, {u"qwert yuiop qwert yuiop"_s, m_gen.cluster(top, 16)},
                      titles[5], LessonType::drill);
    // These three draws come before those of the speed lesson and the test. Reordering them, or
    // changing a count, can alter the texts that follow.
    const QString a = m_gen.sample(topWords, 8);
    const QString b = m_gen.sample(topWords, 9);
    const QString c = m_gen.sample(topWords, 8);
    lessons << lesson(ids.next(), 16, {a, b, c}, titles[6], LessonType::words);
    lessons << lesson(ids.next(), 18, {m_gen.draw(topWords, 30)}, titles[7], LessonType::speed);
    lessons << lesson(ids.next(), 18, {m_gen.sample(topWords, 10)}, titles[8], LessonType::test);
    return lessons;
}

QList<Lesson> EuroBuilder::bottomRowUnit(UnitIds ids, const QStringList& titles,
                                         const QStringList& xTexts, const QStringList& bottomWords,
                                         const QStringList& topWords, const QStringList& testTitles)
{
    QList<Lesson> lessons;
    lessons << pairFixed(ids.next(), titles[0], {u"v"_s, u"n"_s}, u"fvf jnj vv nn vn nv vnv nvn"_s);
    lessons << pairFixed(ids.next(), titles[1], {u"b"_s, u"m"_s}, u"fbf jmj bb mm bm mb bmb mbm"_s);
    lessons << pairFixed(ids.next(), titles[2], {u"c"_s, u"z"_s}, u"dcd aza cc zz cz zc czc zcz"_s);
    // x is taught alone, so no pair recipe fits; the caller's texts are used and the generator is
    // not touched.
    lessons << lesson(ids.next(), 16, xTexts, titles[3], LessonType::newKeys, {u"x"_s});
    lessons << lesson(
        ids.next(), 18,
        {u"zxcvb nm zxcvb nm"_s,
         m_gen.cluster({u"z"_s, u"x"_s, u"c"_s, u"v"_s, u"b"_s, u"n"_s, u"m"_s}, 16)},
        titles[4], LessonType::drill);
    const QString a = m_gen.sample(bottomWords, 7);
    const QString b = m_gen.sample(bottomWords, 8);
    const QString c = m_gen.sample(bottomWords, 7);
    lessons << lesson(ids.next(), 18, {a, b, c}, titles[5], LessonType::words);
    lessons << lesson(ids.next(), 20, {m_gen.draw(bottomWords, 28)}, titles[6], LessonType::speed);
    // The test mixes this row's words with top row words as revision. testTitles must name the two
    // texts in that order.
    const QString hard = m_gen.sample(bottomWords, 9);
    const QString review = m_gen.sample(topWords, 8);
    lessons << lesson(ids.next(), 20, {hard, review}, titles[7], LessonType::test, {},
                      std::nullopt, testTitles);
    return lessons;
}

QList<Lesson> EuroBuilder::digitsUnit(UnitIds ids, const QStringList& titles,
                                      const QList<std::optional<QString>>& patterns)
{
    // The first four pairs work outwards from the middle of the number row; 9 and 0 come last. The
    // row index also picks the title, so titles[0] to titles[4] must follow this order.
    static constexpr char16_t kPairs[5][2] = {
        {u'4', u'5'}, {u'3', u'6'}, {u'2', u'7'}, {u'1', u'8'}, {u'9', u'0'}};
    QList<Lesson> lessons;
    // value() falls back to nullopt past the end of patterns, so an empty list has all five lines
    // built, and a list of one entry replaces only the line for 4 and 5.
    for (int k = 0; k < 5; ++k)
        lessons << digitPair(ids.next(), titles[k], QString(QChar(kPairs[k][0])),
                             QString(QChar(kPairs[k][1])), patterns.value(k, std::nullopt));
    const QString pairs = m_gen.draw({u"12"_s, u"34"_s, u"56"_s, u"78"_s, u"90"_s}, 12);
    lessons << lesson(ids.next(), m_member.numbersTarget, {u"1234 5678 90 13579 24680"_s, pairs},
                      titles[5], LessonType::numbers);
    // Together the six groups cover all ten digits.
    const QString speed =
        m_gen.draw({u"147"_s, u"258"_s, u"369"_s, u"480"_s, u"159"_s, u"736"_s}, 28);
    lessons << lesson(ids.next(), m_member.digitSpeedTarget, {speed}, titles[6], LessonType::speed);
    lessons << lesson(ids.next(), m_member.digitTestTarget, {u"1357 2468 90 2024 100 42"_s},
                      titles[7], LessonType::test);
    return lessons;
}

QList<Lesson> EuroBuilder::frequentWordsUnit(UnitIds ids, const QStringList& titles,
                                             const QList<QStringList>& blocks,
                                             const QStringList& shortWords,
                                             const QStringList& mediumWords)
{
    QList<Lesson> lessons;
    // Each lesson pairs a sample of eight with the whole block in its written order. blocks needs
    // at least four entries, as the index is not checked.
    for (int k = 0; k < 4; ++k) {
        const QString sampled = m_gen.sample(blocks[k], 8);
        lessons << lesson(ids.next(), 26, {sampled, blocks[k].join(u' ')}, titles[k],
                          LessonType::words);
    }
    lessons << lesson(ids.next(), 30, {m_gen.draw(shortWords, 36)}, titles[4], LessonType::speed);
    lessons << lesson(ids.next(), 28, {m_gen.draw(mediumWords, 24)}, titles[5], LessonType::speed);
    // The test leaves out the fourth block.
    lessons << lesson(ids.next(), 30, {m_gen.sample(blocks[0] + blocks[1] + blocks[2], 12)},
                      titles[6], LessonType::test);
    return lessons;
}

QList<Lesson> EuroBuilder::speedUnit(UnitIds ids, const QStringList& titles,
                                     const QStringList& finalTitles,
                                     const QList<QStringList>& blocks,
                                     const QStringList& shortWords, const QStringList& mediumWords,
                                     const QStringList& accentWords)
{
    QList<Lesson> lessons;
    lessons << lesson(ids.next(), 32, {m_gen.draw(shortWords, 44)}, titles[0], LessonType::speed);
    lessons << lesson(ids.next(), 38, {m_gen.draw(blocks[0] + blocks[1] + blocks[2] + blocks[3], 48)},
                      titles[1], LessonType::speed);
    // The only lesson here with a time limit, 120 seconds; the empty braces stand for newKeys so
    // that the limit can be passed after it.
    lessons << lesson(ids.next(), 38, {m_gen.draw(blocks[0] + blocks[1] + mediumWords, 90)},
                      titles[2], LessonType::speed, {}, 120);
    lessons << lesson(ids.next(), 32, {m_gen.draw(mediumWords + accentWords, 30)}, titles[3],
                      LessonType::speed);
    lessons << lesson(ids.next(), 32,
                      {m_gen.draw({u"123"_s, u"456"_s, u"789"_s, u"024"_s, u"680"_s, u"917"_s}, 30)},
                      titles[4], LessonType::speed);
    // The three samples become the three exercises of the final test, so finalTitles must name
    // words, medium words and accents in this order.
    const QString words = m_gen.sample(blocks[0] + blocks[1], 12);
    const QString medium = m_gen.sample(mediumWords, 8);
    const QString accents = m_gen.sample(accentWords, 8);
    lessons << lesson(ids.next(), 38, {words, medium, accents}, titles[5], LessonType::test, {},
                      std::nullopt, finalTitles);
    return lessons;
}

} // namespace tavora::typing
