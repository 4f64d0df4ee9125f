#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "session_queue.h"

namespace tavora::learn {

// The answer to each rating, drawn behind the card and letting every touch through: the
// coloured flash, rising leaves for good answers and the streak stamp.
class SessionCelebrations : public QWidget {
    Q_OBJECT
public:
    explicit SessionCelebrations(QWidget* parent = nullptr);

    static QColor flashColor(Rating rating, bool scrollLook);
    void flash(Rating rating, bool scrollLook);
    void burst();
    void stamp(int streak, bool scrollLook);

    QString stampLabel() const { return m_stampLabel; }
    bool stampVisible() const { return m_stampVisible; }
    int leafCount() const { return int(m_leaves.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Leaf {
        double x;
        double phase;
        qint64 bornMs;
    };
    void tick();

    QElapsedTimer m_time;
    QTimer m_ticker;
    QColor m_flashColor = Qt::transparent;
    qint64 m_flashStart = -1;
    QList<Leaf> m_leaves;
    QString m_stampLabel;
    QColor m_stampColor;
    bool m_stampVisible = false;
    qint64 m_stampStart = 0;
};

// The session's progress: dots up to 16 cards, a bar beyond, an olive branch on parchment.
class SessionProgress : public QWidget {
    Q_OBJECT
public:
    explicit SessionProgress(QWidget* parent = nullptr);
    void setProgress(int current, int total, bool scrollLook);
    QSize sizeHint() const override { return {200, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_current = 0;
    int m_total = 0;
    bool m_scroll = false;
};

} // namespace tavora::learn
