#pragma once

#include <QAbstractButton>

#include "src/shell/screen_request.h"

namespace tavora::library {

// The floating "Mirel" button of a page: a pill with a chat mark that keeps to the bottom
// right corner of its parent, above the page's other widgets.
class MirelChatFab : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    static constexpr int kMargin = 16;

    explicit MirelChatFab(bool darkBackdrop, QWidget* parent);

    bool isDarkBackdrop() const { return m_dark; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    bool m_dark;
};

// Opens the assistant's chat on `scope` ("folder:<id>", "deck:<set id>", "everything").
ScreenRequest mirelChatRequest(const QString& scope);

} // namespace tavora::library
