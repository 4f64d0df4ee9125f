#include "src/features/home/join_session_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "src/features/home/join_code.h"

namespace tavora::home {

JoinSessionDialog::JoinSessionDialog(QWidget* anchor)
    : DialogCard(anchor, QStringLiteral("Join a game"),
                 QStringLiteral("Enter the 6-character code from the host"))
{
    setObjectName(QStringLiteral("joinSessionDialog"));
    auto* entry = new QWidget(card());
    auto* stack = new QGridLayout(entry);
    stack->setContentsMargins(0, 8, 0, 8);
    auto* boxesRow = new QWidget(entry);
    auto* row = new QHBoxLayout(boxesRow);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kJoinCodeLength; ++i) {
        auto* box = new QLabel(boxesRow);
        box->setObjectName(QStringLiteral("joinCodeBox%1").arg(i));
        box->setFixedSize(46, 56);
        box->setAlignment(Qt::AlignCenter);
        QFont font = box->font();
        font.setPixelSize(24);
        font.setWeight(QFont::ExtraBold);
        box->setFont(font);
        row->addWidget(box);
        m_boxes.append(box);
    }
    stack->addWidget(boxesRow, 0, 0);
    m_field = new QLineEdit(entry);
    m_field->setObjectName(QStringLiteral("joinCodeField"));
    m_field->setFrame(false);
    m_field->setMinimumHeight(56);
    auto* unseen = new QGraphicsOpacityEffect(m_field);
    unseen->setOpacity(0.01);
    m_field->setGraphicsEffect(unseen);
    stack->addWidget(m_field, 0, 0);
    body()->addWidget(entry);

    addButton(QStringLiteral("Cancel"), QVariant(), false);
    m_join = addButton(QStringLiteral("Join game"), QVariant(), true);
    m_join->setObjectName(QStringLiteral("joinGameButton"));
    // The button's own done() would end without the code: submit instead.
    m_join->disconnect(this);
    connect(m_join, &QPushButton::clicked, this, &JoinSessionDialog::submit);
    connect(m_field, &QLineEdit::textEdited, this, &JoinSessionDialog::onEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &JoinSessionDialog::submit);
    refresh();
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

QString JoinSessionDialog::code() const
{
    return m_field->text();
}

int JoinSessionDialog::activeBox() const
{
    const auto length = int(code().size());
    return length < kJoinCodeLength ? length : -1;
}

void JoinSessionDialog::onEdited(const QString& text)
{
    const QString code = normaliseJoinCode(text);
    if (code != text)
        m_field->setText(code);
    refresh();
}

void JoinSessionDialog::submit()
{
    if (isCompleteJoinCode(code()))
        done(code());
}

void JoinSessionDialog::refresh()
{
    const QString text = code();
    for (int i = 0; i < kJoinCodeLength; ++i) {
        QLabel* box = m_boxes[i];
        box->setText(i < text.size() ? QString(text[i]) : QString());
        QString look;
        if (i < text.size())
            look = QStringLiteral("background: rgba(94, 139, 255, 20); border: 1.5px solid "
                                  "rgba(94, 139, 255, 102);");
        else if (i == text.size())
            look = QStringLiteral("background: #F5F7FF; border: 2.5px solid #5E8BFF;");
        else
            look = QStringLiteral("background: #F5F7FF; border: 1.5px solid #DDE3FF;");
        box->setStyleSheet(look + QStringLiteral(" border-radius: 14px; color: #1A2040;"));
    }
    m_join->setEnabled(isCompleteJoinCode(text));
}

} // namespace tavora::home
