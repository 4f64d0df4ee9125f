#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

#include "src/providers/home_state.h"
#include "src/shared/widgets/modal_overlay.h"

class QScrollArea;

namespace tavora {
class DesignPreferenceService;
}

namespace tavora::home {

// One design of the check-in: a swatch, the title and description, and a check on the one
// in use. The whole row answers a click.
class DesignOptionTile final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwatchSize = 50;
    static constexpr int kRadius = 16;

    DesignOptionTile(const HomeBackdropOption& option, bool selected, std::function<void()> onTap,
                     QWidget* parent = nullptr);

    const QString& optionId() const { return m_id; }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_id;
    bool m_selected;
    std::function<void()> m_onTap;
};

// The design check-in: the stage's title and text, one tile per design and a hint that the
// design can be changed later. No buttons: it ends with the id of the design clicked, and a
// click beside it does not close it.
class DesignChoiceDialog final : public ModalOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 500;
    static constexpr int kTileGap = 10;
    static constexpr auto kHint = "You can change your design anytime in Profile.";

    DesignChoiceDialog(QWidget* anchor, int stage, const QList<HomeBackdropOption>& options,
                       const QString& selectedId);

    QList<DesignOptionTile*> tiles() const { return m_tiles; }

protected:
    QRect contentRect() const override;
    void layoutContent() override;

private:
    QWidget* m_card;
    QScrollArea* m_scroll;
    QList<DesignOptionTile*> m_tiles;
};

// Shows the design check-in over `context` when a stage is due, applies the design chosen
// through `home` and records the answer. Nothing is stored when the dialog closes without a
// choice or `context` is gone by then; the same stage is then due at the next offer.
QCoro::Task<> offerDesignChoiceIfDue(QWidget* context, HomeState& home,
                                     DesignPreferenceService& preferences);

} // namespace tavora::home
