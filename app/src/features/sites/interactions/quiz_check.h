#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "src/shared/models/study_site/study_site_widget.h"

namespace tavora::sites {

// A knowledge check: the first tapped option is final and is judged by its own mark; any option
// marked correct counts as right. Nothing of it is kept beyond the interaction on screen.
class QuizCheck {
public:
    enum class Look { unanswered, right, wrong };

    explicit QuizCheck(QList<studysite::StudySiteWidgetOption> options = {});

    const QList<studysite::StudySiteWidgetOption>& options() const { return m_options; }
    std::optional<int> selectedOption() const { return m_selected; }
    bool isAnswered() const { return m_selected.has_value(); }
    // Only meaningful once answered.
    bool isCorrect() const;

    // Answers whether the tap counted: later taps and taps beside the options change nothing.
    bool choose(int index);

    Look lookOf(int index) const;
    // Empty until answered.
    QString feedback() const;

    // The options of a rebuilt interaction: an answer is kept only while it still names the
    // same option, never carried over to another.
    void setOptions(QList<studysite::StudySiteWidgetOption> options);

private:
    QList<studysite::StudySiteWidgetOption> m_options;
    std::optional<int> m_selected;
};

// Whether a deck choice is the card's answer: the choices are the trimmed texts, so only
// surrounding blanks of the stored answer are ignored.
bool isRightChoice(const QString& choice, const QString& answer);

} // namespace tavora::sites
