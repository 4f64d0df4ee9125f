#include "src/features/auth/glass_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavora::auth {

GlassField::GlassField(const QString& label, bool obscured, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_edit(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,190); font-size: 12px;"));
    m_edit->setAccessibleName(label);
    m_edit->setMinimumHeight(44);
    m_edit->setStyleSheet(QStringLiteral(
        "QLineEdit { color: white; background: rgba(255,255,255,26); border: 1px solid "
        "rgba(255,255,255,60); border-radius: 14px; padding: 0 14px; font-size: 15px;"
        " lineedit-password-character: 8226; }"
        "QLineEdit:focus { border: 1px solid rgba(255,255,255,150); }"));
    if (obscured)
        m_edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
}

QString GlassField::text() const
{
    return m_edit->text();
}

void GlassField::setText(const QString& text)
{
    m_edit->setText(text);
}

} // namespace tavora::auth
