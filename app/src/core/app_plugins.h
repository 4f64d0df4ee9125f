#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavora {

// The App-side halves of an engine's platform plug-ins, as the App's registration step
// installed them before the entry point ran; the native halves are the runner's
// (PluginRegistry). A half whose registration failed is missing here.
class AppPlugins {
public:
    struct Half {
        QString name;
        QString kind;     // see plugin_kind
        QString provider; // the native half's provider; empty when none is needed or there is none
    };

    // Refuses a second half of the same kind (false).
    bool add(Half half);
    bool isInstalled(const QString& kind) const;
    QStringList names() const;
    const QList<Half>& halves() const { return m_halves; }

private:
    QList<Half> m_halves;
};

} // namespace tavora
