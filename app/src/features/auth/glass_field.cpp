/*
 * Stacks a caption over a line edit in a vertical layout and passes the text through unchanged in
 * both directions.
 */
#include "glass_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "auth_look.h"

namespace tavora::auth {

GlassField::GlassField(const QString& label, bool obscured, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_edit(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    authlook::style(m_label, authlook::Sheet::fieldLabel);
    // The caption is a separate widget that is not set as the edit's buddy, so the edit carries
    // the same words for screen readers.
    m_edit->setAccessibleName(label);
    m_edit->setMinimumHeight(44);
    authlook::style(m_edit, authlook::Sheet::fieldEdit);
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
