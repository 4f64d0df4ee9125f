/*
 * Reads the word list, ladders and clues from JSON and checks them fully while loading, so the
 * game can use a ladder without checking it again. Words are loaded first because each ladder's
 * inner rungs are looked up among them. Any malformed part throws and no object results.
 * Afterwards the lookups are read-only: clues by word and ladders by number.
 */
#include "word_ladder_data.h"

#include <QFile>
#include <stdexcept>

#include "src/core/json.h"

namespace tavora::games {
namespace {

// Upper limit for each of the three files' top-level entries; a larger list or object is refused
// before it is copied.
constexpr std::size_t kMaxEntries = 200000;

// Throws when the resource cannot be opened, so a missing asset is told apart from an empty one,
// which would fail later as bad JSON.
QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("word ladder: missing asset " + path.toStdString());
    return file.readAll();
}

// Accepts lower-case a to z and nothing else. Capitals and accented letters fail, which matches
// the lower-case form that the lookups use.
bool isFourLetters(const QString& word)
{
    return word.size() == 4 &&
           std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

// Exactly one position must differ: "cold" and "cord" pass, while equal words (0) and "cold" and
// "card" (2) do not. The length test also keeps the indexing in range.
bool oneLetterApart(const QString& a, const QString& b)
{
    if (a.size() != 4 || b.size() != 4)
        return false;
    int differences = 0;
    for (int i = 0; i < 4; ++i)
        differences += a[i] != b[i];
    return differences == 1;
}

// Checks the presence and type of each field but not whether they fit together; the constructor
// does that, as it needs the word list.
WordLadderPuzzle ladderFromJson(const Json& object)
{
    if (!object.is_object())
        throw std::runtime_error("word ladder: a ladder is not an object");
    // Tests for the key before reading it, so a missing field and one of the wrong type give the
    // same error, with the field's name in it.
    auto text = [&](const char* key) {
        if (!object.contains(key) || !object.at(key).is_string())
            throw std::runtime_error(std::string("word ladder: \"") + key + "\" is not a text");
        return toQString(object.at(key));
    };
    WordLadderPuzzle puzzle;
    puzzle.start = text("start");
    puzzle.target = text("target");
    if (!object.contains("steps") || !object.at("steps").is_number_integer())
        throw std::runtime_error("word ladder: \"steps\" is not an integer");
    puzzle.steps = object.at("steps").get<int>();
    if (!object.contains("solution") || !object.at("solution").is_array())
        throw std::runtime_error("word ladder: \"solution\" is not a list");
    for (const Json& word : object.at("solution")) {
        if (!word.is_string())
            throw std::runtime_error("word ladder: a solution word is not a text");
        puzzle.solution.append(toQString(word));
    }
    return puzzle;
}

} // namespace

WordLadderData::WordLadderData(QByteArrayView words, QByteArrayView ladders, QByteArrayView clues)
{
    const Json wordList = parseJson(words);
    if (!wordList.is_array() || wordList.size() > kMaxEntries)
        throw std::runtime_error("word ladder: the word list is not a list");
    for (const Json& word : wordList) {
        if (!word.is_string())
            throw std::runtime_error("word ladder: a word is not a text");
        m_words.insert(toQString(word));
    }
    const Json ladderList = parseJson(ladders);
    if (!ladderList.is_array() || ladderList.empty() || ladderList.size() > kMaxEntries)
        throw std::runtime_error("word ladder: no ladders");
    for (const Json& entry : ladderList) {
        WordLadderPuzzle puzzle = ladderFromJson(entry);
        // A ladder that the board cannot hold or that its own solution does not solve would
        // leave the player stuck: the file is refused instead.
        const bool shaped = puzzle.steps >= 2 && puzzle.solution.size() == puzzle.steps + 1 &&
                            puzzle.solution.front() == puzzle.start &&
                            puzzle.solution.back() == puzzle.target;
        // The size is compared before the ends are read, so front() and back() are not called on
        // an empty list. A ladder with 3 steps needs 4 words, such as cold, cord, card, ward.
        if (!shaped)
            throw std::runtime_error("word ladder: a ladder's solution does not fit its steps");
        // All words must have four letters and each must differ from the one before in one letter.
        // Membership in the word list is required for the inner rungs alone: with 3 steps that is
        // indexes 1 and 2, so start and target may be missing from the list.
        for (int i = 0; i < puzzle.solution.size(); ++i) {
            if (!isFourLetters(puzzle.solution[i]) ||
                (i > 0 && i < puzzle.steps && !m_words.contains(puzzle.solution[i])) ||
                (i > 0 && !oneLetterApart(puzzle.solution[i - 1], puzzle.solution[i])))
                throw std::runtime_error("word ladder: a ladder's solution is not a ladder");
        }
        m_ladders.push_back(std::move(puzzle));
    }
    const Json clueMap = parseJson(clues);
    if (!clueMap.is_object() || clueMap.size() > kMaxEntries)
        throw std::runtime_error("word ladder: the clues are not an object");
    for (auto it = clueMap.begin(); it != clueMap.end(); ++it) {
        if (!it.value().is_string())
            throw std::runtime_error("word ladder: a clue is not a text");
        // Keys are stored as written while clueFor() searches in lower case, so the file's keys
        // have to be lower case to be found.
        m_clues.insert(QString::fromStdString(it.key()), toQString(it.value()));
    }
}

WordLadderData WordLadderData::fromAssets()
{
    const QString base = QStringLiteral(":/lib/assets/mindgames/words/");
    return WordLadderData(readResource(base + QStringLiteral("words4.json")),
                          readResource(base + QStringLiteral("ladders.json")),
                          readResource(base + QStringLiteral("clues.json")));
}

// No clue is a normal result, given as nullopt, and differs from a clue with empty text.
std::optional<QString> WordLadderData::clueFor(const QString& word) const
{
    const auto it = m_clues.constFind(word.toLower());
    if (it == m_clues.constEnd())
        return std::nullopt;
    return *it;
}

// Wraps any number into the list, negative ones too. With 5 ladders, 7 gives 2; -1 % 5 is -1 in
// C++, and adding 5 before the second remainder gives 4. The list must not be empty, which the
// parsing constructor ensures. The reference is valid as long as this object is.
const WordLadderPuzzle& WordLadderData::ladderFor(std::int64_t number) const
{
    const auto count = static_cast<std::int64_t>(m_ladders.size());
    return m_ladders[static_cast<std::size_t>(((number % count) + count) % count)];
}

} // namespace tavora::games
