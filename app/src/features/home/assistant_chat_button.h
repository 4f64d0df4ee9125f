#pragma once

#include <QAbstractButton>

namespace tavora::home {

// The floating round button in the page's corner that opens the assistant's chat.
class AssistantChatButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 56;

    explicit AssistantChatButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavora::home
