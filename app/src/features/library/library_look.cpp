#include "src/features/library/library_look.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavora::library {

void styleLibraryHeading(QLabel* label, bool light, int pixelSize)
{
    label->setStyleSheet(
        QStringLiteral("color:%1;font-size:%2px;font-weight:700;background:transparent;")
            .arg(light ? QStringLiteral("#FFFFFF") : QStringLiteral("#1E2742"))
            .arg(pixelSize));
}

void styleLibraryCount(QLabel* label, bool light)
{
    label->setStyleSheet(
        QStringLiteral("color:%1;font-size:14px;background:transparent;")
            .arg(light ? QStringLiteral("rgba(255,255,255,0.85)") : QStringLiteral("#526081")));
}

void styleLibraryEmptyBox(QLabel* box, int radius)
{
    box->setStyleSheet(QStringLiteral("QLabel{background:rgba(255,255,255,0.7);border-radius:%1px;"
                                      "color:#45516F;font-size:14px;}")
                           .arg(radius));
}

void styleLibraryOrganizeButton(QPushButton* button)
{
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background:#E3EAFF;color:#2F4FB8;border:none;border-radius:14px;"
        "padding:8px 16px;font-weight:600;}"));
}

void styleLibrarySearchField(QLineEdit* field)
{
    field->setStyleSheet(
        QStringLiteral("QLineEdit{background:white;border:1.2px solid #DEE3F5;border-radius:18px;"
                       "padding:4px 12px;font-size:14px;color:#1E2742;}"
                       "QLineEdit:focus{border:1.5px solid #4B7BFF;}"));
}

} // namespace tavora::library
