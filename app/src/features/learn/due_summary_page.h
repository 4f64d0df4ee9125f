#pragma once

#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>

namespace tavora {
class FlashRepository;
}

namespace tavora::learn {

// What is due today, set by set (or in one set), with a way into each set's due cards and
// into a spaced-repetition session.
class DueSummaryPage : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& setId)> studyDue;
        std::function<void(const QString& setId)> startSession;
        std::function<void()> back;
    };

    DueSummaryPage(FlashRepository& repository, QDate today, QString onlySetId, Actions actions,
                   QWidget* parent = nullptr);

    // Sets listed with cards due.
    int listedSets() const { return m_listed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    FlashRepository& m_repository;
    QDate m_today;
    QString m_onlySetId;
    Actions m_actions;
    QWidget* m_list = nullptr;
    int m_listed = 0;
};

} // namespace tavora::learn
