#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "focus_look.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace tavora {
class FloatingBlobs;
class WindowLook;
} // namespace tavora

namespace tavora::focus {

class AmbientAudioController;
class FocusSessionProvider;
class FocusStage;

// The full-window page of the focus session. It keeps no session state of its own: it shows
// the window's session and the ambient sound and sends every action to them. Closing it
// leaves the session (and the sound) running.
class FocusSessionPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        FocusSessionProvider& provider;
        AmbientAudioController& ambient;
        WindowLook& look;
        // Opens the learning space of one of the user's own sets; answers the page it
        // pushed, or null when the set is gone.
        std::function<QWidget*(const QString& setId)> openSet;
        std::function<void()> onBack;
    };

    explicit FocusSessionPage(Services services, QWidget* parent = nullptr);
    ~FocusSessionPage() override;

    FocusStage* stage() const { return m_stage; }
    QWidget* duePanel() const { return m_duePanel; }
    QAbstractButton* endButton() const { return m_end; }
    QAbstractButton* ambientButton() const { return m_ambientButton; }
    QAbstractButton* settingsButton() const { return m_settings; }
    QAbstractButton* backButton() const { return m_back; }
    QList<QAbstractButton*> dueChips() const { return m_chips; }

    // The end confirmation; "End" ends the session and closes the page.
    void confirmEnd();
    void openSettings();
    void openSoundPicker();
    void openSet(const QString& setId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshLook();
    void rebuildChips();
    void close();

    FocusSessionProvider& m_provider;
    AmbientAudioController& m_ambient;
    WindowLook& m_look;
    std::function<QWidget*(const QString&)> m_openSet;
    std::function<void()> m_onBack;
    PageLook m_pageLook = PageLook::standard;

    FloatingBlobs* m_blobs = nullptr;
    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_settings = nullptr;
    QAbstractButton* m_ambientButton = nullptr;
    QAbstractButton* m_end = nullptr;
    FocusStage* m_stage = nullptr;
    QWidget* m_duePanel = nullptr;
    QLabel* m_dueBadge = nullptr;
    QHBoxLayout* m_chipRow = nullptr;
    QList<QAbstractButton*> m_chips;
    QString m_chipKey;
    bool m_marked = false;
    bool m_covered = false;
};

} // namespace tavora::focus
