#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavora {

// One entry of the palette's command tree. A command either runs `action` or, when
// `children` is present (even empty), opens a sub-level listing them.
struct PaletteCommand {
    QString title;
    QString shortcutHint; // a label only; the key itself is handled elsewhere
    std::function<void()> action;
    QString icon; // icon font glyph name
    bool primary = true;
    QStringList keywords;
    std::optional<QList<PaletteCommand>> children;
    // False for a group whose commands come again at the top level: a search finds them
    // there, so walking into the group too would list each of them twice.
    bool searchChildren = true;
    // Where the global palette lists it: in the group of this id (none: the top level), by
    // priority, smaller first; equal priorities keep the order in which they were added.
    QString group;
    int priority = kLastPalettePriority;

    static constexpr int kLastPalettePriority = 100000;

    bool hasChildren() const { return children.has_value(); }
};

// A sub-level of the global palette that several features add commands to, registered once
// by its owner. Its entry sits at the top level by `priority`.
struct PaletteGroup {
    QString id;
    QString title;
    QString icon;
    QStringList keywords;
    int priority = PaletteCommand::kLastPalettePriority;
    // Its commands come again at the top level, not primary, at this priority, so that a
    // flat search finds them there (and only there), even when the group's own words match.
    std::optional<int> flatPriority;
};

// The top level of the global palette: `leading` first as given, then the groups (each with
// its commands) and the commands of no or an unknown group, by priority.
QList<PaletteCommand> arrangePaletteCommands(const QList<PaletteGroup>& groups,
                                             QList<PaletteCommand> commands,
                                             QList<PaletteCommand> leading = {});

// Turns a typed phrase ("new set Biology") into a ready-made palette entry.
struct FreeTextTemplate {
    QStringList prefixes; // lower case, normally ending in a blank
    QString icon;
    std::function<QString(const QString& rest)> labelBuilder;
    std::function<void(const QString& rest)> action;
};

// The one registration slot of the screen on top whose commands lead the global palette
// and whose title names the screen for the assistant. One per engine:
// the engine's PaletteContextService.
class PaletteContextService {
public:
    // The last registration wins.
    void registerScreen(const QObject* owner, std::function<QString()> titleGetter,
                        std::function<QList<PaletteCommand>()> commandsBuilder);
    // Only the registered owner itself can clear the slot, so a screen that was already
    // replaced cannot clear its successor's registration.
    void unregisterScreen(const QObject* owner);

    // Built afresh on every call; empty when nothing is registered or the builder throws.
    QList<PaletteCommand> current() const;
    std::optional<QString> title() const;

private:
    // Identity only; a QPointer would forget an owner that is destroyed without
    // unregistering, which is what a screen's destructor does anyway.
    const QObject* m_owner = nullptr;
    std::function<QString()> m_titleGetter;
    std::function<QList<PaletteCommand>()> m_commandsBuilder;
};

} // namespace tavora
