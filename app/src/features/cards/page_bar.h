#pragma once

#include <QWidget>

class QHBoxLayout;

namespace tavora::cards {

// The 56-high title row of the feature's full pages: a back arrow, the title, then actions
// added to layout().
class PageBar : public QWidget {
    Q_OBJECT
public:
    PageBar(const QString& title, QWidget* parent);

    QHBoxLayout* row() const { return m_row; }
    QWidget* backButton() const { return m_back; }

signals:
    void back();

private:
    QHBoxLayout* m_row;
    QWidget* m_back;
};

} // namespace tavora::cards
