#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "capture_inbox_service.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tavora::import {

// A front and an optional back, filed into the capture inbox on "Save card". An empty back
// is filled by a translation into the learner's native language.
class CaptureSheet final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString front;
        QString back;
        QString sourceLabel;
        CaptureSourceType type = CaptureSourceType::vocabulary;
    };

    CaptureSheet(CaptureInboxService& inbox, Options options, QWidget* parent = nullptr);

    QCoro::Task<> autoTranslate();
    QCoro::Task<> save();

    QLineEdit* frontField() const { return m_front; }
    QPlainTextEdit* backField() const { return m_back; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* languageChip() const { return m_chip; }
    bool isTranslating() const { return m_translating; }
    bool isSaving() const { return m_saving; }
    const std::optional<CapturedCard>& saved() const { return m_saved; }

    static QString savedMessage(const CapturedCard& card);
    static QString failedMessage()
    {
        return QStringLiteral("Could not save the card. Please try again.");
    }

signals:
    void captured(const tavora::import::CapturedCard& card);

private:
    void refresh();

    CaptureInboxService& m_inbox;
    Options m_options;
    QString m_detected;
    bool m_translating = false;
    bool m_saving = false;
    std::optional<CapturedCard> m_saved;

    QLabel* m_chip;
    QLineEdit* m_front;
    QPlainTextEdit* m_back;
    QLabel* m_error;
    QPushButton* m_save;
};

// Opens the sheet over `anchor`; resolves with the filed card, or none when dismissed.
QCoro::Task<std::optional<CapturedCard>>
showCaptureSheet(QWidget* anchor, CaptureInboxService& inbox, CaptureSheet::Options options);

} // namespace tavora::import
