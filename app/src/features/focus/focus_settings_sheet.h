#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>

#include "focus_anim.h"
#include "focus_painters.h"

class QAbstractButton;
class QLabel;
class QPushButton;

namespace tavora {
class ChipGroup;
class Sheet;
} // namespace tavora

namespace tavora::focus {

class FocusSessionProvider;

inline const QList<int> kFocusMinutes{15, 20, 25, 30, 45, 60};
inline const QList<int> kShortBreakMinutes{5, 10, 15};
inline const QList<int> kLongBreakMinutes{15, 20, 30};

// The sheet's choices, taken from the session when it opens and handed back only by Apply.
struct FocusSettingsDraft {
    int workMinutes = 25;
    int shortMinutes = 5;
    int longMinutes = 15;
    FocusAnim anim = FocusAnim::ring;
    BreakStyle breakStyle = BreakStyle::rings;

    // Whole minutes, seconds dropped.
    static FocusSettingsDraft of(const FocusSessionProvider& provider);
    bool lengthsDifferFrom(const FocusSessionProvider& provider) const;
    // The lengths go to the session only when one of them changed (so an unchanged Apply
    // never restarts the countdown); the animation and break scene are stored.
    void applyTo(FocusSessionProvider& provider) const;

    bool operator==(const FocusSettingsDraft&) const = default;
};

// A preview square: the animation grown in five seconds, or a break scene.
class ScenePreview : public QWidget {
public:
    explicit ScenePreview(QWidget* parent = nullptr);
    void showAnimation(FocusAnim anim);
    void showBreak(BreakStyle style);
    void stop();
    bool isPlaying() const { return m_ticks.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_break = false;
    FocusAnim m_anim = FocusAnim::grok;
    BreakStyle m_style = BreakStyle::rings;
    QElapsedTimer m_clock;
    QTimer m_ticks;
    SceneGround m_ground;
};

// The sheet's content: animation tiles, break scenes with their previews, the three lengths
// and Apply.
class FocusSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit FocusSettingsPanel(FocusSessionProvider& provider, QWidget* parent = nullptr);
    ~FocusSettingsPanel() override;

    const FocusSettingsDraft& draft() const { return m_draft; }
    QList<QAbstractButton*> animTiles() const { return m_animTiles; }
    QList<QAbstractButton*> breakTiles() const { return m_breakTiles; }
    ChipGroup* focusChips() const { return m_focusChips; }
    ChipGroup* shortChips() const { return m_shortChips; }
    ChipGroup* longChips() const { return m_longChips; }
    QPushButton* applyButton() const { return m_apply; }
    QAbstractButton* animPreviewLink() const { return m_animPreviewLink; }
    QAbstractButton* breakPreviewLink() const { return m_breakPreviewLink; }
    ScenePreview* animPreview() const { return m_animPreview; }
    ScenePreview* breakPreview() const { return m_breakPreview; }
    QWidget* breakSection() const { return m_breakSection; }

    void startAnimPreview();
    void startBreakPreview();

signals:
    void applied();
    // The previews or the break row came or went.
    void contentChanged();

private:
    void sync();
    ChipGroup* addChips(class QVBoxLayout* column, const QString& label, const QList<int>& values,
                        int* chosen);

    FocusSessionProvider& m_provider;
    FocusSettingsDraft m_draft;
    QList<QAbstractButton*> m_animTiles;
    QList<QAbstractButton*> m_breakTiles;
    ChipGroup* m_focusChips = nullptr;
    ChipGroup* m_shortChips = nullptr;
    ChipGroup* m_longChips = nullptr;
    QPushButton* m_apply = nullptr;
    QAbstractButton* m_animPreviewLink = nullptr;
    QAbstractButton* m_breakPreviewLink = nullptr;
    ScenePreview* m_animPreview = nullptr;
    ScenePreview* m_breakPreview = nullptr;
    QWidget* m_breakSection = nullptr;
    QTimer m_animPreviewTimer;
    QTimer m_breakPreviewTimer;
};

// Opens the sheet over `anchor`'s window; Apply closes it.
Sheet* openFocusSettingsSheet(QWidget* anchor, FocusSessionProvider& provider);

} // namespace tavora::focus
