#pragma once

// The strip of commands and mode switches between the editor's title bar and its canvas. It
// keeps no state: the page tells it the six mode flags and which buttons may act, and it
// reports presses as signals; a switch shows the page's flag, never its own.

#include <QAbstractButton>
#include <QHash>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace tavora::mindmaps {

inline const QString kToolAddNode = QStringLiteral("Add Node");
inline const QString kToolAddText = QStringLiteral("Add Text");
inline const QString kToolDelete = QStringLiteral("Delete");
inline const QString kToolConnect = QStringLiteral("Connect");
inline const QString kToolExport = QStringLiteral("Export");
inline const QString kToolSelect = QStringLiteral("Select");
inline const QString kToolAmend = QStringLiteral("Amend");
inline const QString kToolLink = QStringLiteral("Link");
inline const QString kToolLines = QStringLiteral("Lines");
inline const QString kToolFocus = QStringLiteral("Focus");
inline const QString kToolTest = QStringLiteral("Test");
inline const QString kToolVerify = QStringLiteral("Verify");
inline const QString kToolOrganise = QStringLiteral("Organise");
inline const QString kToolProperties = QStringLiteral("Properties");

class MindMapToolbar : public QWidget {
    Q_OBJECT
public:
    struct Flags {
        bool isSelectMode = false;
        bool isAmendMode = false;
        bool isLinkMode = false;
        bool cleanMode = false;
        bool isFocusMode = false;
        bool isTestMode = false;
        bool operator==(const Flags&) const = default;
    };

    explicit MindMapToolbar(QWidget* parent = nullptr);

    // The entry labelled so; null for an unknown label.
    QAbstractButton* button(const QString& label) const;
    // The labels of the shown entries, left to right, with "|" for a divider.
    QStringList entries() const;
    const Flags& flags() const { return m_flags; }

public slots:
    void setFlags(const MindMapToolbar::Flags& flags);
    // Plain buttons only: one without an action is drawn greyed and does nothing.
    void setAvailable(const QString& label, bool available);

signals:
    void addNodeRequested();
    void addTextRequested();
    void deleteRequested();
    // "Connect" and "Link" both.
    void linkModeToggleRequested();
    void exportRequested();
    void selectModeToggleRequested();
    void amendModeToggleRequested();
    void cleanModeToggleRequested();
    void focusModeToggleRequested();
    void testModeToggleRequested();
    void verifyRequested();
    void organiseRequested();
    void propertiesToggleRequested();

private:
    QToolButton* addButton(const QString& label, const QString& icon,
                           void (MindMapToolbar::*signal)());
    QToolButton* addSwitch(const QString& label, const QString& offIcon, const QString& onIcon,
                           void (MindMapToolbar::*signal)());
    void addDivider();
    void showSwitches();

    QHBoxLayout* m_row = nullptr;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, std::pair<QString, QString>> m_switchIcons;
    QList<QWidget*> m_order;
    Flags m_flags;
};

} // namespace tavora::mindmaps
