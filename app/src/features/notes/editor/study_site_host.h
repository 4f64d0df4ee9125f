#pragma once

// The open note as the study-site designer and publishing see it.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/features/notes/model/document_model.h"
#include "src/shared/models/study_site/study_site_config.h"

namespace tavora::notes {

// args: host (a StudySiteHost, as QObject*)
inline constexpr char kStudySiteDesignerScreen[] = "studySiteDesigner";

// Made by the notes editor for each opening of the designer and owned by the editor, so whoever
// keeps it holds a QPointer: the editor may go while the designer is open.
class StudySiteHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // None while the note was never saved.
    std::function<std::optional<QString>()> documentId;
    std::function<QString()> title;
    // An independent copy of the pages as they are now.
    std::function<std::shared_ptr<const DocumentPages>()> pages;
    std::function<std::optional<studysite::StudySiteConfig>()> config;
    // Puts the design on the note and saves it.
    std::function<QCoro::Task<>(studysite::StudySiteConfig)> saveConfig;
    // Puts the edited block's content in place of the note's block with its id (one undo
    // step) and saves; false when the block is gone.
    std::function<QCoro::Task<bool>(std::shared_ptr<BlockNode>)> saveBlock;
    // The bytes of a picture or file the note points to; none when unreadable.
    std::function<std::optional<QByteArray>(const QString& path)> readAsset;
    // None: no assistant here.
    std::function<void()> askAssistant;
    std::function<void(const QString& setId)> openSet;
};

} // namespace tavora::notes
