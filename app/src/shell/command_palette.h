#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "src/core/keyboard/command_palette_model.h"
#include "src/shared/widgets/modal_overlay.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class QWidget;

namespace tavora {

// The palette over a window: a panel with the query field and the result rows.
class CommandPaletteDialog final : public ModalOverlay {
    Q_OBJECT
public:
    CommandPaletteDialog(QWidget* anchor, QList<PaletteCommand> commands,
                         QList<FreeTextTemplate> templates,
                         std::function<void(const QString&)> onAsk);

    const CommandPaletteModel& model() const { return m_model; }
    QLineEdit* queryField() const { return m_field; }
    // The row widgets in result order (for pointer handling and tests).
    QList<QWidget*> rows() const { return m_rows; }
    QWidget* toggleRow() const { return m_toggle; }
    QWidget* panel() const { return m_panel; }

    // Fades the scrim and the panel in.
    void fadeIn();

    static constexpr int kWidth = 560;
    static constexpr int kFadeMs = 160;
    static constexpr int kMaxHeight = 420;

protected:
    QRect contentRect() const override;
    void layoutContent() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const CommandPaletteModel::Effect& effect);
    void refresh();
    void rebuildRows();
    void updateHighlight();
    void scrollToSelected();

    CommandPaletteModel m_model;
    QWidget* m_panel;
    QLabel* m_leading;
    QWidget* m_backButton;
    QLabel* m_levelTitle;
    QLabel* m_levelChevron;
    QLineEdit* m_field;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QLabel* m_empty;
    QWidget* m_toggleDivider;
    QWidget* m_toggle;
    QLabel* m_toggleIcon;
    QLabel* m_toggleLabel;
    QList<QWidget*> m_rows;
    QPoint m_lastPointer; // hover selects only after the pointer moved
    QPointer<QVariantAnimation> m_scrollAnimation;
};

// Opens the palette above the whole window of `anchor`; the task ends when it closes.
CommandPaletteDialog* openCommandPalette(QWidget* anchor, QList<PaletteCommand> commands,
                                         QList<FreeTextTemplate> templates,
                                         std::function<void(const QString&)> onAsk);
QCoro::Task<> showCommandPalette(QWidget* anchor, QList<PaletteCommand> commands,
                                 QList<FreeTextTemplate> templates,
                                 std::function<void(const QString&)> onAsk);

} // namespace tavora
