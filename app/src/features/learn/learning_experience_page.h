#pragma once

#include <QColor>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "learning_mode_rules.h"
#include "src/shared/l10n_ext.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace tavora {
class AdaptiveNavToggleButton;
class WindowLook;
} // namespace tavora

namespace tavora::learn {

// The learning space of one set: pick spaced repetition, a self-graded test or a live quiz,
// set its options and start it on top of this page, which stays underneath. Stores nothing.
class LearningExperiencePage : public QWidget {
    Q_OBJECT
public:
    using OpenScreen =
        std::function<void(const QString& screen, const QString& title, QVariantMap args)>;
    struct Options {
        QString setId;
        QString setName;
        QColor setColour;
        QList<FlashCard> cards;
        LearningMode initialMode = LearningMode::solo;
        bool dark = false;
        std::function<void()> onBack;
        std::shared_ptr<const AppLocalizations> texts = l10n(nullptr); // the window's
    };

    LearningExperiencePage(WindowLook& look, OpenScreen open, Options options,
                           QWidget* parent = nullptr);

    const LearningModeRules& rules() const { return m_rules; }
    void chooseMode(LearningMode mode);
    void setReversed(bool on);
    void moveSlider(int value);
    // The start buttons.
    void startSolo();
    void startTest();
    void openLobby();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTopBar(QWidget* parent);
    QWidget* buildPanel(const QString& heading, const QString& text, QWidget* action);
    QWidget* buildSoloPanel();
    QWidget* buildTestPanel();
    QWidget* buildMultiplayerPanel();
    void restyle();
    void updateSeconds();
    void back();

    WindowLook& m_look;
    OpenScreen m_open;
    Options m_options;
    LearningModeRules m_rules;
    // The navigation overlay around the bar and the body; without cards, their plain frame.
    QWidget* m_outer = nullptr;
    QWidget* m_topBar = nullptr;
    QWidget* m_navBox = nullptr;
    AdaptiveNavToggleButton* m_navToggle = nullptr;
    QWidget* m_column = nullptr;
    QButtonGroup* m_segments = nullptr;
    QCheckBox* m_reversed = nullptr;
    QStackedWidget* m_panels = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_settingsBox = nullptr;
};

} // namespace tavora::learn
