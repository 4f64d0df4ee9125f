#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QLabel;

namespace tavora {
class AiDataConsentService;
enum class AiDataConsentChoice;
} // namespace tavora

namespace tavora::account {

// "Help & Legal": support and the legal documents in the browser, and the AI data-sharing
// choice.
class LegalSupportPage : public QWidget {
    Q_OBJECT
public:
    // False when the link could not be opened.
    using UrlOpener = std::function<bool(const QUrl&)>;
    // Shows the consent question; none when it was dismissed.
    using ConsentAsker =
        std::function<QCoro::Task<std::optional<AiDataConsentChoice>>(QWidget* anchor)>;

    struct Links {
        QUrl support;
        QUrl privacy;
        QUrl terms;
        QUrl impressum;
    };

    LegalSupportPage(AiDataConsentService& consent, Links links, UrlOpener openUrl,
                     ConsentAsker askConsent, std::function<void()> onBack,
                     QWidget* parent = nullptr);

    std::optional<AiDataConsentChoice> choice() const { return m_choice; }
    QPushButton* entry(const QString& title) const;
    QLabel* aiSubtitle() const { return m_aiSubtitle; }

    QCoro::Task<> refreshChoice();
    QCoro::Task<> manageAiChoice();
    void open(const QUrl& link);

private:
    QPushButton* addEntry(const QString& icon, const QString& title, const QString& subtitle,
                          const QString& trailing);
    void showChoice();

    AiDataConsentService& m_consent;
    UrlOpener m_openUrl;
    ConsentAsker m_askConsent;
    std::optional<AiDataConsentChoice> m_choice;
    QPushButton* m_aiEntry = nullptr;
    QLabel* m_aiSubtitle = nullptr;
    QLabel* m_aiIcon = nullptr;
};

} // namespace tavora::account
