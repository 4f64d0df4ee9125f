/*
 * Declares the page widget that puts a SessionQueue on screen. The page holds the queue and a
 * ReviewRecorder by value and keeps the view state beside them: the flipped flag, the picked
 * choice and the attempts by card id. Outside callers act through rate, flip and previousCard and
 * see the queue only as const. Rating, finishing, recording and storing a drawing are declared as
 * coroutines, so control can return to the event loop before they are done.
 */
#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "card_rules.h"
#include "review_recorder.h"
#include "session_queue.h"
#include "src/shared/models/flash_entities.h"
#include "study_services.h"

class QLabel;
class QMediaCaptureSession;
class QMediaRecorder;
class QPlainTextEdit;
class QPushButton;

namespace tavora {
class AiService;
class Clock;
class FlashRepository;
class HomeState;
class MirelAudioService;
class ReviewEvents;
namespace typing {
class TypingObserver;
}
} // namespace tavora

namespace tavora::learn {

class SessionAiHelp;
class SessionCelebrations;
class SessionProgress;
class SharedLearningCard;

// The spaced-repetition session over one set: one card at a time, rated "Bad", "Average" or
// "Perfect", each rating written at once; at the end the AI's insight in a closing dialog.
class SoloSessionPage : public QWidget {
    Q_OBJECT
public:
    struct Services : StudyServices {
        MirelAudioService* audio = nullptr;
        typing::TypingObserver* typing = nullptr;
        // Where attempt recordings are made before they are kept.
        QString tempDir;
    };
    struct Options {
        QList<FlashCard> cards;
        QString setName;
        QString setId;
        bool reversed = false;
        bool dark = false;
        // Empty unless the caller sets it, and calling an empty std::function throws, so it needs
        // a test before the call.
        std::function<void()> onClose;
    };

    SoloSessionPage(Services services, Options options, QWidget* parent = nullptr);
    ~SoloSessionPage() override;

    // A pointer taken from its current() goes stale when the queue's list changes.
    const SessionQueue& session() const { return m_session; }
    SharedLearningCard* card() const { return m_card; }
    QPlainTextEdit* answerField() const { return m_answerField; }
    bool isFlipped() const { return m_flipped; }
    bool isBusy() const { return m_busy; }
    SessionCelebrations* celebrations() const { return m_celebrations; }
    const QStringList& shownChoices() const { return m_choices; }
    QList<CardAttachment> attemptsFor(const QString& cardId) const
    {
        // value() gives an empty list for a card without attempts and, unlike operator[], adds no
        // entry.
        return m_attempts.value(cardId);
    }
    // Keeps a finished attempt (a recording) for the card until it is rated.
    void addAttempt(const QString& cardId, const CardAttachment& attachment);

    // The ways of rating, as the keys, swipes, taps and buttons call them.
    void rate(Rating rating);
    void flip();
    void previousCard();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> handleRating(Rating rating);
    void nextCard();
    void showCurrent();
    void rebuildCard();
    QCoro::Task<> finishSession();
    void close();
    QString backdropId() const;
    bool scrollLook() const;
    bool darkForeground() const;
    void onRepositoryChanged();
    QWidget* buildFooter();
    QWidget* buildInteractiveTable(const FlashCard& card);
    void placeCard(double slide);
    QCoro::Task<> handleAudioRecording();
    // The drawn answer: a canvas over the page, its picture linked like a recording.
    void openDrawing();
    // The strings come by value so that they live in the coroutine's frame; a reference could
    // dangle once the caller has gone on after a suspension.
    QCoro::Task<> storeDrawing(QString cardId, QString path, QString fileName);
    void persistSessionAttachments(const QString& cardId);
    void refreshAttempts();
    void snack(const QString& text);

    // Members are initialised in the order they stand here, so the queue and the recorder can be
    // built from the services and options above them, but not the other way round.
    Services m_services;
    Options m_options;
    SessionQueue m_session;
    ReviewRecorder m_writer;
    SessionAiHelp* m_help;
    QWidget* m_topBar = nullptr;
    QLabel* m_title = nullptr;
    SessionProgress* m_progress = nullptr;
    SessionCelebrations* m_celebrations = nullptr;
    SharedLearningCard* m_card = nullptr;
    QWidget* m_answerPanel = nullptr;
    QPlainTextEdit* m_answerField = nullptr;
    // A QPointer turns null when its widget is destroyed, so entries need a null check before use.
    QList<QPointer<QWidget>> m_transient;
    QVariantAnimation m_slide;
    int m_slideDirection = 0;
    bool m_flipped = false;
    bool m_busy = false;
    bool m_finishing = false;
    // No value means nothing is picked, which an empty string could not tell from an empty choice.
    std::optional<QString> m_selectedChoice;
    QStringList m_choices;
    std::optional<Timestamp> m_typingStartedAt;
    std::optional<QPoint> m_pressAt;
    // Has no default here, so the constructor must set it before the first read.
    std::uint32_t m_choiceSalt;
    QSet<QString> m_typingTables;
    QHash<QString, TableReveal> m_reveals;
    QHash<QString, QHash<QString, QString>> m_cellAnswers;
    QString m_editingCardId;
    QMediaCaptureSession* m_capture = nullptr;
    QMediaRecorder* m_recorder = nullptr;
    bool m_recording = false;
    QPushButton* m_mic = nullptr;
    QPushButton* m_brush = nullptr;
    QLabel* m_recordingLabel = nullptr;
    QWidget* m_attemptsHost = nullptr;
    QHash<QString, QList<CardAttachment>> m_attempts;
};

} // namespace tavora::learn
