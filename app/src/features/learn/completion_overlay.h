#pragma once

#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace tavora {
class AppLocalizations;
} // namespace tavora

namespace tavora::learn {

// The veil that closes a finished test with its score. It takes clicks only while shown.
class CompletionOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CompletionOverlay(const AppLocalizations& texts, QWidget* parent = nullptr);

    void showScore(const QString& scoreLine);
    QString scoreLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_score;
    QVariantAnimation* m_fade;
};

} // namespace tavora::learn
