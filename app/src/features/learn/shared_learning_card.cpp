#include "src/features/learn/shared_learning_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "src/features/learn/attachment_strip.h"
#include "src/features/learn/card_rules.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::learn {

namespace {

QLabel* textLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(style);
    return label;
}

struct PillStyle {
    QString from, to, border, text;
    int borderWidth = 1;
    int weight = 500;
};

PillStyle pillStyle(bool selected, std::optional<bool> verdict, CardLook look, bool dark)
{
    if (selected && verdict)
        return *verdict ? PillStyle{"#66BB6A", "#43A047", "#388E3C", "white", 2, 700}
                        : PillStyle{"#EF5350", "#E53935", "#D32F2F", "white", 2, 700};
    if (selected)
        return {"#42A5F5", "#1E88E5", "#1976D2", "white", 2, 700};
    if (look == CardLook::scroll)
        return {"#E8D5A8", "#DDC898", "rgba(200,146,42,115)", "#3D2010", 1, 500};
    if (dark)
        return {"rgba(255,255,255,46)",
                "rgba(255,255,255,20)",
                "rgba(255,255,255,61)",
                "white",
                1,
                500};
    return {"#F5F7FF", "#EDEFFF", "#CFD6FF", "#1E2742", 1, 500};
}

} // namespace

SharedLearningCard::SharedLearningCard(QWidget* parent)
    : QWidget(parent), m_parking(new QWidget(this))
{
    m_parking->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
}

void SharedLearningCard::setInputs(Inputs inputs, const QString& backdropId)
{
    park();
    m_in = std::move(inputs);
    m_look = cardLookFor(backdropId);
    build();
    update();
}

void SharedLearningCard::park()
{
    for (QWidget* view : {m_in.answerInput.data(), m_in.attemptView.data(), m_in.footer.data(),
                          m_in.attemptTable.data(), m_in.correctTable.data(), m_in.hint.data()}) {
        if (view) {
            view->hide();
            view->setParent(m_parking);
        }
    }
    delete m_content;
    m_content = nullptr;
    m_flip = nullptr;
    m_pills.clear();
}

void SharedLearningCard::addExternal(QVBoxLayout* column, QWidget* view)
{
    if (!view)
        return;
    column->addWidget(view);
    view->show();
}

void SharedLearningCard::build()
{
    const bool contentDark = m_look != CardLook::scroll && m_in.isDark;
    const QString ink = contentDark ? QStringLiteral("white")
                                    : (m_look == CardLook::scroll ? QStringLiteral("#3D2010")
                                                                  : QStringLiteral("#1E2742"));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_content = scroll;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("learningCardBody"));
    body->setStyleSheet(QStringLiteral("#learningCardBody{background:transparent;}"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    static_cast<QVBoxLayout*>(layout())->addWidget(scroll);

    column->addWidget(textLabel(
        m_in.question,
        QStringLiteral("font-size:22px;font-weight:700;color:%1;background:transparent;").arg(ink),
        body));
    const AttachmentSide titleSide =
        m_in.isReversed ? AttachmentSide::answer : AttachmentSide::question;
    const AttachmentSide backSide =
        m_in.isReversed ? AttachmentSide::question : AttachmentSide::answer;
    if (QWidget* view = makeAttachmentView(m_in.attachmentViews, m_in.attachments, titleSide,
                                           contentDark, true, body))
        column->addWidget(view);

    if (!m_in.isFlipped) {
        if (!m_in.table && !m_in.choices.isEmpty())
            addChoiceRack(column, false);
        else
            addExternal(column, m_in.answerInput);
        addExternal(column, m_in.hint);
    } else if (m_in.showComparison) {
        const bool wide = width() > 600;
        auto* both = new QWidget(body);
        QBoxLayout* split = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(both))
                                 : static_cast<QBoxLayout*>(new QVBoxLayout(both));
        split->setContentsMargins(0, 0, 0, 0);
        const auto piece = [&](const QString& title, const QString& colour, QWidget* view) {
            auto* box = new QWidget(both);
            auto* boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 0);
            boxColumn->addWidget(
                textLabel(title, QStringLiteral("font-weight:700;color:%1;").arg(colour), box));
            view->setParent(box);
            boxColumn->addWidget(view);
            view->show();
            split->addWidget(box, 1);
        };
        QWidget* correct = m_in.correctTable
                               ? m_in.correctTable.data()
                               : textLabel(m_in.answer, QStringLiteral("color:%1;").arg(ink), both);
        QWidget* mine =
            m_in.attemptTable  ? m_in.attemptTable.data()
            : m_in.attemptView ? m_in.attemptView.data()
            : m_in.selectedChoice
                ? textLabel(*m_in.selectedChoice, QStringLiteral("color:#2196F3;"), both)
                : textLabel(QStringLiteral("No answer provided"),
                            QStringLiteral("font-style:italic;color:%1;").arg(ink), both);
        if (wide) {
            piece(QStringLiteral("Correct Answer"), QStringLiteral("#4CAF50"), correct);
            piece(QStringLiteral("Your Answer"), QStringLiteral("#2196F3"), mine);
        } else {
            piece(QStringLiteral("Your Answer"), QStringLiteral("#2196F3"), mine);
            piece(QStringLiteral("Correct Answer"), QStringLiteral("#4CAF50"), correct);
        }
        column->addWidget(both);
    } else {
        if (QWidget* view = makeAttachmentView(m_in.attachmentViews, m_in.attachments, backSide,
                                               contentDark, true, body))
            column->addWidget(view);
        if (!m_in.table) {
            if (!m_in.choices.isEmpty())
                column->addWidget(textLabel(QStringLiteral("Correct Answer"),
                                            QStringLiteral("font-weight:700;color:#4CAF50;"),
                                            body));
            column->addWidget(textLabel(
                m_in.answer, QStringLiteral("font-size:22px;font-weight:700;color:%1;").arg(ink),
                body));
            if (!m_in.choices.isEmpty()) {
                if (m_in.selectedChoice) {
                    column->addWidget(textLabel(QStringLiteral("Your Answer"),
                                                QStringLiteral("font-weight:700;color:#2196F3;"),
                                                body));
                    column->addWidget(textLabel(
                        *m_in.selectedChoice,
                        QStringLiteral("font-size:16px;font-weight:600;color:%1;").arg(ink), body));
                }
                addChoiceRack(column, true);
            }
            addExternal(column, m_in.attemptView);
        } else {
            if (m_in.attemptTable) {
                column->addWidget(textLabel(QStringLiteral("Your attempt"),
                                            QStringLiteral("font-weight:600;color:%1;").arg(ink),
                                            body));
                addExternal(column, m_in.attemptTable);
            }
            if (m_in.correctTable) {
                column->addWidget(textLabel(QStringLiteral("Correct"),
                                            QStringLiteral("font-weight:600;color:%1;").arg(ink),
                                            body));
                addExternal(column, m_in.correctTable);
            }
        }
    }

    auto* actions = new QHBoxLayout;
    auto* flip = new QPushButton(m_in.isFlipped ? QStringLiteral("⟲  Back to question")
                                                : QStringLiteral("👁  Flip card"),
                                 body);
    flip->setObjectName(QStringLiteral("flipButton"));
    flip->setMinimumHeight(40);
    const int radius = m_look == CardLook::minimal ? 3 : 20;
    const QString fill = m_look == CardLook::minimal
                             ? (contentDark ? QStringLiteral("#EBE7E1") : QStringLiteral("#1A1917"))
                         : m_look == CardLook::scroll ? QStringLiteral("#8C6D35")
                                                      : QStringLiteral("#5462D6");
    const QString flipInk = m_look == CardLook::minimal && contentDark ? QStringLiteral("#1C1A17")
                                                                       : QStringLiteral("white");
    flip->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;"
                       "font-weight:600;padding:0 16px;}")
            .arg(fill, flipInk)
            .arg(radius));
    connect(flip, &QPushButton::clicked, this, [this] {
        if (m_in.onFlip)
            m_in.onFlip();
    });
    m_flip = flip;
    actions->addWidget(flip, 1);
    const QString iconStyle =
        QStringLiteral("QToolButton{border:1px solid %1;border-radius:%2px;padding:8px;color:%3;"
                       "background:transparent;}")
            .arg(contentDark ? QStringLiteral("rgba(255,255,255,90)") : QStringLiteral("#B0B4C8"))
            .arg(m_look == CardLook::minimal ? 3 : 18)
            .arg(ink);
    if (m_in.onToggleFlag) {
        auto* flag = new QToolButton(body);
        flag->setObjectName(QStringLiteral("flagButton"));
        flag->setText(m_in.isFlagged ? QStringLiteral("⚑") : QStringLiteral("⚐"));
        flag->setToolTip(m_in.isFlagged ? QStringLiteral("Unflag")
                                        : QStringLiteral("Flag for later"));
        flag->setStyleSheet(iconStyle);
        connect(flag, &QToolButton::clicked, this, [this] { m_in.onToggleFlag(); });
        actions->addWidget(flag);
    }
    if (m_in.onEdit) {
        auto* edit = new QToolButton(body);
        edit->setObjectName(QStringLiteral("editButton"));
        edit->setText(QStringLiteral("✎"));
        edit->setToolTip(QStringLiteral("Edit card"));
        edit->setStyleSheet(iconStyle);
        connect(edit, &QToolButton::clicked, this, [this] { m_in.onEdit(); });
        actions->addWidget(edit);
    }
    column->addLayout(actions);
    addExternal(column, m_in.footer);
    // Spare height stays below the content instead of spreading it apart.
    column->addStretch(1);
}

void SharedLearningCard::addChoiceRack(QVBoxLayout* column, bool reveal)
{
    QWidget* body = column->parentWidget();
    if (reveal && m_look == CardLook::minimal) {
        const bool dark = m_in.isDark;
        for (const QString& choice : m_in.choices) {
            const bool right = choiceIsCorrect(choice, m_in.answer);
            auto* box = new QLabel(right ? QStringLiteral("✓  ") + choice : choice, body);
            box->setStyleSheet(
                right ? QStringLiteral("background:%1;color:%2;border:1px solid %1;"
                                       "border-radius:3px;padding:8px;font-weight:600;")
                            .arg(dark ? "#EBE7E1" : "#1A1917", dark ? "#1C1A17" : "white")
                      : QStringLiteral("color:%1;border:1px solid %1;border-radius:3px;"
                                       "padding:8px;text-decoration:line-through;")
                            .arg(dark ? "#3A3835" : "#C4C1BB"));
            column->addWidget(box);
        }
        return;
    }
    auto* rack = new WrapGrid(body, 0, 10);
    for (const QString& choice : m_in.choices) {
        const bool selected = m_in.selectedChoice && *m_in.selectedChoice == choice;
        std::optional<bool> verdict;
        if (selected && reveal)
            verdict = choiceIsCorrect(choice, m_in.answer);
        const PillStyle s = pillStyle(selected, verdict, m_look, m_in.isDark);
        auto* pill = new QPushButton(choice, rack);
        pill->setObjectName(QStringLiteral("choicePill"));
        pill->setProperty("verdict", verdict ? QVariant(*verdict) : QVariant());
        pill->setStyleSheet(
            QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,"
                           "stop:1 %2);border:%5px solid %3;border-radius:22px;color:%4;"
                           "font-weight:%6;padding:10px 18px;font-size:15px;}")
                .arg(s.from, s.to, s.border, s.text)
                .arg(s.borderWidth)
                .arg(s.weight));
        connect(pill, &QPushButton::clicked, this, [this, choice] {
            if (m_in.onChoiceSelected)
                m_in.onChoiceSelected(choice);
        });
        rack->addTile(pill);
        m_pills.append(pill);
    }
    column->addWidget(rack);
}

void SharedLearningCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(6, 4, -6, -18);
    const bool dark = m_in.isDark;
    QColor fill, border, shadow;
    qreal radius = 24, borderWidth = 1;
    switch (m_look) {
    case CardLook::scroll:
        fill = QColor(0xFFF8F2E6);
        border = QColor(200, 146, 42, 166);
        borderWidth = 2;
        shadow = QColor(0, 0, 0, 107);
        break;
    case CardLook::minimal:
        fill = dark ? QColor(0xFF1C1A17) : QColor(Qt::white);
        border = dark ? QColor(0xFF2C2924) : QColor(0xFFD4D1CB);
        radius = 3;
        shadow = QColor(0, 0, 0, dark ? 77 : 15);
        break;
    case CardLook::glass:
        fill = dark ? QColor(17, 28, 55, 148) : QColor(255, 255, 255, 158);
        border = dark ? QColor(255, 255, 255, 26) : QColor(255, 255, 255, 217);
        shadow = dark ? QColor(0, 0, 0, 115) : QColor(70, 80, 160, 66);
        break;
    }
    for (int i = 0; i < 8; ++i) {
        QColor layer = shadow;
        layer.setAlphaF(shadow.alphaF() / 8.0);
        QPainterPath glow;
        glow.addRoundedRect(box.translated(0, m_look == CardLook::minimal ? 2 : 8 + i), radius,
                            radius);
        painter.fillPath(glow, layer);
    }
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fill);
    if (m_look == CardLook::scroll) {
        // The scroll's grain brightens once the answer is shown.
        QLinearGradient grain(box.topLeft(), box.bottomRight());
        grain.setColorAt(0, QColor(232, 213, 168, m_in.isFlipped ? 110 : 70));
        grain.setColorAt(1, QColor(200, 160, 90, m_in.isFlipped ? 40 : 80));
        painter.fillPath(path, grain);
    }
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(path);
}

} // namespace tavora::learn
