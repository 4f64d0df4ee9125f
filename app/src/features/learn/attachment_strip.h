#pragma once

#include <QList>
#include <QWidget>
#include <functional>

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

// Builds the view of one side's attachments; none when nothing of the side is shown.
using AttachmentViewMaker =
    std::function<QWidget*(const QList<CardAttachment>& attachments, AttachmentSide side, bool dark,
                           bool heading, QWidget* parent)>;

// With `maker` (the shared attachment viewer) when given, else the strip. None when no
// attachment of the side (or of both sides) is left to show.
QWidget* makeAttachmentView(const AttachmentViewMaker& maker,
                            const QList<CardAttachment>& attachments, AttachmentSide side,
                            bool dark, bool heading, QWidget* parent = nullptr);

} // namespace tavora::learn
