#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tavora::games {

// What the rules sheet of a game shows.
struct GameRules {
    QString title;
    QStringList lines; // three for every game
    QString tip;
};

// The rules of a game id, none for an id without rules. The same English texts in every
// locale.
std::optional<GameRules> localizedRules(const QString& id);

// The ids of the rules table, in catalogue order.
QStringList gameRulesIds();

} // namespace tavora::games
