#pragma once

#include <QWidget>

#include "set_analytics_format.h"

namespace tavora::sets {

// The ring of a set's ratings with each part's share written outside it.
class RatingDonut final : public QWidget {
    Q_OBJECT
public:
    explicit RatingDonut(QWidget* parent = nullptr);

    void setCounts(const RatingCounts& counts);
    const QList<DonutSegment>& segments() const { return m_segments; }
    static constexpr int kChart = 180;
    static constexpr int kMargin = 24;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DonutSegment> m_segments;
};

} // namespace tavora::sets
