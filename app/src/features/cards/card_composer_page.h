#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attachment_viewer.h"
#include "composer_drafts.h"
#include "draft_actions.h"
#include "src/shared/l10n_ext.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tavora {
class AiService;
class FlashRepository;
} // namespace tavora

namespace tavora::cards {

class AnkiPackageReader;
class CardDraftTile;

// The full-screen composer: a column of draft tiles. It closes with the complete drafts on
// "Save" (or Ctrl+Enter) and with nothing on back or Escape. A close that throws
// PublicContentRefusal saved nothing: the page stays with its drafts and shows the message.
class CardComposerPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        FlashRepository& repository;
        AiService* ai = nullptr;
        CardMedia media;
        std::function<qint64()> microsNow;
        // Reads Anki packages into drafts; none: no Anki import.
        AnkiPackageReader* anki = nullptr;
        std::shared_ptr<const AppLocalizations> texts = l10n(nullptr); // the window's
    };
    using Close = std::function<void(std::optional<CardComposerResult>)>;

    CardComposerPage(const QString& setName, const QList<FlashCard>& initialCards,
                     Services services, Close onClose, QWidget* parent = nullptr);

    const ComposerDrafts& drafts() const { return m_drafts; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* refusalLabel() const { return m_refusal; }
    QList<CardDraftTile*> tiles() const;
    bool isBusy() const { return m_busy > 0; }

    void setOnClose(Close onClose) { m_onClose = std::move(onClose); }
    void save();
    void close();

    // Page actions, public so tests can drive them without dialogs.
    QCoro::Task<> fillMcqWithAi(std::shared_ptr<CardDraft> draft);
    QCoro::Task<> generateImage(std::shared_ptr<CardDraft> draft, AttachmentSide side,
                                QString prompt);
    QCoro::Task<> generatePronunciation(std::shared_ptr<CardDraft> draft, AttachmentSide side,
                                        QString text);
    QCoro::Task<> attachFile(std::shared_ptr<CardDraft> draft, AttachmentType type,
                             AttachmentSide side, QString path);
    void attachDiagram(const std::shared_ptr<CardDraft>& draft, AttachmentSide side,
                       const QString& json);
    // The composer's imports; each replaces every draft, and none runs while editing a card.
    void importPlainCsv(const QString& text);
    QCoro::Task<> importMediaCsv(QString text, QString folder);
    QCoro::Task<> importCsvFile(QString path);
    QCoro::Task<> importAnkiFile(QString path);
    void editTable(CardDraft& draft);
    // The open dialogs behind the tiles' buttons, answered while the page goes on.
    QCoro::Task<> pickFile(std::shared_ptr<CardDraft> draft, AttachmentType type,
                           AttachmentSide side);
    QCoro::Task<> chooseCsv();
    QCoro::Task<> chooseAnki();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void draftChanged();
    void addTile(const std::shared_ptr<CardDraft>& draft);
    void rebuildTile(const CardDraft* draft);
    std::shared_ptr<CardDraft> shared(CardDraft& draft) const;
    DraftActions actions();
    void message(const QString& text);
    void setBusy(bool busy);

    void pickDrawing(CardDraft& draft, AttachmentSide side);
    void pickDiagram(CardDraft& draft, AttachmentSide side);
    void replaceDrafts(const QList<CardDraft>& drafts);
    QCoro::Task<> askImage(std::shared_ptr<CardDraft> draft, AttachmentSide side);
    QCoro::Task<> askPronunciation(std::shared_ptr<CardDraft> draft, AttachmentSide side);

    ComposerDrafts m_drafts;
    Services m_services;
    Close m_onClose;
    QString m_tier = QStringLiteral("standard");
    QPushButton* m_save;
    QLabel* m_refusal;
    QVBoxLayout* m_list;
    QWidget* m_dimmer;
    int m_busy = 0;
    QHash<const CardDraft*, QPointer<CardDraftTile>> m_tiles;
};

// What the composer screen does when the page closes: stores the drafts into the set (or over
// the edited card) and goes back. A refusal for the content is thrown on to the page, which
// keeps its drafts and shows it; a set that is gone is told on the page, which stays.
CardComposerPage::Close composerSaver(FlashRepository& repository, QString setId, QString editedId,
                                      std::function<void()> onBack, QPointer<QWidget> page);

} // namespace tavora::cards
