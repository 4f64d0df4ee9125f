#pragma once

#include <QPointer>
#include <QWidget>

#include "agent_confirmation.h"

namespace tavora::assistant {

inline constexpr char kWhichOneTitle[] = "Which one did you mean?";
inline constexpr char kMirelWantsToTitle[] = "Mirel wants to:";

// The confirmation pass's questions as the house's dialog cards over `host`, and its messages
// as the window's snack bars. Once `host` is gone nothing is shown and every question is
// answered as declined.
class AgentPrompterDialogs final : public AgentPrompter {
public:
    explicit AgentPrompterDialogs(QWidget* host) : m_host(host) {}

    bool isMounted() const override { return !m_host.isNull(); }
    QCoro::Task<std::optional<int>> pickCandidate(QStringList labels) override;
    QCoro::Task<AgentMutateChoice> askMutate(QString label, bool offerAlwaysAllow) override;
    QCoro::Task<bool> askDestructive(QString label) override;
    void showSnack(QString text) override;

private:
    QPointer<QWidget> m_host;
};

} // namespace tavora::assistant
