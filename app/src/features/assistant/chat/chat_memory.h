#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "src/shared/services/ai_results.h"

namespace tavora::assistant {

// The window's conversations, by scope storage key, oldest message first. They last as
// long as the window's engine (an EngineContext service), so a sheet opened again for the
// same scope shows the same conversation; nothing is written to disk.
class ChatMemory {
public:
    // Notes of the app itself (a cut history) are kept with this role and never sent.
    static constexpr auto kNoticeRole = "notice";
    // The app's own answer when no reply came (a refusal, a lost connection): shown like the
    // assistant's, but never sent as if the assistant had said it.
    static constexpr auto kWarningRole = "warning";

    QList<ChatMessage>& history(const QString& storageKey) { return m_histories[storageKey]; }
    QList<ChatMessage> historyCopy(const QString& storageKey) const
    {
        return m_histories.value(storageKey);
    }

private:
    QHash<QString, QList<ChatMessage>> m_histories;
};

} // namespace tavora::assistant
