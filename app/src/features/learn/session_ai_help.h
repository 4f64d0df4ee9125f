#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/models/flash_entities.h"
#include "src/shared/services/ai_results.h"

namespace tavora {
class AiService;
class FlashRepository;
} // namespace tavora

namespace tavora::learn {

// The AI help of the card on screen: grade, explanation, hints and mnemonic. Every request
// is tagged with the showing of the card it was asked for; a reply that comes back after the
// learner moved on is dropped, so it never lands on (or is saved into) another card.
class SessionAiHelp : public QObject {
    Q_OBJECT
public:
    struct State {
        std::optional<QString> hint;
        bool hintLoading = false;
        int hintLevel = 1;
        bool savedHintsExpanded = false;
        std::optional<MnemonicResult> mnemonic;
        std::optional<QString> mnemonicFailure;
        bool mnemonicLoading = false;
        std::optional<QString> imageUrl;
        bool imageGenerating = false;
        std::optional<GradeResult> grade;
        bool grading = false;
        std::optional<ExplainResult> explanation;
        // Why the last explanation did not come (AI switched off, no model on the server).
        std::optional<QString> explainFailure;
        bool explaining = false;
    };

    // `sendSavedHints` off: hint requests carry no saved hints (the due-card page).
    SessionAiHelp(AiService& ai, FlashRepository& repository, QString setId,
                  bool sendSavedHints = true, QObject* parent = nullptr);

    // A new showing of a card (moving on, going back): the help starts afresh.
    void showCard(const FlashCard& card);
    const FlashCard& card() const { return m_card; }
    const State& state() const { return m_state; }
    void toggleSavedHints();

    QCoro::Task<> requestGrade(QString typedAnswer);
    QCoro::Task<> requestExplain(QString typedAnswer);
    QCoro::Task<> requestHint();
    QCoro::Task<> requestMnemonic();
    // Keeps the hint on the card, after the hints saved before (also in this session).
    QCoro::Task<> saveHint(QString hint);
    // False when there is no image to save or the card changed meanwhile.
    QCoro::Task<bool> saveMnemonicImage();

signals:
    void changed();
    // The session's copy of the card took a saved hint or image.
    void cardUpdated(const tavora::FlashCard& card);

private:
    bool isCurrent(quint64 showing) const { return showing == m_showing; }

    AiService& m_ai;
    FlashRepository& m_repository;
    QString m_setId;
    bool m_sendSavedHints;
    FlashCard m_card;
    State m_state;
    quint64 m_showing = 0;
};

} // namespace tavora::learn
