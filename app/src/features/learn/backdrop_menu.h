#pragma once

class QToolButton;
class QWidget;

namespace tavora {
class HomeState;
} // namespace tavora

namespace tavora::learn {

// The learning pages' background menu: the home's backdrops, the current one ticked, a pick
// selects it.
QToolButton* makeBackdropMenuButton(HomeState& home, QWidget* parent);

} // namespace tavora::learn
