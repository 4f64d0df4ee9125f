#pragma once

class QString;
class QToolButton;
class QWidget;

namespace tavora {
class AppLocalizations;
class WindowLook;
} // namespace tavora

namespace tavora::learn {

// The learning pages' background menu: the home's backdrops, the current one ticked, a pick
// selects it.
QToolButton* makeBackdropMenuButton(WindowLook& look, QWidget* parent);

// Fills a learning page that has no cards with the hint to add some, below its top bar.
void showEmptyDeckHint(QWidget* page, const AppLocalizations& texts, const QString& objectName,
                       int topBarHeight);

} // namespace tavora::learn
