#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "platform_cards.h"

class QAbstractButton;
class QPushButton;
class QToolButton;

namespace tavora::landing {

// The native apps for each platform and a way back into the App, on a dark page. The card
// of the platform the program runs on is highlighted.
class DownloadPage : public QWidget {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    DownloadPage(std::function<void()> onBack, UrlOpener openUrl,
                 AppPlatform running = runningPlatform(), QWidget* parent = nullptr);

    // The cards' download buttons, in card order.
    const QList<QPushButton*>& cardButtons() const { return m_cardButtons; }
    const QList<QWidget*>& cards() const { return m_cards; }
    QPushButton* backButton() const { return m_back; }
    QToolButton* backIcon() const { return m_backIcon; }
    QAbstractButton* brand() const { return m_brand; }
    QPushButton* webButton() const { return m_web; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeGrid(AppPlatform running);
    QWidget* makeWebCard();
    void layoutGrid();
    void layoutHeader();

    std::function<void()> m_onBack;
    UrlOpener m_openUrl;
    QWidget* m_header = nullptr;
    QWidget* m_grid = nullptr;
    QAbstractButton* m_brand = nullptr;
    QPushButton* m_back = nullptr;
    QToolButton* m_backIcon = nullptr;
    QPushButton* m_web = nullptr;
    QList<QWidget*> m_cards;
    QList<QPushButton*> m_cardButtons;
};

} // namespace tavora::landing
