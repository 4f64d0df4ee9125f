#pragma once

#include <QFrame>
#include <QWidget>
#include <chrono>
#include <functional>

#include "model/typing_engine.h"
#include "typing_look.h"

class QLabel;
class QPushButton;

namespace tavora::typing {

// "01:05": whole minutes padded to two digits and the seconds within the minute.
QString formatClock(std::chrono::milliseconds time);
// The live accuracy: 100 before the first keystroke, no decimals.
QString accuracyText(int presses, int errors);

// The exercise's text: character by character (TextDisplay), or as segment chips with their
// romaji or jamo hint below (SegmentDisplay); right-to-left courses read and lay out from the
// right.
class ExerciseView : public QWidget {
    Q_OBJECT
public:
    explicit ExerciseView(QWidget* parent = nullptr);
    void setEngine(const TypingEngine* engine, bool rtl);
    void setColors(const trainerlook::TrainerColors& colors);
    bool showsSegments() const;
    // Where each segment is drawn, in segment order; empty for plain text.
    QList<QRectF> segmentBoxes() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {700, heightForWidth(700)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Chip {
        int segment;
        QRectF box;
    };
    int layoutText(QPainter* painter, int width) const;
    QList<Chip> layoutChips(int width, int* height) const;
    QColor statusColor(CharStatus status) const;

    const TypingEngine* m_engine = nullptr;
    bool m_rtl = false;
    trainerlook::TrainerColors m_colors = trainerlook::trainerColors(false);
    // The height for the last width asked: layouts ask often, the text changes per exercise.
    mutable int m_heightWidth = -1;
    mutable int m_height = 0;
};

// WPM, Accuracy, Time (or Time left) and Errors, with the progress bar below.
class StatsBar : public QWidget {
    Q_OBJECT
public:
    explicit StatsBar(QWidget* parent = nullptr);
    void setEngine(const TypingEngine* engine);
    void setColors(const trainerlook::TrainerColors& colors);
    // The four figures as shown, for the tests and the screen reader.
    QStringList figures() const;
    QSize sizeHint() const override { return {600, 84}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TypingEngine* m_engine = nullptr;
    trainerlook::TrainerColors m_colors = trainerlook::trainerColors(false);
};

// Five stars, the earned ones filled.
class StarRow : public QWidget {
    Q_OBJECT
public:
    StarRow(int stars, int count, int size, QWidget* parent = nullptr);
    void setStars(int stars);
    int stars() const { return m_stars; }
    static void paintStar(QPainter& painter, const QRectF& box, bool filled, const QColor& on,
                          const QColor& off);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_stars;
    int m_count;
    int m_size;
};

// "Accent : [´] → [e]": which step of a dead-key character is next.
class AccentHint : public QWidget {
    Q_OBJECT
public:
    explicit AccentHint(QWidget* parent = nullptr);
    void setHint(const QString& deadChar, const QString& base, bool armed);
    void setColors(const trainerlook::TrainerColors& colors);
    bool armed() const { return m_armed; }
    QSize sizeHint() const override { return {260, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_dead;
    QString m_base;
    bool m_armed = false;
    trainerlook::TrainerColors m_colors = trainerlook::trainerColors(false);
};

// The card shown when an exercise is finished.
class ResultsCard : public QFrame {
    Q_OBJECT
public:
    ResultsCard(const ExerciseResult& result, bool hasNext, QWidget* parent = nullptr);

    QPushButton* retryButton() const { return m_retry; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* backButton() const { return m_back; }
    StarRow* starRow() const { return m_stars; }
    QStringList problemKeyTexts() const { return m_problemKeys; }

signals:
    void retryRequested();
    void nextRequested();
    void backRequested();

private:
    QPushButton* m_retry;
    QPushButton* m_next;
    QPushButton* m_back;
    StarRow* m_stars;
    QStringList m_problemKeys;
};

} // namespace tavora::typing
