#pragma once

#include <QAbstractButton>

namespace tavora::home {

// The top bar's pill that opens the command palette, labelled with its keys.
class HomeBoltButton : public QAbstractButton {
    Q_OBJECT
public:
    // `macKeys`: the label names the Command key (⌘K), otherwise Ctrl.
    HomeBoltButton(bool lightForeground, bool macKeys, QWidget* parent = nullptr);

    void setLightForeground(bool light);
    bool lightForeground() const { return m_light; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_light;
};

} // namespace tavora::home
