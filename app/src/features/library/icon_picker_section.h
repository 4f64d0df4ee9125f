#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

namespace tavora::library {

// The editors' icon choice: a typed emoji, one of the app's subject icons or a suggested
// emoji. Every change is reported; the owner hands the section its value back.
class IconPickerSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxEmojiLength = 8; // characters
    // One checkable chip of a picker: an emoji, or a subject picture named by its resource path.
    static QToolButton* makeChip(QWidget* parent, const QString& icon, bool picture);

    using ChangeHandler = std::function<void(const std::optional<QString>&)>;
    IconPickerSection(std::optional<QString> value, QStringList assets, ChangeHandler onChanged,
                      QWidget* parent = nullptr);

    void setValue(const std::optional<QString>& value);
    const std::optional<QString>& value() const { return m_value; }
    QLineEdit* emojiField() const { return m_field; }
    // The chips, subject icons first; each chip's property "iconValue" holds its value.
    const QList<QToolButton*>& chips() const { return m_chips; }
    void pick(const QString& icon);

private:
    void report(const std::optional<QString>& value);
    void refreshChips();

    std::optional<QString> m_value;
    ChangeHandler m_onChanged;
    QLineEdit* m_field;
    QList<QToolButton*> m_chips;
};

} // namespace tavora::library
