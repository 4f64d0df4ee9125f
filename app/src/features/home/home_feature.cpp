#include "src/features/home/home_feature.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/features/home/design_check_in.h"
#include "src/features/home/mirel_owl_scatter.h"
#include "src/features/onboarding/onboarding_feature.h"
#include "src/features/onboarding/tour_once.h"
#include "src/features/onboarding/zendro_tutorial_layer.h"
#include "src/features/onboarding/zendro_tutorial_service.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/routing/placeholder_page.h"
#include "src/shared/services/design_preference_service.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shell/feature_registry.h"
#include "src/shell/window_states.h"

namespace tavora::home {

namespace {

using onboarding::ZendroTutorialService;
namespace targets = onboarding::targets;

// The top bar's buttons that exist so far: the menu and the palette (both open the palette
// until the navigation menu is built) and the tour's help button.
QWidget* makeTopBar(WindowTree& window, ZendroTutorialService* tour, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 0);
    const QPointer<WindowTree> tree(&window);
    const auto openPalette = [tree] {
        if (tree && tree->app())
            tree->app()->openPalette();
    };
    auto* menu = new IconButton(QStringLiteral("menu"), QStringLiteral("Menu"), bar);
    menu->setObjectName(QStringLiteral("homeNavMenu"));
    QObject::connect(menu, &QAbstractButton::clicked, bar, openPalette);
    auto* palette =
        new IconButton(QStringLiteral("flash_on"), QStringLiteral("Command palette"), bar);
    palette->setObjectName(QStringLiteral("homeCommandPalette"));
    QObject::connect(palette, &QAbstractButton::clicked, bar, openPalette);
    row->addWidget(menu);
    row->addStretch();
    row->addWidget(palette);
    if (tour) {
        tour->setTarget(QString::fromLatin1(targets::kNavMenu), menu);
        tour->setTarget(QString::fromLatin1(targets::kCommandPalette), palette);
        auto* help = new IconButton(QStringLiteral("help"), QStringLiteral("App tour"), bar);
        help->setObjectName(QStringLiteral("homeTourButton"));
        QObject::connect(help, &QAbstractButton::clicked, tour, &ZendroTutorialService::start);
        row->addWidget(help);
    }
    return bar;
}

// Today's section is not built yet: its placeholder, with the "New" tile the tour points at.
QWidget* makeTodaySection(ZendroTutorialService* tour, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("homeTodaySection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(24, 8, 24, 24);
    column->addWidget(makePlaceholderPage(QStringLiteral("Home"), {}, section), 1);
    auto* create = new QPushButton(QStringLiteral("+  New"), section);
    create->setObjectName(QStringLiteral("homeCreateTile"));
    create->setMinimumSize(140, 72);
    column->addWidget(create, 0, Qt::AlignHCenter);
    if (tour) {
        tour->setTarget(QString::fromLatin1(targets::kTodaySection), section);
        tour->setTarget(QString::fromLatin1(targets::kCreateTile), create);
    }
    return section;
}

// The home screen is not built yet: its placeholder, over the design's owls.
QWidget* makeHomePage(WindowTree& window)
{
    ZendroTutorialService* tour = onboarding::tutorialOf(window);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("homePage"));
    auto* layers = new QGridLayout(page);
    layers->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(page);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeTopBar(window, tour, content));
    column->addWidget(makeTodaySection(tour, content), 1);
    // Both in one cell: the later one lies on top.
    layers->addWidget(new MirelOwlScatter(window.homeState(), 0, 10, page), 0, 0);
    layers->addWidget(content, 0, 0);
    // One check-in per window, made with the window's first home page.
    auto* checkIn = window.states().find<DesignCheckIn>();
    if (!checkIn)
        checkIn = &window.states().own(std::make_unique<DesignCheckIn>(
            window.homeState(), window.engine().service<DesignPreferenceService>()));
    checkIn->offerWhenShown(page);
    if (!tour)
        return page;
    // A new user meets the tour once, over the laid-out page and after the design check-in.
    if (onboarding::TourOnce* once = onboarding::tourOnceOf(window)) {
        auto* wait = new QTimer(page);
        wait->setInterval(600);
        QObject::connect(wait, &QTimer::timeout, page, [wait, once, checkIn, page] {
            if (checkIn->isOpen() || !page->isVisible())
                return;
            wait->stop();
            once->offer();
        });
        wait->start();
    }
    return new onboarding::ZendroTutorialLayer(*tour, page, false);
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(screens::kHome),
                     [](WindowTree& window, const ScreenRequest&) { return makeHomePage(window); });
}

} // namespace tavora::home
