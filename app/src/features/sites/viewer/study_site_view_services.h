#pragma once

#include <QPointer>

#include "study_site_view.h"

class QWidget;

namespace tavora {
class EngineContext;
}

namespace tavora::sites {

// The window's library (the visitor's own sets and their changes), network access and link
// launcher for a site shown inside `owner`; a button's address is asked about over `owner`.
void addStudySiteViewServices(StudySiteViewInputs& inputs, EngineContext& engine, QWidget* owner);

} // namespace tavora::sites
