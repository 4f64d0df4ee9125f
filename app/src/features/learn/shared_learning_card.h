#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "attachment_strip.h"
#include "learn_look.h"
#include "src/shared/models/flash_entities.h"

class QVBoxLayout;

namespace tavora::learn {

// The card face of the learning screens. It keeps no state: the host passes the side, the
// pick, the flag and the learner's views in, and rebuilds it with new inputs. Views handed
// in stay the host's: the card parks them on a rebuild and never deletes them itself.
class SharedLearningCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString question;
        QString answer;
        bool isFlipped = false;
        std::function<void()> onFlip;
        bool isDark = false;
        QList<CardAttachment> attachments;
        QStringList choices;
        std::optional<FlashTable> table;
        QPointer<QWidget> answerInput;
        QPointer<QWidget> attemptView;
        QPointer<QWidget> footer;
        QPointer<QWidget> attemptTable;
        QPointer<QWidget> correctTable;
        std::optional<QString> selectedChoice;
        std::function<void(const QString&)> onChoiceSelected;
        bool showComparison = false;
        std::function<void()> onToggleFlag;
        bool isFlagged = false;
        std::function<void()> onEdit;
        bool isReversed = false;
        QPointer<QWidget> hint;
        AttachmentViewMaker attachmentViews;
    };

    explicit SharedLearningCard(QWidget* parent = nullptr);

    void setInputs(Inputs inputs, const QString& backdropId);
    CardLook look() const { return m_look; }
    QWidget* flipButton() const { return m_flip; }
    QList<QWidget*> choicePills() const { return m_pills; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void park();
    void build();
    void addChoiceRack(QVBoxLayout* column, bool reveal);
    void addExternal(QVBoxLayout* column, QWidget* view);

    Inputs m_in;
    CardLook m_look = CardLook::glass;
    QWidget* m_parking;
    QWidget* m_content = nullptr;
    QWidget* m_flip = nullptr;
    QList<QWidget*> m_pills;
};

} // namespace tavora::learn
