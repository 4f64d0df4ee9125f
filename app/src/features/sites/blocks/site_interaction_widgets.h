#pragma once

// The learning interactions of a study site as widgets: a flashcard deck, a tap-to-reveal card,
// an accordion, a knowledge check, a checklist and a button. Their state lives in the widget-free
// classes of interactions/ and only while the widget is on screen.

#include <QHash>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <optional>

#include "../interactions/deck_study.h"
#include "../interactions/quiz_check.h"
#include "../interactions/toggles.h"
#include "site_card.h"
#include "src/shared/models/study_site/study_site_widget.h"

class QCheckBox;
class QLabel;

namespace tavora::sites {

inline constexpr char16_t kSiteRevealAnswer[] = u"Reveal answer";
inline constexpr char16_t kSiteNextCard[] = u"Next card";
inline constexpr char16_t kSiteOpenDeck[] = u"Open in Tavora";

// The widget of one learning interaction; a button without a page or address shows its
// empty-state card.
QWidget* makeSiteInteraction(const studysite::StudySiteWidget& widget,
                             const SiteBlockContext& context, QWidget* parent = nullptr);

// A full-width row the visitor taps: a mark and the text, wrapped, as plain text. The button
// itself carries no text, so an author's "&" never becomes a keyboard shortcut.
class SiteChoiceButton : public QPushButton {
    Q_OBJECT
public:
    SiteChoiceButton(const QString& label, std::uint32_t textColor, QWidget* parent = nullptr);

    QString label() const;
    // A null icon hides the mark.
    void setMark(const QIcon& icon);
    void setTextColor(std::uint32_t color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    QWidget* m_mark = nullptr;
    QLabel* m_text = nullptr;
};

class SiteQuizBlock : public SiteCard {
    Q_OBJECT
public:
    SiteQuizBlock(const studysite::StudySiteWidget& widget, const SiteBlockContext& context,
                  QWidget* parent = nullptr);
    const QuizCheck& check() const { return m_check; }
    void choose(int index);

private:
    void refresh();

    QuizCheck m_check;
    QList<SiteChoiceButton*> m_buttons;
    QLabel* m_feedback = nullptr;
    StudySiteThemeSpec m_theme;
    int m_rowRadius = 12;
};

// A deck over a set resolved again whenever the visitor's library changes: the position stays
// or is clamped, and an unavailable set may come back.
class SiteDeckBlock : public QWidget {
    Q_OBJECT
public:
    using Resolver = std::function<std::optional<ResolvedDeck>()>;

    SiteDeckBlock(const studysite::StudySiteWidget& widget, const SiteBlockContext& context,
                  QWidget* parent = nullptr);
    SiteDeckBlock(const QString& title, Resolver resolve, const SiteBlockContext& context,
                  QWidget* parent = nullptr);

    const DeckStudy& study() const { return m_study; }
    bool isUnavailable() const { return !m_available; }
    bool offersOpen() const;
    void choose(int index);
    void reveal();
    void next();
    void previous();
    // Resolves the set again.
    void reload();

private:
    void buildCard();
    void refresh();
    void rebuildChoices();

    QString m_title;
    Resolver m_resolve;
    SiteBlockContext m_context;
    DeckStudy m_study;
    bool m_available = false;
    bool m_canOpen = false;
    QWidget* m_unavailable = nullptr;
    QWidget* m_empty = nullptr;
    SiteCard* m_card = nullptr;
    QLabel* m_emoji = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_question = nullptr;
    QLabel* m_answer = nullptr;
    QPushButton* m_reveal = nullptr;
    QPushButton* m_open = nullptr;
    QWidget* m_choiceBox = nullptr;
    QList<SiteChoiceButton*> m_choices;
    // What the choice buttons were made for: rebuilt only when the card changes.
    std::optional<int> m_choicesIndex;
    QStringList m_choicesShown;
};

// The tap-to-reveal card (a tap anywhere on it) and the accordion (a tap on its row).
class SiteRevealBlock : public SiteCard {
    Q_OBJECT
public:
    SiteRevealBlock(const studysite::StudySiteWidget& widget, const SiteBlockContext& context,
                    QWidget* parent = nullptr);
    bool isOpen() const { return m_toggle.isOpen(); }
    bool isAccordion() const { return m_accordion; }
    void toggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    RevealToggle m_toggle;
    bool m_accordion = false;
    StudySiteThemeSpec m_theme;
    QWidget* m_header = nullptr;
    QLabel* m_icon = nullptr;
    QPushButton* m_chevron = nullptr;
    QLabel* m_body = nullptr;
};

class SiteChecklistBlock : public SiteCard {
    Q_OBJECT
public:
    SiteChecklistBlock(const studysite::StudySiteWidget& widget, const SiteBlockContext& context,
                       QWidget* parent = nullptr);
    const StudyChecklist& checklist() const { return m_checklist; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StudyChecklist m_checklist;
    QHash<QObject*, QCheckBox*> m_items; // an item's text -> its box
};

// Sets the glyph of an icon label made by siteIconLabel.
void setSiteIcon(QLabel* label, const QString& iconName, std::uint32_t color);

} // namespace tavora::sites
