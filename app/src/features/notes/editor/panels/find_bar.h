#pragma once

#include <QFrame>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace tavora::notes {

struct FindBarCallbacks {
    std::function<void(const QString& query)> onChanged;
    std::function<void()> onNext;
    std::function<void()> onPrevious;
    std::function<void()> onClose;
};

// The floating search field of the notes editor. It searches nothing itself: every edit
// reports the whole text, and the editor answers with the match count and the current match.
// Enter asks for the next match, Shift+Enter for the previous one, Escape closes.
class FindBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;

    // `query` is the field's first text.
    FindBar(FindBarCallbacks callbacks, const QString& query, QWidget* parent = nullptr);

    void setMatches(int matchCount, int currentMatch);
    // The field takes the keyboard with its whole text selected, so typing replaces it.
    void focusField();

    QLineEdit* field() const { return m_field; }
    QLabel* status() const { return m_status; }
    QAbstractButton* previousButton() const { return m_previous; }
    QAbstractButton* nextButton() const { return m_next; }
    QAbstractButton* closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshStatus();

    FindBarCallbacks m_callbacks;
    QLineEdit* m_field = nullptr;
    QLabel* m_status = nullptr;
    QAbstractButton* m_previous = nullptr;
    QAbstractButton* m_next = nullptr;
    QAbstractButton* m_close = nullptr;
    int m_matchCount = 0;
    int m_currentMatch = 0;
};

} // namespace tavora::notes
