#pragma once

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "src/shared/models/flash_entities.h"

class QGridLayout;

namespace tavora::learn {

// The recall area of a table card on the due-card page: filled cells as fixed text, empty
// ones as fields. It checks nothing; each change hands a new answers map (never holding an
// empty text) to `onChanged`. The fields belong to one card: another card starts them empty.
class TableStudyWidget : public QWidget {
    Q_OBJECT
public:
    using Answers = QHash<QString, QString>;

    explicit TableStudyWidget(QWidget* parent = nullptr);

    void setCard(const QString& cardId, const FlashTable& table, const Answers& answers);
    void setOnChanged(std::function<void(Answers)> onChanged)
    {
        m_onChanged = std::move(onChanged);
    }
    const Answers& answers() const { return m_answers; }
    QLineEdit* field(const QString& key) const { return m_fields.value(key); }
    int fieldCount() const { return int(m_fields.size()); }

private:
    void onCellChanged(const QString& key, const QString& text);

    QString m_cardId;
    Answers m_answers;
    QHash<QString, QPointer<QLineEdit>> m_fields;
    QWidget* m_grid = nullptr;
    std::function<void(Answers)> m_onChanged;
};

} // namespace tavora::learn
