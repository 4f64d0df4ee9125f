/*
 * Provides two small pieces for the learning pages: a button whose menu picks the backdrop, and
 * the note for a deck without cards. The menu is filled anew from WindowLook at each opening, so
 * its entries and tick match the current state.
 */
#include "backdrop_menu.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "learn_look.h"
#include "src/providers/home_state.h"
#include "src/providers/window_look.h"

namespace tavora::learn {

QToolButton* makeBackdropMenuButton(WindowLook& look, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("backdropMenu"));
    button->setText(QStringLiteral("🖼"));
    button->setToolTip(QStringLiteral("Change background"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    // The QPointer turns null when WindowLook is destroyed, so an opened menu then stays empty and
    // a pick does nothing.
    const QPointer<WindowLook> state(&look);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [state, menu] {
        menu->clear();
        if (!state)
            return;
        for (const HomeBackdropOption& option : state->backdropOptions()) {
            QAction* action = menu->addAction(option.title);
            action->setCheckable(true);
            action->setChecked(option.id == state->backdrop().id);
            // The id is copied because `option` exists only during the loop.
            QObject::connect(action, &QAction::triggered, menu, [state, id = option.id] {
                if (state)
                    state->selectBackdrop(id);
            });
        }
    });
    button->setMenu(menu);
    return button;
}

// The page must not have a layout yet, since a widget takes only one. The top margin keeps the
// centred note clear of the bar.
void showEmptyDeckHint(QWidget* page, const AppLocalizations& texts, const QString& objectName,
                       int topBarHeight)
{
    auto* empty = new QLabel(QStringLiteral("🗂\n") + texts.addCardsFirst(), page);
    empty->setObjectName(objectName);
    empty->setAlignment(Qt::AlignCenter);
    styleLearn(empty, LearnStyle::emptyNote);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, topBarHeight, 0, 0);
    layout->addWidget(empty);
}

} // namespace tavora::learn
