#pragma once

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

#include "set_preview_model.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tavora {
class IconButton;
}

namespace tavora::search {

// A public set or a set shared with the user: its cards, "Add to my files", "Update my cards"
// and, for another user's public set, the safety menu to report it or block its publisher.
class SetPreviewPage : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> onBack;
        // After an add: the home page shows the Library tab.
        std::function<void()> showLibrary;
        // Whether the user confirms; dialogs by default (tests answer them).
        std::function<QCoro::Task<std::optional<std::pair<QString, QString>>>(QWidget* anchor)>
            askReport;
        std::function<QCoro::Task<bool>(QWidget* anchor)> confirmBlock;
    };

    SetPreviewPage(SetPreviewModel* model, Hooks hooks, QWidget* parent = nullptr);

    SetPreviewModel& model() const { return *m_model; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* updateButton() const { return m_update; }
    IconButton* safetyButton() const { return m_safety; }
    QString countText() const;

    QCoro::Task<> add();
    QCoro::Task<> update();
    QCoro::Task<> report();
    QCoro::Task<> block();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void rebuildCards();
    void showSnack(const QString& text);
    QCoro::Task<> showSafetyMenu();

    SetPreviewModel* m_model;
    Hooks m_hooks;
    IconButton* m_safety = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_loadingRing = nullptr;
    QVBoxLayout* m_cards = nullptr;
    int m_shownCards = -1;
};

} // namespace tavora::search
