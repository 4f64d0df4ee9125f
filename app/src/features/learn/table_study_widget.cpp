/*
 * Shows a table for study: cells with a value become labels and empty ones become fields for the
 * learner. Setting a card rebuilds the grid from the table and the given answers; after that, each
 * edit updates the stored answers and passes them to the change callback.
 */
#include "table_study_widget.h"
#include "learn_look.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavora::learn {

TableStudyWidget::TableStudyWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TableStudyWidget::setCard(const QString& cardId, const FlashTable& table,
                               const Answers& answers)
{
    if (cardId != m_cardId) {
        m_cardId = cardId;
        m_fields.clear();
    }
    m_answers = answers;
    // Removes the previous grid along with its fields before the new one is built.
    delete m_grid;
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = scroll;
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    QHash<QString, QPointer<QLineEdit>> kept;
    for (std::int64_t r = 0; r < table.rows; ++r) {
        for (std::int64_t c = 0; c < table.cols; ++c) {
            const QString key = FlashTable::cellKey(r, c);
            const QString value = table.getCellValue(r, c);
            if (!value.isEmpty()) {
                auto* label = new QLabel(value, inner);
                label->setFixedWidth(140);
                styleLearn(label, LearnStyle::studyHeaderCell);
                grid->addWidget(label, int(r), int(c));
                continue;
            }
            auto* field = new QLineEdit(inner);
            field->setObjectName(QStringLiteral("tableCell"));
            field->setFixedWidth(140);
            field->setPlaceholderText(QStringLiteral("Type answer"));
            field->setFrame(false);
            styleLearn(field, LearnStyle::studyCellField);
            field->setText(m_answers.value(key));
            // textEdited reports only the user's typing, so filling in a saved answer above does
            // not count as a change.
            connect(field, &QLineEdit::textEdited, this,
                    [this, key](const QString& text) { onCellChanged(key, text); });
            kept.insert(key, field);
            grid->addWidget(field, int(r), int(c));
        }
    }
    m_fields = kept;
    scroll->setWidget(inner);
    // Two rows ask for 96 pixels; six would need 272 and are held at 260.
    scroll->setMinimumHeight(qMin(int(table.rows) * 44 + 8, 260));
    layout()->addWidget(scroll);
}

void TableStudyWidget::onCellChanged(const QString& key, const QString& text)
{
    Answers next = m_answers;
    // An erased cell loses its key, so an edit never stores an empty text.
    if (text.isEmpty())
        next.remove(key);
    else
        next.insert(key, text);
    // Stored before the callback runs, so the widget already holds the new answers when the
    // listener hears of them.
    m_answers = next;
    if (m_onChanged)
        m_onChanged(next);
}

} // namespace tavora::learn
