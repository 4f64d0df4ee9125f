#pragma once

#include <QList>
#include <QWidget>

#include "src/shared/models/flash_entities.h"

namespace tavora::learn {

// The learning card's own small view of a card's attachments of one side: pictures as
// thumbnails, audio as a play button, anything else by name. Kept behind makeAttachmentView
// so the shared attachment viewer can take its place.
class AttachmentStrip : public QWidget {
    Q_OBJECT
public:
    AttachmentStrip(const QList<CardAttachment>& attachments, AttachmentSide side, bool dark,
                    bool heading, QWidget* parent = nullptr);

    int shownCount() const { return m_shown; }

private:
    int m_shown = 0;
};

// None when no attachment of the side (or of both sides) is left to show.
QWidget* makeAttachmentView(const QList<CardAttachment>& attachments, AttachmentSide side,
                            bool dark, bool heading, QWidget* parent = nullptr);

} // namespace tavora::learn
