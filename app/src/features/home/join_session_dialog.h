#pragma once

#include <QList>

#include "src/shared/widgets/dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavora::home {

// "Join a game": six boxes over an unseen field that keeps only letters and digits,
// upper-cased, at most six. Ends with the code (a QString) once it is complete; Cancel, Escape
// and a click outside end it without one.
class JoinSessionDialog : public DialogCard {
    Q_OBJECT
public:
    explicit JoinSessionDialog(QWidget* anchor);

    QLineEdit* field() const { return m_field; }
    QPushButton* joinButton() const { return m_join; }
    QString code() const;
    // The box the next character goes into; -1 with six characters.
    int activeBox() const;
    const QList<QLabel*>& boxes() const { return m_boxes; }
    void submit();

private:
    void onEdited(const QString& text);
    void refresh();

    QLineEdit* m_field;
    QList<QLabel*> m_boxes;
    QPushButton* m_join;
};

} // namespace tavora::home
