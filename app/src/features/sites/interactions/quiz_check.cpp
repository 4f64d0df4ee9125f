#include "quiz_check.h"

namespace tavora::sites {

QuizCheck::QuizCheck(QList<studysite::StudySiteWidgetOption> options)
    : m_options(std::move(options))
{
}

bool QuizCheck::isCorrect() const
{
    return m_selected && m_options.at(*m_selected).correct;
}

bool QuizCheck::choose(int index)
{
    if (m_selected || index < 0 || index >= m_options.size())
        return false;
    m_selected = index;
    return true;
}

QuizCheck::Look QuizCheck::lookOf(int index) const
{
    if (!m_selected || *m_selected != index)
        return Look::unanswered;
    return m_options.at(index).correct ? Look::right : Look::wrong;
}

QString QuizCheck::feedback() const
{
    if (!m_selected)
        return {};
    return isCorrect()
               ? QStringLiteral("Correct — nice work.")
               : QStringLiteral("Not quite. Try the next one after reviewing the explanation.");
}

void QuizCheck::setOptions(QList<studysite::StudySiteWidgetOption> options)
{
    if (m_selected &&
        (*m_selected >= options.size() || options.at(*m_selected) != m_options.at(*m_selected)))
        m_selected.reset();
    m_options = std::move(options);
}

bool isRightChoice(const QString& choice, const QString& answer)
{
    return choice == answer.trimmed();
}

} // namespace tavora::sites
