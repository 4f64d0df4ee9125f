#include "src/features/home/home_feature.h"

#include <QGridLayout>
#include <QWidget>

#include "src/core/engine_context.h"
#include "src/features/home/design_check_in.h"
#include "src/features/home/mirel_owl_scatter.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/routing/placeholder_page.h"
#include "src/shared/services/design_preference_service.h"
#include "src/shell/feature_registry.h"
#include "src/shell/window_states.h"

namespace tavora::home {

namespace {

// The home screen is not built yet: its placeholder, over the design's owls.
QWidget* makeHomePage(WindowTree& window)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("homePage"));
    auto* layers = new QGridLayout(page);
    layers->setContentsMargins(0, 0, 0, 0);
    // Both in one cell: the later one lies on top.
    layers->addWidget(new MirelOwlScatter(window.homeState(), 0, 10, page), 0, 0);
    layers->addWidget(makePlaceholderPage(QStringLiteral("Home"), {}, page), 0, 0);
    // One check-in per window, made with the window's first home page.
    auto* checkIn = window.states().find<DesignCheckIn>();
    if (!checkIn)
        checkIn = &window.states().own(std::make_unique<DesignCheckIn>(
            window.homeState(), window.engine().service<DesignPreferenceService>()));
    checkIn->offerWhenShown(page);
    return page;
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(screens::kHome),
                     [](WindowTree& window, const ScreenRequest&) { return makeHomePage(window); });
}

} // namespace tavora::home
