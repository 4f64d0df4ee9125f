#pragma once

#include <QWidget>

#include "model/app_state.h"

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVariantAnimation;

namespace tavora {
class IconButton;
}

namespace tavora::typing {

class TrainerAppBar;
struct TrainerSession;

// The winding lesson path of one course: unit banners and lesson nodes.
class LessonPath : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTop = 76;
    static constexpr double kHeaderStep = 110;
    static constexpr double kLessonStep = 122;
    static constexpr double kNode = 68;

    LessonPath(TrainerSession& session, QWidget* parent = nullptr);
    void rebuild();
    const QList<PathRow>& rows() const { return m_rows; }
    // The node's centre of a lesson row, in this widget.
    QPointF nodeCentre(int row) const;
    // The top of the current lesson's row (the end of the path when all are complete).
    double currentTop() const;
    QPushButton* continueButton() const { return m_continue; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 200}; }

signals:
    void lessonOpened(int unitIndex, int lessonIndex);
    void continuePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double rowTop(int row) const;
    void paintBanner(QPainter& p, const PathRow& row, double top) const;
    void paintNode(QPainter& p, int index, const PathRow& row, bool current) const;

    TrainerSession& m_session;
    QList<PathRow> m_rows;
    QList<double> m_tops;
    std::optional<int> m_current;
    QPushButton* m_continue;
    QVariantAnimation* m_pulse;
};

// The trainer's first page: the course's path, the course picker, the star count and the ways
// to the statistics and the settings.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(TrainerSession& session, QWidget* parent = nullptr);

    LessonPath* path() const { return m_path; }
    QLabel* starCount() const { return m_stars; }
    QPushButton* coursePicker() const { return m_picker; }
    QMenu* courseMenu() const;
    void openLesson(int unitIndex, int lessonIndex);
    void openStats();
    void openSettings();
    void scrollToCurrent(bool animated = true);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    TrainerSession& m_session;
    TrainerAppBar* m_bar;
    QPushButton* m_picker;
    QLabel* m_stars;
    IconButton* m_statsButton;
    IconButton* m_settingsButton;
    QScrollArea* m_scroll;
    LessonPath* m_path;
    bool m_scrolledOnce = false;
};

} // namespace tavora::typing
