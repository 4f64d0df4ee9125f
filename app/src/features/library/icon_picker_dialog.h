#pragma once

#include <QList>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/widgets/dialogs.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavora::library {

// The icon picker's answer: `cleared` asks to remove the item's icon (then `value` is none).
struct IconPickResult {
    std::optional<QString> value;
    bool cleared = false;

    bool operator==(const IconPickResult&) const = default;
};

// Chooses the icon of a notes document or a mind map: a typed emoji, a suggested one or one
// of the App's subject icons. "Remove" shows only for an item that has an icon.
class IconPickerDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 360;

    IconPickerDialog(QWidget* anchor, std::optional<QString> current, const QString& title,
                     QStringList assets);

    QLineEdit* emojiField() const { return m_field; }
    QPushButton* setButton() const { return m_set; }
    QPushButton* removeButton() const { return m_remove; }
    const std::optional<QString>& selected() const { return m_selected; }
    // The chips, suggested emoji first; each chip's property "iconValue" holds its value.
    const QList<QToolButton*>& chips() const { return m_chips; }
    void pick(const QString& icon);

    static std::optional<IconPickResult> resultOf(const QVariant& answer);

private:
    void select(const std::optional<QString>& icon);

    std::optional<QString> m_selected;
    QLineEdit* m_field;
    QList<QToolButton*> m_chips;
    QPushButton* m_remove = nullptr;
    QPushButton* m_set = nullptr;
};

// None when cancelled or dismissed. `assets`: the subject icons it offers.
QCoro::Task<std::optional<IconPickResult>> showIconPickerDialog(QWidget* anchor,
                                                                std::optional<QString> current,
                                                                QString title, QStringList assets);

} // namespace tavora::library
