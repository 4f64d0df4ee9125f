#pragma once

#include <QWidget>

class QAbstractButton;

namespace tavora::home {

// The strip that says the cloud load at start-up timed out and the window works offline.
class CloudTimeoutBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kText = "Working offline — cloud sync timed out.";

    explicit CloudTimeoutBanner(QWidget* parent = nullptr);

    QAbstractButton* closeButton() const { return m_close; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* m_close;
};

} // namespace tavora::home
