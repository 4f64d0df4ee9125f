#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "due_session.h"
#include "review_recorder.h"
#include "study_services.h"

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace tavora {
class AiService;
class Clock;
class FlashRepository;
class HomeState;
class ReviewEvents;
} // namespace tavora

namespace tavora::learn {

class SessionAiHelp;
class TableStudyWidget;

// The due-card study page: the set's due cards one at a time, recalled, shown and rated
// Good, Average or Bad along the interval ladder; every rating is stored at once.
class DueCardPage : public QWidget {
    Q_OBJECT
public:
    using Services = StudyServices;
    struct Options {
        QString setId;
        QList<FlashCard> cards;
        // Every way out hands the result over; leaving through a tab does not.
        std::function<void(SpacedLearningResult)> onClose;
    };

    DueCardPage(Services services, Options options, QWidget* parent = nullptr);
    ~DueCardPage() override;

    // Writes the statuses of the rated cards and the set's average good time.
    static void storeResult(FlashRepository& repository, const QString& setId,
                            const SpacedLearningResult& result);

    const DueSession& session() const { return m_session; }
    bool isAnswerShown() const { return m_showAnswer; }
    QPlainTextEdit* recallField() const { return m_recall; }
    QLabel* titleLabel() const { return m_title; }
    TableStudyWidget* tableWidget() const { return m_table; }

    void rate(CardStatus status);
    void toggleAnswer();
    void finish();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void cardChanged();
    void onRepositoryChanged();

    Services m_services;
    Options m_options;
    DueSession m_session;
    ReviewRecorder m_recorder;
    SessionAiHelp* m_help;
    Timestamp m_started;
    QTimer m_ticker;
    bool m_showAnswer = false;
    bool m_closed = false;
    // Everything inside the navigation overlay.
    QWidget* m_frame = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_panel = nullptr;
    QVBoxLayout* m_panelColumn = nullptr;
    QWidget* m_panelContent = nullptr;
    QWidget* m_bottom = nullptr;
    QPlainTextEdit* m_recall = nullptr;
    TableStudyWidget* m_table = nullptr;
    QString m_editingCardId;
};

} // namespace tavora::learn
