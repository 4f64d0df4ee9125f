#pragma once

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

#include "src/shared/data/analytics_service.h"
#include "src/shared/models/flash_entities.h"

class QLabel;
class QVBoxLayout;

namespace tavora {
class FlashRepository;
class Preferences;
} // namespace tavora

namespace tavora::sets {

// One set's study time, its ratings, who holds a share of it (with a way to take it back)
// and the counters of its publication.
class SetAnalyticsPage final : public QWidget {
    Q_OBJECT
public:
    enum class Section { selfTest, sharedTest, view, collaborate, share };

    SetAnalyticsPage(QString setId, FlashRepository& repository, AnalyticsService& analytics,
                     Preferences& preferences, std::function<void()> back,
                     QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const DeckAnalyticsData& data() const { return m_data; }
    void toggleSection(Section section);
    // Asks, then takes the receiver's share back and reloads; false when it did not happen.
    QCoro::Task<bool> revoke(ShareReceiver receiver);
    QCoro::Task<> load();

signals:
    void loaded();

private:
    void rebuild();
    void addSection(QVBoxLayout* column, Section section, const QString& title,
                    const QString& value);
    void addReceivers(QVBoxLayout* column, const QString& mode, const QString& emptyHint);
    void addCardGrid(QVBoxLayout* column, const QList<FlashCard>& cards);
    bool isOpen(Section section) const;

    QString m_setId;
    FlashRepository& m_repository;
    AnalyticsService& m_analytics;
    Preferences& m_preferences;
    DeckAnalyticsData m_data;
    bool m_loading = true;
    bool m_selfReview = false;
    QSet<Section> m_open;
    QSet<QString> m_busy; // share ids whose removal runs
    QLabel* m_title;
    QWidget* m_panel;
};

} // namespace tavora::sets
