#pragma once

// The widgets a study-site page is made of: one per block kind of a notes page and one per
// learning interaction, each read-only over the document and drawn with the site's theme.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <vector>

#include "../interactions/deck_study.h"
#include "../interactions/quiz_check.h"
#include "../interactions/toggles.h"
#include "../paint/site_theme.h"
#include "src/shared/models/notes/document_model.h"
#include "src/shared/models/study_site/study_site_widget.h"

class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QCheckBox;

namespace tavora::sites {

struct SitePageRef {
    QString id;
    QString title;
};

struct SiteBlockContext {
    StudySiteThemeSpec theme;
    studysite::StudySiteConfig config;
    bool narrow = false;
    QMap<QString, QByteArray> assets;
    std::vector<SitePageRef> pages;
    std::function<void(const QString& pageId)> onSelectPage;
    // Shown the target first; answers whether the visitor agreed.
    std::function<bool(const QString& shownTarget)> confirmOpen;
    std::function<void(const QUrl& url)> openUrl;
    // The visitor's own sets, for deck interactions.
    OwnSetLookup ownSet;
    std::function<void(const QString& setId)> onOpenDeck;
    // The window's network access, outliving the page; none: web pictures stay empty tiles.
    QNetworkAccessManager* network = nullptr;
};

// Caps on texts from another user.
inline constexpr int kMaxSiteTextLength = 20000;

// The widget of one block, owned by `parent`; null where the block shows nothing.
QWidget* makeSiteBlock(const notes::BlockNode& block, const SiteBlockContext& context,
                       QWidget* parent = nullptr);

// The widget of one learning interaction; null for a kind without a widget here.
QWidget* makeSiteInteraction(const studysite::StudySiteWidget& widget,
                             const SiteBlockContext& context, QWidget* parent = nullptr);

// A mind map as indented rows: depth first from the root, each node once at its first place.
struct SiteMindmapRow {
    QString text;
    int depth = 0;
    bool operator==(const SiteMindmapRow&) const = default;
};
inline constexpr int kMaxSiteMindmapRows = 2000;
inline constexpr int kMaxSiteMindmapDepth = 30; // deeper rows keep this indent
std::vector<SiteMindmapRow> siteMindmapRows(const mindmap::MindMapData& map);

// The set a flashcards block shows: the visitor's linked set when they have it, else the
// block's own cards (question and answer only).
ResolvedDeck siteFlashcardDeck(const notes::FlashcardContent& block, const OwnSetLookup& ownSet);

// "12.0", "2.5": the shortest text that reads back, whole numbers with one decimal place.
QString siteChartValueText(double value);

class SiteQuizBlock : public QWidget {
    Q_OBJECT
public:
    SiteQuizBlock(const studysite::StudySiteWidget& widget, const SiteBlockContext& context,
                  QWidget* parent = nullptr);
    const QuizCheck& check() const { return m_check; }
    void choose(int index);

private:
    void refresh();

    QuizCheck m_check;
    QList<QPushButton*> m_buttons;
    QLabel* m_feedback = nullptr;
    StudySiteThemeSpec m_theme;
};

class SiteDeckBlock : public QWidget {
    Q_OBJECT
public:
    SiteDeckBlock(const studysite::StudySiteWidget& widget, const SiteBlockContext& context,
                  QWidget* parent = nullptr);
    // None: the linked set is unavailable.
    SiteDeckBlock(const QString& title, const std::optional<ResolvedDeck>& deck,
                  const SiteBlockContext& context, QWidget* parent = nullptr);
    const DeckStudy& study() const { return m_study; }
    void choose(int index);
    void reveal();
    void next();
    void previous();

private:
    void refresh();

    DeckStudy m_study;
    QLabel* m_position = nullptr;
    QLabel* m_question = nullptr;
    QLabel* m_answer = nullptr;
    QPushButton* m_reveal = nullptr;
    QList<QPushButton*> m_choices;
    QWidget* m_choiceBox = nullptr;
};

class SiteRevealBlock : public QWidget {
    Q_OBJECT
public:
    SiteRevealBlock(const studysite::StudySiteWidget& widget, const SiteBlockContext& context,
                    QWidget* parent = nullptr);
    bool isOpen() const { return m_toggle.isOpen(); }
    void toggle();

private:
    RevealToggle m_toggle;
    QPushButton* m_header = nullptr;
    QLabel* m_body = nullptr;
    QString m_title;
};

class SiteChecklistBlock : public QWidget {
    Q_OBJECT
public:
    SiteChecklistBlock(const studysite::StudySiteWidget& widget, const SiteBlockContext& context,
                       QWidget* parent = nullptr);
    const StudyChecklist& checklist() const { return m_checklist; }

private:
    StudyChecklist m_checklist;
};

} // namespace tavora::sites
