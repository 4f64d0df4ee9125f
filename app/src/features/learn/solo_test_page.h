#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

#include "attachment_strip.h"
#include "solo_test.h"
#include "src/core/clock.h"
#include "src/shared/l10n_ext.h"

class QLabel;
class QScrollArea;

namespace tavora {
class AdaptiveNavigationOverlay;
class AdaptiveNavToggleButton;
class WindowLook;
} // namespace tavora

namespace tavora::learn {

class CompletionOverlay;
class ScoreSparkles;

// The self-graded test of one set: a timed first pass, then a review of the cards saved for
// later. It keeps everything in memory and closes once, after Finish or Leave.
class SoloTestPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<FlashCard> cards;
        std::function<void()> onClose;
        // Asks whether to leave mid-test and answers through the callback; none: a dialog.
        std::function<void(QWidget* page, std::function<void(bool leave)>)> confirmLeave;
        AttachmentViewMaker attachmentViews;
        std::shared_ptr<const AppLocalizations> texts = l10n(nullptr); // the window's
    };

    SoloTestPage(WindowLook& look, Clock& clock, Options options, QWidget* parent = nullptr);
    ~SoloTestPage() override;

    const SoloTest& test() const { return m_test; }
    QString titleText() const;
    bool isClosed() const { return m_closed; }
    CompletionOverlay* overlay() const { return m_overlay; }
    ScoreSparkles* sparkles() const { return m_sparkles; }

    // What the buttons, the back arrow and back requests run.
    void reviewNow();
    void reviewLater();
    void markAnswer(bool correct);
    void toggleFinal(int index, bool correct);
    void selectChoice(const QString& choice);
    void finish(bool celebrate);
    void confirmExit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTopBar(bool withClock, QWidget* parent);
    void rebuild();
    void tick();
    void triggerBurst();
    void close();
    QWidget* buildQuestions(QWidget* host);
    QWidget* buildReview(QWidget* host);
    QWidget* buildScoreBadge(QWidget* host) const;
    QWidget* buildEditableTable(const SoloCard& card, QWidget* host);
    QWidget* buildAttemptTable(const SoloCard& card, QWidget* host);
    QWidget* buildTypedAnswerField(const SoloCard& card, QWidget* host);
    QWidget* buildFirstPassButtons(QWidget* host);
    QWidget* buildFinalButtons(const SoloCard& card, QWidget* host);
    QString backdropId() const;
    QString foreground() const;

    WindowLook& m_look;
    Clock& m_clock;
    Options m_options;
    SoloTest m_test;
    Timestamp m_started;
    std::chrono::milliseconds m_elapsed{0};
    Clock::TimerId m_tickTimer = 0;
    Clock::TimerId m_burstTimer = 0;
    Clock::TimerId m_finishTimer = 0;
    bool m_closed = false;
    AdaptiveNavigationOverlay* m_nav = nullptr; // none without cards
    QWidget* m_topBar = nullptr;
    QWidget* m_navBox = nullptr;
    AdaptiveNavToggleButton* m_navToggle = nullptr;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    ScoreSparkles* m_sparkles = nullptr;
    CompletionOverlay* m_overlay = nullptr;
};

} // namespace tavora::learn
