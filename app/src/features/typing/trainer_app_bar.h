#pragma once

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;

namespace tavora {
class IconButton;
}

namespace tavora::typing {

// The flat bar at the top of every trainer page: a leading button, the title, then whatever
// the page adds.
class TrainerAppBar : public QWidget {
    Q_OBJECT
public:
    TrainerAppBar(const QString& leadingIcon, const QString& leadingTip, const QString& title,
                  std::function<void()> onLeading, QWidget* parent = nullptr);
    QHBoxLayout* row() const { return m_row; }
    QLabel* title() const { return m_title; }
    // The title before it was shortened to fit.
    const QString& fullTitle() const { return m_fullTitle; }
    IconButton* leading() const { return m_leading; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_fullTitle;
    QHBoxLayout* m_row;
    QLabel* m_title;
    IconButton* m_leading;
};

// A label in the trainer's look: pixel size, weight and role ("subtle", "accent"...).
QLabel* trainerLabel(const QString& text, int pixelSize, int weight, QWidget* parent,
                     const char* role = nullptr);

} // namespace tavora::typing
