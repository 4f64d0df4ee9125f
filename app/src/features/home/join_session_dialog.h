#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include "src/shared/widgets/modal_overlay.h"

class QLineEdit;
class QPushButton;
class QVariantAnimation;

namespace tavora::home {

// One box of the code entry; its look follows the code, blended over 120 ms.
class JoinCodeBox : public QWidget {
    Q_OBJECT
public:
    enum class State { empty, active, filled };

    JoinCodeBox(bool dark, QWidget* parent = nullptr);

    void setCharacter(const QString& character, State state);
    QString text() const { return m_text; }
    State state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QColor fill;
        QColor border;
        double width;
    };
    Look lookOf(State state) const;

    bool m_dark;
    QString m_text;
    State m_state = State::empty;
    Look m_from;
    QVariantAnimation* m_blend;
};

// "Join game": a gradient pill that is fully drawn only while it can be pressed; otherwise
// it stands at 40 %, the change fading over 200 ms.
class JoinGameButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit JoinGameButton(QWidget* parent = nullptr);

    double opacity() const { return m_opacity; }
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double m_opacity;
    QVariantAnimation* m_fade;
};

// "Join a game": six boxes over an unseen field that keeps only letters and digits,
// upper-cased, at most six. Ends with the code (a QString) once it is complete; Cancel, Escape
// and a click outside end it without one.
class JoinSessionDialog : public ModalOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 380;

    explicit JoinSessionDialog(QWidget* anchor);

    QLineEdit* field() const { return m_field; }
    JoinGameButton* joinButton() const { return m_join; }
    QPushButton* cancelButton() const { return m_cancel; }
    QWidget* card() const { return m_card; }
    QString code() const;
    // The box the next character goes into; -1 with six characters.
    int activeBox() const;
    const QList<JoinCodeBox*>& boxes() const { return m_boxes; }
    void submit();

protected:
    QRect contentRect() const override;
    void layoutContent() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onEdited(const QString& text);
    void refresh();

    QWidget* m_card;
    QLineEdit* m_field;
    QList<JoinCodeBox*> m_boxes;
    QPushButton* m_cancel;
    JoinGameButton* m_join;
};

} // namespace tavora::home
