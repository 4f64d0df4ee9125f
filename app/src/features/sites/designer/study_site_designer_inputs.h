#pragma once

// What the open notes editor hands the study-site designer.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/features/notes/model/document_model.h"
#include "src/features/sites/viewer/study_site_view.h"
#include "src/shared/models/study_site/study_site_config.h"

namespace tavora::sites {

struct StudySiteDesignerInputs {
    QString title;
    // A copy of the note's pages as they are now; read again at every redraw of the preview.
    std::function<std::shared_ptr<const notes::DocumentPages>()> pages;
    // The note's design when the designer opens; none: the defaults.
    std::optional<studysite::StudySiteConfig> config;
    // Stores the design on the note and saves it; throws with the text to show.
    std::function<QCoro::Task<>(studysite::StudySiteConfig)> onSaveConfig;
    // Lists what becomes public and asks; false: the publish stops without a message. None:
    // nothing is asked.
    std::function<QCoro::Task<bool>(studysite::StudySiteConfig)> confirmPublish;
    // Publishes the note as a site; the public link, or none. Throws with the text to show.
    std::function<QCoro::Task<std::optional<QString>>(studysite::StudySiteConfig)> onPublish;
    // None: the action is disabled.
    std::function<void()> onAskAssistant;
    std::function<void(const QString& deckId)> onOpenDeck;
    std::function<void()> onShowRevisions;
    // Puts the edited block in place of the note's block with the same id and saves the note
    // with an undo snapshot.
    std::function<QCoro::Task<>(std::shared_ptr<notes::BlockNode> edited)> onSaveBlock;
    // Adds the window's library, network access and link launcher to the preview's inputs.
    std::function<void(StudySiteViewInputs&)> previewServices;
    // The design stored on the note now: it differs from the designer's base when the
    // assistant applied one meanwhile.
    std::function<std::optional<studysite::StudySiteConfig>()> storedConfig;
};

} // namespace tavora::sites
