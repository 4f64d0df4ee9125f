#pragma once

#include <QWidget>
#include <optional>

class QLabel;

namespace tavora::auth {

// The red error box or the green information box of the sign-in screens; hidden while it
// has no message. It keeps `spaceBelow` under itself, so that the space goes with it.
class NoticeBox : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Error, Info };

    NoticeBox(Kind kind, int iconSize, int textSize, int spaceBelow, QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    std::optional<QString> message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    int m_spaceBelow;
    QLabel* m_text;
};

} // namespace tavora::auth
