#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/features/auth/user_intent.h"

namespace tavora::games {

// One game of the hub. Its page is the screen "mindGame_" + id; a game whose page nobody has
// registered opens the titled placeholder.
struct GameMeta {
    QString id;
    QString title;
    QString subtitle;
    QString icon; // a name of the icon font
    QColor accent;
    QString image; // a resource path; empty: the icon stands in
    QList<auth::UserIntent> intents;
    bool available = true;

    bool leadsWith(auth::UserIntent intent) const { return intents.contains(intent); }
};

class GameCatalog {
public:
    // The ten games, in catalogue order.
    static const QList<GameMeta>& all();
    // Without an intent, catalogue order; with one, the games that lead with it first, each
    // group in catalogue order.
    static QList<GameMeta> orderedFor(std::optional<auth::UserIntent> intent);
    static QStringList availableIds();
    static const GameMeta* find(const QString& id);
};

} // namespace tavora::games
