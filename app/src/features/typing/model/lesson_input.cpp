#include "lesson_input.h"

#include "typing_engine.h"

namespace tavora::typing {

LessonInput::LessonInput(const KeyboardLayout& courseLayout, const KeyboardLayout& shownLayout)
    : m_courseLayout(courseLayout), m_shownLayout(shownLayout)
{
}

void LessonInput::setEngine(TypingEngine* engine)
{
    m_engine = engine;
    m_armed = false;
}

LessonInput::Outcome LessonInput::onKey(const KeyEvent& event)
{
    if (m_blocked || event.kind == KeyEvent::Kind::up)
        return Outcome::ignored;
    // Enter, Tab, Backspace, Escape and Delete carry control characters: they neither type
    // nor count (Delete's is above 31, so the test is the character's category).
    if (event.text.size() == 1 && event.text.front().category() != QChar::Other_Control)
        return type(event.text);
    // Only a dead key arms the hint: a modifier or Backspace pressed before an accented
    // letter must not tell the learner the first step is done.
    if (event.kind == KeyEvent::Kind::down && event.dead && !m_armed && m_engine) {
        const std::optional<QChar> expected = m_engine->expectedChar();
        if (expected && m_courseLayout.composeFor(QString(*expected))) {
            armCompose();
            return Outcome::armed;
        }
    }
    return Outcome::ignored;
}

LessonInput::Outcome LessonInput::type(const QString& text)
{
    if (m_blocked || !m_engine)
        return Outcome::ignored;
    if (!m_engine->handleChar(text))
        return Outcome::rejected;
    m_armed = false;
    return Outcome::accepted;
}

void LessonInput::armCompose()
{
    m_armed = true;
}

std::optional<KeyTarget> LessonInput::litKey() const
{
    if (!m_engine)
        return std::nullopt;
    const std::optional<QChar> expected = m_engine->expectedChar();
    if (!expected)
        return std::nullopt;
    const QString character(*expected);
    const std::optional<ComposeSeq> seq = m_shownLayout.composeFor(character);
    if (!seq)
        return m_shownLayout.resolve(character);
    if (m_armed)
        return m_shownLayout.resolve(seq->base);
    const KeyCap* dead = m_shownLayout.keyById(seq->deadKeyId);
    if (!dead)
        return std::nullopt;
    return KeyTarget{dead, seq->shift, false};
}

} // namespace tavora::typing
