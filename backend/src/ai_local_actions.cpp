/*
 * Answers five study-card requests by comparing and counting text, without calling a model. Each
 * public function takes the request as a JSON object and returns a JSON object, and a request it
 * refuses leaves as AiFailure. Finding duplicates rests on letter pairs, which are cheap to
 * compare many times over; grading uses the slower edit distance within length limits. Distractors
 * and hints are derived from the wording of the answer. No state is kept between calls, so the
 * functions can be called in any order.
 */
#include "ai_local_actions.h"

#include "ai_common.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tavora::backend {

namespace {

// Beyond this the pairs of a set would take too long to compare.
constexpr qsizetype kMaxDuplicateCards = 2000;
// Every card is compared with every other, so the work grows with the cards times their text.
constexpr qsizetype kMaxDuplicateChars = 100000;
// Caps the size of the answer, not the work: the pairs are all compared and sorted first, and the
// best ones are kept.
constexpr qsizetype kMaxDuplicatePairs = 500;
constexpr double kSimilarFrom = 0.7;
constexpr int kDistractorCount = 3;
// Longer answers are graded by their words only.
constexpr qsizetype kMaxEditDistanceChars = 2000;
constexpr qsizetype kMaxFuzzyWordPairs = 40000;
// No word of a language is longer; longer ones are matched exactly, as their edit distance would
// cost the square of their length.
constexpr qsizetype kMaxFuzzyWordChars = 64;

// The letter pairs of a normalised text, for a similarity that cost does not grow with the
// square of the text.
QHash<QString, int> bigramsOf(const QString& text)
{
    const QString plain = normalisedText(text);
    QHash<QString, int> bigrams;
    // Repeated pairs are counted, so "banana" gives ba 1, an 2 and na 2. The bound on i + 1 keeps
    // a lone last letter from being stored as a pair.
    for (qsizetype i = 0; i + 1 < plain.size(); ++i) {
        ++bigrams[plain.mid(i, 2)];
    }
    // A text of one character has no pairs, so it stands for itself. Without this "7" and "8"
    // would both be empty, and dice would call them identical.
    if (bigrams.isEmpty() && !plain.isEmpty()) {
        bigrams.insert(plain, 1);
    }
    return bigrams;
}

// Twice the shared pairs over the pairs of both texts. "night" and "nacht" have four pairs each
// and share only "ht", which gives 2 * 1 / 8 = 0.25. Two empty texts score 1, an empty one against
// any other 0.
double dice(const QHash<QString, int>& a, const QHash<QString, int>& b)
{
    int total = 0;
    int shared = 0;
    for (auto it = a.begin(); it != a.end(); ++it) {
        total += it.value();
        // value() gives 0 for a pair that `b` lacks and does not insert it, so the table stays as
        // it was.
        shared += std::min(it.value(), b.value(it.key()));
    }
    for (const int count : b) {
        total += count;
    }
    return total == 0 ? 1.0 : 2.0 * shared / total;
}

double rounded(double value)
{
    return std::round(value * 100.0) / 100.0;
}

int number(const QJsonObject& stats, const QString& key)
{
    // A missing or non-numeric entry reads as 0, a negative one is raised to 0 and a fraction is
    // rounded, so 2.6 counts as 3.
    return std::max(0, int(std::lround(stats.value(key).toDouble())));
}

QString percentOf(int part, int whole)
{
    // `whole` must not be zero; sessionInsights returns early for an empty session before it comes
    // here. 2 of 3 gives "67%".
    return QString::number(std::lround(100.0 * part / whole)) + QLatin1Char('%');
}

bool isNumber(const QString& text)
{
    bool ok = false;
    // Commas are dropped as thousands separators, so "1,000" is a number, while "12 kg" and an
    // empty text are not. The copy is needed because remove() changes the string it is called on.
    QString(text).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
    return ok;
}

// The answer of "question: answer" as the card composer joins them.
QString answerPart(const QString& card)
{
    // The first ": " is the one that splits, so an answer may hold another: "Ratio: mix: 2 to 1"
    // gives "mix: 2 to 1". A card without a separator is taken whole.
    const qsizetype separator = card.indexOf(QLatin1String(": "));
    return (separator < 0 ? card : card.mid(separator + 2)).trimmed();
}

// How much an option looks like the answer: its kind (number or words), its length in words
// and in letters.
double resemblance(const QString& option, const QString& answer)
{
    // Each of the three parts adds at most 1, so the score runs up to 3. For the answer "Paris"
    // the option "Lyon" gets 1 for its kind, 1 for its word count and 1 - 1/5 = 0.8 for its
    // length, together 2.8. The 1 in the divisors below covers two empty texts.
    const qsizetype optionWords = option.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    const qsizetype answerWords = answer.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    const double words = 1.0 - double(std::abs(optionWords - answerWords)) /
                                   double(std::max<qsizetype>({optionWords, answerWords, 1}));
    const double letters = 1.0 - double(std::abs(option.size() - answer.size())) /
                                     double(std::max<qsizetype>({option.size(), answer.size(), 1}));
    return (isNumber(option) == isNumber(answer) ? 1.0 : 0.0) + words + letters;
}

// Numbers near a numeric answer, for when the other cards give too few options.
QStringList numericNeighbours(const QString& answer)
{
    const double value = QString(answer).remove(QLatin1Char(',')).trimmed().toDouble();
    const bool whole = std::floor(value) == value;
    QStringList options;
    // The mild factors come first. For 10 the options are 11, 9, 13, 8, 20 and 5.
    for (const double factor : {1.1, 0.9, 1.25, 0.75, 2.0, 0.5}) {
        double option = value * factor;
        if (whole) {
            option = std::round(option);
            // A small whole number can round back to itself: 1 * 1.1 gives 1 again, so it becomes
            // 2, and 0.9 leads to 0. This can produce the same option twice, which
            // generateDistractors filters out.
            if (option == value) {
                option = value + (factor > 1.0 ? 1.0 : -1.0);
            }
        }
        // Twelve digits hide the noise of binary fractions, so 1.1 * 1.1 is shown as 1.21.
        options.append(QString::number(option, 'g', 12));
    }
    return options;
}

// The answer with `reveal` of each word's letters shown from its start and the rest hidden.
QString masked(const QString& answer, double reveal)
{
    QString hint;
    qsizetype wordStart = 0;
    // The loop runs one step past the end so that the last word is written out too; that is why
    // answer[i] is guarded by a size test each time.
    for (qsizetype i = 0; i <= answer.size(); ++i) {
        if (i < answer.size() && answer[i].isLetterOrNumber()) {
            continue;
        }
        // Two separators in a row give a word of length 0, which adds nothing. Any real word shows
        // at least its first letter: with `reveal` 0.5 "New York" becomes "N__ Yo__", and with 0
        // it becomes "N__ Y___".
        const qsizetype length = i - wordStart;
        const qsizetype shown =
            length == 0 ? 0 : std::max<qsizetype>(1, qsizetype(length * reveal));
        hint += answer.mid(wordStart, shown) + QString(length - shown, QLatin1Char('_'));
        if (i < answer.size()) {
            hint += answer[i];
        }
        wordStart = i + 1;
    }
    return hint;
}

QString lettersAndWords(const QString& answer)
{
    // Counting uses the normalised form, so punctuation is left out and splits words: "don't"
    // counts as 2 words and 4 letters. Digits count as letters.
    const QStringList words = normalisedText(answer).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype letters = 0;
    for (const QString& word : words) {
        letters += word.size();
    }
    return QStringLiteral("%1 word%2, %3 letter%4")
        .arg(words.size())
        .arg(words.size() == 1 ? "" : "s")
        .arg(letters)
        .arg(letters == 1 ? "" : "s");
}

// Words that carry meaning: short function words are left out when there are others.
QStringList keyWords(const QString& text)
{
    const QStringList words = normalisedText(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList keys;
    for (const QString& word : words) {
        // Words of four letters or more are kept. "the cat sat" has none, so the fallback below
        // returns all three, and the list is empty only for a text without letters or digits. A
        // repeated word stays repeated and weighs more in the grade.
        if (word.size() > 3) {
            keys.append(word);
        }
    }
    return keys.isEmpty() ? words : keys;
}

// gradeAnswer uses three fixed pairings: correct with Perfect, partial with Average and incorrect
// with Bad.
QJsonObject grade(const char* grade, const char* rating, const QString& feedback)
{
    return {{QStringLiteral("grade"), QLatin1String(grade)},
            {QStringLiteral("rating"), QLatin1String(rating)},
            {QStringLiteral("feedback"), feedback}};
}

} // namespace

QJsonObject findDuplicates(const QJsonObject& request)
{
    const QJsonArray cards = arrayField(request, QStringLiteral("cards"));
    if (cards.size() > kMaxDuplicateCards) {
        throw AiFailure(
            QStringLiteral("At most %1 cards can be compared at once").arg(kMaxDuplicateCards),
            413);
    }
    struct Card {
        // The position in the request's array. It has to be stored, as cards without a usable
        // prompt are skipped and the places in `compared` shift.
        qsizetype index;
        QHash<QString, int> prompt;
        QHash<QString, int> answer;
    };
    qsizetype characters = 0;
    for (const QJsonValue& value : cards) {
        const QJsonObject card = value.toObject();
        // Raw lengths are summed before anything is normalised, so an oversized request is refused
        // cheaply. An entry that is not an object reads as an empty card and is skipped further
        // down.
        characters += card.value(QStringLiteral("prompt")).toString().size() +
                      card.value(QStringLiteral("answer")).toString().size();
    }
    if (characters > kMaxDuplicateChars) {
        throw AiFailure(QStringLiteral("The cards are too long to compare at once (at most %1 "
                                       "characters of questions and answers)")
                            .arg(kMaxDuplicateChars),
                        413);
    }
    std::vector<Card> compared;
    for (qsizetype index = 0; index < cards.size(); ++index) {
        const QJsonObject card = cards[index].toObject();
        const QString prompt = card.value(QStringLiteral("prompt")).toString();
        if (normalisedText(prompt).isEmpty()) {
            continue; // nothing to compare by
        }
        // The letter pairs are built once per card here, not once per comparison in the double
        // loop.
        compared.push_back(
            {index, bigramsOf(prompt), bigramsOf(card.value(QStringLiteral("answer")).toString())});
    }
    struct Pair {
        qsizetype a;
        qsizetype b;
        double similarity;
        bool duplicate;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < compared.size(); ++i) {
        // Starting after i visits each pair once and leaves out a card against itself; it also
        // makes indexA the smaller index.
        for (std::size_t j = i + 1; j < compared.size(); ++j) {
            const double prompt = dice(compared[i].prompt, compared[j].prompt);
            const double answer = dice(compared[i].answer, compared[j].answer);
            // The prompt weighs twice as much as the answer: 0.9 and 0.6 give (1.8 + 0.6) / 3 =
            // 0.8. Two cards without answers count as having the same one.
            const double similarity = (2.0 * prompt + answer) / 3.0;
            // The second test keeps nearly equal questions whose answers differ. A prompt score of
            // 0.85 with an answer score of 0 gives only 0.57, yet the pair is still listed, as
            // "similar".
            if (similarity >= kSimilarFrom || prompt >= 0.85) {
                pairs.push_back({compared[i].index, compared[j].index, similarity,
                                 prompt >= 0.9 && answer >= 0.8});
            }
        }
    }
    // Sorting has to come before the cut below, so that the weakest pairs are the ones dropped. It
    // uses the unrounded scores, and equal ones keep the order of the request.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& x, const Pair& y) { return x.similarity > y.similarity; });
    QJsonArray duplicates;
    for (const Pair& pair : pairs) {
        if (duplicates.size() == kMaxDuplicatePairs) {
            break;
        }
        duplicates.append(
            QJsonObject{{QStringLiteral("indexA"), pair.a},
                        {QStringLiteral("indexB"), pair.b},
                        {QStringLiteral("similarity"), rounded(pair.similarity)},
                        {QStringLiteral("category"), pair.duplicate ? QStringLiteral("duplicate")
                                                                    : QStringLiteral("similar")}});
    }
    return {{QStringLiteral("duplicates"), duplicates}};
}

QJsonObject sessionInsights(const QJsonObject& request)
{
    const QJsonValue value = request.value(QStringLiteral("stats"));
    if (!value.isObject()) {
        throw AiFailure(QStringLiteral("\"stats\" must be an object"), 400);
    }
    const QJsonObject stats = value.toObject();
    const int perfect = number(stats, QStringLiteral("perfect"));
    const int average = number(stats, QStringLiteral("average"));
    const int bad = number(stats, QStringLiteral("bad"));
    // The stated total may be missing or smaller than the parts. Taking the larger value keeps the
    // share of perfect cards at 100% or less: 5, 3 and 2 without a total count as 10.
    const int total =
        std::max(number(stats, QStringLiteral("total_cards")), perfect + average + bad);
    const int minutes = number(stats, QStringLiteral("duration_minutes"));
    const QString deck = stats.value(QStringLiteral("deck")).toString().trimmed();
    if (total == 0) {
        return {{QStringLiteral("insight"),
                 QStringLiteral("No cards were reviewed this time. A few minutes a day keeps "
                                "what you learn fresh.")}};
    }
    QString insight =
        QStringLiteral("You reviewed %1 card%2").arg(total).arg(total == 1 ? "" : "s");
    if (!deck.isEmpty()) {
        // Each piece is filled in before it is appended, so a "%1" in the deck's name is not taken
        // for a placeholder.
        insight += QStringLiteral(" of %1").arg(deck);
    }
    if (minutes > 0) {
        insight += QStringLiteral(" in %1 minute%2").arg(minutes).arg(minutes == 1 ? "" : "s");
    }
    insight += QStringLiteral(": %1 perfect (%2), %3 average and %4 to go over again. ")
                   .arg(perfect)
                   .arg(percentOf(perfect, total))
                   .arg(average)
                   .arg(bad);
    // Multiplying keeps the test in whole numbers: 3 missed of 10 compares 30 with 30 and just
    // counts. As the total is at least the sum of the parts, this case and the 80% case below
    // cannot both hold.
    if (bad * 10 >= total * 3) {
        insight += QStringLiteral("The cards you missed come back first: a short review "
                                  "tomorrow will make them stick.");
    } else if (perfect * 10 >= total * 8) {
        insight += QStringLiteral("Excellent recall; the next reviews can wait a little longer.");
    } else {
        insight += QStringLiteral("Steady progress; the average cards will firm up with the "
                                  "next review.");
    }
    return {{QStringLiteral("insight"), insight}};
}

QJsonObject generateDistractors(const QJsonObject& request)
{
    // The value is not used; the call makes a request without a prompt fail with a 400.
    textField(request, QStringLiteral("prompt"));
    const QString answer = textField(request, QStringLiteral("answer")).trimmed();
    QStringList candidates;
    for (const QString& card : textsField(request, QStringLiteral("context_cards"))) {
        candidates.append(answerPart(card));
    }
    if (isNumber(answer)) {
        // The neighbours go behind the answers of other cards, and the stable sort keeps them
        // there when scores are equal.
        candidates += numericNeighbours(answer);
    }
    // Starting with the answer itself bars any option that differs from it only in case, accents
    // or punctuation, such as "paris!" for "Paris".
    QSet<QString> seen{normalisedText(answer)};
    struct Option {
        QString text;
        double score;
    };
    std::vector<Option> options;
    for (const QString& candidate : candidates) {
        const QString key = normalisedText(candidate);
        if (key.isEmpty() || seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        options.push_back({candidate, resemblance(candidate, answer)});
    }
    std::stable_sort(options.begin(), options.end(),
                     [](const Option& a, const Option& b) { return a.score > b.score; });
    QJsonArray distractors;
    for (const Option& option : options) {
        // Fewer than three options come back when the candidates run out; an empty array is
        // possible.
        if (distractors.size() == kDistractorCount) {
            break;
        }
        distractors.append(option.text);
    }
    return {{QStringLiteral("distractors"), distractors}};
}

QJsonObject smartHint(const QJsonObject& request)
{
    textField(request, QStringLiteral("prompt"));
    const QString answer = textField(request, QStringLiteral("answer")).trimmed();
    bool ok = false;
    // The level is expected as text. A missing or unreadable one leaves `ok` false and starts at
    // level 1, and the clamp below turns "0" into 1 and "7" into 4.
    const int level = textField(request, QStringLiteral("hint_level"), false).toInt(&ok);
    const QStringList saved = textsField(request, QStringLiteral("saved_hints"));
    // An answer without letters or digits has nothing to reveal, so the hint stays empty.
    if (normalisedText(answer).isEmpty()) {
        return {{QStringLiteral("hint"), QString()}};
    }
    // Level 1 gives the first letters, level 2 half of every word, level 3 three quarters and
    // level 4 all of it; a hint the card already keeps is passed over for the next one.
    QString hint;
    for (int step = std::clamp(ok ? level : 1, 1, 4); step <= 4; ++step) {
        // Level 1 passes 0 because masked shows the first letter anyway. For "Paris" it gives
        // "P____ (1 word, 5 letters)", and level 2 gives "Pa___ (1 word, 5 letters)".
        const double reveal = step == 1 ? 0.0 : 0.25 * step;
        hint = QStringLiteral("%1 (%2)").arg(masked(answer, reveal), lettersAndWords(answer));
        // Saved hints must match to the letter, counts included. If the hints of all remaining
        // levels are saved, the loop runs out and level 4 is returned again.
        if (!saved.contains(hint)) {
            break;
        }
    }
    return {{QStringLiteral("hint"), hint}};
}

QJsonObject gradeAnswer(const QJsonObject& request)
{
    textField(request, QStringLiteral("prompt"));
    const QString expected = textField(request, QStringLiteral("expected_answer"));
    const QString given = textField(request, QStringLiteral("user_answer"));
    const QString expectedPlain = normalisedText(expected);
    const QString givenPlain = normalisedText(given);
    if (givenPlain.isEmpty()) {
        return grade("incorrect", "Bad", QStringLiteral("No answer given."));
    }
    if (givenPlain == expectedPlain) {
        return grade("correct", "Perfect", QStringLiteral("Correct."));
    }
    // This has to come before the spelling test, because a number that is nearly right is wrong.
    // 1234567 and 1234568 differ in one digit of seven and would score 0.86 there, enough to pass.
    if (isNumber(expected) || isNumber(given)) {
        return grade("incorrect", "Bad",
                     QStringLiteral("The answer is %1.").arg(expected.trimmed()));
    }
    const bool shortEnough =
        std::max(expectedPlain.size(), givenPlain.size()) <= kMaxEditDistanceChars;
    // "fotosynthesis" is two edits from the 14 letters of "photosynthesis" and scores 0.86, so it
    // passes; "car" for "cat" scores 0.67 and goes on to the key words.
    if (shortEnough && textSimilarity(expectedPlain, givenPlain) >= 0.85) {
        return grade("correct", "Perfect",
                     QStringLiteral("Correct; mind the spelling: %1.").arg(expected.trimmed()));
    }
    const QStringList keys = keyWords(expected);
    const QStringList givenWords = givenPlain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QSet<QString> givenSet(givenWords.begin(), givenWords.end());
    // Spelling slips are forgiven in answers of a sensible length; essays match exact words.
    const bool fuzzy = keys.size() * givenWords.size() <= kMaxFuzzyWordPairs;
    qsizetype found = 0;
    for (const QString& key : keys) {
        // The exact lookup comes first, as it spares the edit distances for words that are spelled
        // right. At 0.8 one wrong letter passes in a word of five but not in one of four.
        const bool near =
            givenSet.contains(key) ||
            (fuzzy && key.size() <= kMaxFuzzyWordChars &&
             std::any_of(givenWords.begin(), givenWords.end(), [&](const QString& word) {
                 return word.size() <= kMaxFuzzyWordChars && textSimilarity(word, key) >= 0.8;
             }));
        found += near ? 1 : 0;
    }
    // Only the expected words are counted, so word order and extra words in the given answer do
    // not matter. An expected answer without any words gives 0 and ends as incorrect.
    const double coverage = keys.isEmpty() ? 0.0 : double(found) / double(keys.size());
    if (coverage >= 0.999) {
        return grade("correct", "Perfect", QStringLiteral("Correct: every key point is there."));
    }
    // "mitochondria make energy" against "mitochondria produce energy" finds two of three key
    // words, 0.67, and is graded as partial.
    if (coverage >= 0.5) {
        return grade("partial", "Average",
                     QStringLiteral("Partly right. The full answer: %1.").arg(expected.trimmed()));
    }
    return grade("incorrect", "Bad",
                 QStringLiteral("Not quite. The answer is %1.").arg(expected.trimmed()));
}

} // namespace tavora::backend
