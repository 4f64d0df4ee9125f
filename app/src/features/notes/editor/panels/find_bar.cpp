/*
 * Builds the floating find bar and turns what the user does in it into optional callbacks. Typing,
 * clicks and keys leave through m_callbacks, and results come back through setMatches, which
 * stores them and has refreshStatus update the status label and the two step buttons. An event
 * filter on the field catches Enter and Escape before the line edit handles them, so keys and
 * buttons lead to the same callbacks.
 */
#include "find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "../document_find.h"
#include "panels_look.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes {

namespace {

IconButton* smallButton(const QString& icon, const QString& tooltip, QWidget* parent)
{
    auto* button = new IconButton(icon, tooltip, parent);
    button->setGlyphSize(18);
    button->setFixedSize(30, 30);
    // The field keeps the keyboard while the user clicks through the matches.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The whole row must exist before the refreshStatus call at the end, since that call touches the
// field, the status label and both step buttons.
FindBar::FindBar(FindBarCallbacks callbacks, const QString& query, QWidget* parent)
    : QFrame(parent), m_callbacks(std::move(callbacks))
{
    styleFindBar(this);
    setFixedWidth(kWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(4);

    auto* icon = new QLabel(this);
    icon->setFont(iconFont(20));
    icon->setText(iconText(u"search"));
    styleFindIcon(icon);
    row->addWidget(icon);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setPlaceholderText(QStringLiteral("Find in document"));
    m_field->setMaxLength(DocumentFind::kMaxQueryLength);
    // The length limit holds for the first query too. Setting the text from code does not emit
    // textEdited, so this query is not reported through onChanged.
    m_field->setText(query.left(DocumentFind::kMaxQueryLength));
    styleFindField(m_field);
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("findStatus"));
    m_status->setTextFormat(Qt::PlainText);
    row->addWidget(m_status);

    m_previous = smallButton(QStringLiteral("keyboard_arrow_up"),
                             QStringLiteral("Previous (Shift+Enter)"), this);
    m_previous->setObjectName(QStringLiteral("findPrevious"));
    m_next =
        smallButton(QStringLiteral("keyboard_arrow_down"), QStringLiteral("Next (Enter)"), this);
    m_next->setObjectName(QStringLiteral("findNext"));
    m_close = smallButton(QStringLiteral("close"), QStringLiteral("Close (Esc)"), this);
    m_close->setObjectName(QStringLiteral("findClose"));
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_close);

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Shows or hides the label at once as the field gains its first character or loses its
        // last; the count follows with the next setMatches.
        refreshStatus();
        if (m_callbacks.onChanged)
            m_callbacks.onChanged(text);
    });
    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onPrevious)
            m_callbacks.onPrevious();
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onNext)
            m_callbacks.onNext();
    });
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onClose)
            m_callbacks.onClose();
    });
    refreshStatus();
    // After the first frame, once the bar is on screen.
    QTimer::singleShot(0, this, &FindBar::focusField);
}

void FindBar::setMatches(int matchCount, int currentMatch)
{
    // A negative count is treated as no match.
    m_matchCount = std::max(0, matchCount);
    m_currentMatch = currentMatch;
    refreshStatus();
}

void FindBar::focusField()
{
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
}

void FindBar::refreshStatus()
{
    const bool any = m_matchCount > 0;
    m_status->setVisible(!m_field->text().isEmpty());
    // The current match is counted from zero: 2 with a count of 7 shows "3 of 7".
    m_status->setText(any ? QStringLiteral("%1 of %2").arg(m_currentMatch + 1).arg(m_matchCount)
                          : QStringLiteral("No results"));
    styleFindStatus(m_status, !any);
    // Only the buttons depend on the count; Enter in the field calls its callback even with no
    // match.
    m_previous->setEnabled(any);
    m_next->setEnabled(any);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        if (m_callbacks.onClose)
            m_callbacks.onClose();
        // The key is consumed even without a callback, so Escape goes no further than the field.
        return true;
    }
    // Key_Return is the main key and Key_Enter the one on the keypad.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const auto& step =
            key->modifiers() & Qt::ShiftModifier ? m_callbacks.onPrevious : m_callbacks.onNext;
        if (step)
            step();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace tavora::notes
