#pragma once

// The mind-map editor's interactive tour: 18 steps over the live editor, some left with Next,
// the others completed by what the user does on the canvas. One service per window; nothing
// about a tour is stored, and every start begins at the first step.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace tavora::mindmaps {

enum class TutorialAction {
    nodeSelected,
    nodeCreated,
    editStarted,
    editEnded,
    foldToggled,
    paletteOpened,
    textNodeCreated,
    focusEntered,
    testEntered,
    nodeCopied,
    nodePasted,
};

// The action a canvas report names; none for a name the tour does not know.
std::optional<TutorialAction> tutorialActionNamed(const QString& name);

enum class SpotlightStyle { none, circle, key };

struct InteractiveTutorialStep {
    QString title;
    QString body; // "{MOD}" already replaced
    std::optional<TutorialAction> awaitedAction;
    SpotlightStyle spotlightStyle = SpotlightStyle::none;
    bool bubbleBelow = false;
    std::optional<QList<QStringList>> keyCombos;
    bool marksFoldTarget = false;
    bool spotlightLeftEdge = false;
    bool spotlightRoot = false;
};

inline constexpr int kTutorialStepCount = 18;
inline constexpr double kDefaultSpotlightRadius = 80;

// Language code -> 18 [title, body] pairs in step order.
using TutorialTexts = QHash<QString, QList<QStringList>>;
const TutorialTexts& tutorialTexts();

// The 18 steps of a language; a missing language or pair falls back to English.
QList<InteractiveTutorialStep> buildSteps(const QString& lang = QStringLiteral("en"));
// The same over other texts (a table with gaps, in tests).
QList<InteractiveTutorialStep> buildSteps(const TutorialTexts& texts, const QString& lang);

class TutorialService : public QObject {
    Q_OBJECT
public:
    explicit TutorialService(QObject* parent = nullptr);

    void start(const QString& languageCode);
    void end();
    void reportAction(TutorialAction action, std::optional<QPointF> screenPosition = {});
    void reportPosition(QPointF position, double radius = kDefaultSpotlightRadius);
    // Next: the following step, or the end after the last.
    void advance();

    const QList<InteractiveTutorialStep>& steps() const { return m_steps; }
    const QString& languageCode() const { return m_languageCode; }
    bool isRunning() const { return m_running; }
    int stepIndex() const { return m_stepIndex; }
    const InteractiveTutorialStep* currentStep() const;
    // (0, 0): no known position.
    QPointF spotlightPosition() const { return m_spotlightPosition; }
    double spotlightRadius() const { return m_spotlightRadius; }
    const QString& foldTargetNodeId() const { return m_foldTarget; }
    void setFoldTargetNodeId(const QString& id);
    bool isRtl() const;

    // Registered by the editor page that opened last; never cleared.
    QWidget* paletteButton() const { return m_paletteButton; }
    void setPaletteButton(QWidget* button) { m_paletteButton = button; }
    using NodeLocator = std::function<std::optional<QPointF>(const QString& id)>;
    const NodeLocator& nodeLocator() const { return m_nodeLocator; }
    void setNodeLocator(NodeLocator locator) { m_nodeLocator = std::move(locator); }

signals:
    void changed();

private:
    QList<InteractiveTutorialStep> m_steps;
    QString m_languageCode = QStringLiteral("en");
    bool m_running = false;
    int m_stepIndex = 0;
    QPointF m_spotlightPosition;
    double m_spotlightRadius = kDefaultSpotlightRadius;
    QString m_foldTarget;
    QPointer<QWidget> m_paletteButton;
    NodeLocator m_nodeLocator;
};

} // namespace tavora::mindmaps
