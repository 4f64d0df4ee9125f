#pragma once

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "find_country_round.h"
#include "games/game_stopwatch.h"
#include "shell/game_context.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tavora {
class IconButton;
}

namespace tavora::games {

class WorldMapView;
class CountryShapeView;

// "Find the Country": the body of its game page and the title bar's three menus.
class FindCountryPage : public QWidget {
    Q_OBJECT
public:
    FindCountryPage(GameContext context, std::shared_ptr<const GeoData> map,
                    QWidget* parent = nullptr);
    ~FindCountryPage() override;

    // The title-bar actions (Mode, Question type, Map style), owned by this page's shell.
    QList<QWidget*> actions() const { return m_actions; }

    const FindCountryRound* round() const { return m_round ? &*m_round : nullptr; }
    bool practice() const { return m_practice; }

    // What the menus and controls do, for the page's own buttons and for tests.
    void chooseMode(AnswerMode mode);
    void chooseKind(QuestionKind kind);
    void chooseView(MapView view);
    void answer(const QString& text);
    void revealAnswer();
    void tapMap(const GeoCountry* hit);
    void nextQuestion();
    void startPractice();

    WorldMapView* mapView() const { return m_map; }
    QLineEdit* answerField() const { return m_field; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setup();
    void finish();
    void refresh();
    void refreshClock();
    void openMenu(int which);

    GameContext m_context;
    std::shared_ptr<const GeoData> m_data;
    std::optional<FindCountryRound> m_round;
    GameStopwatch m_watch;
    QTimer* m_timer;
    bool m_practice = false;
    bool m_checkedToday = false;
    QList<QWidget*> m_actions;
    QList<IconButton*> m_menus;

    QLabel* m_progress = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_roundDone = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_question = nullptr;
    WorldMapView* m_map = nullptr;
    CountryShapeView* m_shape = nullptr;
    QWidget* m_options = nullptr;
    QGridLayout* m_optionGrid = nullptr;
    QList<QPushButton*> m_optionButtons;
    QWidget* m_typeRow = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_showAnswer = nullptr;
    QWidget* m_feedback = nullptr;
    QLabel* m_feedbackMark = nullptr;
    QLabel* m_feedbackText = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_unavailable = nullptr;
};

// The world map: whole world, one scale, aspect 2:1 centred in the widget; taps (only when a
// handler is set) report the country under them, or null for the sea.
class WorldMapView : public QWidget {
    Q_OBJECT
public:
    explicit WorldMapView(std::shared_ptr<const GeoData> data, QWidget* parent = nullptr);

    void setMarks(QHash<QString, MapMark> marks);
    void setTapHandler(std::function<void(const GeoCountry*)> handler);
    // The 2:1 area the map is drawn in (empty when the widget has no room).
    QRectF mapArea() const;
    QSize sizeHint() const override { return {640, 320}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width / 2; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<const GeoData> m_data;
    QHash<QString, MapMark> m_marks;
    std::function<void(const GeoCountry*)> m_onTap;
    std::vector<QPainterPath> m_paths; // per country, for the current area
    QSizeF m_pathsFor;
};

// One country's outline fitted to its box, north up.
class CountryShapeView : public QWidget {
    Q_OBJECT
public:
    explicit CountryShapeView(QWidget* parent = nullptr);
    void setCountry(const GeoCountry* country);
    QSize sizeHint() const override { return {400, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const GeoCountry* m_country = nullptr;
};

} // namespace tavora::games
